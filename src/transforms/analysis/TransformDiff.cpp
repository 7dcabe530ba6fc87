// TransformDiff: the differences between a top and a bottom table (columns in one only, renamed
// columns, changed values, rows in one only), rows paired by number or by key, up to a maximum.
// Keys are numbered and their rows linked in one pass; the rows are compared by ranges on the
// cores, step after step, until the report is full.
#include "transforms/analysis/TransformDiff.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/KeyGroups.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowPrefetch.h"
#include "data/RowReads.h"
#include "data/TableAccess.h"
#include "data/UninitialisedAllocator.h"
#include "data/ValueLessThan.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/support/MergeSupport.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char By[] = "By";
constexpr char SortByKey[] = "Sort_by_Key";
constexpr char TopKeyColumn[] = "Top_Key_Column";
constexpr char BottomKeyColumn[] = "Bottom_Key_Column";
constexpr char CaseSensitive[] = "Case_Sensitive";
constexpr char MaxDiffs[] = "Max_Diffs";
} // namespace key

enum By { ByRowNumbers = 0, ByKeyColumns = 1 };

QString notApplicable()
{
    return QStringLiteral("N/A");
}

QString numberOrNotApplicable(int index)
{
    return index >= 0 ? formatInteger(qint64(index) + 1, false) : notApplicable();
}

QString firstCellElided(const Dataset &dataset, int row)
{
    const QString first = dataset.columnCount() > 0 ? cellCopy(dataset, RowIndex(row), ColumnIndex(0)) : QString();
    return first + QChar(0x2026);
}

// The rows of each key of one table, in row order, as a first row per key and a link from each
// row to the next row of its key: no list per key. A table whose row r is the only row of key r,
// every row, keeps no links (as two versions of a table of unique keys in the same order are).
struct KeyRows
{
    bool byRow = false;
    int rowCount = 0;
    FilledVector<int> first;
    FilledVector<int> next;

    int firstOf(int key) const
    {
        if (byRow)
            return key < rowCount ? key : -1;
        return size_t(key) < first.size() ? first[size_t(key)] : -1;
    }
    int nextOf(int row) const { return byRow ? -1 : next[size_t(row)]; }
};

// Asks early for the first row of a key in each table: its list, or with texts set the texts of
// the row (whose list was asked for before), characters and all.
void prefetchKeyRows(const Dataset &top, const KeyRows &topRows, const Dataset &bottom, const KeyRows &bottomRows,
                     int key, bool texts)
{
    const std::pair<const Dataset *, int> sides[] = {{&top, topRows.firstOf(key)}, {&bottom, bottomRows.firstOf(key)}};
    for (const auto &side : sides) {
        if (side.second < 0)
            continue;
        // A row's block holds its cells' slots: asked for once, with the row's list.
        if (!texts)
            prefetchRow(*side.first, side.second);
    }
}

// Whether every one of count rows from the first holds the key of its own number (the row of key
// r, counting from first, is row r), checked on the cores.
bool keysFollowRows(const FilledVector<int> &keyOfRow, int first, int count)
{
    std::vector<char> follow(size_t(Parallel::rangeCount(count, Parallel::minimumRowsPerRange)), 1);
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        for (qint64 row = begin; row < end; ++row) {
            if ((row & 65535) == 0)
                Parallel::lookAtStop();
            if (keyOfRow[size_t(first + row)] != int(row)) {
                follow[size_t(part)] = 0;
                return;
            }
        }
    });
    return std::all_of(follow.begin(), follow.end(), [](char one) { return one != 0; });
}

