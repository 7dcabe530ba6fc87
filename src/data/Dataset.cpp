// Dataset: the table's rows and columns, and their editing.
//
// In order: rows as lists or compact; the size and the cells; rows (append, insert, remove, the
// empty ones); columns; the header and the names of the columns; column ids; finding text and
// walking the cells; drill-down rows; interning texts; and a few comparisons. Sorting, summaries
// and the table's other questions are in the Dataset*.cpp files beside this one.
#include "data/Dataset.h"

#include "data/CompactCells.h"
#include "data/Parallel.h"
#include "data/TableAccess.h"
#include "data/TableStorage.h"

#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <type_traits>
#include <vector>

int optimizeForValue = 0;

Dataset::Dataset() = default;

bool Dataset::operator==(const Dataset &other) const
{
    if (m_columnCount != other.m_columnCount || rowCount() != other.rowCount())
        return false;
    for (int r = 0; r < rowCount(); ++r) {
        if (TableStorage::rowView(*this, r) != TableStorage::rowView(other, r))
            return false;
    }
    return columnNames() == other.columnNames();
}

void Dataset::setCompactRows(QVector<CompactRow> &&rows, std::shared_ptr<TableTexts> texts)
{
    Q_ASSERT(texts || rows.isEmpty());
    m_compact = std::move(rows);
    m_texts = std::move(texts);
}

TableTexts *Dataset::writableTexts() const
{
    // The store is made by make_shared, so that caches of work done on its texts can hold it.
    if (!m_texts)
        m_texts = std::make_shared<TableTexts>();
    else if (m_texts->sealed())
        m_texts = TableTexts::child(m_texts);
    return m_texts.get();
}

bool Dataset::compactRowEmpty(int row) const
{
    return TableStorage::compactView(m_compact.at(row), m_texts.get()).hasOnlyEmptyCells();
}

// Runs change on every compact row, by ranges on the cores; the list of handles is made the
// table's own first (a row shared with a kept table is copied by the change that writes it).
template <typename Change>
static void changeCompactRows(QVector<CompactRow> &rows, Change change)
{
    const int count = rows.size();
    if (count == 0)
        return;
    CompactRow *first = rows.data();
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            change(first[r]);
    });
}

// A compact row of the texts, each encoded through the store (its column's index); room for
// capacity cells in all.
static CompactRow compactRowOf(TableTexts &store, const QStringList &texts, int capacity = 0)
{
    const int size = texts.size();
    std::vector<quint32> cellSlots(static_cast<size_t>(size));
    for (int c = 0; c < size; ++c)
        cellSlots[size_t(c)] = CompactCells::encode(store, c, QStringView(texts.at(c)));
    return CompactRow::of(cellSlots.data(), size, std::max(size, capacity));
}

void Dataset::clear()
{
    m_stringPools.clear();
    m_columnCount = 0;
    m_compact = QVector<CompactRow>();
    m_texts.reset();
    m_hasHeader = false;
    m_header.clear();
    m_columnIds.clear();
    m_idForm = IdForm::Listed;
    m_idNode = -1;
    m_columnIdIndex.reset();
    m_columnIdIndexDirty = false;
    m_drilldown.clear();
    m_verifyResults.clear();
}

void Dataset::resize(int rows, int columns)
{
    if (columns <= 0) {
        clear();
        return;
    }
    rows = std::max(rows, 0);
    // Rows added share one block of empty cells until a cell of one is set.
    if (m_compact.size() > rows) {
        m_compact.resize(rows);
    } else if (m_compact.size() < rows) {
        writableTexts();
        m_compact.insert(m_compact.size(), rows - m_compact.size(), CompactRow::ofEmpty(columns, columns));
    }
    setColumnCount(columns);
}

QList<ColumnIndex> Dataset::columnIndexes() const
{
    QList<ColumnIndex> indexes;
    indexes.reserve(m_columnCount);
    for (int i = 0; i < m_columnCount; ++i)
        indexes.append(ColumnIndex(i));
    return indexes;
}

void Dataset::setCell(RowIndex row, ColumnIndex column, QString text)
{
    const quint32 slot = CompactCells::encode(*writableTexts(), column.value(), QStringView(text));
    m_compact[row.value()].set(column.value(), slot);
}

