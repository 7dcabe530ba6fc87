#include "transforms/row/KeptRows.h"

KeptRows::KeptRows(int columnCount, int expectedRows) : m_columnCount(columnCount)
{
    if (expectedRows > 0)
        m_rows.reserve(expectedRows);
}

void KeptRows::reserveMore(int rows)
{
    if (rows > 0)
        m_rows.reserve(m_rows.size() + rows);
}

void KeptRows::append(const QStringList &row)
{
    m_rows.append(fitted(row));
}

QStringList KeptRows::fitted(const QStringList &row) const
{
    if (row.size() == m_columnCount)
        return row;
    QStringList fitted = row.mid(0, m_columnCount);
    while (fitted.size() < m_columnCount)
        fitted.append(QString());
    return fitted;
}

void KeptRows::appendFitted(QStringList &&row)
{
    m_rows.append(QStringList());
    m_rows.last().swap(row);
}

void KeptRows::appendFitted(Dataset::Rows &&rows)
{
    if (m_rows.isEmpty())
        m_rows = std::move(rows);
    else
        m_rows.append(rows);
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
