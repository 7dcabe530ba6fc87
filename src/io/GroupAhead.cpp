#include "io/GroupAhead.h"

#include "data/Parallel.h"
#include "io/WriteAhead.h"
#include "transforms/support/NumberReader.h"

#include <algorithm>

namespace {

// Makes the chain's rows of the rows [from, to), each as wide as width first: the rows made are
// moved to the front, and the end of them is given (a row a kind left out is none of them).
QList<QStringList>::iterator makeRows(const RowChain &chain, QList<QStringList>::iterator from,
                                      QList<QStringList>::iterator to, RowsAhead::Scratch &made, int width)
{
    auto kept = from;
    for (auto row = from; row != to; ++row) {
        while (row->size() < width)
            row->append(QString());
        if (!chain.make(*row, made))
            continue;
        if (kept != row)
            kept->swap(*row);
        ++kept;
    }
    return kept;
}

// The key of a row: its key cell (missing cells are empty) in lower case unless the case counts;
// for several columns, each cell after its length, so that no two keys run into each other. A
// key cell itself is given as it is, not copied: its text is shared by the rows of every thread,
// and a copy would write its count from every core.
const QString &keyOf(const QStringList &row, const RowGrouping &grouping, QString &scratch)
{
    static const QString missing;
    auto cell = [&](int column) -> const QString & { return column < row.size() ? row.at(column) : missing; };
    if (grouping.keys.size() == 1) {
        if (grouping.caseSensitive)
            return cell(grouping.keys.front());
        scratch = cell(grouping.keys.front()).toLower();
        return scratch;
    }
    scratch.clear();
    for (int column : grouping.keys) {
        const QString &text = cell(column);
        scratch.append(QChar(ushort(uint(text.size()) >> 16)));
        scratch.append(QChar(ushort(uint(text.size()) & 0xffffu)));
        scratch.append(grouping.caseSensitive ? text : text.toLower());
    }
    return scratch;
}

} // namespace

// A part's rows grouped on its thread: its first row apart (it may be the table's header), the
// groups of the others in the order of their first rows, and with summed columns each of those
// rows' group and numbers, for the sums to be added in row order.
class GroupAhead::PartGroups : public RowSink::Part
{
public:
    QStringList first;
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
    qint64 rows = 0; // besides the first
    // What the chain kept of the rows it made.
    std::unique_ptr<RowsAhead::Scratch> made;
};

GroupAhead::GroupAhead(RowGrouping grouping, HeaderRule isHeader)
    : m_grouping(std::move(grouping)), m_isHeader(std::move(isHeader)), m_groups(std::make_shared<GroupedRows>())
{
    m_groups->sums.resize(m_grouping.summed.size());
    m_groups->numbers.resize(m_grouping.summed.size());
}

GroupAhead::~GroupAhead() = default;

void GroupAhead::setChain(std::unique_ptr<RowChain> chain)
{
    m_chain = std::move(chain);
}

bool GroupAhead::groupsTableOfWidth(int width) const
{
    // With a chain the rows grouped are its rows, whose width was judged when it started.
    return m_chain || width >= m_grouping.width();
}

std::unique_ptr<RowSink::Part> GroupAhead::partRead(QList<QStringList> &rows, int width) const
{
    if (rows.isEmpty())
        return nullptr;
    if (m_chain) {
        // Rows are made only once the chain has seen the first, and as wide as those; a wider
        // part ends the read.
        const int madeOf = m_width.load();
        if (madeOf < 0 || width > madeOf)
            return nullptr;
        auto part = std::make_unique<PartGroups>();
        part->made = m_chain->scratch();
        const auto end = makeRows(*m_chain, rows.begin(), rows.end(), *part->made, madeOf);
        group(rows.constBegin(), rows.constBegin() + (end - rows.begin()), *part);
        rows = QList<QStringList>();
        return part;
    }
    auto part = std::make_unique<PartGroups>();
    part->first = rows.first();
    part->hasFirst = true;
    group(rows.constBegin() + 1, rows.constEnd(), *part);
    // The rows go here, on this thread, rather than on the one that folds the groups.
    rows = QList<QStringList>();
    return part;
}

