#pragma once

#include <QList>
#include <QLocale>
#include <QStringList>

#include "data/Dataset.h"
#include "data/ReadTable.h"

// A table with the given header (none when empty) and rows, each row filled to the header's width.
inline Dataset makeTable(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset table;
    int columns = header.size();
    for (const QStringList &row : rows)
        columns = qMax(columns, row.size());
    table.setColumnCount(columns);
    for (const QStringList &row : rows)
        table.appendRow(row);
    if (!header.isEmpty())
        table.setHeader(header);
    return table;
}

// rows x columns cells reading "r<row>c<column>", headed c1, c2, ...
inline Dataset makeGrid(int rows, int columns)
{
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("c%1").arg(c + 1);
    Dataset table;
    table.setColumnCount(columns);
    ReadTable::Rows cells;
    cells.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("r%1c%2").arg(r).arg(c);
        cells.append(row);
    }
    ReadTable::takeRows(table, table.columnCount(), std::move(cells));
    table.setHeader(header);
    return table;
}

// Numbers read and written with a decimal point and "," between thousands, whatever the machine.
inline void useEnglishNumbers()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}
