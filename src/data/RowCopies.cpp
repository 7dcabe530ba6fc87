#include "data/RowCopies.h"
#include "data/TableRow.h"
#include "data/TableStorage.h"

#include <new>

namespace RowCopies {

QList<QStringList> emptyRows(int count)
{
    // A row is one pointer that the list keeps in its own slot, and an empty row points at the
    // shared empty list: the slots are taken at once and written by ranges on the cores, so that
    // the list's pages are first touched on every core rather than by a million appends here.
    static_assert(sizeof(QList<QStringList>) == sizeof(QListData) && sizeof(QStringList) == sizeof(void *)
                      && !QTypeInfo<QStringList>::isLarge && !QTypeInfo<QStringList>::isStatic,
                  "a list of rows keeps each row in its slot");
    QList<QStringList> rows;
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
    TableStorage::writableTexts(table);
    // The handles are copied (each row still shared with the other table until written).
    TableStorage::compactRows(table).detach();
}

void dropRows(QList<QStringList> &rows, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, rows.size());
    if (from >= to)
        return;
    if (!rows.isDetached()) {
        QList<QStringList> others = rows.mid(0, from);
        others.append(rows.mid(to));
        rows = std::move(others);
        return;
    }
    const QList<QStringList>::iterator first = rows.begin() + from;
    Parallel::forRanges(to - from, Parallel::minimumRowsPerRange, [&first](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            QStringList().swap(first[int(r)]);
    });
    rows.erase(first, first + (to - from));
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

RowList RowList::ofReadRows(int count)
{
    return RowList(RowCopies::emptyRows(count), nullptr);
}

RowList RowList::madeFrom(const Dataset &source)
{
    const std::shared_ptr<TableTexts> &texts = TableStorage::texts(source);
    if (!texts)
        return RowList(QVector<CompactRow>(), std::make_shared<TableTexts>(), &source);
    return RowList(QVector<CompactRow>(), TableTexts::child(texts), &source);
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
