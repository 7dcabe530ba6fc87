#pragma once

#include "data/Dataset.h"
#include "data/TableStorage.h"

#include <QList>
#include <QStringList>

#include <utility>

// How a reader hands the rows it made to its table. A reader makes each row as a list of texts in
// column order, cleaned and sharing equal texts as it goes (the form a row is quickest to build in
// while a text is parsed); the table takes them through these functions only, so that how a table
// holds its rows is decided here and in Dataset, never in a reader.
namespace ReadTable {

// A reader's row, and its rows, while it reads.
using Row = QStringList;
using Rows = QList<QStringList>;

// The table becomes columnCount columns of these rows, taken whole: neither copied nor pooled (the
// reader shared equal texts itself). Each row holds columnCount texts.
inline void takeRows(Dataset &table, int columnCount, Rows &&rows)
{
    table.setColumnCount(columnCount);
    TableStorage::setRows(table, std::move(rows));
}

// The fewest rows whose texts a read table shares through its columns' pools.
constexpr int pooledRowsMinimum = 64;

// Appends the rows a reader made, each cut or filled to the table's column count, skipping empty
// ones when asked. The rows are taken: each list goes into the table as it is, so the table and
// the reader's rows are never both in memory. A column's pool pays for itself once its texts
// repeat: a table of few rows (a few wide records) gets no pool per column, which would cost more
// than the texts it could share (a row of a million columns would pay a pool for each).
template <typename List>
void appendRows(Dataset &table, List &rows, bool ignoreEmptyRows)
{
    const int columns = table.columnCount();
    auto fitted = [columns](Row &row) {
        Row taken;
        taken.swap(row);
        if (taken.size() > columns)
            taken.erase(taken.begin() + columns, taken.end());
        while (taken.size() < columns)
            taken.append(QString());
        return taken;
    };
    int kept = 0;
    Row *only = nullptr;
    for (Row &row : rows) {
        if (ignoreEmptyRows && Dataset::isRowEmpty(row))
            continue;
        if (++kept > 1)
            break;
        only = &row;
    }
    if (kept == 1 && table.isEmpty()) {
        Rows single;
        single.append(fitted(*only));
        TableStorage::setRows(table, std::move(single));
        rows = List();
        return;
    }
    if (!table.isEmpty()) {
        for (const Row &row : qAsConst(rows)) {
            if (ignoreEmptyRows && Dataset::isRowEmpty(row))
                continue;
            table.appendRow(row, true);
        }
        rows = List();
        return;
    }
    const bool pooled = rows.size() >= pooledRowsMinimum;
    Rows taken;
    taken.reserve(rows.size());
    for (Row &row : rows) {
        if (ignoreEmptyRows && Dataset::isRowEmpty(row))
            continue;
        Row texts = fitted(row);
        if (pooled)
            table.internRow(texts);
        taken.append(std::move(texts));
    }
    rows = List();
    TableStorage::setRows(table, std::move(taken));
}

// One row more at the end, or at the start, cut or filled to the column count, its texts shared
// through the table's pools.
inline void appendRow(Dataset &table, const Row &texts)
{
    table.appendRow(texts, true);
}

inline void prependRow(Dataset &table, const Row &texts)
{
    table.prependRow(texts, true);
}

} // namespace ReadTable
