#include "graph/SelectAhead.h"

#include "data/CellNumbers.h"
#include "data/Dataset.h"
#include "data/SortKeyClasses.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

using namespace SortKeys;

// The rows whose cells type the keys: the first hundred, and more until each key's column has
// shown fifty values (as a sort's typing reads them).
constexpr int rowsTyping = 100;
constexpr int valuesTyping = 50;
// Rows held at most while the key columns have shown too few values to type them.
constexpr int mostRowsUntyped = 1 << 16;

// One key's value in a row. The cell is seen through its view, valid while the row is.
struct KeyValue
{
    CellView cell;
    double value = 0;
    unsigned char cellClass = EmptyCell;
};

KeyValue keyValue(const RowView &row, const SelectAhead::TypedKey &key, const QLocale &locale)
{
    KeyValue made;
    if (key.column < row.size())
        made.cell = row.at(key.column);
    const CellView &cell = made.cell;
    if (cell.isEmpty())
        return made;
    made.cellClass = UnparsedCell;
    if (key.kind == NumberKey) {
        bool ok = false;
        const double number = parseDoubleWithLocale(locale, cell.chars(), false, true, &ok);
        if (ok) {
            made.cellClass = ParsedCell;
            made.value = number;
        }
    } else if (key.kind == DateKey) {
        const QDate date = parseDate(cell.chars(), key.dateFormat);
        if (date.isValid()) {
            made.cellClass = ParsedCell;
            made.value = double(date.toJulianDay());
        }
    }
    return made;
}

int classOrder(unsigned char cellClass, bool ascending)
{
    if (ascending)
        return cellClass;
    return cellClass == EmptyCell ? 3 : cellClass;
}

// < 0 when a goes first under the key, > 0 when b does, 0 when equal.
int compareValues(const KeyValue &a, const KeyValue &b, bool ascending, Qt::CaseSensitivity cs)
{
    if (a.cellClass != b.cellClass)
        return classOrder(a.cellClass, ascending) - classOrder(b.cellClass, ascending);
    int result = 0;
    if (a.cellClass == ParsedCell)
        result = a.value < b.value ? -1 : (b.value < a.value ? 1 : 0);
    else if (a.cellClass == UnparsedCell)
        result = a.cell.compare(b.cell, cs);
    return ascending ? result : -result;
}

// The keys' values of a run of rows, row after row.
class RowKeys
{
public:
    RowKeys(const std::vector<SelectAhead::TypedKey> &keys, Qt::CaseSensitivity cs) : m_keys(keys), m_cs(cs) {}

    void reserve(size_t rows) { m_values.reserve(rows * m_keys.size()); }
    void add(const RowView &row)
    {
        for (const SelectAhead::TypedKey &key : m_keys)
            m_values.push_back(keyValue(row, key, m_locale));
    }
    size_t size() const { return m_keys.empty() ? 0 : m_values.size() / m_keys.size(); }
    // < 0 when row a goes first, > 0 when row b does, 0 when their keys are equal.
    int compare(size_t a, size_t b) const { return compare(*this, a, b); }
    int compare(const RowKeys &other, size_t a, size_t b) const
    {
        const size_t count = m_keys.size();
        for (size_t k = 0; k < count; ++k) {
            const int result = compareValues(m_values[a * count + k], other.m_values[b * count + k],
                                             m_keys[k].ascending, m_cs);
            if (result != 0)
                return result;
        }
        return 0;
    }

private:
    const std::vector<SelectAhead::TypedKey> &m_keys;
    Qt::CaseSensitivity m_cs;
    // A locale of its own spares the thread the shared count behind QLocale().
    const QLocale m_locale;
    std::vector<KeyValue> m_values;
};

// The first `kept` of items 0 .. count - 1 in the order of less, ascending by item.
template <typename Less>
std::vector<size_t> firstItems(size_t count, qint64 kept, Less less)
{
    std::vector<size_t> items(count);
    std::iota(items.begin(), items.end(), size_t(0));
    if (qint64(count) > kept) {
        std::nth_element(items.begin(), items.begin() + kept, items.end(), less);
        items.resize(size_t(kept));
        std::sort(items.begin(), items.end());
    }
    return items;
}

} // namespace

// A part's rows narrowed on its thread: those it selected, moved to the front of its rows, their
// places among its rows, whether its rows were in order, and its first and last rows.
class SelectAhead::PartSelection : public RowSink::Part
{
public:
    qint64 rows = 0;
    std::vector<size_t> selected;
    bool inOrder = true;
    // The first and last rows, copied (empty for a part of no rows).
    RowList edges;
};

