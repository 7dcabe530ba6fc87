// GroupAhead: the rows of a read grouped as the read goes: each part grouped on its own thread by
// the keys of its rows (KeysOfPart), the parts' groups folded in the order of the text, the groups
// known so far shared with the parts read next, and the read abandoned where nearly every row is a
// group of its own. The cells of the kept columns are kept per group as the parts go, those whose
// type is still to be told held until it is (UnreadCell).
#include "graph/GroupAhead.h"

#include "data/CellNumbers.h"
#include "data/Dataset.h"
#include "data/NumberReader.h"
#include "data/RowBlock.h"
#include "data/RowEditor.h"
#include "data/RowView.h"
#include "data/TableRow.h"
#include "transform/Extremes.h"

#include <algorithm>
#include <array>

namespace {

// Makes the chain's rows of the rows [from, to), each as wide as width first: the rows made are
// moved to the front, and the end of them is given (a row a kind left out is none of them).
qint64 makeRows(const RowChain &chain, const RowPlaces &rows, qint64 from, qint64 to, RowChain::Scratch &made,
                int width)
{
    qint64 kept = from;
    for (qint64 r = from; r < to; ++r) {
        RowEditor row = rows.edit(r);
        if (row.size() < width)
            row.resize(width);
        if (!chain.make(rows, r, made))
            continue;
        if (kept != r)
            rows.set(kept, rows.take(r));
        ++kept;
    }
    return kept;
}

// The key of a row: its key cell (missing cells are empty) in lower case unless the case counts;
// for several columns, each cell after its length, so that no two keys run into each other. A
// key cell itself is seen through its view (cell), not copied; other keys are made in scratch.
QStringView keyOf(const RowView &row, const RowGrouping &grouping, CellView &cell, QString &scratch)
{
    auto at = [&](int column) { return column < row.size() ? row.at(column) : CellView(); };
    if (grouping.keys.size() == 1) {
        cell = at(grouping.keys.front());
        if (grouping.caseSensitive)
            return cell.chars();
        scratch.resize(0);
        scratch.append(cell.chars());
        scratch = std::move(scratch).toLower();
        return scratch;
    }
    scratch.resize(0);
    for (int column : grouping.keys) {
        cell = at(column);
        const QStringView text = cell.chars();
        scratch.append(QChar(ushort(uint(text.size()) >> 16)));
        scratch.append(QChar(ushort(uint(text.size()) & 0xffffu)));
        if (grouping.caseSensitive)
            scratch.append(text);
        else
            scratch.append(text.toString().toLower());
    }
    return scratch;
}

// A part's groups by their keys, looked up by a key's characters: a row whose group is found
// makes no text. Each group's key is kept once, as a text.
class KeysOfPart
{
public:
    // The group of the key, or -1.
    int find(QStringView key, uint hash) const
    {
        if (m_slots.empty())
            return -1;
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const Slot &at = m_slots[slot];
            if (at.group < 0)
                return -1;
            if (at.hash == hash && QStringView(m_keys[size_t(at.group)]) == key)
                return at.group;
        }
    }
    // Adds the key as the next group.
    void add(QString key, uint hash)
    {
        if ((m_keys.size() + 1) * 2 > m_slots.size())
            grow();
        const int group = int(m_keys.size());
        m_keys.push_back(std::move(key));
        place(Slot{hash, group});
    }

private:
    struct Slot
    {
        uint hash = 0;
        int group = -1;
    };
    void place(const Slot &slot)
    {
        size_t at = slot.hash & m_mask;
        while (m_slots[at].group >= 0)
            at = (at + 1) & m_mask;
        m_slots[at] = slot;
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.group >= 0)
                place(slot);
        }
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<QString> m_keys;
};

// The groups of a part's cells of a single key by their slots: a cell held in the same slot of
// the same store as one seen before holds the same text, so its group is known without the text,
// its hash or a comparison. One entry a set of the slot's bits, the newest kept; a cell not found
// goes the usual way (the same text may be held under several slots).
class GroupsBySlot
{
public:
    int find(quint32 slot, const TableTexts *texts) const
    {
        const Entry &entry = m_entries[index(slot)];
        return entry.texts == texts && entry.slot == slot ? entry.group : -1;
    }
    void keep(quint32 slot, const TableTexts *texts, int group) { m_entries[index(slot)] = Entry{slot, group, texts}; }

private:
    static constexpr int bits = 10;
    static size_t index(quint32 slot) { return size_t((slot * 0x9E3779B1u) >> (32 - bits)); }
    struct Entry
    {
        quint32 slot = 0;
        int group = -1;
        const TableTexts *texts = nullptr; // null: no entry
    };
    std::array<Entry, size_t(1) << bits> m_entries;
};