void Dataset::setRow(RowIndex row, QStringList texts)
{
    m_compact[row.value()] = compactRowOf(*writableTexts(), texts);
}

void Dataset::appendInternedRow(QStringList &&texts)
{
    m_compact.append(compactRowOf(*writableTexts(), texts));
}

namespace {

// A copy of the texts cut or filled with empty texts to the column count.
QStringList paddedRow(const QStringList &texts, int columnCount)
{
    if (texts.size() == columnCount)
        return texts;
    QStringList row;
    row.reserve(columnCount);
    const int kept = std::min(texts.size(), columnCount);
    for (int i = 0; i < kept; ++i)
        row.append(texts.at(i));
    for (int i = kept; i < columnCount; ++i)
        row.append(QString());
    return row;
}

} // namespace

void Dataset::appendRow(const QStringList &texts, bool pad)
{
    if (pad) {
        appendInternedRow(paddedRow(texts, m_columnCount));
        return;
    }
    if (!isEmpty() && texts.size() != m_columnCount)
        return;
    // Readers index rows without checks, so a short first row is filled to the column count;
    // a longer one is kept whole.
    if (texts.size() < m_columnCount)
        appendInternedRow(paddedRow(texts, m_columnCount));
    else
        appendInternedRow(QStringList(texts));
}

void Dataset::prependRow(const QStringList &texts, bool pad)
{
    if (!pad && texts.size() != m_columnCount)
        return;
    m_compact.prepend(compactRowOf(*writableTexts(), paddedRow(texts, m_columnCount)));
}

void Dataset::removeRow(RowIndex row)
{
    if (row.value() < 0 || row.value() >= rowCount())
        return;
    m_compact.removeAt(row.value());
}

void Dataset::setRowCount(int count)
{
    if (m_columnCount < 1)
        return;
    count = std::max(count, 0);
    // Rows added share one block of empty cells until a cell of one is set.
    if (m_compact.size() > count) {
        m_compact.resize(count);
    } else if (m_compact.size() < count) {
        writableTexts();
        m_compact.insert(m_compact.size(), count - m_compact.size(), CompactRow::ofEmpty(m_columnCount, m_columnCount));
    }
}

int Dataset::removeEmptyRows()
{
    // One pass that keeps the non-empty rows in order, instead of one removal per empty row.
    const int before = m_compact.size();
    QVector<CompactRow> kept;
    kept.reserve(before);
    for (int i = 0; i < before; ++i) {
        if (!compactRowEmpty(i))
            kept.append(m_compact.at(i));
    }
    if (kept.size() == before)
        return 0;
    m_compact = std::move(kept);
    return before - m_compact.size();
}

bool Dataset::isRowEmpty(const QStringList &texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return false;
    }
    return true;
}

// The rows of a copy of a kept table are shared with that table, so adding or removing a cell
// copies each: the rows change by ranges on the cores, each copied at its final size by the
// thread that fills it.

void Dataset::appendColumn()
{
    changeCompactRows(m_compact, [](CompactRow &row) { row.append(CompactSlot::Empty); });
    // A new column's id is null, which a table of null ids alone tells without a list.
    if (m_idForm != IdForm::Nulls)
        listedColumnIds().append(ColumnId());
    ++m_columnCount;
    m_columnIdIndexDirty = true;
    if (m_hasHeader)
        m_header.append(QString());
}

void Dataset::prependColumn()
{
    changeCompactRows(m_compact, [](CompactRow &row) { row.insert(0, CompactSlot::Empty); });
    // A new column's id is null, which a table of null ids alone tells without a list.
    if (m_idForm != IdForm::Nulls)
        listedColumnIds().prepend(ColumnId());
    ++m_columnCount;
    m_columnIdIndexDirty = true;
    if (m_hasHeader)
        m_header.prepend(QString());
}

void Dataset::removeColumn(ColumnIndex column)
{
    const int c = column.value();
    if (c < 0 || c >= m_columnCount)
        return;
    if (m_columnCount == 1) {
        clear();
        return;
    }
    if (m_idForm == IdForm::Numbered && c < m_columnCount - 1)
        listedColumnIds();
    if (m_idForm == IdForm::Listed && c < m_columnIds.size())
        m_columnIds.removeAt(c);
    m_columnIdIndexDirty = true;
    changeCompactRows(m_compact, [c](CompactRow &row) {
        if (c < row.size())
            row.remove(c);
    });
    if (c < m_stringPools.size())
        m_stringPools.remove(c);
    if (m_hasHeader && c < m_header.size())
        m_header.removeAt(c);
    --m_columnCount;
}

