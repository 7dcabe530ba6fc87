#include "transforms/merge/TransformJoin.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/merge/MergeSupport.h"

#include <QSet>

#include <QHash>
#include <QVector>

namespace {

const QString byKey = QStringLiteral("By");
const QString column1Key = QStringLiteral("Column_1");
const QString column2Key = QStringLiteral("Column_2");
const QString include1Key = QStringLiteral("Include_Non_Matching_1");
const QString include2Key = QStringLiteral("Include_Non_Matching_2");
const QString caseKey = QStringLiteral("Case_Sensitive");
const QString reportKey = QStringLiteral("Detailed_Report");

// The header of two tables side by side: a table without a header shows its column numbers.
void setSideBySideHeader(Dataset &result, const Dataset &top, const Dataset &bottom)
{
    QList<ColumnId> ids = top.columnIds();
    ids.append(bottom.columnIds());
    result.setColumnIds(ids);
    if (top.hasHeader() || bottom.hasHeader())
        result.setHeader(top.columnNames() + bottom.columnNames());
}

} // namespace

QSet<QString> TransformJoin::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"joins", "denormalise", "denormalize", "two", "2", "common", "keys",
                             "side", "horizontally", "unique", "ids", "inner", "outer", "left",
                             "right", "enrich"})
        words.insert(QLatin1String(word));
    return words;
}

QString TransformJoin::description() const
{
    return QStringLiteral("Merge 2 input datasets side by side using common (key) columns or row "
                          "numbers. The bottom dataset (by vertical position) is joined to the "
                          "right of the top dataset.");
}

void TransformJoin::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    const QStringList modes = {QStringLiteral("Key"), QStringLiteral("Row number")};
    auto *by = new Parameter(ParameterKind::Selection, byKey, QStringLiteral("By"), modes.first(), modes);
    by->setToolTip(QStringLiteral("Choose how to join the 2 datsets."));
    applySavedDefault(useSavedDefaults, by);
    addParameter(by);

    auto *column1 = new Parameter(ParameterKind::Column, column1Key, QStringLiteral("Top key column"),
                                  inputs.isEmpty() ? nullptr : inputs.at(0));
    column1->setToolTip(QStringLiteral("Select a common (key) column in top input dataset."));
    addParameter(column1);

    auto *include1 = new Parameter(ParameterKind::Bool, include1Key,
                                   QStringLiteral("include top non-matching rows"), false);
    include1->setToolTip(QStringLiteral(
        "Check to include rows in the top input dataset with no matching value in the bottom "
        "input dataset ('left join')."));
    applySavedDefault(useSavedDefaults, include1);
    addParameter(include1);

    auto *column2 = new Parameter(ParameterKind::Column, column2Key,
                                  QStringLiteral("Bottom key column"),
                                  inputs.size() < 2 ? nullptr : inputs.at(1));
    column2->setToolTip(QStringLiteral("Select a common (key) column in the bottom input data."));
    addParameter(column2);

    auto *include2 = new Parameter(ParameterKind::Bool, include2Key,
                                   QStringLiteral("include bottom non-matching rows"), false);
    include2->setToolTip(QStringLiteral(
        "Check to include rows in the bottom input dataset with no matching value in the top "
        "input dataset ('right join')."));
    applySavedDefault(useSavedDefaults, include2);
    addParameter(include2);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, caseKey, QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching of keys."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    auto *report = new Parameter(ParameterKind::Bool, reportKey, QStringLiteral("detailed report"), false);
    report->setToolTip(QStringLiteral(
        "Report on duplicate keys in each dataset, overlap of keys in both datasets and leading "
        "and trailing whitespace in keys. This slows down the join."));
    applySavedDefault(useSavedDefaults, report);
    addParameter(report);

    if (useSavedDefaults && !guessKeyColumns(column1, column2, true)) {
        column1->defaultToOnlyColumn();
        column2->defaultToOnlyColumn();
    }
}

QList<EnabledOption> TransformJoin::parameterEnabledStates() const
{
    const Parameter *by = parameter(byKey);
    if (!by)
        return {};
    const int enabled = by->selectedIndex() != 1 ? 1 : 0;
    return {{column1Key, enabled}, {column2Key, enabled}, {caseKey, enabled}, {reportKey, enabled}};
}

bool TransformJoin::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    const QList<Parameter *> list = parameters();
    if (inputs.isEmpty() || list.size() < 4)
        return false;
    return MergeSupport::swapKeysByPosition(list.at(1), list.at(3));
}

