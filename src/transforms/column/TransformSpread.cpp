#include "transforms/column/TransformSpread.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"

#include <QHash>

#include <algorithm>

namespace {

// A row seen through its grouping columns, hashed once, so that rows are grouped without
// building a list of their cells.
struct GroupKey
{
    const QStringList *row;
    const QVector<int> *columns;
    uint hash;

    bool operator==(const GroupKey &other) const
    {
        for (int c : *columns) {
            if (row->at(c) != other.row->at(c))
                return false;
        }
        return true;
    }
};

inline uint qHash(const GroupKey &key, uint seed = 0) noexcept
{
    return key.hash ^ seed;
}

uint groupHash(const QStringList &row, const QVector<int> &columns)
{
    uint hash = 0;
    for (int c : columns)
        hash = hash * 31u + ::qHash(row.at(c));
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

    auto *key = new Parameter(ParameterKind::Column, QStringLiteral("Key_Column"),
                              QStringLiteral("Key column"), source);
    key->setToolTip(QStringLiteral("The column whose values are to be come new column headers."));
    addParameter(key);

    auto *value = new Parameter(ParameterKind::Column, QStringLiteral("Value_Column"),
                                QStringLiteral("Value column"), source);
    value->setToolTip(QStringLiteral("The column whose values will be spread."));
    addParameter(value);

    auto *missing = new Parameter(ParameterKind::Text, QStringLiteral("Missing_Value"),
                                  QStringLiteral("Missing value"), QString());
    missing->setTextRequired(false);
    missing->setToolTip(QStringLiteral("The value to set if no value found in the original dataset."));
    applySavedDefault(useSavedDefaults, missing);
    addParameter(missing);

    auto *minimum = new Parameter(ParameterKind::Int, QStringLiteral("Min_New_Cols"),
                                  QStringLiteral("Min. new cols"), 0);
    minimum->setIntMinimum(0);
    minimum->setIntMaximum(999999999);
    minimum->setToolTip(QStringLiteral("The minimum number of new columns to create."));
    applySavedDefault(useSavedDefaults, minimum);
    addParameter(minimum);

    auto *maximum = new Parameter(ParameterKind::Int, QStringLiteral("Max_New_Cols"),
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

Dataset TransformSpread::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *keyParameter = parameter(QStringLiteral("Key_Column"));
    const Parameter *valueParameter = parameter(QStringLiteral("Value_Column"));
    const Parameter *missingParameter = parameter(QStringLiteral("Missing_Value"));
    const Parameter *minimumParameter = parameter(QStringLiteral("Min_New_Cols"));
    const Parameter *maximumParameter = parameter(QStringLiteral("Max_New_Cols"));
    if (inputs.size() != 1 || !keyParameter || !valueParameter || !missingParameter
        || !minimumParameter || !maximumParameter)
        return out;
    const Dataset &in = inputs.first()->dataset();
    const int c0 = in.columnCount();
    const int rowCount = in.rowCount();
    // The table compared with the result: the input, plus a copy of the key column when one
    // column is both key and value.
    int comparedColumns = c0;
    bool sameColumn = false;

    auto finish = [&]() {
        const QString change = ColumnShapeSupport::sizeChangeText(comparedColumns, out.columnCount(),
                                                                  rowCount, out.rowCount());
        if (!change.isEmpty()) {
            setResultMessage(change);
            return;
        }
        Dataset compared = in;
        if (sameColumn) {
            const int key = keyParameter->columnNumber() - 1;
            compared.appendColumn();
            for (int r = 0; r < rowCount; ++r)
                compared.rowRef(r)[c0] = in.cell(r, key);
        }
        setResultMessage(out == compared ? QStringLiteral("No changes") : QStringLiteral("Changed"));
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

    // One pass: every row's group and key, both numbered in order of first appearance.
    const Dataset::Rows &rows = in.rows();
    QHash<QString, int> keyIndex;
    QStringList keys;
    QHash<GroupKey, int> groupIndex;
    groupIndex.reserve(rowCount);
    QVector<int> groupFirstRow;
    QVector<int> rowGroup(rowCount);
    QVector<int> rowKey(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const QStringList &row = rows.at(r);
        const QString &key = row.at(keyColumn);
        auto foundKey = keyIndex.constFind(key);
        if (foundKey == keyIndex.cend()) {
            foundKey = keyIndex.insert(key, keys.size());
            keys.append(key);
        }
        rowKey[r] = foundKey.value();
        const GroupKey groupKey{&row, &grouping, groupHash(row, grouping)};
        auto foundGroup = groupIndex.constFind(groupKey);
        if (foundGroup == groupIndex.cend()) {
            foundGroup = groupIndex.insert(groupKey, groupFirstRow.size());
            groupFirstRow.append(r);
        }
        rowGroup[r] = foundGroup.value();
    }

    // The new-column limits count key columns only: at most the larger of the two, and at least
    // the minimum (empty columns pad up to it).
    const int minimum = minimumParameter->intValue();
    const int maximumValue = maximumParameter->intValue();
    if (maximumValue < minimum)
        addWarning(QStringLiteral("'%1' < '%2'").arg(maximumParameter->label(), minimumParameter->label()));
    const int maximum = std::max(minimum, maximumValue);
    const int keptKeys = std::min(keys.size(), maximum);
    const int keyColumns = std::max(keptKeys, minimum);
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

    // The value row of every (group, key) cell: none, one, or several.
    QVector<int> cells(int(qint64(groups) * keptKeys), noValue);
    for (int r = 0; r < rowCount; ++r) {
        const int key = rowKey.at(r);
        if (key >= keptKeys)
            continue;
        int &cell = cells[rowGroup.at(r) * keptKeys + key];
        cell = cell == noValue ? r : multipleValues;
    }

    const QString multiple = QStringLiteral("Error: multiple values");
    Dataset::Rows wide;
    wide.reserve(groups);
    for (int g = 0; g < groups; ++g) {
        ColumnShapeSupport::reportRow(*this, g, groups);
        const QStringList &first = rows.at(groupFirstRow.at(g));
        QStringList row;
        row.reserve(int(width));
        for (int c : qAsConst(grouping))
            row.append(first.at(c));
        for (int key = 0; key < keptKeys; ++key) {
            const int source = cells.at(g * keptKeys + key);
            if (source == noValue)
                row.append(missing);
            else if (source == multipleValues)
                row.append(multiple);
            else
                row.append(rows.at(source).at(valueColumn));
        }
        for (int key = keptKeys; key < keyColumns; ++key)
            row.append(QString());
        wide.append(std::move(row));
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
    out.setRows(std::move(wide));
    finish();
    return out;
}