SelectAhead::SelectAhead(RowOrdering ordering, qint64 kept, HeaderRule isHeader)
    : m_ordering(std::move(ordering)), m_kept(std::max<qint64>(0, kept)), m_isHeader(std::move(isHeader))
{
}

SelectAhead::~SelectAhead() = default;

std::unique_ptr<SelectAhead::PartSelection> SelectAhead::select(RowList &rows) const
{
    auto part = std::make_unique<PartSelection>();
    const int count = rows.size();
    part->rows = count;
    if (count == 0)
        return part;
    const RowPlaces places = rows.places();
    RowKeys keys(m_keys, m_ordering.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    keys.reserve(size_t(count));
    for (int r = 0; r < count; ++r)
        keys.add(places.view(r));
    for (int r = 0; r + 1 < count && part->inOrder; ++r)
        part->inOrder = keys.compare(size_t(r), size_t(r) + 1) <= 0;
    part->edges.append(rows.at(0));
    part->edges.append(rows.at(count - 1));
    part->selected = firstItems(size_t(count), m_kept, [&keys](size_t a, size_t b) {
        const int result = keys.compare(a, b);
        return result < 0 || (result == 0 && a < b);
    });
    // The rows selected go to the front, in order; the others go here.
    for (size_t i = 0; i < part->selected.size(); ++i) {
        const qint64 from = qint64(part->selected[i]);
        if (from != qint64(i))
            places.set(qint64(i), places.take(from));
    }
    rows.removeRows(int(part->selected.size()), count);
    return part;
}

std::unique_ptr<RowSink::Part> SelectAhead::partRead(RowList &rows, int) const
{
    // Until the keys are typed the rows stay whole, for the reading thread.
    if (!m_started.load() || rows.isEmpty())
        return nullptr;
    return select(rows);
}

bool SelectAhead::startWhenTyped(RowList &held, int width)
{
    const int rows = held.size() - 1;
    if (rows < rowsTyping)
        return false;
    int typing = rowsTyping;
    for (const RowOrdering::Key &key : m_ordering.keys) {
        int values = 0;
        int r = 1;
        for (; r <= rows && values < valuesTyping; ++r) {
            const RowView row = held.view(r);
            if (key.column < row.size() && !row.at(key.column).isEmpty())
                ++values;
        }
        if (values < valuesTyping) {
            if (rows > mostRowsUntyped)
                throw RowSink::Abandoned();
            return false;
        }
        typing = std::max(typing, r - 1);
    }
    if (!m_isHeader(held.view(0).toList()))
        throw RowSink::Abandoned();
    // The keys are typed as a sort types them, by the first rows of the table.
    Dataset first;
    first.setColumnCount(width);
    for (int r = 1; r <= typing; ++r)
        first.appendRow(held.view(r).toList());
    m_keys.clear();
    for (const RowOrdering::Key &key : m_ordering.keys) {
        if (key.column >= width)
            throw RowSink::Abandoned();
        TypedKey typed;
        typed.column = key.column;
        typed.ascending = key.ascending;
        typed.kind = TextKey;
        if (m_ordering.intelligent) {
            QString format;
            if (first.detectDateFormat(key.column, m_ordering.dateFormats, &format, valuesTyping)) {
                typed.kind = DateKey;
                typed.dateFormat = format;
            } else if (first.isNumericColumn(key.column, true, rowsTyping)) {
                typed.kind = NumberKey;
            }
        }
        m_keys.push_back(std::move(typed));
    }
    // Every row held so far is a candidate; those past the first rows are let go by the fold
    // unless selected.
    m_firstRows = typing;
    m_heldIndex.resize(size_t(rows));
    std::iota(m_heldIndex.begin(), m_heldIndex.end(), qint64(0));
    m_heldSelected.assign(size_t(rows), 1);
    m_heldCount = held.size();
    m_rowsSeen = rows;
    RowKeys keys(m_keys, m_ordering.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    keys.reserve(size_t(rows));
    for (int r = 1; r <= rows; ++r)
        keys.add(held.view(r));
    for (int r = 0; r + 1 < rows && m_inOrder; ++r)
        m_inOrder = keys.compare(size_t(r), size_t(r) + 1) <= 0;
    m_lastRow = RowList();
    m_lastRow.append(held.at(rows));
    m_hasLast = true;
    m_started.store(true);
    return true;
}

void SelectAhead::takeRows(RowList &held, RowList &rows, Part *part, int width)
{
    if (!m_started.load()) {
        held.append(std::move(rows));
        if (!startWhenTyped(held, width))
            return;
        PartSelection none;
        RowList noRows;
        fold(held, noRows, none);
        return;
    }
    if (!part && held.size() == 1 && m_heldCount > 1) {
        // The rows the read keeps past its first, handed back with those read on this thread
        // after them: the held ones go back in their places.
        const int back = m_heldCount - 1;
        if (rows.size() < back)
            throw RowSink::Abandoned();
        for (int r = 0; r < back; ++r)
            held.append(rows.at(r));
        rows.removeRows(0, back);
    }
    // Rows the read added on its own would stand before these.
    if (held.size() != m_heldCount)
        throw RowSink::Abandoned();
    if (part) {
        fold(held, rows, *static_cast<PartSelection *>(part));
    } else if (!rows.isEmpty()) {
        const std::unique_ptr<PartSelection> own = select(rows);
        fold(held, rows, *own);
    }
    rows.takeRead();
}

void SelectAhead::fold(RowList &held, RowList &rows, PartSelection &part)
{
    const Qt::CaseSensitivity cs = m_ordering.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (part.rows > 0) {
        // The part's first row after the last row read before it.
        if (m_hasLast) {
            RowKeys edges(m_keys, cs);
            edges.add(m_lastRow.view(0));
            edges.add(part.edges.view(0));
            if (edges.compare(0, 1) > 0)
                m_inOrder = false;
        }
        m_inOrder = m_inOrder && part.inOrder;
        m_lastRow = RowList();
        m_lastRow.append(part.edges.at(1));
        m_hasLast = true;
    }
    // The candidates: the rows held that are selected, then the part's, in the order read.
    struct Candidate
    {
        int heldAt; // -1 for a row of the part
        int partAt;
        qint64 index;
    };
    std::vector<Candidate> candidates;
    RowKeys keys(m_keys, cs);
    const int heldRows = held.size() - 1;
    keys.reserve(size_t(heldRows) + size_t(rows.size()));
    for (int r = 0; r < heldRows; ++r) {
        if (!m_heldSelected[size_t(r)])
            continue;
        candidates.push_back({r, -1, m_heldIndex[size_t(r)]});
        keys.add(held.view(r + 1));
    }
    for (int r = 0; r < rows.size(); ++r) {
        candidates.push_back({-1, r, m_rowsSeen + qint64(part.selected[size_t(r)])});
        keys.add(rows.view(r));
    }
    const std::vector<size_t> chosen = firstItems(candidates.size(), m_kept, [&](size_t a, size_t b) {
        const int result = keys.compare(a, b);
        return result < 0 || (result == 0 && candidates[a].index < candidates[b].index);
    });
    std::vector<char> isChosen(candidates.size(), 0);
    for (size_t c : chosen)
        isChosen[c] = 1;
    // The first rows stay, selected or not; the others held stay only when chosen, and the part's
    // rows chosen follow them.
    std::vector<qint64> index(m_heldIndex.begin(), m_heldIndex.begin() + m_firstRows);
    std::vector<char> selected(size_t(m_firstRows), 0);
    std::vector<TableRow> tail;
    const RowPlaces places = held.places();
    for (size_t c = 0; c < candidates.size(); ++c) {
        const Candidate &candidate = candidates[c];
        if (candidate.heldAt >= 0 && candidate.heldAt < m_firstRows) {
            selected[size_t(candidate.heldAt)] = isChosen[c];
        } else if (candidate.heldAt >= 0 && isChosen[c]) {
            tail.push_back(places.take(candidate.heldAt + 1));
            index.push_back(candidate.index);
            selected.push_back(1);
        }
    }
    held.removeRows(1 + m_firstRows, held.size());
    for (TableRow &row : tail)
        held.append(std::move(row));
    for (size_t c = 0; c < candidates.size(); ++c) {
        if (candidates[c].partAt >= 0 && isChosen[c]) {
            held.append(rows.at(candidates[c].partAt));
            index.push_back(candidates[c].index);
            selected.push_back(1);
        }
    }
    m_heldIndex.swap(index);
    m_heldSelected.swap(selected);
    m_heldCount = held.size();
    m_rowsSeen += part.rows;
    m_rowsTaken = m_rowsSeen - (m_heldCount - 1);
}