void GroupAhead::group(QList<QStringList>::const_iterator from, QList<QStringList>::const_iterator to,
                       PartGroups &part) const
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
    QHash<QString, int> groupOfKey;
    QString scratch;
    size_t at = 0;
    for (auto row = from; row != to; ++row, at += summed) {
        const QString &key = keyOf(*row, m_grouping, scratch);
        auto found = groupOfKey.find(key);
        if (found == groupOfKey.end()) {
            found = groupOfKey.insert(key, int(part.keys.size()));
            const int knownAs = known ? known->value(key, -1) : -1;
            part.known.push_back(knownAs);
            part.keys.push_back(knownAs < 0 ? key : QString());
            part.firstRows.push_back(knownAs < 0 ? *row : QStringList());
            part.sizes.push_back(0);
            if (m_grouping.tellsCells)
                part.filled.push_back(0);
        }
        const int g = found.value();
        ++part.sizes[size_t(g)];
        if (summed == 0)
            continue;
        part.groupOfRow.push_back(g);
        for (size_t k = 0; k < summed; ++k)
            part.hasNumber[at + k] = reader.read(*row, m_grouping.summed[k], part.numbers[at + k]);
        if (!m_grouping.tellsCells)
            continue;
        // A number is never an empty cell: its text is not looked at.
        if (part.hasNumber[at]) {
            ++part.filled[size_t(g)];
            continue;
        }
        static const QString missing;
        const int column = m_grouping.summed.front();
        const QString &cell = column < row->size() ? row->at(column) : missing;
        if (!cell.isEmpty())
            ++part.filled[size_t(g)];
        if (part.firstNotNumbers.size() < size_t(m_grouping.textsListed))
            part.firstNotNumbers.emplace_back(qint64(at / summed), cell);
        ++part.notNumbers;
    }
}

void GroupAhead::takeRows(QList<QStringList> &kept, QList<QStringList> &rows, Part *given, int width)
{
    auto *part = static_cast<PartGroups *>(given);
    if (m_chain) {
        int from = 0;
        if (!m_started) {
            from = startChain(kept, rows, width);
            if (from < 0)
                return;
        }
        if (width > m_width.load())
            throw WriteAhead::Abandoned();
        if (part) {
            m_chain->taken(*part->made, m_rowsTaken, part->rows);
            fold(*part);
            m_rowsTaken += part->rows;
        } else {
            makeAndGroup(rows, from);
        }
        rows = QList<QStringList>();
        judgeGroups();
        return;
    }
    const qint64 givenRows = part ? (part->hasFirst ? 1 : 0) + part->rows : rows.size();
    bool firstTaken = false;
    if (!m_started) {
        if (kept.size() + givenRows < 2) {
            // Too few rows yet to tell whether the first is the header.
            if (part && part->hasFirst)
                kept.append(part->first);
            for (QStringList &row : rows) {
                kept.append(QStringList());
                kept.last().swap(row);
            }
            rows = QList<QStringList>();
            return;
        }
        if (kept.isEmpty()) {
            kept.append(part ? part->first : rows.first());
            firstTaken = true;
        }
        m_started = true;
        if (!m_isHeader(kept.first()))
            groupRows(kept.constBegin(), kept.constBegin() + 1);
    }
    // Rows read on this thread before these, past the first.
    if (kept.size() > 1) {
        groupRows(kept.constBegin() + 1, kept.constEnd());
        m_rowsTaken += kept.size() - 1;
        kept.erase(kept.begin() + 1, kept.end());
    }
    if (part) {
        if (part->hasFirst && !firstTaken) {
            const QList<QStringList> first{part->first};
            groupRows(first.constBegin(), first.constEnd());
            ++m_rowsTaken;
        }
        fold(*part);
        m_rowsTaken += part->rows;
    } else {
        const int from = firstTaken ? 1 : 0;
        if (from < rows.size())
            groupRows(rows.constBegin() + from, rows.constEnd());
        m_rowsTaken += std::max(0, rows.size() - from);
    }
    rows = QList<QStringList>();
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
            throw WriteAhead::Abandoned();
    }
}