// How a kept column's cells are read, as told to the parts (GroupAhead::m_readAs): as numbers,
// as dates in the grouping's date format of that place, or not yet told.
constexpr int readAsNumbers = -1;
constexpr int readAsUntold = -2;

// Whether a cell read as value (a number, or a date's Julian day) takes the place of the one kept
// (a date kept only where keptAny).
bool replaces(bool largest, bool dates, double value, double kept, bool keptAny)
{
    if (!dates)
        return Extremes::beyond(largest, value, kept);
    return Extremes::beyond(largest, QDate::fromJulianDay(qint64(value)),
                            keptAny ? QDate::fromJulianDay(qint64(kept)) : QDate());
}

} // namespace

// A kept column's cell not empty, met before the column's type was told: its row among the rows
// grouped (of its part, or of all), its group (likewise) and its text.
struct GroupAhead::UnreadCell
{
    qint64 row = 0;
    int group = 0;
    QString text;
};

// Of every kept column whose cells a part may find kept already (the largest and smallest, the
// first filled), by group: the number or date kept and whether one was (empty for the others).
struct GroupAhead::KeptSoFar
{
    std::vector<std::vector<double>> values;
    std::vector<std::vector<char>> any;
};

// What a part kept of a kept column's cells, by group: the row of the cell kept (-1: none), the
// number or date kept, and how many were not empty; once its rows are grouped, the texts of the
// cells kept. A column whose type was not yet told when the part began keeps its cells not empty
// instead, in row order.
struct GroupAhead::PartKept
{
    std::vector<qint64> rowOf;
    std::vector<double> values;
    std::vector<qint64> filled;
    std::vector<QString> texts;
    bool untold = false;
    std::vector<UnreadCell> cells;
};

// A part's rows grouped on its thread: its first row apart (it may be the table's header), the
// groups of the others in the order of their first rows, and with summed columns each of those
// rows' group and numbers, for the sums to be added in row order.
class GroupAhead::PartGroups : public RowSink::Part
{
public:
    // Whether the part's rows keep their first (the rows grouped are those after it).
    bool hasFirst = false;
    // By group: its key and first row, or, for a group known when the part began, its place
    // among all groups (-1 for the others) and neither.
    std::vector<QString> keys;
    std::vector<QStringList> firstRows;
    std::vector<int> known;
    std::vector<int> sizes;
    std::vector<int> groupOfRow;
    // Row after row, a number of each summed column, and whether the cell held one.
    std::vector<double> numbers;
    std::vector<char> hasNumber;
    // Where the grouping tells cells apart: by group, the cells not empty; the cells that hold no
    // number, and the first of them by their row in the part.
    std::vector<qint64> filled;
    qint64 notNumbers = 0;
    std::vector<std::pair<qint64, QString>> firstNotNumbers;
    // By kept column.
    std::vector<PartKept> kept;
    qint64 rows = 0; // besides the first
    // The rows taken, before a kind of the chain left any out.
    qint64 read = 0;
    // What the chain kept of the rows it made.
    std::unique_ptr<RowChain::Scratch> made;
};

GroupAhead::GroupAhead(RowGrouping grouping, HeaderRule isHeader)
    : m_grouping(std::move(grouping)), m_isHeader(std::move(isHeader)), m_groups(std::make_shared<GroupedRows>()),
      m_readAs(new std::atomic<int>[m_grouping.kept.size()]), m_unread(m_grouping.kept.size())
{
    m_groups->sums.resize(m_grouping.summed.size());
    m_groups->numbers.resize(m_grouping.summed.size());
    m_groups->kept.resize(m_grouping.kept.size());
    for (size_t k = 0; k < m_grouping.kept.size(); ++k) {
        const KeptCells &kept = m_grouping.kept[k];
        m_readAs[k].store(kept.isExtreme() && kept.datesRead ? readAsUntold : readAsNumbers);
    }
}