// Links the rows of each key in each table, given the key of every row (the top table's rows
// first, then the bottom's; keys below keyCount). A table whose rows hold the keys of their own
// numbers needs no links. For the others, each thread takes a range of the keys and walks the
// rows in order for those of its keys, so the links are those of one pass over the rows, and
// each thread first touches its own part of the tables.
void linkRows(const FilledVector<int> &keyOfRow, int keyCount, int topCount, KeyRows &topRows, KeyRows &bottomRows)
{
    const int total = int(keyOfRow.size());
    topRows.rowCount = topCount;
    bottomRows.rowCount = total - topCount;
    topRows.byRow = keysFollowRows(keyOfRow, 0, topCount);
    bottomRows.byRow = keysFollowRows(keyOfRow, topCount, total - topCount);
    // The rows to link: the top's, the bottom's, both or none.
    const int from = topRows.byRow ? topCount : 0;
    const int to = bottomRows.byRow ? topCount : total;
    if (from >= to)
        return;
    if (!topRows.byRow) {
        topRows.first.resize(size_t(keyCount));
        topRows.next.resize(size_t(topCount));
    }
    if (!bottomRows.byRow) {
        bottomRows.first.resize(size_t(keyCount));
        bottomRows.next.resize(size_t(total - topCount));
    }
    Parallel::forRanges(to - from, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 row = from + begin; row < from + end; ++row) {
            if (row < topCount)
                topRows.next[size_t(row)] = -1;
            else
                bottomRows.next[size_t(row - topCount)] = -1;
        }
    });
    const int parts = Parallel::rangeCount(keyCount, Parallel::minimumRowsPerRange);
    Parallel::forRanges(parts, 1, [&](qint64 firstPart, qint64 endPart, int) {
        for (qint64 part = firstPart; part < endPart; ++part) {
            const int low = int(Parallel::rangeBegin(keyCount, parts, int(part)));
            const int high = int(Parallel::rangeBegin(keyCount, parts, int(part) + 1));
            // The last row linked so far of each key of the range, in either table.
            std::vector<int> last(size_t(high - low), -1);
            auto link = [&](KeyRows &rows, int key, int row, int &previous) {
                if (previous < 0)
                    rows.first[size_t(key)] = row;
                else
                    rows.next[size_t(previous)] = row;
                previous = row;
            };
            if (!topRows.byRow) {
                std::fill(topRows.first.begin() + low, topRows.first.begin() + high, -1);
                for (int row = 0; row < topCount; ++row) {
                    if ((row & 65535) == 0)
                        Parallel::lookAtStop();
                    const int key = keyOfRow[size_t(row)];
                    if (key >= low && key < high)
                        link(topRows, key, row, last[size_t(key - low)]);
                }
                std::fill(last.begin(), last.end(), -1);
            }
            if (!bottomRows.byRow) {
                std::fill(bottomRows.first.begin() + low, bottomRows.first.begin() + high, -1);
                for (int row = topCount; row < total; ++row) {
                    if ((row & 65535) == 0)
                        Parallel::lookAtStop();
                    const int key = keyOfRow[size_t(row)];
                    if (key >= low && key < high)
                        link(bottomRows, key, row - topCount, last[size_t(key - low)]);
                }
            }
        }
    });
}

// Collects report rows and tells when the maximum has been reached.
class Report
{
public:
    Report(Dataset &out, int maximum, bool keyed) : m_out(out), m_maximum(maximum), m_keyed(keyed) {}

    // False once the report is full: the caller stops at once.
    bool add(const QString &change, int column, int topRow, int bottomRow, const QString &topValue,
             const QString &bottomValue, const QString &key = notApplicable())
    {
        QStringList row = TransformDiff::reportRow(change, ColumnIndex(column), RowIndex(topRow),
                                                   RowIndex(bottomRow), topValue, bottomValue);
        if (m_keyed)
            row.append(key);
        m_out.appendRow(row, true);
        ++m_count;
        if (m_count == m_maximum) {
            m_full = true;
            m_out.appendRow({QStringLiteral("Stopped after %1 difference(s)").arg(formatInteger(m_count, true))},
                            true);
            return false;
        }
        return true;
    }
    int count() const { return m_count; }
    bool full() const { return m_full; }
    // How many more differences the report takes.
    int room() const { return m_maximum - m_count; }

private:
    Dataset &m_out;
    int m_maximum;
    bool m_keyed;
    int m_count = 0;
    bool m_full = false;
};

} // namespace

