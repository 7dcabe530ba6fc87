// TransformLookup: a column added to the top table with values looked up by key in the bottom
// table, matched exactly, fuzzily or by a comparison. An exact match is its maker's (Rows): the
// bottom's keys indexed once, each key's cell read where the bottom table holds it (made once for
// a key of several values), each top row looked up where it stands, over a held table or as the
// top is read, the bottom table read before; every part of the rows reads the one index. A
// comparison's match is worked out per distinct key.
#include "transforms/merge/TransformLookup.h"

#include "data/ColumnCellIndex.h"
#include "data/ColumnReferences.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/ParallelWatch.h"
#include "data/EditDistance.h"
#include "data/TableAccess.h"
#include "data/TextIdentityCache.h"
#include "data/TextIndex.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/TransformSettings.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/KeyDiagnostics.h"
#include "transforms/support/MadeOfRows.h"
#include "transforms/support/MergeSupport.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString autoNameKey = QStringLiteral("Auto_New_Name");
const QString newNameKey = QStringLiteral("New_Name");
const QString topKeyKey = QStringLiteral("Top_Lookup_Column");
const QString bottomKeyKey = QStringLiteral("Bottom_Lookup_Column");
const QString bottomValueKey = QStringLiteral("Bottom_Value_Column");
const QString matchTypeKey = QStringLiteral("Match_Type");
const QString fuzzinessKey = QStringLiteral("Fuzziness");
const QString valuesUsedKey = QStringLiteral("Bottom_Values_Used");
const QString fuzzyValuesUsedKey = QStringLiteral("Fuzzy_Bottom_Values_Used");
const QString emptyValuesKey = QStringLiteral("Empty_Values");
const QString delimiterKey = QStringLiteral("Delim");
const QString ifNoMatchKey = QStringLiteral("If_No_Match");
const QString noMatchValueKey = QStringLiteral("Non_Matching_Value");
const QString caseKey = QStringLiteral("Case_Sensitive");
const int matchTypeCount = 23;
const int exactMatch = 0;
const int fuzzyMatch = 1;
const int notExactMatch = 15;

struct Comparison
{
    int op;
    bool bottomIsCell;
};

// The operator of each comparison match type (2 to 22) and which key is the cell.
Comparison comparisonOf(int m)
{
    using F = FilterOperator;
    switch (m) {
    case 2: return {int(F::EqualTo), true};
    case 3: return {int(F::Contains), true};
    case 4: return {int(F::StartsWith), true};
    case 5: return {int(F::EndsWith), true};
    case 6: return {int(F::GreaterThan), true};
    case 7: return {int(F::GreaterThanOrEqual), true};
    case 8: return {int(F::MatchesRegex), true};
    case 9: return {int(F::Contains), false};
    case 10: return {int(F::StartsWith), false};
    case 11: return {int(F::EndsWith), false};
    case 12: return {int(F::GreaterThan), false};
    case 13: return {int(F::GreaterThanOrEqual), false};
    case 14: return {int(F::MatchesRegex), false};
    case 16: return {int(F::NotEqualTo), true};
    case 17: return {int(F::DoesntContain), true};
    case 18: return {int(F::DoesntStartWith), true};
    case 19: return {int(F::DoesntEndWith), true};
    case 20: return {int(F::DoesntContain), false};
    case 21: return {int(F::DoesntStartWith), false};
    case 22: return {int(F::DoesntEndWith), false};
    default: return {int(F::EqualTo), true};
    }
}

QStringList matchTypeNames()
{
    QStringList names;
    for (int m = 0; m < matchTypeCount; ++m)
        names.append(lookupMatchTypeName(m));
    return names;
}

// The values gathered for one cell, each kept once (exact, case-sensitive comparison) in the order
// they first come. A short list is looked through; past a few values a set of them is kept beside
// it, so that gathering n values costs n look-ups, not n squared comparisons.
class GatheredValues
{
public:
    GatheredValues() = default;
    explicit GatheredValues(const QString &first) : m_values{first} {}

    void add(const CellView &value)
    {
        value.withText([&](const QString &text) { add(text); });
    }
    void add(const QString &text)
    {
        if (m_seen.isEmpty()) {
            if (m_values.contains(text))
                return;
            m_values.append(text);
            if (m_values.size() > lookedThrough)
                m_seen = QSet<QString>(m_values.cbegin(), m_values.cend());
            return;
        }
        const int before = m_seen.size();
        m_seen.insert(text);
        if (m_seen.size() != before)
            m_values.append(text);
    }
    bool isEmpty() const { return m_values.isEmpty(); }
    const QStringList &values() const { return m_values; }

private:
    static constexpr int lookedThrough = 16;

    QStringList m_values;
    QSet<QString> m_seen;
};

// The lines that list the top rows without a match.
QStringList missLines(const FormatSupport::Examples &misses, const QString &place)
{
    const qint64 count = misses.count;
    if (count == 0)
        return {};
    QStringList lines = misses.lines;
    if (count > lines.size()) {
        const qint64 rest = count - lines.size();
        lines.append(QStringLiteral("+ %1 other %2")
                         .arg(formatInteger(rest, true),
                              MergeSupport::countWord(rest, QStringLiteral("miss"), QStringLiteral("misses"))));
    }
    lines.prepend(QStringLiteral("%1 %2 in the %3:")
                      .arg(formatInteger(count, true),
                           MergeSupport::countWord(count, QStringLiteral("miss"), QStringLiteral("misses")), place));
    return lines;
}

// The cell of a top row matching these values.
QString matchedCellOf(const QStringList &values, const QString &delimiter)
{
    return values.size() == 1 ? values.first() : values.join(delimiter);
}