GroupAhead::~GroupAhead() = default;

void GroupAhead::setChain(std::unique_ptr<RowChain> chain)
{
    m_chain = std::move(chain);
}

void GroupAhead::continueWith(HeaderRule isHeader, bool sureHeader, NextNames takesNames)
{
    m_isHeader = std::move(isHeader);
    m_sureHeader = sureHeader;
    m_takesNames = std::move(takesNames);
    m_started = false;
    m_width.store(-1);
    // Abandoned now, the reads before would have to be made again: the groups go on as they are.
    m_judged = true;
    m_rowsReadBefore = m_rowsRead;
    m_anyRow = false;
}

bool GroupAhead::groupsTableOfWidth(int width) const
{
    // With a chain the rows grouped are its rows, whose width was judged when it started.
    return m_chain || width >= m_grouping.width();
}

std::unique_ptr<RowSink::Part> GroupAhead::partRead(RowList &rows, int width) const
{
    if (rows.isEmpty())
        return nullptr;
    const RowPlaces places = rows.places();
    if (m_chain) {
        // Rows are made only once the chain has seen the first, and as wide as those; a wider
        // part ends the read. Rows whose making needs their place are made as they are taken.
        const int madeOf = m_width.load();
        if (madeOf < 0 || width > madeOf || m_chain->needsPlace())
            return nullptr;
        auto part = std::make_unique<PartGroups>();
        part->made = m_chain->scratch();
        group(places, 0, makeRows(*m_chain, places, 0, rows.size(), *part->made, madeOf), *part);
        part->read = rows.size();
        rows.takeRead();
        return part;
    }
    auto part = std::make_unique<PartGroups>();
    part->hasFirst = true;
    group(places, 1, rows.size(), *part);
    part->read = part->rows;
    // The rows go here, on this thread, rather than on the one that folds the groups; the first
    // stays, as it may be the header.
    rows.removeRows(1, rows.size());
    return part;
}

void GroupAhead::group(const RowPlaces &rows, qint64 from, qint64 to, PartGroups &part) const
{
    const size_t summed = m_grouping.summed.size();
    part.rows = to - from;
    if (summed > 0) {
        part.groupOfRow.reserve(size_t(part.rows));
        part.numbers.resize(size_t(part.rows) * summed);
        part.hasNumber.resize(size_t(part.rows) * summed);
    }
    const NumberReader reader;
    const std::shared_ptr<const QHash<QString, int>> known = knownGroups();
    KeysOfPart groupOfKey;
    const int keyColumn = m_grouping.keys.size() == 1 ? m_grouping.keys.front() : -1;
    std::unique_ptr<GroupsBySlot> bySlot = keyColumn >= 0 ? std::make_unique<GroupsBySlot>() : nullptr;
    QString scratch;
    CellView keyCell;
    const KeptReads keptReads = keptReadsOfPart(part);
    const std::shared_ptr<const KeptSoFar> keptSoFar = part.kept.empty() ? nullptr : knownKept();
    size_t at = 0;
    for (qint64 r = from; r < to; ++r, at += summed) {
        rows.prefetch(r, to);
        const RowView row = rows.view(r);
        quint32 keySlot = 0;
        const TableTexts *keyTexts = nullptr;
        const bool slotted = bySlot && keyColumn < row.size() && row.slotAt(keyColumn, keySlot, keyTexts);
        int g = slotted ? bySlot->find(keySlot, keyTexts) : -1;
        if (g < 0) {
            const QStringView key = keyOf(row, m_grouping, keyCell, scratch);
            const uint hash = qHash(key);
            g = groupOfKey.find(key, hash);
            if (g < 0) {
                g = int(part.keys.size());
                QString text = key.toString();
                const int knownAs = known ? known->value(text, -1) : -1;
                part.known.push_back(knownAs);
                part.keys.push_back(knownAs < 0 ? text : QString());
                part.firstRows.push_back(knownAs < 0 ? row.toList() : QStringList());
                part.sizes.push_back(0);
                if (m_grouping.tellsCells)
                    part.filled.push_back(0);
                for (size_t k = 0; k < part.kept.size(); ++k) {
                    PartKept &kept = part.kept[k];
                    kept.rowOf.push_back(-1);
                    kept.values.push_back(Extremes::start(m_grouping.kept[k].rule == KeptCells::Largest));
                    kept.filled.push_back(0);
                }
                groupOfKey.add(std::move(text), hash);
            }
            if (slotted)
                bySlot->keep(keySlot, keyTexts, g);
        }
        ++part.sizes[size_t(g)];
        if (summed > 0) {
            part.groupOfRow.push_back(g);
            for (size_t k = 0; k < summed; ++k)
                part.hasNumber[at + k] = reader.read(row, m_grouping.summed[k], part.numbers[at + k]);
        }
        if (!part.kept.empty())
            keep(row, r, r - from, g, at, keptReads, reader, part);
        if (!m_grouping.tellsCells || summed == 0)
            continue;
        // A number is never an empty cell: its text is not looked at.
        if (part.hasNumber[at]) {
            ++part.filled[size_t(g)];
            continue;
        }
        const int column = m_grouping.summed.front();
        const CellView cell = column < row.size() ? row.at(column) : CellView();
        if (!cell.isEmpty())
            ++part.filled[size_t(g)];
        if (part.firstNotNumbers.size() < size_t(m_grouping.textsListed))
            part.firstNotNumbers.emplace_back(qint64(at / summed), cell.toString());
        ++part.notNumbers;
    }
    keptTexts(rows, keptReads, keptSoFar.get(), part);
}