int GroupAhead::startChain(QList<QStringList> &kept, QList<QStringList> &rows, int width)
{
    // The rows the chain sees first stay with the read until there are enough of them.
    if (kept.size() + rows.size() < 2 + RowChain::sampleRows) {
        for (QStringList &row : rows) {
            kept.append(QStringList());
            kept.last().swap(row);
        }
        rows = QList<QStringList>();
        return -1;
    }
    int from = 0;
    if (kept.isEmpty()) {
        kept.append(QStringList());
        kept.last().swap(rows.first());
        from = 1;
    }
    // The first row of a table without a header would stay with the read and be made too.
    if (!m_isHeader(kept.first()))
        throw WriteAhead::Abandoned();
    QStringList names = WriteAhead::namesRead(kept.first(), true, width);
    QList<QStringList> next = kept.mid(1);
    next.append(rows.mid(from));
    if (!m_chain->start(true, width, names, next) || names.size() < m_grouping.width())
        throw WriteAhead::Abandoned();
    // Only now may the parts read on other threads make their rows.
    m_width.store(width);
    m_started = true;
    // Rows kept besides the first go first; the read keeps the first alone.
    if (kept.size() > 1) {
        QList<QStringList> earlier = kept.mid(1);
        kept.erase(kept.begin() + 1, kept.end());
        makeAndGroup(earlier, 0);
    }
    return from;
}

void GroupAhead::makeAndGroup(QList<QStringList> &rows, int from)
{
    const int madeOf = m_width.load();
    const qint64 count = rows.size() - from;
    if (count <= 0)
        return;
    // Rows read before the chain started, or on this thread, may come many at once.
    std::vector<PartGroups> ranges(size_t(Parallel::rangeCount(count, rowsPerRange)));
    const auto first = rows.begin() + from; // (the list made its own here, not on the threads)
    Parallel::forRanges(count, rowsPerRange, [&](qint64 begin, qint64 end, int part) {
        PartGroups &range = ranges[size_t(part)];
        range.made = m_chain->scratch();
        group(first + begin, makeRows(*m_chain, first + begin, first + end, *range.made, madeOf), range);
    });
    for (PartGroups &range : ranges) {
        m_chain->taken(*range.made, m_rowsTaken, range.rows);
        fold(range);
        m_rowsTaken += range.rows;
    }
}

void GroupAhead::fold(PartGroups &part)
{
    GroupedRows &groups = *m_groups;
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
            }
            target = found.value();
        }
        groupOf[g] = target;
        groups.sizes[size_t(target)] += part.sizes[g];
        if (m_grouping.tellsCells)
            groups.filled[size_t(target)] += part.filled[g];
    }
    shareKnownGroups();
    if (m_grouping.tellsCells) {
        // The part's rows follow those grouped so far.
        for (const auto &cell : part.firstNotNumbers) {
            if (groups.firstNotNumbers.size() < size_t(m_grouping.textsListed))
                groups.firstNotNumbers.emplace_back(groups.rows + cell.first, cell.second);
        }
        groups.notNumbers += part.notNumbers;
    }
    groups.rows += part.rows;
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

void GroupAhead::shareKnownGroups()
{
    // Each share costs a copy of the table at the next group added: shared as it grows by an
    // eighth, the copies add up to a few times its size, and the groups a part does not find
    // stay few.
    const int count = m_groupOfKey.size();
    if (count == m_knownCount || count - m_knownCount < std::max(1, m_knownCount / 8))
        return;
    auto known = std::make_shared<const QHash<QString, int>>(m_groupOfKey);
    const std::lock_guard<std::mutex> lock(m_knownMutex);
    m_known = std::move(known);
    m_knownCount = count;
}

void GroupAhead::groupRows(QList<QStringList>::const_iterator from, QList<QStringList>::const_iterator to)
{
    PartGroups rows;
    group(from, to, rows);
    fold(rows);
}
