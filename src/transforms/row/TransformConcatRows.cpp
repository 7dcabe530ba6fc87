// TransformConcatRows: runs of consecutive rows joined side by side into one wider row: a fixed
// number of rows each, runs that last while or until a value matches, or the rows of each key.
// The result rows are filled to the widest once, at the end (GrowingRows).
#include "transforms/row/TransformConcatRows.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/RowBuilder.h"
#include "data/RowPrefetch.h"
#include "data/RowReads.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Mode[] = "Mode";
constexpr char Rows[] = "Rows";
constexpr char WhileOrUntil[] = "While_Or_Until";
constexpr char Matches[] = "Matches";
constexpr char Value[] = "Value";
constexpr char ConcatValue[] = "Concat_Value";
constexpr char CaseSensitive[] = "Case_Sensitive";
constexpr char KeyColumn[] = "Key_Column";
constexpr char RepeatKeyColumn[] = "Repeat_Key_Column";
} // namespace key

const qint64 maxPaddedWidth = 1 << 20;

enum Mode { Fixed = 0, Variable = 1, ByKey = 2 };
enum NewRowValue { Omit = 0, AddToRowEnd = 1, AddToRowStart = 2 };

// The finished rows of a table as wide as its widest row. Each row is filled to the final width
// once, at the end, rather than every row again whenever a wider one comes; the texts are the
// input's own and skip the result's string pools.
class GrowingRows
{
public:
    void append(const QStringList &row)
    {
        m_width = std::max(m_width, int(row.size()));
        m_rows.push_back(row);
    }
    // Into a table that has no rows yet, made of source's rows. Each row's texts are moved into
    // the table's row.
    void moveInto(const Dataset &source, Dataset &out)
    {
        if (m_width > out.columnCount())
            out.setColumnCount(m_width);
        const int width = out.columnCount();
        RowList rows = RowList::madeFrom(source);
        rows.reserve(int(m_rows.size()));
        RowBuilder made(rows, width);
        for (QStringList &row : m_rows) {
            for (int c = 0; c < row.size() && c < width; ++c)
                made.append(std::move(row[c]));
            rows.append(made.finish());
            row = QStringList();
        }
        setRowList(out, std::move(rows));
        m_rows.clear();
    }

private:
    std::vector<QStringList> m_rows;
    int m_width = 0;
};

} // namespace

QSet<QString> TransformConcatRows::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"consecutive", "joins", "merges", "concatenates"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformConcatRows::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    const QStringList modes = {QStringLiteral("Fixed"), QStringLiteral("Variable"),
                               QStringLiteral("By key")};
    auto *mode = new Parameter(ParameterKind::Selection, QLatin1String(key::Mode), QStringLiteral("Mode"),
                               modes.first(), modes);
    mode->setToolTip(QStringLiteral(
        "Choose how to concatenate rows:\n"
        "Fixed: Concatenate a fixed number of rows itno each new row.\n"
        "Variable: Concatenate rows according to the values in each cell.\n"
        "By key: Concatenate all consecutive rows with the same key value.\n"
        "Click the ? button for details."));
    applySavedDefault(useSavedDefaults, mode);
    addParameter(mode);

    auto *rows = new Parameter(ParameterKind::Int, QLatin1String(key::Rows),
                               QStringLiteral("Create 1 row from every"), 2);
    rows->setIntMinimum(2);
    rows->setToolTip(QStringLiteral("How many rows to concatenate into 1 new row."));
    applySavedDefault(useSavedDefaults, rows);
    addParameter(rows);

    const QStringList whileUntil = {QStringLiteral("Until"), QStringLiteral("While")};
    auto *whileOrUntil = new Parameter(ParameterKind::Selection, QLatin1String(key::WhileOrUntil),
                                       QStringLiteral("Concatenate"), whileUntil.first(), whileUntil);
    whileOrUntil->setToolTip(QStringLiteral(
        "Whether to keep concatenating values until or while a condition is met."));
    applySavedDefault(useSavedDefaults, whileOrUntil);
    addParameter(whileOrUntil);

    QStringList operators;
    for (int code : filterOperators(false))
        operators.append(filterOperatorName(code, false));
    auto *matches =
        new Parameter(ParameterKind::Selection, QLatin1String(key::Matches), QStringLiteral("Matches"),
                      operators.at(int(FilterOperator::EqualTo)), operators);
    matches->setToolTip(QStringLiteral("The comparison operator."));
    applySavedDefault(useSavedDefaults, matches);
    addParameter(matches);

    auto *value =
        new Parameter(ParameterKind::Text, QLatin1String(key::Value), QStringLiteral("Value"), QString());
    value->setToolTip(QStringLiteral("The value to match."));
    applySavedDefault(useSavedDefaults, value);
    addParameter(value);

    auto *keyColumn = new Parameter(ParameterKind::Column, QLatin1String(key::KeyColumn),
                                    QStringLiteral("Key column"), source);
    keyColumn->setToolTip(QStringLiteral("Select the column to use as a key. Consecutive rows with "
                                         "the same key value will be concatenated."));
    addParameter(keyColumn);

    auto *repeatKey = new Parameter(ParameterKind::Bool, QLatin1String(key::RepeatKeyColumn),
                                    QStringLiteral("repeat key column"), QVariant(true));
    repeatKey->setToolTip(QStringLiteral("Uncheck to keep only the first key column."));
    applySavedDefault(useSavedDefaults, repeatKey);
    addParameter(repeatKey);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    const QStringList newRowValues = {QStringLiteral("Omit"), QStringLiteral("Add to row end"),
                                      QStringLiteral("Add to row start")};
    auto *concatValue = new Parameter(ParameterKind::Selection, QLatin1String(key::ConcatValue),
                                      QStringLiteral("New row value"), newRowValues.first(), newRowValues);
    concatValue->setToolTip(QStringLiteral("What to do with the value that denotes a new row."));
    applySavedDefault(useSavedDefaults, concatValue);
    addParameter(concatValue);
}

