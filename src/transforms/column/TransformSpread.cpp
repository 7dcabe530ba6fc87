// TransformSpread: a long table made wide: each distinct value of the key column becomes a column
// holding the value column's values, one row per distinct combination of the other columns. The
// rows are numbered by group and by key in one pass through open-addressing tables (RowGroups).
#include "transforms/column/TransformSpread.h"

#include "data/Dataset.h"
#include "data/DistinctTexts.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"


#include <algorithm>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char KeyColumn[] = "Key_Column";
constexpr char ValueColumn[] = "Value_Column";
constexpr char MissingValue[] = "Missing_Value";
constexpr char MinNewCols[] = "Min_New_Cols";
constexpr char MaxNewCols[] = "Max_New_Cols";
} // namespace key

// Numbers the distinct rows of a table seen through some of its columns, in order of first
// appearance. An open-addressing table of group numbers with the hashes kept beside them, so
// that rows are grouped without a list of their cells or a node per group.
class RowGroups
{
public:
    RowGroups(const Dataset &table, const QVector<int> &columns)
        : m_table(table), m_columns(columns)
    {
        m_slots.fill(-1, 1024);
    }

    // The group of row r whose grouping cells hash to hash; a new number when it is new.
    int groupOf(int r, uint hash)
    {
        const int mask = m_slots.size() - 1;
        int slot = int(hash) & mask;
        for (;;) {
            const int group = m_slots.at(slot);
            if (group < 0)
                break;
            if (m_hashes.at(group) == hash && sameCells(m_firstRows.at(group), r))
                return group;
            slot = (slot + 1) & mask;
        }
        const int group = m_firstRows.size();
        m_firstRows.append(r);
        m_hashes.append(hash);
        m_slots[slot] = group;
        if (qint64(m_firstRows.size()) * 2 > m_slots.size())
            grow();
        return group;
    }

    const QVector<int> &firstRows() const { return m_firstRows; }

private:
    bool sameCells(int a, int b) const
    {
        const RowView rowA = rowView(m_table, RowIndex(a));
        const RowView rowB = rowView(m_table, RowIndex(b));
        for (int c : m_columns) {
            if (rowA.at(c) != rowB.at(c))
                return false;
        }
        return true;
    }

    void grow()
    {
        m_slots.fill(-1, m_slots.size() * 2);
        const int mask = m_slots.size() - 1;
        for (int group = 0; group < m_firstRows.size(); ++group) {
            int slot = int(m_hashes.at(group)) & mask;
            while (m_slots.at(slot) >= 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = group;
        }
    }

    const Dataset &m_table;
    const QVector<int> &m_columns;
    QVector<int> m_slots;
    QVector<int> m_firstRows;
    QVector<uint> m_hashes;
};

uint groupHash(RowView row, const QVector<int> &columns)
{
    uint hash = 0;
    for (int c : columns)
        hash = hash * 31u + qHash(row.at(c));
    // Text hashes of similar cells lie close together; mixed, they spread over the slots.
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    hash ^= hash >> 16;
    return hash;
}

constexpr int noValue = -1;
constexpr int multipleValues = -2;

} // namespace

QSet<QString> TransformSpread::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"spread", "multiple", "wider", "pivots", "crosstabs", "cast", "unstack",
                             "keys", "values", "pairs", "unmelts", "pivot_wider", "denormalize",
                             "denormalise"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSpread::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *key = new Parameter(ParameterKind::Column, QLatin1String(key::KeyColumn),
                              QStringLiteral("Key column"), source);
    key->setToolTip(QStringLiteral("The column whose values are to be come new column headers."));
    addParameter(key);

    auto *value = new Parameter(ParameterKind::Column, QLatin1String(key::ValueColumn),
                                QStringLiteral("Value column"), source);
    value->setToolTip(QStringLiteral("The column whose values will be spread."));
    addParameter(value);

    auto *missing = new Parameter(ParameterKind::Text, QLatin1String(key::MissingValue),
                                  QStringLiteral("Missing value"), QString());
    missing->setTextRequired(false);
    missing->setToolTip(QStringLiteral("The value to set if no value found in the original dataset."));
    applySavedDefault(useSavedDefaults, missing);
    addParameter(missing);

    auto *minimum =
        new Parameter(ParameterKind::Int, QLatin1String(key::MinNewCols), QStringLiteral("Min. new cols"), 0);
    minimum->setIntMinimum(0);
    minimum->setIntMaximum(999999999);
    minimum->setToolTip(QStringLiteral("The minimum number of new columns to create."));
    applySavedDefault(useSavedDefaults, minimum);
    addParameter(minimum);

    auto *maximum = new Parameter(ParameterKind::Int, QLatin1String(key::MaxNewCols),
                                  QStringLiteral("Max. new cols"), 100);
    maximum->setIntMinimum(0);
    maximum->setIntMaximum(999999999);
    maximum->setToolTip(QStringLiteral("The maximum number of new columns to create. Ignored if "
                                       "less than minimum."));
    applySavedDefault(useSavedDefaults, maximum);
    addParameter(maximum);
}