// The cells of an exact lookup, each bottom key's cell found by the key's number (folded as
// matched: lower-cased without case; numbered in the order of its first bottom row): the value of
// one bottom row, read where the bottom table holds it, or the distinct values of a key that has
// several, joined. The keys are the bottom's cells as the table holds them (their lower-cased
// copies without case). The bottom table is kept (shared, not copied) for as long as its cells
// are read; every thread reads them at once without writing anything of them. The rows of each
// key are counted as the keys are indexed, for the lines on the duplicated ones.
class ExactCells
{
public:
    ExactCells() = default;
    ExactCells(const Dataset &bottom, ColumnIndex bottomKey, ColumnIndex bottomValue, bool all, bool ignoreEmpty,
               bool caseSensitive, const QString &delimiter);

    // The number of the key of the cell, where the key has a cell; else -1.
    int find(const CellView &key) const
    {
        const int found = m_caseSensitive ? m_keys.find(key) : m_folded.find(MergeSupport::loweredKey(key));
        return found >= 0 && m_cellOf[size_t(found)] != none ? found : -1;
    }
    // The number past every key's.
    int keyCount() const { return int(m_cellOf.size()); }
    CellView cell(int key) const
    {
        const int of = m_cellOf[size_t(key)];
        return of >= 0 ? cellView(m_bottom, RowIndex(of), m_value) : CellView::of(m_joined[size_t(-1 - of)]);
    }
    // The keys of more than one bottom row (rows of empty values among them), folded, with their
    // rows; counted only where a key's first value is its cell (not with "All").
    std::vector<std::pair<QString, int>> duplicated() const;

private:
    // The cell of a key whose every value is left out (empty, where empty values are ignored).
    static constexpr int none = std::numeric_limits<int>::min();

    bool m_caseSensitive = true;
    ColumnCellIndex m_keys;
    TextIndex m_folded;
    // By key number: the bottom row whose value is the key's cell, -1 - i for joined text i, or
    // none; and the rows of the key.
    std::vector<int> m_cellOf;
    std::vector<int> m_rows;
    std::vector<QString> m_joined;
    Dataset m_bottom;
    ColumnIndex m_value;
};

ExactCells::ExactCells(const Dataset &bottom, ColumnIndex bottomKey, ColumnIndex bottomValue, bool all,
                       bool ignoreEmpty, bool caseSensitive, const QString &delimiter)
    : m_caseSensitive(caseSensitive), m_bottom(bottom), m_value(bottomValue)
{
    const int bottomRows = bottom.rowCount();
    if (caseSensitive) {
        m_keys = ColumnCellIndex(bottom, bottomKey);
        m_keys.reserve(bottomRows);
    } else {
        m_folded.reserve(bottomRows);
    }
    // The distinct values of the keys that have more than one, as m_cellOf numbers them.
    std::vector<GatheredValues> several;
    for (int b = 0; b < bottomRows; ++b) {
        if ((b & 4095) == 4095)
            Parallel::lookAtStop();
        const int key = caseSensitive
                            ? m_keys.insertRow(b)
                            : m_folded.insert(MergeSupport::loweredKey(cellView(bottom, RowIndex(b), bottomKey)));
        if (key == int(m_cellOf.size())) {
            m_cellOf.push_back(none);
            if (!all)
                m_rows.push_back(0);
        }
        if (!all)
            ++m_rows[size_t(key)];
        const CellView value = cellView(bottom, RowIndex(b), bottomValue);
        if (ignoreEmpty && value.isEmpty())
            continue;
        int &of = m_cellOf[size_t(key)];
        if (of == none) {
            of = b;
        } else if (!all) {
            continue;
        } else if (of >= 0) {
            const CellView first = cellView(bottom, RowIndex(of), bottomValue);
            if (first.chars() == value.chars())
                continue;
            of = -1 - int(several.size());
            several.emplace_back(first.toString());
            several.back().add(value);
        } else {
            several[size_t(-1 - of)].add(value);
        }
    }
    m_joined.reserve(several.size());
    for (const GatheredValues &values : several)
        m_joined.push_back(matchedCellOf(values.values(), delimiter));
}

std::vector<std::pair<QString, int>> ExactCells::duplicated() const
{
    std::vector<std::pair<QString, int>> keys;
    for (size_t key = 0; key < m_rows.size(); ++key) {
        if (m_rows[key] > 1)
            keys.emplace_back(m_caseSensitive ? m_keys.cell(int(key)).toString() : m_folded.text(int(key)),
                              m_rows[key]);
    }
    return keys;
}

} // namespace

QString lookupMatchTypeName(int number)
{
    static const char *const names[matchTypeCount] = {
        "Exact",
        "Fuzzy",
        "Equal",
        "Bottom contains top",
        "Bottom starts with top",
        "Bottom ends with top",
        "Bottom greater than top",
        "Bottom greater than equal to top",
        "Bottom matches top regex",
        "Top contains bottom",
        "Top starts with bottom",
        "Top ends with bottom",
        "Top greater than bottom",
        "Top greater than equal to bottom",
        "Top matches bottom regex",
        "Not exact",
        "Not equal",
        "Bottom doesn't contain top",
        "Bottom doesn't start with top",
        "Bottom doesn't end with top",
        "Top doesn't contain bottom",
        "Top doesn't start with bottom",
        "Top doesn't end with bottom",
    };
    if (number < 1 || number >= matchTypeCount)
        number = 0;
    return QLatin1String(names[number]);
}

// The state of a fuzzy or comparison run.
struct TransformLookup::Run
{
    Run(const Dataset &topTable, const Dataset &bottomTable, QVector<QString> &newCells,
        ColumnIndex topKeyColumn, ColumnIndex bottomKeyColumn, ColumnIndex bottomValueColumn,
        const QString &delimiterText)
        : top(topTable), bottom(bottomTable), cells(newCells), topKey(topKeyColumn),
          bottomKey(bottomKeyColumn), bottomValue(bottomValueColumn), delimiter(delimiterText)
    {
    }