void GroupAhead::keptTexts(const RowPlaces &rows, const KeptReads &reads, const KeptSoFar *soFar,
                           PartGroups &part) const
{
    // The texts of the cells kept, once a group's last row is known: each copied once, and none
    // that the groups so far already hold as far (a cell no further than the largest kept, a first
    // filled cell where there is one), which would not be taken. Copied on this thread and let go
    // on the one that folds, they would cost the read's own rows their room.
    for (size_t k = 0; k < part.kept.size(); ++k) {
        const KeptCells &rule = m_grouping.kept[k];
        PartKept &kept = part.kept[k];
        if (kept.untold || rule.rule == KeptCells::Filled)
            continue;
        const bool dates = !reads.formats[k].isEmpty();
        kept.texts.resize(kept.rowOf.size());
        for (size_t g = 0; g < kept.rowOf.size(); ++g) {
            if (kept.rowOf[g] < 0)
                continue;
            const int known = part.known[g];
            if (soFar && known >= 0 && size_t(known) < soFar->any[k].size()) {
                const bool any = soFar->any[k][size_t(known)];
                const bool taken = rule.isExtreme() ? replaces(rule.rule == KeptCells::Largest, dates, kept.values[g],
                                                               soFar->values[k][size_t(known)], any)
                                                    : rule.rule != KeptCells::FirstFilled || !any;
                if (!taken) {
                    kept.rowOf[g] = -1;
                    continue;
                }
            }
            const RowView row = rows.view(kept.rowOf[g]);
            kept.texts[g] = rule.column < row.size() ? row.at(rule.column).toString() : QString();
        }
    }
}

GroupAhead::KeptReads GroupAhead::keptReadsOfPart(PartGroups &part) const
{
    KeptReads reads;
    const size_t count = m_grouping.kept.size();
    part.kept.resize(count);
    reads.formats.resize(count);
    reads.summedAt.assign(count, -1);
    for (size_t k = 0; k < count; ++k) {
        // Told once for the whole part: its cells are read alike.
        const int readAs = m_readAs[k].load();
        part.kept[k].untold = readAs == readAsUntold;
        if (readAs >= 0) {
            reads.formats[k] = m_grouping.dateFormats.at(readAs);
            continue;
        }
        // The numbers of a column summed too are read once.
        const KeptCells &kept = m_grouping.kept[k];
        const auto summed = std::find(m_grouping.summed.begin(), m_grouping.summed.end(), kept.column);
        if (readAs == readAsNumbers && kept.isExtreme() && summed != m_grouping.summed.end())
            reads.summedAt[k] = int(summed - m_grouping.summed.begin());
    }
    return reads;
}

