#include "transforms/row/KeptRows.h"

KeptRows::KeptRows(int columnCount, int expectedRows) : m_columnCount(columnCount)
{
    if (expectedRows > 0)
        m_rows.reserve(expectedRows);
}

void KeptRows::append(const QStringList &row)
{
    if (row.size() == m_columnCount) {
        m_rows.append(row);
        return;
    }
    QStringList fitted = row.mid(0, m_columnCount);
    while (fitted.size() < m_columnCount)
        fitted.append(QString());
    m_rows.append(fitted);
}

void KeptRows::moveInto(Dataset &table)
{
    if (table.hasRows()) {
        Dataset::Rows all = table.rows();
        all.append(m_rows);
        table.setRows(std::move(all));
    } else {
        table.setRows(std::move(m_rows));
    }
    m_rows = Dataset::Rows();
}