    const Dataset &top;
    const Dataset &bottom;
    QVector<QString> &cells;
    ColumnIndex topKey;
    ColumnIndex bottomKey;
    ColumnIndex bottomValue;
    QString delimiter;
    bool useNoMatchValue = true;
    QString noMatchValue;
    ColumnReferences references;
    bool caseSensitive = true;
    bool ignoreEmpty = false;
    int matched = 0;
    FormatSupport::Examples misses;

    QString folded(const CellView &key) const
    {
        return caseSensitive ? key.toString() : MergeSupport::loweredKey(key);
    }
};

QString TransformLookup::topKeyParameterName() const
{
    return topKeyKey;
}

QString TransformLookup::bottomKeyParameterName() const
{
    return bottomKeyKey;
}

QString TransformLookup::caseSensitiveParameterName() const
{
    return caseKey;
}

QSet<QString> TransformLookup::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"lookup", "ids", "keys", "table", "matches", "matching", "fuzzy",
                             "replace", "vlookup", "xlookup"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformLookup::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    NewColumnName::addParameters(*this, useSavedDefaults);

    DataNode *topInput = inputs.isEmpty() ? nullptr : inputs.at(0);
    DataNode *bottomInput = inputs.size() < 2 ? nullptr : inputs.at(1);
    auto *topKey = new Parameter(ParameterKind::Column, topKeyKey, QStringLiteral("Top key column"), topInput);
    topKey->setToolTip(QStringLiteral("Select the column in the top input dataset that you want to "
                                      "lookup in the bottom input dataset."));
    addParameter(topKey);
    auto *bottomKey = new Parameter(ParameterKind::Column, bottomKeyKey, QStringLiteral("Bottom key column"), bottomInput);
    bottomKey->setToolTip(QStringLiteral("Select a column in the bottom dataset matching '%1'.").arg(topKey->label()));
    addParameter(bottomKey);
    auto *bottomValue = new Parameter(ParameterKind::Column, bottomValueKey, QStringLiteral("Bottom value column"), bottomInput);
    bottomValue->setToolTip(QStringLiteral("Select a column in the bottom dataset containing the values "
                                           "you want to lookup."));
    addParameter(bottomValue);

    const QStringList types = matchTypeNames();
    auto *matchType = new Parameter(ParameterKind::Selection, matchTypeKey, QStringLiteral("Matching"),
                                    types.first(), types);
    matchType->setToolTip(QStringLiteral(
        "How to match keys.\nExact matches as text.\nFuzzy matching allows matching of rows that are "
        "close, but not identical.\nRegex matches values in the top dataset with regular expressions "
        "in the bottom dataset.\nEqual matches dates and numeric as dates and numeric.\nExact matching "
        "is fastest. Other matches types may be much slower.\nClick the ? button for more details."));
    applySavedDefault(useSavedDefaults, matchType);
    addParameter(matchType);

    auto *fuzziness = new Parameter(ParameterKind::Int, fuzzinessKey, QStringLiteral("Closeness"), 80);
    fuzziness->setIntMinimum(40);
    fuzziness->setIntMaximum(99);
    fuzziness->setSuffix(QStringLiteral("%"));
    fuzziness->setToolTip(QStringLiteral("How close the match has to be as a percentage to be considered a match."));
    applySavedDefault(useSavedDefaults, fuzziness);
    addParameter(fuzziness);

    const QStringList used = {QStringLiteral("First"), QStringLiteral("All")};
    auto *valuesUsed = new Parameter(ParameterKind::Selection, valuesUsedKey, QStringLiteral("Bottom values used"),
                                     used.first(), used);
    valuesUsed->setToolTip(QStringLiteral("If '%1' has duplicates, select whether to use the first lookup "
                                          "value or all unique lookup values.")
                               .arg(bottomKey->label()));
    applySavedDefault(useSavedDefaults, valuesUsed);
    addParameter(valuesUsed);

    const QStringList fuzzyUsed = {QStringLiteral("First best"), QStringLiteral("All best"), QStringLiteral("All")};
    auto *fuzzyValuesUsed = new Parameter(ParameterKind::Selection, fuzzyValuesUsedKey,
                                          QStringLiteral("Bottom values used"), fuzzyUsed.first(), fuzzyUsed);
    fuzzyValuesUsed->setToolTip(
        QStringLiteral("If '%1' has more than one fuzzy match, select whether to use:\n'%2': The best "
                       "match. If there are multiple values that are an equally good match, use the "
                       "first one.\n'%3': The best matches. If there are multiple values that are "
                       "equally good, use all of them. Duplicate values are only shown once.\n'%4': "
                       "All matches. Duplicate values are only shown once.")
            .arg(bottomKey->label(), fuzzyUsed.at(0), fuzzyUsed.at(1), fuzzyUsed.at(2)));
    applySavedDefault(useSavedDefaults, fuzzyValuesUsed);
    addParameter(fuzzyValuesUsed);

    auto *emptyValues = new Parameter(ParameterKind::Bool, emptyValuesKey, QStringLiteral("ignore empty values"), false);
    emptyValues->setToolTip(QStringLiteral("Check to ignore bottom dataset rows with empty values."));
    applySavedDefault(useSavedDefaults, emptyValues);
    addParameter(emptyValues);

    auto *delimiter = new Parameter(ParameterKind::Text, delimiterKey, QStringLiteral("Delimiter"), QStringLiteral(","));
    delimiter->setToolTip(QStringLiteral("The delimiter to use between concatenated terms for '%1'='%2' or '%1'='%3'.")
                              .arg(valuesUsed->label(), used.at(1), fuzzyUsed.at(1)));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);

    const QStringList noMatch = {QStringLiteral("Use no match value"), QStringLiteral("Leave unchanged")};
    auto *ifNoMatch = new Parameter(ParameterKind::Selection, ifNoMatchKey, QStringLiteral("If no match"),
                                    noMatch.first(), noMatch);
    ifNoMatch->setToolTip(QStringLiteral("What to do if there is of no match amongst lookup values."));
    applySavedDefault(useSavedDefaults, ifNoMatch);
    addParameter(ifNoMatch);

    auto *noMatchValue = new Parameter(ParameterKind::Text, noMatchValueKey, QStringLiteral("No match value"), QString());
    noMatchValue->setTextRequired(false);
    noMatchValue->setToolTip(
        QStringLiteral("The value to set for any value in '%1' not found in '%2' when '%3' set to '%4'.\n"
                       "You can use column variables. e.g. $(1) to reference the first column value "
                       "in the top dataset.\nSee 'Column variables' in the help.")
            .arg(topKey->label(), bottomKey->label(), ifNoMatch->label(), noMatch.first()));
    applySavedDefault(useSavedDefaults, noMatchValue);
    addParameter(noMatchValue);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, caseKey, QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    if (!useSavedDefaults)
        return;
    KeyDiagnostics::guessKeyColumns(topKey, bottomKey, false);
    if (bottomInput && bottomInput->columnCount() == 2) {
        const int chosen = bottomKey->columnNumber();
        if (chosen == 0) {
            bottomKey->setValue(bottomKey->columnVariantForNumber(1));
            bottomValue->setValue(bottomValue->columnVariantForNumber(2));
        } else {
            bottomValue->setValue(bottomValue->columnVariantForNumber(chosen == 1 ? 2 : 1));
        }
    }
}

