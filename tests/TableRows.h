#pragma once

#include "data/Dataset.h"

#include <QList>
#include <QStringList>

// Every row of the table as a list of texts, to compare a table with the rows a test expects.
inline QList<QStringList> allRows(const Dataset &d)
{
    QList<QStringList> rows;
    for (int r = 0; r < d.rowCount(); ++r)
        rows.append(d.row(r));
    return rows;
}