QSet<QString> TransformDiff::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"deltas", "differences", "compares", "comparisons", "changes", "updates"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformDiff::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    const QStringList ways = {QStringLiteral("Row numbers"), QStringLiteral("Key columns")};
    auto *by = new Parameter(ParameterKind::Selection, QLatin1String(key::By),
                             QStringLiteral("Compare rows by"), ways.first(), ways);
    by->setToolTip(QStringLiteral("Choose how to compare rows."));
    applySavedDefault(useSavedDefaults, by);
    addParameter(by);

    auto *top = new Parameter(ParameterKind::Column, QLatin1String(key::TopKeyColumn),
                              QStringLiteral("Top key column"), inputs.value(0, nullptr));
    top->setToolTip(QStringLiteral("Select the key column for the top dataset."));
    addParameter(top);

    auto *bottom = new Parameter(ParameterKind::Column, QLatin1String(key::BottomKeyColumn),
                                 QStringLiteral("Bottom key column"), inputs.value(1, nullptr));
    bottom->setToolTip(QStringLiteral("Select the key column for the bottom dataset."));
    addParameter(bottom);

    auto *sortByKey = new Parameter(ParameterKind::Bool, QLatin1String(key::SortByKey),
                                    QStringLiteral("sort by key"), false);
    sortByKey->setToolTip(QStringLiteral(
        "Check to sort rows in ascending order of key column.\nOtherwise sort by first occurrence of key in top "
        "dataset and then first occurrence of key in bottom dataset."));
    applySavedDefault(useSavedDefaults, sortByKey);
    addParameter(sortByKey);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching of keys."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    auto *maximum = new Parameter(ParameterKind::Int, QLatin1String(key::MaxDiffs),
                                  QStringLiteral("Max differences"), 9999999);
    maximum->setIntMinimum(1);
    maximum->setToolTip(QStringLiteral("The maximum number of differences to report."));
    applySavedDefault(useSavedDefaults, maximum);
    addParameter(maximum);
}

QList<EnabledOption> TransformDiff::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *by = parameter(key::By);
    if (!by)
        return states;
    const int keyed = by->selectedIndex() == ByKeyColumns ? 1 : 0;
    for (const char *key : {"Top_Key_Column", "Bottom_Key_Column", "Sort_by_Key", "Case_Sensitive"})
        states.append({QLatin1String(key), keyed});
    return states;
}

bool TransformDiff::usesDateFormats() const
{
    const Parameter *by = parameter(key::By);
    const Parameter *sortByKey = parameter(key::SortByKey);
    return by && sortByKey && by->selectedIndex() == ByKeyColumns && sortByKey->boolValue();
}

bool TransformDiff::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    if (inputs.isEmpty())
        return false;
    return MergeSupport::swapKeysByPosition(parameter(key::TopKeyColumn), parameter(key::BottomKeyColumn));
}

QStringList TransformDiff::reportRow(const QString &change, ColumnIndex column, RowIndex topRow,
                                     RowIndex bottomRow, const QString &topValue, const QString &bottomValue)
{
    return {change,
            numberOrNotApplicable(column.value()),
            numberOrNotApplicable(topRow.value()),
            numberOrNotApplicable(bottomRow.value()),
            topValue,
            bottomValue};
}