QList<EnabledOption> TransformLookup::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(autoNameKey);
    const Parameter *matchType = parameter(matchTypeKey);
    const Parameter *valuesUsed = parameter(valuesUsedKey);
    const Parameter *fuzzyValuesUsed = parameter(fuzzyValuesUsedKey);
    const Parameter *ifNoMatch = parameter(ifNoMatchKey);
    if (!automatic || !parameter(newNameKey) || !matchType || !parameter(fuzzinessKey) || !ifNoMatch
        || !valuesUsed || !fuzzyValuesUsed)
        return {};
    const int m = qMax(0, matchType->selectedIndex());
    const int b = qMax(0, valuesUsed->selectedIndex());
    const int f = qMax(0, fuzzyValuesUsed->selectedIndex());
    const int n = qMax(0, ifNoMatch->selectedIndex());
    const bool fuzzy = m == fuzzyMatch;
    return {{newNameKey, automatic->boolValue() ? 0 : 1},
            {valuesUsedKey, fuzzy ? 0 : 1},
            {fuzzinessKey, fuzzy ? 1 : 0},
            {fuzzyValuesUsedKey, fuzzy ? 1 : 0},
            {noMatchValueKey, n == 0 ? 1 : 0},
            {delimiterKey, ((!fuzzy && b != 0) || (fuzzy && f != 0)) ? 1 : 0}};
}

void TransformLookup::bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded)
{
    Q_UNUSED(connectionAdded);
    MergeSupport::bindTopAndBottom(*this, inputs, topKeyKey, {bottomKeyKey, bottomValueKey});
}

bool TransformLookup::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    const QList<Parameter *> list = parameters();
    if (inputs.isEmpty() || list.size() < 5)
        return false;
    return MergeSupport::swapKeysByPosition(list.at(2), list.at(3), list.at(4));
}

Dataset TransformLookup::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.isEmpty())
        return out;
    const Parameter *automatic = parameter(autoNameKey);
    const Parameter *newName = parameter(newNameKey);
    const Parameter *topKey = parameter(topKeyKey);
    const Parameter *bottomKey = parameter(bottomKeyKey);
    const Parameter *bottomValue = parameter(bottomValueKey);
    const Parameter *matchType = parameter(matchTypeKey);
    const Parameter *delimiter = parameter(delimiterKey);
    const Parameter *ifNoMatch = parameter(ifNoMatchKey);
    const Parameter *noMatchValue = parameter(noMatchValueKey);
    const Parameter *caseSensitive = parameter(caseKey);
    const Parameter *emptyValues = parameter(emptyValuesKey);
    MIROVANE_CHECK(automatic && newName && topKey && bottomKey && bottomValue && matchType && delimiter &&
                       ifNoMatch && noMatchValue && caseSensitive && emptyValues,
                   return out);

    const int m = qMax(0, matchType->selectedIndex());
    const Dataset *bottom = inputs.size() == 2 ? &inputs.at(1)->dataset() : nullptr;
    const int topNumber = topKey->columnNumberIn(inputs.at(0)->dataset());
    const int bottomNumber = bottom ? bottomKey->columnNumberIn(*bottom) : 0;
    const int valueNumber = bottom ? bottomValue->columnNumberIn(*bottom) : 0;
    // The match, the reports on the keys and the new column each go over every row of the top.
    const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
    const bool columnsFound = bottom && topNumber >= 1 && bottomNumber >= 1 && valueNumber >= 1;
    if (columnsFound && m == exactMatch) {
        // The exact match is its maker's, over the top's rows.
        const std::shared_ptr<RowMaker> rows = exactRows(*bottom, topNumber, bottomNumber, valueNumber);
        MIROVANE_CHECK(rows, return out);
        const MadeRows::Outcome outcome = MadeRows::run(*this, *rows, *inputs.at(0), out);
        // The maker takes every table holding the top key's column, and the options cannot change
        // while the kind runs over a table.
        MIROVANE_CHECK(outcome == MadeRows::Outcome::Made || outcome == MadeRows::Outcome::MadeAhead, return out);
        return out;
    }

    InputTable source(inputs.at(0));
    const Dataset &top = source.table();
    QVector<QString> cells;
    QString name = automatic->boolValue() ? displayName() : newName->stringValue();
    auto finish = [&]() { return MergeSupport::withNamedColumn(source, cells, name); };
    if (!bottom) {
        setResultMessage(QStringLiteral("Connect a second dataset"));
        return finish();
    }
    if (!columnsFound) {
        setResultMessage(QStringLiteral("No changes"));
        return finish();
    }

    cells.resize(top.rowCount());
    Run run(top, *bottom, cells, ColumnIndex(topNumber - 1), ColumnIndex(bottomNumber - 1),
            ColumnIndex(valueNumber - 1), delimiter->stringValue());
    run.useNoMatchValue = ifNoMatch->selectedIndex() <= 0;
    run.noMatchValue = noMatchValue->stringValue();
    if (run.useNoMatchValue)
        run.references = ColumnReferences(top.columnNameIndex());
    run.caseSensitive = caseSensitive->boolValue();
    run.ignoreEmpty = emptyValues->boolValue();

    // A fuzzy match scores each distinct top key against every bottom key, on this thread.
    if (m == fuzzyMatch)
        matchFuzzy(run);
    // A comparison works out each distinct top key's match once, its caches not shared.
    else
        matchByComparison(run);

    const qint64 misses = run.misses.count;
    for (const QString &line : missLines(run.misses, bottomKey->label()))
        addInfoMessage(line);
    KeyDiagnostics::reportKeyWhitespace(*this, topKey->label(), top, run.topKey);
    KeyDiagnostics::reportKeyWhitespace(*this, bottomKey->label(), *bottom, run.bottomKey);

    if (automatic->boolValue())
        name = QStringLiteral("%1 %2").arg(displayName(), bottom->columnName(run.bottomValue));
    setResultMessage(QStringLiteral("%1 matched, %2 unmatched")
                         .arg(formatInteger(run.matched, true), formatInteger(misses, true)));
    return finish();
}

