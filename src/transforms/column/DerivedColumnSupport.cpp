/*
 * Builds a table with one derived column at the right, and words its progress and messages. Cells
 * arrive in row order through append or appendShared, each completing one output row, and finish
 * pads the rest and assembles the table. The builder refers to its input without copying it, so
 * the input must outlive the builder.
 */
#include "transforms/column/DerivedColumnSupport.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/Transform.h"

namespace DerivedColumnSupport {

void reportRow(Transform &transform, int row, int rowCount, double from, double share)
{
    // A pass given from 0.5 and share 0.5 reports 0.625 at row 1000 of 4000, so several passes can
    // fill one bar.
    if (rowCount > 0 && row % 1000 == 0)
        emit transform.processed(from + share * double(row) / rowCount);
}

QString countWord(qint64 count, const QString &singular, const QString &plural)
{
    return count == 1 ? singular : plural;
}

QString othersLine(qint64 rest)
{
    return QStringLiteral("+ %1 %2").arg(formatInteger(rest, true),
                                         countWord(rest, QStringLiteral("other"),
                                                   QStringLiteral("others")));
}

void nameLastColumn(Dataset &dataset, const QString &name)
{
    QStringList names = dataset.columnNames();
    if (names.isEmpty())
        return;
    names.last() = name;
    dataset.setHeader(names);
}

NewColumnBuilder::NewColumnBuilder(const Dataset &input) : m_input(input)
{
    m_rows.reserve(input.rowCount());
}

void NewColumnBuilder::append(QString cell)
{
    intern(cell);
    appendShared(cell);
}

void NewColumnBuilder::appendShared(const QString &cell)
{
    // The number of rows built so far is also the index of the next input row, so there must be no
    // more appends than input rows.
    const QStringList &source = m_input.row(RowIndex(m_rows.size()));
    QStringList row;
    row.reserve(source.size() + 1);
    row.append(source);
    row.append(cell);
    // The list would copy the row and then release it; a swap hands it over.
    m_rows.append(QStringList());
    m_rows.last().swap(row);
}

void NewColumnBuilder::checkInterningWorth()
{
    // Doubling spaces the checks out, at 16384 lookups, then 32768. At the first, more than 8192
    // distinct texts end the interning for good; rows already built keep their texts.
    m_nextInternCheck *= 2;
    if (double(m_pool.size()) > 0.5 * double(m_internLookups)) {
        m_interning = false;
        m_pool.clear();
    }
}

Dataset NewColumnBuilder::finish()
{
    // This must run before the rows are moved out, since append still reads the input by their
    // count.
    while (m_rows.size() < m_input.rowCount())
        append(QString());
    Dataset out = m_input;
    const bool headed = out.hasHeader();
    const QStringList header = out.header();
    out.setRows(std::move(m_rows));
    m_rows = Dataset::Rows();
    // Every row already holds the new cell, so only the identities and the header grow here.
    out.setColumnCount(out.columnCount() + 1);
    if (headed)
        out.setHeader(header + QStringList{QString()});
    return out;
}

} // namespace DerivedColumnSupport