namespace {

// The options of one run.
struct DiffOptions
{
    bool keyed = false;
    bool sortByKey = false;
    bool caseSensitive = true;
    int maximum = 1;
    int topKey = 0;
    int bottomKey = 0;
};

const QString &valueChange()
{
    static const QString text = QStringLiteral("Value change");
    return text;
}

// A difference between rows found on a worker thread, given to the report on the calling thread.
struct Found
{
    enum Change { ValueChanged, TopOnly, BottomOnly };
    Change change;
    int column;
    int topRow;
    int bottomRow;
    int key;
};

// Runs find(i, found) over count items, step after step, each step's items in ranges on the
// cores, each range listing what it finds (no more than the report can take); after each step
// hands the lists in order to add(found), which returns false once the report is full, and then
// no later step runs. Progress goes from `from` to `from + share` between the steps.
template <typename Find, typename Add>
void findInRanges(Transform &kind, qint64 count, int maximum, double from, double share, Find find, Add add)
{
    const qint64 step = Parallel::rowsPerStep();
    for (qint64 first = 0; first < count; first += step) {
        kind.reportProgress(from + share * double(first) / double(count));
        const qint64 last = std::min(count, first + step);
        std::vector<std::vector<Found>> parts(size_t(Parallel::rangeCount(last - first, Parallel::minimumRowsPerRange)));
        Parallel::forRanges(last - first, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            std::vector<Found> &found = parts[size_t(part)];
            for (qint64 i = first + begin; i < first + end && found.size() < size_t(maximum); ++i) {
                if ((i & 4095) == 0)
                    Parallel::lookAtStop();
                find(int(i), found);
            }
        });
        for (const std::vector<Found> &found : parts) {
            for (const Found &one : found) {
                if (!add(one))
                    return;
            }
        }
    }
}

// Lists the values of two rows that differ.
void findChangedValues(RowView topRow, RowView bottomRow, int columns, int t, int b, int key,
                       std::vector<Found> &found)
{
    for (int c = 0; c < columns; ++c) {
        const CellView x = topRow.at(c);
        const CellView y = bottomRow.at(c);
        const QStringView xText = x.chars();
        const QStringView yText = y.chars();
        // Texts of one storage (rows of one table, shared texts) are equal without a look; others
        // by their sizes, then their code units.
        if (xText.data() != yText.data()
            && (xText.size() != yText.size()
                || std::memcmp(xText.data(), yText.data(), size_t(xText.size()) * sizeof(QChar)) != 0))
            found.push_back({Found::ValueChanged, c, t, b, key});
    }
}

// Reports columns in one table only and renamed columns; false once the report is full.
bool compareColumns(Report &report, const Dataset &top, const Dataset &bottom)
{
    const int topColumns = top.columnCount();
    const int bottomColumns = bottom.columnCount();
    const int sharedColumns = qMin(topColumns, bottomColumns);
    for (int c = sharedColumns; c < qMax(topColumns, bottomColumns); ++c) {
        const bool added = c >= topColumns
                               ? report.add(QStringLiteral("Column in bottom only"), c, -1, -1, notApplicable(),
                                            bottom.columnName(ColumnIndex(c)))
                               : report.add(QStringLiteral("Column in top only"), c, -1, -1,
                                            top.columnName(ColumnIndex(c)), notApplicable());
        if (!added)
            return false;
    }
    for (int c = 0; c < sharedColumns; ++c) {
        const QString topName = top.columnName(ColumnIndex(c));
        const QString bottomName = bottom.columnName(ColumnIndex(c));
        if (topName != bottomName
            && !report.add(QStringLiteral("Column renamed"), c, -1, -1, topName, bottomName))
            return false;
    }
    return true;
}