QString TransformLookup::missedCell(const Run &run, int row, FormatSupport::Examples &misses)
{
    const CellView key = cellView(run.top, RowIndex(row), run.topKey);
    if (misses.counts())
        misses.lines.append(
            key.withText([&](const QString &text) { return KeyDiagnostics::keyRowExample(text, row); }));
    return run.useNoMatchValue ? run.references.expand(run.top, RowIndex(row), run.noMatchValue) : key.toString();
}

QString TransformLookup::matchedCell(const Run &run, const QStringList &values)
{
    return matchedCellOf(values, run.delimiter);
}

void TransformLookup::miss(Run &run, int row)
{
    run.cells[row] = missedCell(run, row, run.misses);
}

void TransformLookup::match(Run &run, int row, const QStringList &values)
{
    ++run.matched;
    run.cells[row] = matchedCell(run, values);
}

void TransformLookup::matchFuzzy(Run &run)
{
    const Parameter *fuzziness = parameter(fuzzinessKey);
    const Parameter *fuzzyValuesUsed = parameter(fuzzyValuesUsedKey);
    MIROVANE_CHECK(fuzziness && fuzzyValuesUsed, return );
    const int minimum = fuzziness->intValue();
    int mode = fuzzyValuesUsed->selectedIndex();
    if (mode < 0 || mode > 2)
        mode = 0;

    // The bottom's keys as matched, and the row of each: its value is read where the table
    // holds it.
    const int bottomRows = run.bottom.rowCount();
    QStringList bottomKeys;
    std::vector<int> rowOfKey;
    bottomKeys.reserve(bottomRows);
    rowOfKey.reserve(size_t(bottomRows));
    for (int b = 0; b < bottomRows; ++b) {
        if (run.ignoreEmpty && cellView(run.bottom, RowIndex(b), run.bottomValue).isEmpty())
            continue;
        bottomKeys.append(run.folded(cellView(run.bottom, RowIndex(b), run.bottomKey)));
        rowOfKey.push_back(b);
    }
    auto valueOf = [&](int i) { return cellView(run.bottom, RowIndex(rowOfKey[size_t(i)]), run.bottomValue); };

    QHash<QString, QStringList> results;
    QSet<QString> failures;
    const int topRows = run.top.rowCount();
    for (int r = 0; r < topRows; ++r) {
        if (r % 10 == 0)
            reportProgress(double(r) / topRows);
        const QString key = run.folded(cellView(run.top, RowIndex(r), run.topKey));
        if (failures.contains(key)) {
            miss(run, r);
            continue;
        }
        const auto cached = results.constFind(key);
        if (cached != results.constEnd()) {
            match(run, r, *cached);
            continue;
        }
        int best = -1;
        GatheredValues found;
        for (int i = 0; i < bottomKeys.size(); ++i) {
            // A key against a great many bottom keys takes long: progress goes out again now
            // and then, so that the window answers and a stop comes in.
            if ((i & 8191) == 8191)
                reportStillWorking();
            const int score = similarityPercent(key, bottomKeys.at(i), minimum);
            if (score < minimum)
                continue;
            if (mode == 2) {
                found.add(valueOf(i));
            } else if (score > best) {
                found = GatheredValues(valueOf(i).toString());
                best = score;
            } else if (mode == 1 && score == best) {
                found.add(valueOf(i));
            }
        }
        if (found.isEmpty()) {
            failures.insert(key);
            miss(run, r);
        } else {
            results.insert(key, found.values());
            match(run, r, found.values());
        }
    }
}

// What a key of the top table finds among the bottom table's keys under a comparison: whether
// any bottom row passes, and the cell made of the values of those that do (the first one's alone
// unless all are asked for). It depends on the key alone.
struct TransformLookup::ComparisonMatch
{
    struct Outcome
    {
        bool anyMatch = false;
        QString cell;
    };

    bool all = false;
    int matchType = 0;
    // Told now and then while a key is compared with a great many bottom keys; null: nobody.
    Transform *reporter = nullptr;
    Comparison comparison;
    bool foldKeys = false;
    bool evaluatorCaseSensitive = true;
    QStringList bottomKeys;
    QString topFormat;
    QString bottomFormat;

    QString keyOf(const CellView &cell) const { return foldKeys ? MergeSupport::loweredKey(cell) : cell.toString(); }