void TransformSpread::bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded)
{
    Q_UNUSED(connectionAdded);
    if (inputs.isEmpty())
        return;
    for (const char *key : {"Key_Column", "Value_Column"}) {
        if (Parameter *column = parameter(QLatin1String(key)))
            column->setColumnSource(inputs.first(), true);
    }
}

namespace {

// The rows numbered by group and by key, both in order of first appearance, and the first row of
// each group.
struct SpreadNumbers
{
    QStringList keys;
    QVector<int> rowGroup;
    QVector<int> rowKey;
    QVector<int> groupFirstRow;
};

// One pass: every row's group (its grouping cells) and key. Progress stays where it was: the
// pass reports now and then that it still works.
SpreadNumbers numberRows(Transform &kind, const Dataset &in, const QVector<int> &grouping, int keyColumn)
{
    const int rowCount = in.rowCount();
    SpreadNumbers numbers;
    QStringList &keys = numbers.keys;
    RowGroups groupIndex(in, grouping);
    QVector<int> &rowGroup = numbers.rowGroup;
    QVector<int> &rowKey = numbers.rowKey;
    rowGroup.resize(rowCount);
    rowKey.resize(rowCount);
    // The keys, numbered in the order they first come: a key met before is found by where its
    // text is held, without a copy of the cell or a hash of its characters.
    DistinctTexts keyTexts;
    for (int first = 0; first < rowCount;) {
        kind.reportStillWorking();
        const int last = int(std::min<qint64>(rowCount, first + Parallel::rowsPerStep()));
        keyTexts.add(
            first, last, [&](int r) { return cellView(in, RowIndex(r), ColumnIndex(keyColumn)); },
            rowKey.data() + first);
        first = last;
    }
    keys.reserve(keyTexts.size());
    for (const DistinctTexts::Text &key : keyTexts.texts())
        keys.append(key.text.toString());
    for (int r = 0; r < rowCount; ++r) {
        if ((r & 16383) == 16383)
            kind.reportStillWorking();
        rowGroup[r] = groupIndex.groupOf(r, groupHash(rowView(in, RowIndex(r)), grouping));
    }
    numbers.groupFirstRow = groupIndex.firstRows();
    return numbers;
}

// The size change against the input with comparedColumns columns, else whether the result differs
// from the input (with a copy of the key column at its end when the key is the value column too:
// sameKeyColumn, else -1).
QString spreadMessage(const Dataset &in, const Dataset &out, int comparedColumns, int sameKeyColumn)
{
    const int rowCount = in.rowCount();
    const QString change =
        ColumnShapeSupport::sizeChangeText(comparedColumns, out.columnCount(), rowCount, out.rowCount());
    if (!change.isEmpty())
        return change;
    Dataset compared = in;
    if (sameKeyColumn >= 0) {
        const int c0 = in.columnCount();
        compared.appendColumn();
        for (int r = 0; r < rowCount; ++r)
            editRow(compared, RowIndex(r)).setText(c0, cellCopy(in, RowIndex(r), sameKeyColumn));
    }
    return out == compared ? QStringLiteral("No changes") : QStringLiteral("Changed");
}

// One row per group: its grouping values, then the value of each kept key (the missing text
// when it has none, an error when it has several), padded with empty key columns up to
// keyColumns. The header names the grouping columns and the keys.
void writeWide(Transform &kind, const Dataset &in, const QVector<int> &grouping, int valueColumn,
               const QString &missing, const SpreadNumbers &numbers, const QVector<int> &groupFirstRow,
               int keptKeys, int keyColumns, Dataset &out)
{
    const int rowCount = in.rowCount();
    const QStringList &keys = numbers.keys;
    const QVector<int> &rowGroup = numbers.rowGroup;
    const QVector<int> &rowKey = numbers.rowKey;
    const int groups = groupFirstRow.size();
    const qint64 width = qint64(grouping.size()) + keyColumns;
    // The value row of every (group, key) cell: none, one, or several. A table of many groups
    // and keys makes this large: it is filled a piece at a time, telling the run it goes on.
    const size_t cellCount = size_t(groups) * size_t(keptKeys);
    constexpr size_t cellsPerPiece = size_t(1) << 22;
    std::vector<int> cells;
    cells.reserve(cellCount);
    for (size_t filled = 0; filled < cellCount; filled += cellsPerPiece) {
        kind.reportStillWorking();
        cells.insert(cells.end(), std::min(cellsPerPiece, cellCount - filled), noValue);
    }
    for (int r = 0; r < rowCount; ++r) {
        if ((r & 16383) == 16383)
            kind.reportStillWorking();
        const int key = rowKey.at(r);
        if (key >= keptKeys)
            continue;
        int &cell = cells[size_t(rowGroup.at(r)) * size_t(keptKeys) + size_t(key)];
        cell = cell == noValue ? r : multipleValues;
    }

    const QString multiple = QStringLiteral("Error: multiple values");
    // Each cell is appended from the text it shares, the table's own, in a row made at its width.
    RowList wide = RowList::ofEmptyRows(groups, in);
    const RowPlaces places = wide.places();
    for (int g = 0; g < groups; ++g) {
        ColumnShapeSupport::reportRow(kind, g, groups);
        const RowView first = rowView(in, RowIndex(groupFirstRow.at(g)));
        RowEditor row = places.edit(g);
        row.reserve(int(width));
        for (int c : qAsConst(grouping))
            row.appendText(first.at(c));
        for (int key = 0; key < keptKeys; ++key) {
            const int source = cells[size_t(g) * size_t(keptKeys) + size_t(key)];
            if (source == noValue)
                row.appendText(missing);
            else if (source == multipleValues)
                row.appendText(multiple);
            else
                row.appendText(cellView(in, RowIndex(source), valueColumn));
        }
        for (int key = keptKeys; key < keyColumns; ++key)
            row.appendText(QString());
    }

    QStringList names;
    for (int i = 0; i < grouping.size(); ++i) {
        const int c = grouping.at(i);
        const QString name = in.hasHeader() && c < in.header().size() ? in.header().at(c) : QString();
        names.append(name.isEmpty() ? QString::number(i + 1) : name);
    }
    for (int key = 0; key < keptKeys; ++key)
        names.append(keys.at(key));
    for (int key = keptKeys; key < keyColumns; ++key)
        names.append(QString());

    // Every column is new, the grouping columns included.
    out.setColumnCount(int(width));
    out.setHeader(names);
    setRowList(out, std::move(wide));
}

} // namespace