// Reports the changed values of the rows of equal numbers, then the rows of one table only.
void compareByRowNumbers(Transform &kind, Report &report, const Dataset &top, const Dataset &bottom)
{
    const int sharedColumns = qMin(top.columnCount(), bottom.columnCount());
    const int sharedRows = qMin(top.rowCount(), bottom.rowCount());
    bool full = false;
    findInRanges(
        kind, sharedRows, report.room(), 0.0, 1.0,
        [&](int r, std::vector<Found> &found) {
            // The texts of rows of two tables read apart are in storages of their own, compared
            // by their characters: asked for ahead, so that their misses overlap.
            prefetchRows(top, r, true);
            prefetchRows(bottom, r, true);
            findChangedValues(rowView(top, RowIndex(r)), rowView(bottom, RowIndex(r)), sharedColumns, r, r, -1, found);
        },
        [&](const Found &found) {
            const QString a = cellCopy(top, RowIndex(found.topRow), ColumnIndex(found.column));
            const QString b = cellCopy(bottom, RowIndex(found.bottomRow), ColumnIndex(found.column));
            full = !report.add(valueChange(), found.column, found.topRow, found.bottomRow, a, b);
            return !full;
        });
    if (full)
        return;
    for (int r = sharedRows; r < qMax(top.rowCount(), bottom.rowCount()); ++r) {
        const bool added = r >= top.rowCount()
                               ? report.add(QStringLiteral("Row in bottom only"), -1, -1, r, QString(),
                                            firstCellElided(bottom, r))
                               : report.add(QStringLiteral("Row in top only"), -1, r, -1,
                                            firstCellElided(top, r), QString());
        if (!added)
            return;
    }
}

// The key columns of both tables, read as one column of their rows, the top table's first.
class KeyCells
{
public:
    KeyCells(const Dataset &top, ColumnIndex topColumn, const Dataset &bottom, ColumnIndex bottomColumn,
             bool caseSensitive)
        : m_top(top), m_bottom(bottom), m_topColumn(topColumn), m_bottomColumn(bottomColumn),
          m_topCount(top.rowCount()), m_caseSensitive(caseSensitive)
    {
    }

    int count() const { return m_topCount + m_bottom.rowCount(); }
    bool caseSensitive() const { return m_caseSensitive; }
    CellView cellOf(int row) const
    {
        return row < m_topCount ? cellView(m_top, RowIndex(row), m_topColumn)
                                : cellView(m_bottom, RowIndex(row - m_topCount), m_bottomColumn);
    }
    QString foldedKeyOf(int row) const
    {
        const CellView cell = cellOf(row);
        return cell.chars().toString().toLower();
    }
    // The key of the row as the report shows it: its cell, folded when case does not count.
    QString keyOf(int row) const
    {
        if (!m_caseSensitive)
            return foldedKeyOf(row);
        return row < m_topCount ? cellCopy(m_top, RowIndex(row), m_topColumn)
                                : cellCopy(m_bottom, RowIndex(row - m_topCount), m_bottomColumn);
    }

private:
    const Dataset &m_top;
    const Dataset &m_bottom;
    ColumnIndex m_topColumn;
    ColumnIndex m_bottomColumn;
    int m_topCount;
    bool m_caseSensitive;
};

// The keys of both tables (folded when case does not count), numbered in the order they first
// come, top rows first, each with its first row (counted as KeyCells counts them), and the rows
// of each key in each table. A key's text is read from its first row when it is needed.
struct NumberedKeys
{
    std::vector<int> firstRows;
    KeyRows topRows;
    KeyRows bottomRows;
};

NumberedKeys numberKeys(const KeyCells &cells, int topCount)
{
    const int total = cells.count();
    // Each row's key numbered in the order the keys first come, with each key's first row, on the
    // cores; then the rows of each key linked. Keys that are all whole numbers the reader shares
    // (ids), or their digits, are numbered by their values, without a text read or hashed; other
    // keys are grouped by their texts. Ids past the shared numbers are numbered by their values
    // too, up to twice the rows beyond them: each range marks the values it meets in a bit per
    // value below the limit.
    FilledVector<int> keyOfRow;
    NumberedKeys numbered;
    std::vector<int> &firstRows = numbered.firstRows;
    const bool byValues = numberByWholeNumbers(
        total,
        [&](qint64 row) { return cells.cellOf(int(row)); },
        keyOfRow, firstRows);
    if (!byValues) {
        auto number = [&](auto &groups) {
            const int keyCount = Parallel::numberGroups(
                total, [&groups](qint64 row) { return qint64(groups.firstRow(int(row))); }, keyOfRow);
            firstRows.resize(size_t(keyCount));
            Parallel::forRanges(total, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                for (int row = int(begin); row < int(end); ++row) {
                    if (groups.firstRow(row) == row)
                        firstRows[size_t(keyOfRow[size_t(row)])] = row;
                }
            });
        };
        if (cells.caseSensitive()) {
            KeyGroups<CellView> groups(total);
            groups.addRows(0, total, [&](int row, CellView &) { return cells.cellOf(row); });
            number(groups);
        } else {
            KeyGroups<QString> groups(total);
            groups.addRows(0, total, [&](int row, QString &scratch) -> const QString & {
                scratch = cells.foldedKeyOf(row);
                return scratch;
            });
            number(groups);
        }
    }
    linkRows(keyOfRow, int(firstRows.size()), topCount, numbered.topRows, numbered.bottomRows);
    return numbered;
}