    Outcome outcomeOf(const Run &run, const QString &topKey) const
    {
        bool anyMatch = false;
        GatheredValues found;
        for (int b = 0; b < bottomKeys.size(); ++b) {
            if ((b & 8191) == 8191 && reporter)
                reporter->reportStillWorking();
            const QString &bottomKey = bottomKeys.at(b);
            bool passes;
            if (matchType == notExactMatch) {
                passes = topKey != bottomKey;
            } else if (comparison.bottomIsCell) {
                passes = evaluateComparisonCached(comparison.op, bottomKey, topKey, bottomFormat, topFormat,
                                                  evaluatorCaseSensitive);
            } else {
                passes = evaluateComparisonCached(comparison.op, topKey, bottomKey, topFormat, bottomFormat,
                                                  evaluatorCaseSensitive);
            }
            if (!passes)
                continue;
            anyMatch = true;
            const CellView value = cellView(run.bottom, RowIndex(b), run.bottomValue);
            if (run.ignoreEmpty && value.isEmpty())
                continue;
            found.add(value);
            if (!all)
                break;
        }
        return Outcome{anyMatch, anyMatch ? found.values().join(run.delimiter) : QString()};
    }
};

void TransformLookup::matchByComparison(Run &run)
{
    const Parameter *valuesUsed = parameter(valuesUsedKey);
    const Parameter *matchType = parameter(matchTypeKey);
    MIROVANE_CHECK(valuesUsed, return );
    ComparisonMatch match;
    match.reporter = this;
    match.all = valuesUsed->selectedIndex() == 1;
    match.matchType = matchType->selectedIndex();
    match.comparison = comparisonOf(match.matchType);
    const bool regex = match.comparison.op == int(FilterOperator::MatchesRegex);

    const QStringList formats = TransformSettings::dateFormats();
    run.top.detectDateFormat(run.topKey, formats, &match.topFormat, 50);
    run.bottom.detectDateFormat(run.bottomKey, formats, &match.bottomFormat, 50);

    // A pattern keeps its letter classes (\D, [A-Z]): without case, the regular expression itself
    // ignores case instead of the keys being lower-cased.
    match.foldKeys = !regex && !run.caseSensitive;
    match.evaluatorCaseSensitive = regex ? run.caseSensitive : true;

    const int bottomRows = run.bottom.rowCount();
    match.bottomKeys.reserve(bottomRows);
    for (int b = 0; b < bottomRows; ++b)
        match.bottomKeys.append(match.keyOf(cellView(run.bottom, RowIndex(b), run.bottomKey)));

    // A row's outcome depends on its key alone. The distinct keys are gathered by ranges of rows
    // on the cores and joined in row order; each key's outcome is then found once, in the order
    // the keys first come, on this thread (the comparisons keep caches that are not shared); the
    // rows take theirs by ranges on the cores, each range with its own counts, misses and copies
    // of the outcomes' cells (threads sharing one text would all count its references), joined
    // in row order after.
    using Outcome = ComparisonMatch::Outcome;
    const int topRows = run.top.rowCount();
    // The key of a cell handed to use(key) without a copy where no folding makes one.
    auto withKey = [&](const CellView &cell, auto use) {
        if (match.foldKeys)
            return use(MergeSupport::loweredKey(cell));
        return cell.withText([&](const QString &text) { return use(text); });
    };
    struct KeysPart
    {
        QSet<QString> seen;
        QStringList keys; // in the order they first come in the range
        // The cells met, by where their texts are held: a repeated cell is passed over without
        // its key being made (a compact cell's text is made anew at every read).
        TextIdentityCache<char> met;
    };
    // Keys of many distinct values (an id, an e-mail) are compared row by row on this thread, as
    // the gathered keys would hold a copy of every one; its progress goes on from where the
    // gathering left it, as the rows' own pass would report it, so that what is reported does not
    // depend on how the rows were split.
    constexpr int maxKeysPerRange = 1 << 14;
    std::atomic<bool> tooMany{false};
    FormatSupport::StepParts<KeysPart> keyParts(topRows);
    FormatSupport::forRowRangesReporting(
        topRows, [&](int r) { reportProgress(0.5 * r / topRows); },
        [&](int begin, int end, int partIndex) {
            KeysPart &part = keyParts.of(begin, partIndex);
            for (int r = begin; r < end && !tooMany.load(std::memory_order_relaxed); ++r) {
                const CellView cell = cellView(run.top, RowIndex(r), run.topKey);
                if (part.met.find(cell))
                    continue;
                part.met.insert(cell, 1);
                withKey(cell, [&](const QString &key) {
                    if (part.seen.contains(key))
                        return;
                    if (part.keys.size() >= maxKeysPerRange) {
                        tooMany = true;
                        return;
                    }
                    // A text of the range's own: the cell's may be shared with other threads.
                    const QString own = key.isEmpty() ? key : QString(key.constData(), key.size());
                    part.seen.insert(own);
                    part.keys.append(own);
                });
            }
        });
    if (tooMany) {
        matchByComparisonRowByRow(run, match);
        clearComparisonCaches();
        return;
    }
    QHash<QString, int> outcomeOf;
    std::vector<Outcome> outcomes;
    for (const KeysPart &part : keyParts.inRowOrder()) {
        for (const QString &topKey : part.keys) {
            if (outcomeOf.contains(topKey))
                continue;
            if ((outcomes.size() & 255) == 255)
                reportStillWorking();
            outcomeOf.insert(topKey, int(outcomes.size()));
            outcomes.push_back(match.outcomeOf(run, topKey));
        }
    }
    const QHash<QString, int> &outcomeIndex = outcomeOf;
    // The outcomes a range met, numbered in the order met, each with its cell copied (for a
    // match): the range's rows share the copy, never the outcome's own text, and a range holds
    // only what its rows met, however many outcomes there are.
    struct Met
    {
        int outcome;
        QString cell;
    };
    struct Part
    {
        int matched = 0;
        FormatSupport::Examples misses;
        DerivedColumnSupport::CellSharer sharer;
        std::vector<Met> met;
        QHash<int, int> metOf; // by outcome
        // The outcomes met of the cells met (numbers in met), by where their texts are held.
        TextIdentityCache<int> known;
    };
    FormatSupport::StepParts<Part> parts(topRows);
    QString *cells = run.cells.data();
    FormatSupport::forRowRangesReporting(
        topRows, [&](int r) { reportProgress(0.5 * r / topRows + 0.5); },
        [&](int begin, int end, int partIndex) {
            Part &part = parts.of(begin, partIndex);
            for (int r = begin; r < end; ++r) {
                if ((r & 4095) == 0)
                    Parallel::lookAtStop();
                const CellView cell = cellView(run.top, RowIndex(r), run.topKey);
                int known;
                if (const int *found = part.known.find(cell)) {
                    known = *found;
                } else {
                    const int outcome =
                        withKey(cell, [&](const QString &key) { return outcomeIndex.value(key, -1); });
                    known = part.metOf.value(outcome, -1);
                    if (known < 0) {
                        known = int(part.met.size());
                        part.metOf.insert(outcome, known);
                        const QString &made = outcomes[size_t(outcome)].cell;
                        part.met.push_back({outcome, made.isEmpty() ? made : QString(made.constData(), made.size())});
                    }
                    part.known.insert(cell, known);
                }
                const Met &met = part.met[size_t(known)];
                if (!outcomes[size_t(met.outcome)].anyMatch) {
                    cells[r] = missedCell(run, r, part.misses);
                    part.sharer.intern(cells[r]);
                    continue;
                }
                ++part.matched;
                cells[r] = met.cell;
            }
        });
    for (const Part &part : parts.inRowOrder()) {
        run.matched += part.matched;
        run.misses.append(part.misses);
    }
    clearComparisonCaches();
}

