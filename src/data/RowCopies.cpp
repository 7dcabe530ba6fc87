/*
 * Readies a table's rows for writing, and makes, joins and trims lists of compact rows. A row's
 * slots are read through its list's text store, so which store a list has decides whether rows can
 * join it by handle or must be encoded again.
 */
#include "data/RowCopies.h"
#include "data/ReserveGrowing.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"

#include <new>

namespace RowCopies {

void makeOwn(Dataset &table)
{
    TableStorage::writableTexts(table);
    // The handles are copied (each row still shared with the other table until written).
    TableStorage::compactRows(table).detach();
}

} // namespace RowCopies

RowList::RowList() : m_texts(std::make_shared<TableTexts>()) {}

RowList RowList::ofEmptyRows(int count)
{
    RowList rows;
    rows.m_compact.resize(std::max(count, 0));
    return rows;
}

RowList RowList::ofEmptyRows(int count, const Dataset &source)
{
    RowList rows = madeFrom(source);
    rows.m_compact.resize(std::max(count, 0));
    return rows;
}

// The new store is layered over the table's, so cells of the table can be taken by slot; a table
// without a store gives a fresh one.
RowList RowList::madeFrom(const Dataset &source)
{
    const std::shared_ptr<TableTexts> &texts = TableStorage::texts(source);
    if (!texts)
        return RowList(QVector<CompactRow>(), std::make_shared<TableTexts>(), &source);
    return RowList(QVector<CompactRow>(), TableTexts::child(texts), &source);
}

void RowList::append(RowList &&rows)
{
    if (m_texts->holds(rows.m_texts.get())) {
        if (m_compact.isEmpty())
            m_compact = std::move(rows.m_compact);
        else
            m_compact.append(rows.m_compact);
    } else {
        // Rows of a store this one does not hold are encoded anew.
        const int count = rows.size();
        reserveGrowing(m_compact, size() + count);
        for (int r = 0; r < count; ++r)
            append(rows.at(r));
    }
    // Lets go of handles copied above, which would otherwise keep the blocks shared and make the
    // next write copy them.
    rows.m_compact = QVector<CompactRow>();
}

void RowList::removeRows(int from, int to)
{
    // The end is exclusive: with 5 rows, (-2, 3) removes rows 0 to 2, and (4, 9) only row 4.
    from = std::max(from, 0);
    to = std::min(to, m_compact.size());
    if (from < to)
        m_compact.erase(m_compact.begin() + from, m_compact.begin() + to);
}
