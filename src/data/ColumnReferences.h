#pragma once

#include "data/ColumnIndex.h"
#include "data/RowIndex.h"

#include <QHash>
#include <QString>

class Dataset;
class RowView;

// Key (trimmed display name or 1-based number) -> column position, as Dataset::columnNameIndex
// builds it once per run.
using ColumnReferenceTable = QHash<QString, ColumnIndex>;

// Replaces every "$(key)" in text by the row's value of that column. Each "$(" takes the longest
// key of the table that closes there; inserted values are never searched again, so a cell that
// itself holds "$(B)" is inserted as it stands. Unknown keys, and columns missing from a short
// row, stay in the text literally. Texts without "$(" come back unchanged at the cost of one search.
class ColumnReferences
{
public:
    ColumnReferences() = default;
    explicit ColumnReferences(const ColumnReferenceTable &table);

    const ColumnReferenceTable &table() const { return m_table; }
    QString expand(const Dataset &dataset, RowIndex row, const QString &text) const;
    // The same of a row's cells as seen (a row being made while the input reads).
    QString expand(const RowView &values, const QString &text) const;

private:
    ColumnReferenceTable m_table;
    int m_longestKey = 0;
};

// One-off form; callers that expand row after row keep a ColumnReferences instead.
QString expandColumnReferences(const Dataset &dataset, const ColumnReferenceTable &table,
                               RowIndex row, const QString &text);