QList<EnabledOption> TransformConcatRows::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *mode = parameter(key::Mode);
    if (!mode)
        return states;
    const int m = mode->selectedIndex();
    states.append({QLatin1String(key::Rows), m == Fixed ? 1 : 0});
    states.append({QLatin1String(key::WhileOrUntil), m == Variable ? 1 : 0});
    states.append({QLatin1String(key::Matches), m == Variable ? 1 : 0});
    states.append({QLatin1String(key::Value), m == Variable ? 1 : 0});
    states.append({QLatin1String(key::CaseSensitive), m == Variable || m == ByKey ? 1 : 0});
    states.append({QLatin1String(key::ConcatValue), m == Variable ? 1 : 0});
    states.append({QLatin1String(key::KeyColumn), m == ByKey ? 1 : 0});
    states.append({QLatin1String(key::RepeatKeyColumn), m == ByKey ? 1 : 0});
    return states;
}

bool TransformConcatRows::concatFixed(const Dataset &in, Dataset &out)
{
    const Parameter *rowsParameter = parameter(key::Rows);
    MIROVANE_CHECK(rowsParameter, return false);
    const int n = rowsParameter->intValue();
    if (n < 2) {
        out = in;
        return true;
    }
    const int columnCount = in.columnCount();
    const int rowCount = in.rowCount();
    // Beyond the last row a group is only padding; a count far past the table (the editor
    // allows nearly a billion) would build one row of billions of empty cells, so there the
    // group stops at the table's rows.
    const bool hugePadding = n > rowCount && qint64(n) * columnCount > maxPaddedWidth;
    const int perRow = hugePadding ? rowCount : n;
    out.setColumnCount(perRow * columnCount);
    // The joined texts are the input's own: they skip the result's string pools. Each new row is
    // made once at its width, by ranges of new rows on the cores; the last may be padded.
    const int width = out.columnCount();
    setRowList(out, FormatSupport::rowsByRanges(
        *this, in, int((rowCount + perRow - 1) / perRow), 1, [&](int group, RowPlaces places, int) {
            // The row takes its block at its width with its first row's cells.
            RowEditor joined = places.edit(0);
            const qint64 first = qint64(group) * perRow;
            for (qint64 i = first; i < first + perRow && i < rowCount; ++i) {
                const RowView row = rowView(in, RowIndex(int(i)));
                joined.appendRow(row, i == first ? width - row.size() : 0);
            }
            joined.resize(width);
        }));
    if (in.hasHeader() && columnCount > 0) {
        QStringList header;
        for (int i = 0; i < perRow; ++i)
            header.append(in.header());
        out.setHeader(header);
    }
    return true;
}

