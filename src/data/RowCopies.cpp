#include "data/RowCopies.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"

#include <new>

namespace RowCopies {

TableStorage::Rows emptyRows(int count)
{
    // A row is one pointer that the list keeps in its own slot, and an empty row points at the
    // shared empty list: the slots are taken at once and written by ranges on the cores, so that
    // the list's pages are first touched on every core rather than by a million appends here.
    static_assert(sizeof(TableStorage::Rows) == sizeof(QListData) && sizeof(QStringList) == sizeof(void *)
                      && !QTypeInfo<QStringList>::isLarge && !QTypeInfo<QStringList>::isStatic,
                  "a list of rows keeps each row in its slot");
    TableStorage::Rows rows;
    if (count <= 0)
        return rows;
    rows.reserve(count);
    void **places = reinterpret_cast<QListData &>(rows).append(count);
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [places](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            new (places + r) QStringList();
    });
    return rows;
}

void makeOwn(Dataset &table)
{
    if (TableStorage::isCompact(table)) {
        TableStorage::writableTexts(table);
        // The handles are copied (each row still shared with the other table until written).
        TableStorage::compactRows(table).detach();
        return;
    }
    if (TableStorage::rows(table).isDetached() || TableStorage::rows(table).isEmpty())
        return;
    // Detaching the list would take a reference on every row on this thread, each a miss of the
    // cache: changeRows makes the list anew on the cores, each row still shared until written.
    TableStorage::Rows rows = TableStorage::rows(table);
    changeRows(rows, [](RowEditor) {}, false);
    TableStorage::setRows(table, std::move(rows));
}

void dropRows(TableStorage::Rows &rows, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, rows.size());
    if (from >= to)
        return;
    if (!rows.isDetached()) {
        TableStorage::Rows others = rows.mid(0, from);
        others.append(rows.mid(to));
        rows = std::move(others);
        return;
    }
    const TableStorage::Rows::iterator first = rows.begin() + from;
    Parallel::forRanges(to - from, Parallel::minimumRowsPerRange, [&first](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            QStringList().swap(first[int(r)]);
    });
    rows.erase(first, first + (to - from));
}

} // namespace RowCopies

RowList RowList::ofEmptyRows(int count)
{
    return RowList(RowCopies::emptyRows(count), nullptr);
}

RowList RowList::ofEmptyRows(int count, const Dataset &source)
{
    if (TableStorage::isCompact(source)) {
        RowList rows = madeFrom(source);
        rows.m_compact.resize(std::max(count, 0));
        return rows;
    }
    return RowList(RowCopies::emptyRows(count), &source);
}

RowList RowList::madeFrom(const Dataset &source)
{
    if (TableStorage::isCompact(source))
        return RowList(QVector<CompactRow>(), TableTexts::child(TableStorage::texts(source)), &source);
    return RowList(QList<QStringList>(), &source);
}

void RowList::append(RowList &&rows)
{
    const bool compact = m_texts != nullptr;
    if (compact == (rows.m_texts != nullptr) && (!compact || m_texts->holds(rows.m_texts.get()))) {
        if (!compact) {
            if (m_rows.isEmpty())
                m_rows = std::move(rows.m_rows);
            else
                m_rows.append(rows.m_rows);
        } else if (m_compact.isEmpty()) {
            m_compact = std::move(rows.m_compact);
        } else {
            m_compact.append(rows.m_compact);
        }
    } else {
        // Rows of the other form or of a store this one does not hold are encoded anew.
        const int count = rows.size();
        reserve(size() + count);
        for (int r = 0; r < count; ++r)
            append(rows.at(r));
    }
    rows.m_rows = QList<QStringList>();
    rows.m_compact = QVector<CompactRow>();
}

void RowList::removeRows(int from, int to)
{
    if (m_texts) {
        from = std::max(from, 0);
        to = std::min(to, m_compact.size());
        if (from < to)
            m_compact.erase(m_compact.begin() + from, m_compact.begin() + to);
        return;
    }
    RowCopies::dropRows(m_rows, from, to);
}