void Dataset::setColumnCount(int count)
{
    if (count <= 0) {
        clear();
        return;
    }
    // The new columns' ids are null: a table of null ids alone holds none (a table of one very
    // wide row adds a million here); numbered ids cut short stay numbered.
    if (m_idForm == IdForm::Listed && m_columnCount == 0 && m_columnIds.isEmpty())
        m_idForm = IdForm::Nulls;
    if (m_idForm == IdForm::Numbered && count > m_columnCount)
        listedColumnIds();
    if (m_idForm == IdForm::Listed) {
        // Room for them all at once.
        if (m_columnIds.size() < count)
            m_columnIds.reserve(count);
        while (m_columnIds.size() < count)
            m_columnIds.append(ColumnId());
        while (m_columnIds.size() > count)
            m_columnIds.removeLast();
    }
    m_columnIdIndexDirty = true;
    if (m_hasHeader) {
        // New names are the 0-based positions, as stored documents expect.
        while (m_header.size() < count)
            m_header.append(QString::number(m_header.size()));
        while (m_header.size() > count)
            m_header.removeLast();
    }
    changeCompactRows(m_compact, [count](CompactRow &row) {
        if (row.size() != count)
            row.resize(count);
    });
    m_columnCount = count;
}

QList<ColumnIndex> Dataset::emptyColumns() const
{
    QVector<bool> candidate(m_columnCount, true);
    int remaining = m_columnCount;
    for (int r = 0; r < rowCount(); ++r) {
        if (remaining == 0)
            break;
        const RowView row = TableStorage::rowView(*this, r);
        const int width = std::min(row.size(), m_columnCount);
        for (int c = 0; c < width; ++c) {
            if (candidate.at(c) && !row.at(c).isEmpty()) {
                candidate[c] = false;
                --remaining;
            }
        }
    }
    QList<ColumnIndex> columns;
    for (int c = m_columnCount - 1; c >= 0; --c) {
        if (candidate.at(c))
            columns.append(ColumnIndex(c));
    }
    return columns;
}

int Dataset::removeEmptyColumns()
{
    const QList<ColumnIndex> empty = emptyColumns();
    if (empty.isEmpty())
        return 0;
    if (empty.size() == m_columnCount) {
        const int removed = m_columnCount;
        clear();
        return removed;
    }
    // Each row is rebuilt once, rather than once per removed column.
    QVector<bool> drop(m_columnCount, false);
    for (ColumnIndex column : empty)
        drop[column.value()] = true;
    auto filtered = [&drop](const auto &list) {
        std::decay_t<decltype(list)> kept;
        kept.reserve(list.size());
        for (int c = 0; c < list.size(); ++c) {
            if (c >= drop.size() || !drop.at(c))
                kept.append(list.at(c));
        }
        return kept;
    };
    // Each row keeps the slots of the columns kept, in a block of its own at the new width.
    const int width = m_columnCount - empty.size();
    changeCompactRows(m_compact, [&drop, width](CompactRow &row) {
        std::vector<quint32> kept;
        kept.reserve(size_t(width));
        const quint32 *rowSlots = row.slotData();
        for (int c = 0; c < row.size(); ++c) {
            if (c >= drop.size() || !drop.at(c))
                kept.push_back(rowSlots[c]);
        }
        row = CompactRow::of(kept.data(), int(kept.size()), int(kept.size()));
    });
    if (m_idForm == IdForm::Numbered)
        listedColumnIds();
    if (m_idForm == IdForm::Listed)
        m_columnIds = filtered(m_columnIds);
    m_columnIdIndexDirty = true;
    if (m_hasHeader)
        m_header = filtered(m_header);
    if (!m_stringPools.isEmpty()) {
        QVector<StringPool> pools;
        for (int c = 0; c < m_stringPools.size(); ++c) {
            if (c >= drop.size() || !drop.at(c))
                pools.append(m_stringPools.at(c));
        }
        m_stringPools = pools;
    }
    m_columnCount -= empty.size();
    return empty.size();
}