bool TransformConcatRows::concatVariable(const Dataset &in, Dataset &out)
{
    const Parameter *whileOrUntil = parameter(key::WhileOrUntil);
    const Parameter *matches = parameter(key::Matches);
    const Parameter *valueParameter = parameter(key::Value);
    const Parameter *concatValue = parameter(key::ConcatValue);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(whileOrUntil && matches && valueParameter && concatValue && caseParameter, return false);
    const bool until = whileOrUntil->selectedIndex() == 0;
    const int op = int(filterOperatorFromInt(matches->selectedIndex()));
    const QString value = valueParameter->stringValue();
    const int concat = concatValue->selectedIndex();
    const bool caseSensitive = caseParameter->boolValue();

    const int columnCount = in.columnCount();
    const int rowCount = in.rowCount();
    QSet<ColumnIndex> allColumns;
    for (int c = 0; c < columnCount; ++c)
        allColumns.insert(ColumnIndex(c));
    const auto formats = detectDateFormats(in, allColumns);
    QVector<QString> formatOfColumn(columnCount);
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        if (it.key().value() >= 0 && it.key().value() < columnCount)
            formatOfColumn[it.key().value()] = it.value();
    }

    out.setColumnCount(columnCount);
    GrowingRows finished;
    QStringList current = rowCount > 0 ? rowView(in, RowIndex(0)).toList() : QStringList();
    auto finishRow = [&]() {
        if (current.isEmpty())
            return;
        finished.append(current);
        current.clear();
    };
    for (int r = 1; r < rowCount; ++r) {
        if (r % 1000 == 0)
            reportProgress(double(r) / rowCount);
        const RowView row = rowView(in, RowIndex(r));
        for (int c = 0; c < columnCount; ++c) {
            const QString cell = c < row.size() ? row.text(c) : QString();
            const QString &format = formatOfColumn.at(c);
            const bool result = evaluateComparison(op, cell, value, format, format, caseSensitive);
            if (result != until) {
                current.append(cell);
                continue;
            }
            if (concat == AddToRowEnd)
                current.append(cell);
            finishRow();
            if (concat == AddToRowStart)
                current.append(cell);
        }
    }
    finishRow();
    finished.moveInto(in, out);
    if (in.hasHeader()) {
        QStringList header = in.header().mid(0, out.columnCount());
        while (header.size() < out.columnCount())
            header.append(QString());
        out.setHeader(header);
    }
    return true;
}