void GroupAhead::keep(const RowView &row, qint64 r, qint64 index, int g, size_t at, const KeptReads &reads,
                      const NumberReader &reader, PartGroups &part) const
{
    const size_t group = size_t(g);
    for (size_t k = 0; k < part.kept.size(); ++k) {
        const KeptCells &rule = m_grouping.kept[k];
        PartKept &kept = part.kept[k];
        if (rule.rule == KeptCells::Last) {
            kept.rowOf[group] = r;
            continue;
        }
        if (rule.isExtreme()) {
            double value = 0;
            bool read = false;
            const bool dates = !reads.formats[k].isEmpty();
            if (kept.untold || dates) {
                const CellView cell = rule.column < row.size() ? row.at(rule.column) : CellView();
                if (cell.isEmpty())
                    continue;
                if (kept.untold) {
                    kept.cells.push_back(UnreadCell{index, g, cell.toString()});
                    continue;
                }
                const QDate date = parseDate(cell.chars(), reads.formats[k]);
                read = date.isValid();
                value = double(date.toJulianDay());
            } else if (reads.summedAt[k] >= 0) {
                read = part.hasNumber[at + size_t(reads.summedAt[k])];
                value = part.numbers[at + size_t(reads.summedAt[k])];
            } else {
                read = reader.read(row, rule.column, value);
            }
            if (read && replaces(rule.rule == KeptCells::Largest, dates, value, kept.values[group], kept.rowOf[group] >= 0)) {
                kept.values[group] = value;
                kept.rowOf[group] = r;
            }
            continue;
        }
        // The others look at the cells that are not empty alone.
        if (rule.column >= row.size() || row.at(rule.column).isEmpty())
            continue;
        if (rule.rule == KeptCells::Filled)
            ++kept.filled[group];
        else if (rule.rule == KeptCells::LastFilled || kept.rowOf[group] < 0)
            kept.rowOf[group] = r;
    }
}

void GroupAhead::takeRows(RowList &held, RowList &rows, Part *given, int width)
{
    auto *part = static_cast<PartGroups *>(given);
    m_anyRow = m_anyRow || part || !rows.isEmpty();
    if (m_chain) {
        int from = 0;
        if (!m_started) {
            from = m_takesNames ? startNext(held, rows, width) : startChain(held, rows, width);
            if (from < 0)
                return;
        }
        if (width > m_width.load())
            throw Abandoned();
        if (part) {
            m_chain->taken(*part->made, m_rowsTaken, part->rows);
            fold(*part);
            m_rowsTaken += part->rows;
            m_rowsRead += part->read;
        } else {
            makeAndGroup(rows, from, m_width.load());
        }
        rows.takeRead();
        judgeGroups();
        return;
    }
    // A part's rows hold its first alone, the others grouped.
    const qint64 givenRows = part ? (part->hasFirst ? 1 : 0) + part->rows : rows.size();
    bool firstTaken = false;
    if (!m_started) {
        if (held.size() + givenRows < 2) {
            // Too few rows yet to tell whether the first is the header.
            held.append(std::move(rows));
            return;
        }
        if (held.isEmpty()) {
            held.append(rows.at(0));
            firstTaken = true;
        }
        m_started = true;
        if (!m_isHeader(held.view(0).toList()))
            groupRows(held, 0, 1);
    }
    // Rows read on this thread before these, past the first.
    const qint64 takenBefore = m_rowsTaken;
    if (held.size() > 1) {
        groupRows(held, 1, held.size());
        m_rowsTaken += held.size() - 1;
        held.removeRows(1, held.size());
    }
    if (part) {
        if (part->hasFirst && !firstTaken) {
            groupRows(rows, 0, 1);
            ++m_rowsTaken;
        }
        fold(*part);
        m_rowsTaken += part->rows;
    } else {
        const int from = firstTaken ? 1 : 0;
        if (from < rows.size())
            groupRows(rows, from, rows.size());
        m_rowsTaken += std::max(0, rows.size() - from);
    }
    // Without a chain every row taken is grouped.
    m_rowsRead += m_rowsTaken - takenBefore;
    rows.takeRead();
    judgeGroups();
}

void GroupAhead::judgeGroups()
{
    // Keys that hardly repeat make a group of nearly every row: the groups would hold as much as
    // the table, and folding them here, one at a time, costs more than grouping the whole table
    // on every core. Judged once, on the first rows.
    if (!m_judged && m_rowsTaken >= m_grouping.judgedAfterRows) {
        m_judged = true;
        if (qint64(m_groups->firstRows.size()) * 2 > m_rowsTaken)
            throw Abandoned();
    }
}