void Dataset::setHeader(const QStringList &names)
{
    // Names are not pooled: a pool per column for one name each would cost more than any cell
    // equal to a name could save.
    m_header = names;
    m_hasHeader = !m_header.isEmpty();
}

void Dataset::setHasHeader(bool on)
{
    if (on == m_hasHeader)
        return;
    if (!on) {
        if (!m_header.isEmpty()) {
            // The names become the first row, kept at the column count like every row.
            m_compact.prepend(compactRowOf(*writableTexts(), paddedRow(m_header, m_columnCount)));
        }
        m_header.clear();
        m_hasHeader = false;
        return;
    }
    if (!m_compact.isEmpty()) {
        // Cells of one slot become one name, as a list row's shared texts stay shared: a first row
        // of a million repeated names would otherwise make a text of each.
        const CompactRow &first = m_compact.first();
        constexpr quint32 recentCount = 256;
        struct Met
        {
            bool made = false;
            quint32 slot = 0;
            QString text;
        };
        std::vector<Met> recent(recentCount);
        QStringList names;
        names.reserve(first.size());
        for (int c = 0; c < first.size(); ++c) {
            const quint32 slot = first.at(c);
            Met &met = recent[(slot ^ slot >> 8 ^ slot >> 16) % recentCount];
            if (!met.made || met.slot != slot)
                met = Met{true, slot, CellView(m_texts.get(), slot).toString()};
            names.append(met.text);
        }
        m_header = std::move(names);
        m_compact.removeFirst();
    }
    m_hasHeader = true;
}

void Dataset::setColumnName(ColumnIndex column, const QString &name)
{
    const int c = column.value();
    if (m_header.isEmpty()) {
        QStringList names = columnNames();
        if (c >= 0 && c < names.size())
            names[c] = name;
        internRow(names);
        m_header = std::move(names);
    } else if (c >= 0 && c < m_header.size()) {
        QString text = name;
        internCellUnchecked(c, text);
        m_header[c] = std::move(text);
    }
    m_hasHeader = true;
}

QString Dataset::columnName(ColumnIndex column) const
{
    const int c = column.value();
    if (m_hasHeader && c >= 0 && c < m_header.size() && !m_header.at(c).isEmpty())
        return m_header.at(c);
    return QString::number(c + 1);
}

QStringList Dataset::columnNames() const
{
    return columnNames(m_header, m_hasHeader, m_columnCount);
}

QStringList Dataset::columnNames(const QStringList &header, bool hasHeader, int columnCount)
{
    QStringList names;
    if (hasHeader) {
        // A header that names every column is itself the list, shared rather than copied: a
        // table of a million columns would pay a list entry per column each time it is asked.
        if (std::none_of(header.cbegin(), header.cend(), [](const QString &name) { return name.isEmpty(); }))
            return header;
        names.reserve(header.size());
        for (int c = 0; c < header.size(); ++c)
            names.append(header.at(c).isEmpty() ? QString::number(c + 1) : header.at(c));
    } else {
        names.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            names.append(QString::number(c + 1));
    }
    return names;
}

QHash<QString, ColumnIndex> Dataset::columnNameIndex() const
{
    QHash<QString, ColumnIndex> index;
    const QStringList names = columnNames();
    for (int c = 0; c < names.size(); ++c) {
        const QString key = names.at(c).trimmed();
        if (!index.contains(key))
            index.insert(key, ColumnIndex(c));
    }
    for (int c = 0; c < m_columnCount; ++c) {
        const QString key = QString::number(c + 1);
        if (!index.contains(key))
            index.insert(key, ColumnIndex(c));
    }
    return index;
}

bool Dataset::anyColumnNameContains(const QString &text, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty())
        return true;
    const QStringList names = columnNames();
    for (const QString &name : names) {
        if (name.contains(text, cs))
            return true;
    }
    return false;
}

QString Dataset::columnReference(ColumnIndex column)
{
    return QStringLiteral("$(%1)").arg(column.value() + 1);
}

QString Dataset::columnReferenceByName(const QString &name)
{
    return QStringLiteral("$(%1)").arg(name.trimmed());
}

