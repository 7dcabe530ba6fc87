#pragma once

#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/RowView.h"
#include "data/TableAccess.h"

#include <QList>
#include <QStringList>

// The first rows a row maker is started with, as a table of width columns: for what a kind decides
// of its input's first rows (date formats, column references) as its run over the table does.
inline Dataset sampleTable(const QList<QStringList> &sample, int width)
{
    Dataset table;
    table.setColumnCount(width);
    RowList rows;
    RowBuilder row(rows, width);
    for (const QStringList &texts : sample) {
        row.append(RowView::of(texts));
        rows.append(row.finish());
    }
    setRowList(table, std::move(rows));
    return table;
}