void TransformLookup::matchByComparisonRowByRow(Run &run, const ComparisonMatch &match)
{
    // A row's outcome depends on its key alone: a repeated key takes the outcome found for it
    // (up to a bound, past which keys are simply compared).
    constexpr int maxRemembered = 1 << 16;
    QHash<QString, ComparisonMatch::Outcome> outcomes;
    const int topRows = run.top.rowCount();
    for (int r = 0; r < topRows; ++r) {
        if (r % 1000 == 0)
            reportProgress(0.5 * r / topRows + 0.5);
        const QString topKey = match.keyOf(cellView(run.top, RowIndex(r), run.topKey));
        auto known = outcomes.constFind(topKey);
        ComparisonMatch::Outcome outcome;
        if (known == outcomes.cend()) {
            outcome = match.outcomeOf(run, topKey);
            if (outcomes.size() < maxRemembered)
                known = outcomes.insert(topKey, outcome);
        }
        const ComparisonMatch::Outcome &found = known != outcomes.cend() ? *known : outcome;
        if (!found.anyMatch) {
            miss(run, r);
        } else {
            ++run.matched;
            run.cells[r] = found.cell;
        }
    }
}

// The rows of an exact lookup, its bottom table read before, of a table held or as the top is read:
// each top row's cell is its key's, or the no-match value (its references to the row's columns
// filled in) or the key itself. Its report gives every line of the run, those of the bottom table
// found as it is made.
class TransformLookup::Rows : public RowMaker, public PlacesColumns
{
public:
    struct Setup
    {
        ExactCells exact;
        int topNumber = 0;
        bool useNoMatchValue = true;
        QString noMatchValue;
        QString name;
        // The warnings on the bottom's duplicated keys and the lines on its keys with whitespace.
        QStringList bottomDuplicates;
        QStringList bottomPadded;
    };

    explicit Rows(Setup setup) : m_setup(std::move(setup)) {}

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        const int width = names.size();
        if (m_setup.topNumber > width)
            return false;
        m_topKey = m_setup.topNumber - 1;
        m_expands = m_setup.useNoMatchValue && m_setup.noMatchValue.contains(QLatin1String("$("));
        if (m_expands) {
            // The row's columns as the table names them.
            Dataset named;
            named.setColumnCount(width);
            named.setHeader(names);
            m_references = ColumnReferences(named.columnNameIndex());
        }
        names.append(m_setup.name.isEmpty() ? QString::number(width + 1) : m_setup.name);
        return true;
    }

    bool changesNoRow() const override { return false; }

    // The new column named as the kind names it, a column of no input's.
    void placeColumns(Dataset &table, const QStringList &) const override
    {
        Dataset placed;
        placed.setColumnCount(table.columnCount() + 1);
        QList<ColumnId> ids = table.columnIds();
        ids.append(ColumnId());
        placed.setColumnIds(ids);
        placed.setHeader(table.columnNames() + QStringList{m_setup.name});
        table = std::move(placed);
    }

    class Counts : public Part
    {
    public:
        using Keys = std::vector<std::pair<int, QString>>;
        qint64 matched = 0;
        qint64 misses = 0;
        Keys missed;
        qint64 padded = 0;
        Keys paddedKeys;
        // The no-match value, copied for each part: shared with every thread, its count would be
        // written by all cores for every row that expands it. The keys' cells are the setup's,
        // read by every part without a copy, through the slots they took lately.
        QString noMatchValue;
        NumberedTextSlots recent;
    };

    std::unique_ptr<Part> part() const override
    {
        auto counts = std::make_unique<Counts>();
        counts->noMatchValue = DerivedColumnSupport::ownCopy(m_setup.noMatchValue);
        return counts;
    }

    void make(RowEditor row, int index, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        // The key is looked up through its view (neither copied nor its count written); a key
        // that finds nothing is kept as the row holds it.
        const CellView key = row.at(m_topKey);
        if (KeyDiagnostics::isPaddedKey(key) && ++counts.padded <= maxExamples)
            counts.paddedKeys.emplace_back(index, key.toString());
        const ExactCells &exact = m_setup.exact;
        const int found = exact.find(key);
        if (found >= 0) {
            ++counts.matched;
            row.appendNumberedText(found, counts.recent, [&] { return exact.cell(found); });
            return;
        }
        if (++counts.misses <= maxExamples)
            counts.missed.emplace_back(index, key.toString());
        if (!m_setup.useNoMatchValue)
            row.appendText(key);
        else if (m_expands)
            row.appendText(m_references.expand(row.view(), counts.noMatchValue));
        else
            row.appendNumberedText(exact.keyCount(), counts.recent,
                                   [&] { return CellView::of(counts.noMatchValue); });
    }

    void fold(Part &part, qint64 first, int) override
    {
        auto &counts = static_cast<Counts &>(part);
        FormatSupport::Examples misses;
        misses.count = counts.misses;
        for (const auto &key : counts.missed)
            misses.lines.append(KeyDiagnostics::keyRowExample(key.second, first + key.first));
        m_misses.append(misses);
        m_matched += counts.matched;
        m_padded += counts.padded;
        for (const auto &key : counts.paddedKeys) {
            if (m_paddedExamples.size() < maxExamples)
                m_paddedExamples.append(KeyDiagnostics::keyRowExample(key.second, first + key.first));
        }
        counts.matched = counts.misses = counts.padded = 0;
        counts.missed.clear();
        counts.paddedKeys.clear();
    }

    bool report(Transform &kind) const override
    {
        const Parameter *topKey = kind.parameter(topKeyKey);
        const Parameter *bottomKey = kind.parameter(bottomKeyKey);
        if (!topKey || !bottomKey)
            return false;
        QStringList info = missLines(m_misses, bottomKey->label());
        info.append(KeyDiagnostics::keyWhitespaceLines(topKey->label(), int(m_padded), m_paddedExamples));
        info.append(m_setup.bottomPadded);
        kind.setMadeMessages(std::make_shared<LinesMadeAhead>(m_setup.bottomDuplicates, info));
        kind.setResultMessage(QStringLiteral("%1 matched, %2 unmatched")
                                  .arg(formatInteger(m_matched, true), formatInteger(m_misses.count, true)));
        return true;
    }