// The text of every key, from its first row, made on the cores: for sorting the keys.
QStringList keyTexts(const KeyCells &cells, const std::vector<int> &firstRows)
{
    const int keyCount = int(firstRows.size());
    QStringList keys;
    keys.reserve(keyCount);
    for (int key = 0; key < keyCount; ++key)
        keys.append(QString());
    const QStringList::iterator firstKey = keys.begin();
    Parallel::forRanges(keyCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 key = begin; key < end; ++key)
            firstKey[int(key)] = cells.keyOf(firstRows[size_t(key)]);
    });
    return keys;
}

// Reports, key after key, the changed values of the rows paired by key (the first top row of a
// key with its first bottom row, and so on), then the rows left over in either table.
void compareByKeys(Transform &kind, Report &report, const Dataset &top, const Dataset &bottom,
                   const DiffOptions &options)
{
    const ColumnIndex topKeyColumn(options.topKey - 1);
    const ColumnIndex bottomKeyColumn(options.bottomKey - 1);
    const KeyCells cells(top, topKeyColumn, bottom, bottomKeyColumn, options.caseSensitive);
    // The steps before the comparison each run on the cores without a report: progress goes
    // between them.
    kind.reportProgress(0.0);
    const NumberedKeys numbered = numberKeys(cells, top.rowCount());
    const int keyCount = int(numbered.firstRows.size());
    kind.reportProgress(0.3);

    // Key positions in report order. Sorting reads every key's text; otherwise only the keys of
    // reported rows are read.
    std::vector<int> order;
    QStringList keys;
    if (options.sortByKey) {
        keys = keyTexts(cells, numbered.firstRows);
        QString dateFormat;
        top.detectDateFormat(topKeyColumn, Settings::current()->dateFormats(), &dateFormat, 50);
        kind.reportProgress(0.4);
        order = sortedOrder(keys, dateFormat);
    } else {
        order.resize(size_t(keyCount));
        for (int i = 0; i < keyCount; ++i)
            order[size_t(i)] = i;
    }
    auto keyOf = [&](int key) {
        return options.sortByKey ? keys.at(key) : cells.keyOf(numbered.firstRows[size_t(key)]);
    };

    const int sharedColumns = qMin(top.columnCount(), bottom.columnCount());
    const QString topOnly = QStringLiteral("Row in top only");
    const QString bottomOnly = QStringLiteral("Row in bottom only");
    findInRanges(
        kind, qint64(order.size()), report.room(), 0.5, 0.5,
        [&](int position, std::vector<Found> &found) {
            // The rows of the key eight places on are asked for, and the texts of those of the
            // key four places on (as prefetchRows does for rows in turn): texts of two tables
            // read apart are compared by their characters, and their misses then overlap.
            const size_t positions = order.size();
            if (size_t(position) + 8 < positions)
                prefetchKeyRows(top, numbered.topRows, bottom, numbered.bottomRows, order[size_t(position) + 8], false);
            if (size_t(position) + 4 < positions)
                prefetchKeyRows(top, numbered.topRows, bottom, numbered.bottomRows, order[size_t(position) + 4], true);
            const int index = order[size_t(position)];
            int t = numbered.topRows.firstOf(index);
            int b = numbered.bottomRows.firstOf(index);
            while (t >= 0 || b >= 0) {
                if (t >= 0 && b >= 0)
                    findChangedValues(rowView(top, RowIndex(t)), rowView(bottom, RowIndex(b)), sharedColumns, t, b, index,
                                      found);
                else if (t >= 0)
                    found.push_back({Found::TopOnly, -1, t, -1, index});
                else
                    found.push_back({Found::BottomOnly, -1, -1, b, index});
                if (t >= 0)
                    t = numbered.topRows.nextOf(t);
                if (b >= 0)
                    b = numbered.bottomRows.nextOf(b);
            }
        },
        [&](const Found &found) {
            const QString key = keyOf(found.key);
            switch (found.change) {
            case Found::ValueChanged:
                return report.add(valueChange(), found.column, found.topRow, found.bottomRow,
                                  cellCopy(top, RowIndex(found.topRow), ColumnIndex(found.column)),
                                  cellCopy(bottom, RowIndex(found.bottomRow), ColumnIndex(found.column)), key);
            case Found::TopOnly:
                return report.add(topOnly, -1, found.topRow, -1, firstCellElided(top, found.topRow),
                                  notApplicable(), key);
            case Found::BottomOnly:
                break;
            }
            return report.add(bottomOnly, -1, -1, found.bottomRow, notApplicable(),
                              firstCellElided(bottom, found.bottomRow), key);
        });
}

} // namespace