ColumnId Dataset::columnId(ColumnIndex column) const
{
    const int c = column.value();
    switch (m_idForm) {
    case IdForm::Nulls:
        return ColumnId();
    case IdForm::Numbered:
        return c < 0 || c >= m_columnCount ? ColumnId() : ColumnId(m_idNode, uint(c) + 1);
    case IdForm::Listed:
        break;
    }
    if (c < 0 || c >= m_columnIds.size())
        return ColumnId();
    return m_columnIds.at(c);
}

QList<ColumnId> Dataset::columnIds() const
{
    if (m_idForm == IdForm::Listed)
        return m_columnIds;
    QList<ColumnId> ids;
    ids.reserve(m_columnCount);
    for (int c = 0; c < m_columnCount; ++c)
        ids.append(m_idForm == IdForm::Numbered ? ColumnId(m_idNode, uint(c) + 1) : ColumnId());
    return ids;
}

QList<ColumnId> &Dataset::listedColumnIds()
{
    if (m_idForm != IdForm::Listed) {
        m_columnIds = columnIds();
        m_idForm = IdForm::Listed;
        m_idNode = -1;
        m_columnIdIndexDirty = true;
    }
    return m_columnIds;
}

void Dataset::setColumnId(ColumnIndex column, const ColumnId &id)
{
    const int c = column.value();
    if (c >= 0 && c < m_columnCount && columnId(column) != id) {
        QList<ColumnId> &ids = listedColumnIds();
        if (c < ids.size())
            ids[c] = id;
    }
    m_columnIdIndexDirty = true;
}

void Dataset::setColumnIds(const QList<ColumnId> &ids)
{
    m_columnIds = ids;
    m_idForm = IdForm::Listed;
    m_idNode = -1;
    m_columnIdIndexDirty = true;
}

ColumnIndex Dataset::indexOfColumnId(const ColumnId &id) const
{
    if (m_idForm == IdForm::Nulls)
        return ColumnIndex();
    if (m_idForm == IdForm::Numbered) {
        // No index: the serial tells the place.
        if (id.isNull() || id.id() != m_idNode || id.serial() == 0 || id.serial() > uint(m_columnCount))
            return ColumnIndex();
        return ColumnIndex(int(id.serial()) - 1);
    }
    if (m_columnIdIndexDirty)
        rebuildColumnIdIndex();
    if (id.isNull() || !m_columnIdIndex)
        return ColumnIndex();
    const int column =
        m_columnIdIndex->find(qHash(id), [&](int candidate) { return m_columnIds.at(candidate) == id; });
    return column < 0 ? ColumnIndex() : ColumnIndex(column);
}

void Dataset::assignColumnIds(int nodeId)
{
    if (m_idForm == IdForm::Nulls) {
        m_idForm = IdForm::Numbered;
        m_idNode = nodeId;
        m_columnIdIndexDirty = true;
        return;
    }
    if (m_idForm == IdForm::Numbered)
        return;
    uint serial = 0;
    for (ColumnId &id : m_columnIds) {
        if (id.isNull())
            id = ColumnId(nodeId, ++serial);
    }
    m_columnIdIndexDirty = true;
}

void Dataset::makeColumnIdsUnique()
{
    // Null ids, and ids numbered from one, hold no repeat.
    if (m_idForm != IdForm::Listed)
        return;
    QSet<ColumnId> seen;
    QList<ColumnId> ids = m_columnIds;
    bool changed = false;
    for (ColumnId &id : ids) {
        if (seen.contains(id)) {
            id = ColumnId();
            changed = true;
        } else {
            seen.insert(id);
        }
    }
    if (changed) {
        m_columnIds = ids;
        m_columnIdIndexDirty = true;
    }
}

void Dataset::rebuildColumnIdIndex() const
{
    // Positions only, three quarters full: a table of a million columns would otherwise keep a
    // hash node of its own per column. Filed from the last column on, so that of two columns of
    // one id the later is found.
    if (m_idForm != IdForm::Listed) {
        // indexOfColumnId finds these without an index.
        m_columnIdIndex.reset();
        m_columnIdIndexDirty = false;
        return;
    }
    auto index = std::make_shared<HashSlots>(75);
    for (int c = m_columnIds.size() - 1; c >= 0; --c) {
        const ColumnId &id = m_columnIds.at(c);
        if (!id.isNull())
            index->findOrInsert(qHash(id), c, [&](int other) { return m_columnIds.at(other) == id; });
    }
    m_columnIdIndex = std::move(index);
    m_columnIdIndexDirty = false;
}