private:
    static constexpr int maxExamples = 5;

    const Setup m_setup;
    int m_topKey = 0;
    bool m_expands = false;
    ColumnReferences m_references;
    qint64 m_matched = 0;
    FormatSupport::Examples m_misses;
    qint64 m_padded = 0;
    QStringList m_paddedExamples;
};

std::shared_ptr<RowMaker> TransformLookup::exactRows(const Dataset &bottom, int topNumber, int keyNumber,
                                                     int valueNumber) const
{
    const Parameter *topKey = parameter(topKeyKey);
    const Parameter *bottomKey = parameter(bottomKeyKey);
    const Parameter *automatic = parameter(autoNameKey);
    const Parameter *newName = parameter(newNameKey);
    const Parameter *valuesUsed = parameter(valuesUsedKey);
    const Parameter *delimiter = parameter(delimiterKey);
    const Parameter *ifNoMatch = parameter(ifNoMatchKey);
    const Parameter *noMatchValue = parameter(noMatchValueKey);
    const Parameter *caseSensitive = parameter(caseKey);
    const Parameter *emptyValues = parameter(emptyValuesKey);
    if (!topKey || !bottomKey || !automatic || !newName || !valuesUsed || !delimiter || !ifNoMatch || !noMatchValue
        || !caseSensitive || !emptyValues || topNumber < 1 || keyNumber < 1 || valueNumber < 1)
        return nullptr;
    const ColumnIndex keyColumn(keyNumber - 1);
    const ColumnIndex valueColumn(valueNumber - 1);
    const bool all = valuesUsed->selectedIndex() == 1;
    Rows::Setup setup;
    setup.exact = ExactCells(bottom, keyColumn, valueColumn, all, emptyValues->boolValue(), caseSensitive->boolValue(),
                             delimiter->stringValue());
    setup.topNumber = topNumber;
    setup.useNoMatchValue = ifNoMatch->selectedIndex() <= 0;
    setup.noMatchValue = noMatchValue->stringValue();
    setup.name = automatic->boolValue() ? QStringLiteral("%1 %2").arg(displayName(), bottom.columnName(valueColumn))
                                        : newName->stringValue();
    // With every value of a key used, a key's rows are one match.
    if (!all)
        setup.bottomDuplicates =
            KeyDiagnostics::duplicateKeyLines(bottomKey->label(), setup.exact.duplicated(), caseSensitive->boolValue());
    setup.bottomPadded = KeyDiagnostics::keyWhitespaceLines(bottomKey->label(), bottom, keyColumn);
    auto rows = std::make_shared<Rows>(std::move(setup));
    rows->setOptionsRevision(optionsRevision());
    return rows;
}

std::shared_ptr<RowMaker> TransformLookup::rowMaker(const DataNode *top) const
{
    const Parameter *topKey = parameter(topKeyKey);
    const Parameter *bottomKey = parameter(bottomKeyKey);
    const Parameter *bottomValue = parameter(bottomValueKey);
    const Parameter *matchType = parameter(matchTypeKey);
    if (!topKey || !bottomKey || !bottomValue || !matchType)
        return nullptr;
    // The top key still the number the document gives (the top's columns are known only once it
    // is read), the bottom's columns those of its table read before.
    const DataNode *bottom = bottomKey->columnSource();
    if (topKey->columnSource() != top || !bottom || bottom == top || bottom->status() != NodeStatus::UpToDate
        || bottomValue->columnSource() != bottom || !namesColumnsAsRead(top) || topKey->columnNumberAsRead() < 1
        || bottomKey->hasPending() || bottomValue->hasPending() || qMax(0, matchType->selectedIndex()) != exactMatch)
        return nullptr;
    const Dataset &table = bottom->dataset();
    return exactRows(table, topKey->columnNumberAsRead(), bottomKey->columnNumberIn(table),
                     bottomValue->columnNumberIn(table));
}