Dataset TransformJoin::execute(const QList<DataNode *> &inputs)
{
    if (inputs.size() == 1) {
        setResultMessage(QStringLiteral("Connect a second dataset"));
        return inputs.first()->dataset();
    }
    if (inputs.size() != 2)
        return Dataset();

    const Parameter *by = parameter(byKey);
    const Parameter *topKey = parameterForNode(inputs.at(0));
    const Parameter *bottomKey = parameterForNode(inputs.at(1));
    const Parameter *include1 = parameter(include1Key);
    const Parameter *include2 = parameter(include2Key);
    const Parameter *caseSensitive = parameter(caseKey);
    const Parameter *report = parameter(reportKey);
    if (!by || !topKey || !bottomKey || !include1 || !include2 || !caseSensitive || !report)
        return Dataset();

    const Dataset &top = inputs.at(0)->dataset();
    const Dataset &bottom = inputs.at(1)->dataset();
    if (by->selectedIndex() == 1)
        return joinByRowNumber(top, bottom, include1->boolValue(), include2->boolValue());

    const int topNumber = topKey->columnNumber();
    const int bottomNumber = bottomKey->columnNumber();
    if (topNumber < 1 || bottomNumber < 1) {
        setResultMessage(QStringLiteral("No changes"));
        return top;
    }
    return joinByKey(top, bottom, topNumber - 1, bottomNumber - 1, *topKey, *bottomKey,
                     include1->boolValue(), include2->boolValue(), caseSensitive->boolValue(),
                     report->boolValue());
}

Dataset TransformJoin::joinByRowNumber(const Dataset &top, const Dataset &bottom, bool includeTop,
                                       bool includeBottom)
{
    const int topRows = top.rowCount();
    const int bottomRows = bottom.rowCount();
    int count = qMin(topRows, bottomRows);
    if (includeTop && includeBottom)
        count = qMax(topRows, bottomRows);
    else if (includeTop)
        count = topRows;
    else if (includeBottom)
        count = bottomRows;

    Dataset result;
    const int topColumns = top.columnCount();
    const int bottomColumns = bottom.columnCount();
    result.setColumnCount(topColumns + bottomColumns);
    Dataset::Rows rows;
    rows.reserve(count);
    int topUsed = 0;
    int bottomUsed = 0;
    for (int r = 0; r < count; ++r) {
        if (r % 1000 == 0)
            emit processed(double(r) / count);
        QStringList row;
        row.reserve(topColumns + bottomColumns);
        if (r < topRows) {
            row.append(top.row(RowIndex(r)));
            ++topUsed;
        } else {
            for (int c = 0; c < topColumns; ++c)
                row.append(QString());
        }
        if (r < bottomRows) {
            row.append(bottom.row(RowIndex(r)));
            ++bottomUsed;
        } else {
            for (int c = 0; c < bottomColumns; ++c)
                row.append(QString());
        }
        rows.append(std::move(row));
    }
    result.setRows(std::move(rows));
    if (result.columnCount() > 0) {
        setSideBySideHeader(result, top, bottom);
        result.makeColumnIdsUnique();
    }

    using MergeSupport::countWithWord;
    const QString row = QStringLiteral("row");
    const QString rowsWord = QStringLiteral("rows");
    setResultMessage(QStringLiteral("%1 joined").arg(countWithWord(count, row, rowsWord)));
    addInfoMessage(QStringLiteral("%1 used from %2 in top dataset")
                       .arg(countWithWord(topUsed, row, rowsWord), formatInteger(topRows, true)));
    addInfoMessage(QStringLiteral("%1 used from %2 in bottom dataset")
                       .arg(countWithWord(bottomUsed, row, rowsWord), formatInteger(bottomRows, true)));
    return result;
}