bool Dataset::containsText(const QString &text, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty())
        return true;
    // One matcher for the whole table: its skip table is built once, not once a cell. Cells shorter
    // than the text cannot hold it.
    const QStringMatcher matcher(text, cs);
    const int needed = text.size();
    for (int r = 0; r < rowCount(); ++r) {
        const RowView texts = TableStorage::rowView(*this, r);
        const int width = std::min(texts.size(), m_columnCount);
        for (int c = 0; c < width; ++c) {
            const CellView cell = texts.at(c);
            if (cell.size() >= needed && matcher.indexIn(cell.chars()) >= 0)
                return true;
        }
    }
    return false;
}

bool Dataset::rowContainsText(RowIndex row, const QString &text, Qt::CaseSensitivity cs) const
{
    if (text.isEmpty())
        return true;
    if (row.value() < 0 || row.value() >= rowCount())
        return false;
    const RowView texts = TableStorage::rowView(*this, row.value());
    const int width = std::min(texts.size(), m_columnCount);
    for (int c = 0; c < width; ++c) {
        if (texts.at(c).contains(text, cs))
            return true;
    }
    return false;
}

void Dataset::addDrilldownRow(RowIndex row, ColumnIndex column, RowIndex sourceRow)
{
    m_drilldown.insert(CellKey(row, column), sourceRow);
}

void Dataset::addDrilldownRows(RowIndex row, ColumnIndex column, const QList<RowIndex> &sourceRows)
{
    const CellKey key(row, column);
    for (RowIndex source : sourceRows)
        m_drilldown.insert(key, source);
}

QList<RowIndex> Dataset::drilldownRows(RowIndex row, ColumnIndex column) const
{
    QList<RowIndex> rows = m_drilldown.values(CellKey(row, ColumnIndex(-1)));
    if (column.value() != -1)
        rows += m_drilldown.values(CellKey(row, column));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Dataset::internCellUnchecked(int column, QString &text)
{
    if (optimizeForValue == 1 || column < 0)
        return;
    if (column >= m_stringPools.size())
        m_stringPools.resize(column + 1);
    m_stringPools[column].intern(text);
}

void Dataset::internRow(QStringList &texts)
{
    if (optimizeForValue == 1)
        return;
    if (texts.size() > m_stringPools.size())
        m_stringPools.resize(texts.size());
    StringPool *pools = m_stringPools.data();
    for (int i = 0; i < texts.size(); ++i)
        pools[i].internWhileReading(texts[i]);
}

void Dataset::releaseStringPools()
{
    if (!m_stringPools.isEmpty())
        m_stringPools = QVector<StringPool>();
    // Only this table writes into a store it alone holds, and nothing writes once its run ended:
    // the indexes of its columns and of its writers go (texts written later, by a kind that takes
    // the table, are interned afresh by each thread's writer).
    if (m_texts && m_texts.use_count() == 1)
        m_texts->releaseIndexes();
}

bool columnsEqual(const Dataset *a, ColumnIndex columnA, const Dataset *b, ColumnIndex columnB)
{
    if (!a || !b || a->rowCount() != b->rowCount())
        return false;
    if (columnA.value() < 0 || columnA.value() >= a->columnCount() || columnB.value() < 0 ||
        columnB.value() >= b->columnCount())
        return false;
    for (int r = 0; r < a->rowCount(); ++r) {
        if (cellView(*a, r, columnA) != cellView(*b, r, columnB))
            return false;
    }
    return true;
}

bool rowsEqual(const Dataset *a, RowIndex rowA, const Dataset *b, RowIndex rowB)
{
    if (!a || !b || a->columnCount() != b->columnCount())
        return false;
    if (rowA.value() < 0 || rowA.value() >= a->rowCount() || rowB.value() < 0 ||
        rowB.value() >= b->rowCount())
        return false;
    for (int c = 0; c < a->columnCount(); ++c) {
        if (cellView(*a, rowA, c) != cellView(*b, rowB, c))
            return false;
    }
    return true;
}
