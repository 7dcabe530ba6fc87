#include "transforms/support/DerivedColumnSupport.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Transform.h"


namespace DerivedColumnSupport {

void reportRow(Transform &transform, int row, int rowCount, double from, double share)
{
    if (rowCount > 0 && row % 1000 == 0)
        transform.reportProgress(from + share * double(row) / rowCount);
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

QStringList ownCopies(const QStringList &texts)
{
    QStringList copies;
    copies.reserve(texts.size());
    for (const QString &text : texts)
        copies.append(ownCopy(text));
    return copies;
}

void nameLastColumn(Dataset &dataset, const QString &name)
{
    QStringList names = dataset.columnNames();
    if (names.isEmpty())
        return;
    names.last() = name;
    dataset.setHeader(names);
}

namespace {

// The input's table, column identities, header and pools included, with the rows given, which
// already hold the new column's cells.
Dataset withNewColumnRows(const Dataset &input, RowList &&rows)
{
    Dataset out = input;
    const bool headed = out.hasHeader();
    const QStringList header = out.header();
    // The count grows while the table has no rows: every row already holds the new cell, and a
    // pass that only finds so would read a million rows other threads have just written.
    setRowList(out, RowList());
    out.setColumnCount(out.columnCount() + 1);
    setRowList(out, std::move(rows));
    if (headed)
        out.setHeader(header + QStringList{QString()});
    return out;
}

} // namespace

void CellSharer::checkInterningWorth()
{
    m_nextInternCheck *= 2;
    if (double(m_pool.size()) > 0.5 * double(m_internLookups)) {
        m_interning = false;
        m_pool.clear();
    }
}

ParallelColumnBuilder::ParallelColumnBuilder(const Dataset &input)
    : m_input(input), m_rows(RowList::ofEmptyRows(input.rowCount(), input)), m_first(m_rows.places())
{
}

ParallelColumnBuilder::ParallelColumnBuilder(InputTable &input)
    : m_input(input.table()), m_source(&input), m_own(input.own())
{
    if (!m_own) {
        m_rows = RowList::ofEmptyRows(m_input.rowCount(), m_input);
        m_first = m_rows.places();
    } else if (m_own->hasRows()) {
        // The list is made the table's own here, so that threads only ever write their rows.
        editRow(*m_own, RowIndex(0));
    }
}

void ParallelColumnBuilder::makeRoomInOwnRow(int row) const
{
    RowEditor target = editRow(*m_own, RowIndex(row));
    target.reserve(target.size() + 1);
}

void ParallelColumnBuilder::appendToOwnRow(int row, const QString &cell) const
{
    editRow(*m_own, RowIndex(row)).appendText(cell);
}

void ParallelColumnBuilder::appendToOwnRow(int row, QString &&cell) const
{
    editRow(*m_own, RowIndex(row)).appendText(std::move(cell));
}

void ParallelColumnBuilder::appendToOwnRow(int row, const QString &cell, RecentTextSlots &recent) const
{
    editRow(*m_own, RowIndex(row)).appendText(cell, recent);
}

Dataset ParallelColumnBuilder::finish()
{
    return withNewColumnRows(m_input, takeRows());
}

RowList ParallelColumnBuilder::takeRows()
{
    if (m_own)
        return takeRowList(*m_own);
    RowList rows = std::move(m_rows);
    m_rows = RowList::madeFrom(m_input);
    m_first = RowPlaces();
    return rows;
}

} // namespace DerivedColumnSupport