Dataset TransformJoin::joinByKey(const Dataset &top, const Dataset &bottom, int topKey, int bottomKey,
                                 const Parameter &topKeyParameter, const Parameter &bottomKeyParameter,
                                 bool includeTop, bool includeBottom, bool caseSensitive, bool detailed)
{
    using MergeSupport::foldedKey;
    const int topColumns = top.columnCount();
    const int bottomColumns = bottom.columnCount();
    const int width = topColumns + bottomColumns - 1;

    // Each key's bottom rows in ascending order; one hash lookup per top row gives the same
    // partners, in the same order, as an ordered multi-map would.
    QHash<QString, QVector<int>> bottomIndex;
    bottomIndex.reserve(bottom.rowCount());
    for (int b = 0; b < bottom.rowCount(); ++b)
        bottomIndex[foldedKey(bottom.cell(RowIndex(b), ColumnIndex(bottomKey)), caseSensitive)].append(b);

    // Rows are built once, already without the bottom key column.
    auto appendBottom = [&](QStringList &row, const QStringList &bottomRow) {
        for (int c = 0; c < bottomColumns; ++c) {
            if (c != bottomKey)
                row.append(bottomRow.at(c));
        }
    };
    auto appendEmpty = [](QStringList &row, int count) {
        for (int c = 0; c < count; ++c)
            row.append(QString());
    };

    const bool trackMatches = detailed || includeTop || includeBottom;
    QSet<QString> matchedKeys;
    Dataset::Rows rows;
    rows.reserve(top.rowCount());
    qint64 pairs = 0;
    const int topRows = top.rowCount();
    for (int r = 0; r < topRows; ++r) {
        if (r % 1000 == 0)
            emit processed(double(r) / topRows);
        const QStringList &topRow = top.row(RowIndex(r));
        const QString key = foldedKey(topRow.at(topKey), caseSensitive);
        const auto found = bottomIndex.constFind(key);
        if (found == bottomIndex.constEnd())
            continue;
        for (const int b : *found) {
            QStringList row;
            row.reserve(width);
            row.append(topRow);
            appendBottom(row, bottom.row(RowIndex(b)));
            rows.append(std::move(row));
            ++pairs;
        }
        if (trackMatches)
            matchedKeys.insert(key);
    }
    if (includeTop) {
        for (int r = 0; r < topRows; ++r) {
            const QStringList &topRow = top.row(RowIndex(r));
            if (matchedKeys.contains(foldedKey(topRow.at(topKey), caseSensitive)))
                continue;
            QStringList row;
            row.reserve(width);
            row.append(topRow);
            appendEmpty(row, bottomColumns - 1);
            rows.append(std::move(row));
        }
    }
    if (includeBottom) {
        for (int b = 0; b < bottom.rowCount(); ++b) {
            const QStringList &bottomRow = bottom.row(RowIndex(b));
            if (matchedKeys.contains(foldedKey(bottomRow.at(bottomKey), caseSensitive)))
                continue;
            QStringList row;
            row.reserve(width);
            appendEmpty(row, topColumns);
            // Every result row shows its key in the top key column.
            row[topKey] = bottomRow.at(bottomKey);
            appendBottom(row, bottomRow);
            rows.append(std::move(row));
        }
    }

    Dataset result;
    result.setColumnCount(width);
    result.setRows(std::move(rows));
    QList<ColumnId> ids = top.columnIds();
    ids.append(bottom.columnIds());
    ids.removeAt(topColumns + bottomKey);
    result.setColumnIds(ids);
    if (top.hasHeader() || bottom.hasHeader()) {
        QStringList names = top.columnNames() + bottom.columnNames();
        names.removeAt(topColumns + bottomKey);
        result.setHeader(names);
    }
    result.makeColumnIdsUnique();

    setResultMessage(QStringLiteral("%1 joined")
                         .arg(MergeSupport::countWithWord(result.rowCount(), QStringLiteral("row"),
                                                          QStringLiteral("rows"))));
    addInfoMessage(QStringLiteral("%1 rows have keys in both datasets").arg(formatInteger(pairs, true)));

    if (detailed) {
        const QString topLabel = topKeyParameter.label();
        const QString bottomLabel = bottomKeyParameter.label();
        const int topOnly = reportKeyMisses(topLabel, top, ColumnIndex(topKey), matchedKeys, caseSensitive);
        const int bottomOnly = reportKeyMisses(bottomLabel, bottom, ColumnIndex(bottomKey), matchedKeys, caseSensitive);
        addInfoMessage(QStringLiteral("%1 unique keys appear in both datasets")
                           .arg(formatInteger(matchedKeys.size(), true)));
        addInfoMessage(QStringLiteral("%1 top only").arg(formatInteger(topOnly, true)));
        addInfoMessage(QStringLiteral("%1 bottom only").arg(formatInteger(bottomOnly, true)));
        reportDuplicateKeys(topLabel, top, ColumnIndex(topKey), caseSensitive);
        reportDuplicateKeys(bottomLabel, bottom, ColumnIndex(bottomKey), caseSensitive);
        reportKeyWhitespace(topLabel, top, ColumnIndex(topKey));
        reportKeyWhitespace(bottomLabel, bottom, ColumnIndex(bottomKey));
    }
    return result;
}