int GroupAhead::startChain(RowList &held, RowList &rows, int width)
{
    QStringList names;
    const int from = m_chain->startOnRowsRead(held, rows, width, m_isHeader, names);
    if (from < 0)
        return -1;
    if (names.size() < m_grouping.width())
        throw Abandoned();
    // Rows read from now on are made with room for the cells the chain appends (a great many
    // would cost more room than growing the rows).
    constexpr int mostRoom = 64;
    m_rowRoom = std::clamp(names.size() - width, 0, mostRoom);
    m_started = true;
    // Rows held besides the first go first; the read keeps the first alone. They are grouped
    // before any part read on another thread makes its rows, so that those find the kept columns
    // typed where the first rows type them, and need not hold their cells apart.
    if (held.size() > 1) {
        makeAndGroup(held, 1, width);
        held.removeRows(1, held.size());
    }
    // Only now may the parts read on other threads make their rows.
    m_width.store(width);
    return from;
}

int GroupAhead::startNext(RowList &held, RowList &rows, int width)
{
    // Too few rows yet to tell whether the first is the header.
    if (held.size() + rows.size() < (m_sureHeader ? 1 : 2)) {
        held.append(std::move(rows));
        return -1;
    }
    int from = 0;
    if (held.isEmpty()) {
        held.append(rows.at(0));
        from = 1;
    }
    // The first row of a table without a header would stay with the read and be made too; the
    // chain was started by the names of the first read.
    const QStringList first = held.view(0).toList();
    if (!m_isHeader(first) || !m_takesNames(namesRead(first, true, width)))
        throw Abandoned();
    m_started = true;
    if (held.size() > 1) {
        makeAndGroup(held, 1, width);
        held.removeRows(1, held.size());
    }
    m_width.store(width);
    return from;
}

void GroupAhead::makeAndGroup(RowList &rows, int from, int madeOf)
{
    const qint64 count = rows.size() - from;
    if (count <= 0)
        return;
    // Rows read before the chain started, or on this thread, may come many at once.
    std::vector<PartGroups> ranges(size_t(m_chain->rangeCount(count, rowsPerRange)));
    const RowPlaces places = rows.places().places(from); // (taken here, not on the threads)
    auto make = [&](qint64 begin, qint64 end, int part) {
        PartGroups &range = ranges[size_t(part)];
        range.made = m_chain->scratch();
        group(places, begin, makeRows(*m_chain, places, begin, end, *range.made, madeOf), range);
        range.read = end - begin;
    };
    m_chain->forRanges(count, rowsPerRange, make);
    for (PartGroups &range : ranges) {
        m_chain->taken(*range.made, m_rowsTaken, range.rows);
        fold(range);
        m_rowsTaken += range.rows;
        m_rowsRead += range.read;
    }
}

void GroupAhead::fold(PartGroups &part)
{
    GroupedRows &groups = *m_groups;
    // The part's rows follow those grouped so far.
    const qint64 firstRow = groups.rows;
    std::vector<int> groupOf(part.keys.size());
    for (size_t g = 0; g < part.keys.size(); ++g) {
        int target = part.known[g];
        if (target < 0) {
            auto found = m_groupOfKey.find(part.keys[g]);
            if (found == m_groupOfKey.end()) {
                found = m_groupOfKey.insert(part.keys[g], int(groups.firstRows.size()));
                groups.firstRows.push_back(std::move(part.firstRows[g]));
                groups.sizes.push_back(0);
                if (m_grouping.tellsCells)
                    groups.filled.push_back(0);
                for (size_t k = 0; k < m_grouping.summed.size(); ++k) {
                    groups.sums[k].push_back(0.0);
                    groups.numbers[k].push_back(0);
                }
                addKeptGroup();
            }
            target = found.value();
        }
        groupOf[g] = target;
        groups.sizes[size_t(target)] += part.sizes[g];
        if (m_grouping.tellsCells)
            groups.filled[size_t(target)] += part.filled[g];
    }
    const bool shared = shareKnownGroups();
    if (m_grouping.tellsCells) {
        for (const auto &cell : part.firstNotNumbers) {
            if (groups.firstNotNumbers.size() < size_t(m_grouping.textsListed))
                groups.firstNotNumbers.emplace_back(firstRow + cell.first, cell.second);
        }
        groups.notNumbers += part.notNumbers;
    }
    groups.rows += part.rows;
    for (size_t k = 0; k < part.kept.size(); ++k)
        foldKept(k, part.kept[k], groupOf, firstRow);
    shareKeptSoFar(shared);
    const size_t summed = m_grouping.summed.size();
    if (summed == 0)
        return;
    // In row order, as the whole table's rows would be added.
    for (size_t i = 0; i < part.groupOfRow.size(); ++i) {
        const size_t g = size_t(groupOf[size_t(part.groupOfRow[i])]);
        for (size_t k = 0; k < summed; ++k) {
            if (part.hasNumber[i * summed + k]) {
                groups.sums[k][g] += part.numbers[i * summed + k];
                ++groups.numbers[k][g];
            }
        }
    }
}