Dataset TransformSpread::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *keyParameter = parameter(key::KeyColumn);
    const Parameter *valueParameter = parameter(key::ValueColumn);
    const Parameter *missingParameter = parameter(key::MissingValue);
    const Parameter *minimumParameter = parameter(key::MinNewCols);
    const Parameter *maximumParameter = parameter(key::MaxNewCols);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(keyParameter && valueParameter && missingParameter && minimumParameter && maximumParameter,
                   return out);
    const Dataset &in = inputs.first()->dataset();
    const int c0 = in.columnCount();
    const int rowCount = in.rowCount();
    // The table compared with the result: the input, plus a copy of the key column when one
    // column is both key and value.
    int comparedColumns = c0;
    bool sameColumn = false;

    auto finish = [&]() {
        setResultMessage(
            spreadMessage(in, out, comparedColumns, sameColumn ? keyParameter->columnNumber() - 1 : -1));
    };

    if (rowCount == 0) {
        out = in;
        finish();
        return out;
    }
    // A spread needs at least one grouping column besides the key and value columns.
    if (c0 < 3) {
        finish();
        return out;
    }
    int k = keyParameter->columnNumber();
    int v = valueParameter->columnNumber();
    if (k > c0)
        k = 0;
    if (v > c0)
        v = 0;
    if (k == 0 || v == 0) {
        out = in;
        finish();
        return out;
    }
    const int keyColumn = k - 1;
    sameColumn = k == v;
    if (sameColumn)
        comparedColumns = c0 + 1;
    const int valueColumn = v - 1;
    const QString missing = missingParameter->stringValue();

    QVector<int> grouping;
    for (int c = 0; c < c0; ++c) {
        if (c != keyColumn && c != valueColumn)
            grouping.append(c);
    }

    const SpreadNumbers numbers = numberRows(*this, in, grouping, keyColumn);
    const QStringList &keys = numbers.keys;

    // The new-column limits count key columns only: at most the larger of the two, and at least
    // the minimum (empty columns pad up to it).
    const int minimum = minimumParameter->intValue();
    const int maximumValue = maximumParameter->intValue();
    if (maximumValue < minimum)
        addWarning(QStringLiteral("'%1' < '%2'").arg(maximumParameter->label(), minimumParameter->label()));
    const int maximum = std::max(minimum, maximumValue);
    const int keptKeys = std::min(keys.size(), maximum);
    const int keyColumns = std::max(keptKeys, minimum);
    const QVector<int> &groupFirstRow = numbers.groupFirstRow;
    const int groups = groupFirstRow.size();
    const qint64 width = qint64(grouping.size()) + keyColumns;
    if (!ColumnShapeSupport::withinLimits(groups, width)) {
        addWarning(ColumnShapeSupport::tooLargeWarning(groups, width));
        out = in;
        comparedColumns = c0;
        sameColumn = false;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    writeWide(*this, in, grouping, valueColumn, missing, numbers, groupFirstRow, keptKeys, keyColumns, out);
    finish();
    return out;
}