bool TransformConcatRows::concatByKey(const Dataset &in, Dataset &out)
{
    const Parameter *keyParameter = parameter(key::KeyColumn);
    const Parameter *repeatParameter = parameter(key::RepeatKeyColumn);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(keyParameter && repeatParameter && caseParameter, return false);
    const int k = keyParameter->columnNumber();
    if (k == 0) {
        out = in;
        return true;
    }
    const int keyColumn = k - 1;
    const bool repeat = repeatParameter->boolValue();
    const Qt::CaseSensitivity cs = caseParameter->boolValue() ? Qt::CaseSensitive
                                                              : Qt::CaseInsensitive;
    const int columnCount = in.columnCount();
    const int rowCount = in.rowCount();

    // Pass 1, on the cores: whether each row's key differs from the row's before, each key read
    // once (a range reads the key of the row before its first too), each row's cells, and how
    // many groups start in each range. The arrays are first touched by the threads that fill them.
    const int parts = Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange);
    std::unique_ptr<unsigned char[]> startsGroup(new unsigned char[size_t(rowCount)]);
    std::unique_ptr<int[]> rowCells(new int[size_t(rowCount)]);
    std::vector<int> groupsBefore(size_t(parts) + 1, 0);
    auto keyOf = [&](RowView row) { return cellOrEmpty(row, keyColumn); };
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        CellView before = begin > 0 ? keyOf(rowView(in, RowIndex(int(begin - 1)))) : CellView();
        int groups = 0;
        for (qint64 r = begin; r < end; ++r) {
            const RowView row = rowView(in, RowIndex(int(r)));
            const CellView key = keyOf(row);
            const bool starts =
                r == 0 || !(key == before || (cs == Qt::CaseInsensitive && key.compare(before, cs) == 0));
            startsGroup[size_t(r)] = starts;
            groups += starts;
            rowCells[size_t(r)] = row.size();
            before = key;
        }
        groupsBefore[size_t(part) + 1] = groups;
    });
    for (int part = 0; part < parts; ++part)
        groupsBefore[size_t(part) + 1] += groupsBefore[size_t(part)];
    const int groupCount = groupsBefore[size_t(parts)];

    // Then, on the same ranges: the first row of each group, each range writing those of its own
    // groups in their places, and the cells of the widest group starting in each range (its last
    // group may run on past the range's end).
    std::unique_ptr<int[]> starts(new int[size_t(groupCount) + 1]);
    starts[size_t(groupCount)] = rowCount;
    std::vector<qint64> widestOfPart(size_t(parts), 0);
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        int at = groupsBefore[size_t(part)];
        qint64 widest = 0;
        qint64 cells = 0;
        qint64 r = begin;
        // The rows before the range's first group belong to a group of an earlier range.
        while (r < end && !startsGroup[size_t(r)])
            ++r;
        if (r == end)
            return;
        for (; r < end; ++r) {
            if (startsGroup[size_t(r)]) {
                widest = std::max(widest, cells);
                starts[size_t(at++)] = int(r);
                cells = 0;
            }
            cells += rowCells[size_t(r)];
        }
        for (; r < rowCount && !startsGroup[size_t(r)]; ++r)
            cells += rowCells[size_t(r)];
        widestOfPart[size_t(part)] = std::max(widest, cells);
    });

    // A group's row holds its rows' cells one after another, filled to the widest group's
    // width. Without repeated keys, the key's place in every block of columns after the first
    // is left out, whatever the cell there.
    qint64 widest = columnCount;
    for (const qint64 cells : widestOfPart)
        widest = std::max(widest, cells);
    const int width = int(widest);
    const bool dropKeys = !repeat && columnCount > 0;
    const int blocks = columnCount > 0 ? width / columnCount : 0;
    auto dropped = [&](int position) {
        return dropKeys && position >= columnCount && position % columnCount == keyColumn && position / columnCount < blocks;
    };
    // How many of the positions below count are left out.
    auto droppedBelow = [&](int count) {
        if (!dropKeys || count <= keyColumn)
            return 0;
        const int keyPlaces = (count - keyColumn + columnCount - 1) / columnCount;
        return std::max(0, std::min(keyPlaces, blocks) - 1);
    };
    const int keptWidth = width - droppedBelow(width);

    // Pass 3: the groups' rows, made on the cores by the ranges of rows they start in, with
    // the progress of a row loop before each step.
    // Each row is taken at its width at once and a text made in each of its places: a row of a
    // single input row is mostly empty cells, which then cost a store each rather than an append.
    RowList rows = RowList::ofEmptyRows(groupCount, in);
    const RowPlaces places = rows.places();
    FormatSupport::forRowRanges(
        *this, rowCount,
        [&](int begin, int end, int) {
            const int *const firstStart = starts.get();
            const int *const lastStart = firstStart + groupCount;
            for (const int *g = std::lower_bound(firstStart, lastStart, begin); g != lastStart && *g < end; ++g) {
                const int first = *g;
                const int last = *(g + 1);
                prefetchRows(in, first);
                const int at = int(g - firstStart);
                if (last == first + 1 && keptWidth == width && rowView(in, RowIndex(first)).size() == width) {
                    places.set(at, sharedRow(in, RowIndex(first)));
                    continue;
                }
                if (keptWidth == 0)
                    continue;
                // The cells of the group's rows in turn, those left out skipped, then empty ones: each
                // row whole where none of its cells is left out (a compact row's slots copied as
                // they are), and the empty cells at the end made at once.
                RowEditor row = places.edit(at);
                int r = first;
                RowView cellsOfRow = rowView(in, RowIndex(r));
                int position = 0;
                if (!dropKeys || cellsOfRow.size() <= columnCount) {
                    row.appendRow(cellsOfRow, std::max(0, keptWidth - cellsOfRow.size()));
                    position = cellsOfRow.size();
                    ++r;
                } else {
                    row.reserve(keptWidth);
                }
                if (!dropKeys) {
                    for (; r < last; ++r)
                        row.appendRow(rowView(in, RowIndex(r)));
                } else {
                    int cells = 0;
                    for (int member = first; member < last; ++member)
                        cells += rowCells[size_t(member)];
                    const int kept = cells - droppedBelow(cells);
                    for (; r < last && row.size() < kept; ++r) {
                        for (const CellView cell : rowView(in, RowIndex(r))) {
                            if (!dropped(position++))
                                row.appendText(cell);
                        }
                    }
                }
                // The empty cells are zero slots, set at once.
                row.resize(keptWidth);
            }
        },
        true);

    out.setColumnCount(width);
    if (in.hasHeader() && columnCount > 0) {
        QStringList header;
        while (header.size() < width)
            header.append(in.header());
        QStringList kept;
        for (int position = 0; position < width; ++position) {
            if (!dropped(position))
                kept.append(header.at(position));
        }
        out.setHeader(kept);
    }
    if (keptWidth < width)
        out.setColumnCount(keptWidth);
    setRowList(out, std::move(rows));
    return true;
}

Dataset TransformConcatRows::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Dataset &in = inputs.first()->dataset();
    if (!in.hasRows()) {
        out = in;
    } else {
        const Parameter *mode = parameter(key::Mode);
        MIROVANE_CHECK(mode, return out);
        bool complete = false;
        switch (mode->selectedIndex()) {
        case Variable:
            complete = concatVariable(in, out);
            break;
        case ByKey:
            complete = concatByKey(in, out);
            break;
        default:
            complete = concatFixed(in, out);
            break;
        }
        if (!complete)
            return Dataset();
    }

    for (int c = 0; c < in.columnCount(); ++c)
        out.setColumnId(c, in.columnId(c));
    if (out == in)
        setResultMessage(QStringLiteral("No changes"));
    else
        setResultMessage(QStringLiteral("%1 rows concatenated into %2")
                             .arg(formatInteger(in.rowCount(), true),
                                  formatInteger(out.rowCount(), true)));
    return out;
}