std::shared_ptr<const QHash<QString, int>> GroupAhead::knownGroups() const
{
    const std::lock_guard<std::mutex> lock(m_knownMutex);
    return m_known;
}

bool GroupAhead::shareKnownGroups()
{
    // Each share costs a copy of the table at the next group added: shared as it grows by an
    // eighth, the copies add up to a few times its size, and the groups a part does not find
    // stay few.
    const int count = m_groupOfKey.size();
    if (count == m_knownCount || count - m_knownCount < std::max(1, m_knownCount / 8))
        return false;
    auto known = std::make_shared<const QHash<QString, int>>(m_groupOfKey);
    const std::lock_guard<std::mutex> lock(m_knownMutex);
    m_known = std::move(known);
    m_knownCount = count;
    return true;
}

std::shared_ptr<const GroupAhead::KeptSoFar> GroupAhead::knownKept() const
{
    const std::lock_guard<std::mutex> lock(m_knownMutex);
    return m_keptSoFar;
}

void GroupAhead::shareKeptSoFar(bool groupsShared)
{
    // The cells kept move on with every part: shared after each while that is a small copy, else
    // with the groups known.
    constexpr size_t smallCopy = 1 << 16;
    size_t cells = 0;
    for (size_t k = 0; k < m_grouping.kept.size(); ++k) {
        const KeptCells::Rule rule = m_grouping.kept[k].rule;
        if (rule == KeptCells::Largest || rule == KeptCells::Smallest || rule == KeptCells::FirstFilled)
            cells += m_groups->firstRows.size();
    }
    if (cells == 0 || (!groupsShared && cells > smallCopy))
        return;
    auto soFar = std::make_shared<KeptSoFar>();
    soFar->values.resize(m_grouping.kept.size());
    soFar->any.resize(m_grouping.kept.size());
    for (size_t k = 0; k < m_grouping.kept.size(); ++k) {
        const KeptCells &rule = m_grouping.kept[k];
        const KeptColumn &kept = m_groups->kept[k];
        if (!rule.isExtreme() && rule.rule != KeptCells::FirstFilled)
            continue;
        if (rule.isExtreme())
            soFar->values[k] = kept.values;
        soFar->any[k].reserve(kept.texts.size());
        for (const QString &text : kept.texts)
            soFar->any[k].push_back(text.isNull() ? 0 : 1);
    }
    const std::lock_guard<std::mutex> lock(m_knownMutex);
    m_keptSoFar = std::move(soFar);
}

void GroupAhead::groupRows(RowList &rows, int from, int to)
{
    PartGroups part;
    group(rows.places(), from, to, part);
    fold(part);
}

void GroupAhead::addKeptGroup()
{
    for (size_t k = 0; k < m_grouping.kept.size(); ++k) {
        const KeptCells &rule = m_grouping.kept[k];
        KeptColumn &kept = m_groups->kept[k];
        if (rule.rule == KeptCells::Filled) {
            kept.filled.push_back(0);
            continue;
        }
        kept.texts.emplace_back();
        if (rule.isExtreme())
            kept.values.push_back(Extremes::start(rule.rule == KeptCells::Largest));
    }
}