Dataset TransformDiff::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *byParameter = parameter(key::By);
    const Parameter *sortParameter = parameter(key::SortByKey);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    const Parameter *maximumParameter = parameter(key::MaxDiffs);
    MIROVANE_CHECK(byParameter && sortParameter && caseParameter && maximumParameter, return out);
    DiffOptions options;
    options.keyed = byParameter->selectedIndex() == ByKeyColumns;
    options.sortByKey = sortParameter->boolValue();
    options.caseSensitive = caseParameter->boolValue();
    // A document may hold a maximum below the editor's minimum.
    options.maximum = qMax(1, maximumParameter->intValue());
    if (inputs.size() == 2) {
        const Parameter *topKeyParameter = parameterForNode(inputs.at(0));
        const Parameter *bottomKeyParameter = parameterForNode(inputs.at(1));
        options.topKey = topKeyParameter ? topKeyParameter->columnNumber() : 0;
        options.bottomKey = bottomKeyParameter ? bottomKeyParameter->columnNumber() : 0;
    }

    QStringList header = {QStringLiteral("Change"),    QStringLiteral("Column"),
                          QStringLiteral("Top row"),   QStringLiteral("Bottom row"),
                          QStringLiteral("Top value"), QStringLiteral("Bottom value")};
    if (options.keyed)
        header.append(QStringLiteral("Key"));
    out.setColumnCount(header.size());
    out.setHeader(header);
    Report report(out, options.maximum, options.keyed);
    if (inputs.size() == 2 && !(options.keyed && (options.topKey == 0 || options.bottomKey == 0))) {
        const Dataset &top = inputs.at(0)->dataset();
        const Dataset &bottom = inputs.at(1)->dataset();
        if (compareColumns(report, top, bottom)) {
            // The steps that number and link the keys each go over every row of both tables.
            const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
            if (options.keyed)
                compareByKeys(*this, report, top, bottom, options);
            else
                compareByRowNumbers(*this, report, top, bottom);
        }
    }

    // Only the report's rows count; the closing "Stopped after" row does not.
    setResultMessage(report.count() == 0 ? QStringLiteral("No differences")
                                         : QStringLiteral("%1 differences").arg(formatInteger(report.count(), true)));
    return out;
}