void GroupAhead::foldKept(size_t k, PartKept &part, const std::vector<int> &groupOf, qint64 firstRow)
{
    const KeptCells &rule = m_grouping.kept[k];
    KeptColumn &kept = m_groups->kept[k];
    if (part.untold) {
        // In row order: kept now where the column's type is told, else held until it is, the
        // rows read so far telling it where they are enough.
        std::vector<UnreadCell> &unread = m_unread[k];
        const bool told = m_readAs[k].load() != readAsUntold;
        for (UnreadCell &cell : part.cells) {
            cell.group = groupOf[size_t(cell.group)];
            if (told) {
                keepUnread(k, cell);
                continue;
            }
            cell.row += firstRow;
            unread.push_back(std::move(cell));
        }
        if (!told && m_groups->rows >= Extremes::typedRows && qint64(unread.size()) >= Extremes::typedValues)
            tellType(k);
        return;
    }
    const bool largest = rule.rule == KeptCells::Largest;
    const bool dates = !kept.dateFormat.isEmpty();
    for (size_t g = 0; g < groupOf.size(); ++g) {
        const size_t target = size_t(groupOf[g]);
        switch (rule.rule) {
        case KeptCells::Last:
            kept.texts[target] = std::move(part.texts[g]);
            break;
        case KeptCells::FirstFilled:
            if (kept.texts[target].isNull())
                kept.texts[target] = std::move(part.texts[g]);
            break;
        case KeptCells::LastFilled:
            if (!part.texts[g].isNull())
                kept.texts[target] = std::move(part.texts[g]);
            break;
        case KeptCells::Filled:
            kept.filled[target] += part.filled[g];
            break;
        case KeptCells::Largest:
        case KeptCells::Smallest:
            // A part's first of equals follows the first of those before it.
            if (part.rowOf[g] >= 0
                && replaces(largest, dates, part.values[g], kept.values[target], !kept.texts[target].isNull())) {
                kept.values[target] = part.values[g];
                kept.texts[target] = std::move(part.texts[g]);
            }
            break;
        }
    }
}

void GroupAhead::tellType(size_t k)
{
    // The column's type as the table's would be read of it: the cells of its first rows as they
    // are, then those not empty after them, as many as the type reads.
    std::vector<UnreadCell> unread = std::exchange(m_unread[k], {});
    const qint64 typedRows = std::min<qint64>(m_groups->rows, Extremes::typedRows);
    Dataset first;
    first.setColumnCount(1);
    qint64 rows = 0;
    int values = 0;
    for (const UnreadCell &cell : unread) {
        if (cell.row >= typedRows && values >= Extremes::typedValues)
            break;
        for (; rows < std::min(cell.row, typedRows); ++rows)
            first.appendRow({QString()});
        first.appendRow({cell.text});
        ++rows;
        ++values;
    }
    for (; rows < typedRows; ++rows)
        first.appendRow({QString()});
    KeptColumn &kept = m_groups->kept[k];
    kept.dateFormat = Extremes::dateFormat(first, 0, m_grouping.dateFormats);
    // Parts begun from now on read the cells so.
    m_readAs[k].store(kept.dateFormat.isEmpty() ? readAsNumbers : int(m_grouping.dateFormats.indexOf(kept.dateFormat)));
    for (const UnreadCell &cell : unread)
        keepUnread(k, cell);
}

void GroupAhead::keepUnread(size_t k, const UnreadCell &cell)
{
    const KeptCells &rule = m_grouping.kept[k];
    KeptColumn &kept = m_groups->kept[k];
    const size_t g = size_t(cell.group);
    const bool dates = !kept.dateFormat.isEmpty();
    double value = 0;
    if (dates) {
        const QDate date = parseDate(QStringView(cell.text), kept.dateFormat);
        if (!date.isValid())
            return;
        value = double(date.toJulianDay());
    } else if (!m_reader.readText(cell.text, value)) {
        return;
    }
    if (replaces(rule.rule == KeptCells::Largest, dates, value, kept.values[g], !kept.texts[g].isNull())) {
        kept.values[g] = value;
        kept.texts[g] = cell.text;
    }
}

std::shared_ptr<const GroupedRows> GroupAhead::groups()
{
    // A column of fewer cells than its type reads is typed by all of them.
    for (size_t k = 0; k < m_grouping.kept.size(); ++k) {
        if (m_readAs[k].load() == readAsUntold)
            tellType(k);
    }
    return m_groups;
}
