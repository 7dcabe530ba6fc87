#include "transforms/column/TransformIf.h"

#include "data/ColumnReferences.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/ConditionScan.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/IfTable.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QLocale>

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char If[] = "If";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

// Whether every test of the branch holds for the row; a branch without tests never holds.
// compare(op, cell, expanded, format) makes one comparison.
// Whether the text names a column ("$(key)"): only such texts are expanded row by row, the others
// are the same for every row.
bool refersToColumns(const QString &text)
{
    return text.contains(QLatin1String("$("));
}

// Which of the table's texts are expanded row by row: each branch's tests' values, then its
// result, the tests of a branch first.
struct ReferringTexts
{
    explicit ReferringTexts(const IfTable &table)
    {
        for (const IfBranch &branch : table.branches) {
            firstTest.push_back(int(testRefers.size()));
            for (const Condition &test : branch.tests)
                testRefers.push_back(refersToColumns(test.value));
            resultRefers.push_back(refersToColumns(branch.result));
        }
        elseRefers = refersToColumns(table.elseValue);
    }
    std::vector<char> testRefers;
    std::vector<int> firstTest;
    std::vector<char> resultRefers;
    bool elseRefers = false;
};

// Whether every test of branch b holds for the row; a branch without tests never holds.
// compare(op, cell, expanded, format) makes one comparison.
template <typename Compare>
bool branchHolds(const IfTable &table, int b, const ReferringTexts &referring, const Dataset &input,
                 const ColumnReferences &references, RowIndex row, const ColumnDateFormats &dateFormats,
                 Compare compare)
{
    const IfBranch &branch = table.branches.at(b);
    if (branch.tests.isEmpty())
        return false;
    const char *refers = referring.testRefers.data() + referring.firstTest[size_t(b)];
    QString expandedText;
    for (const Condition &test : branch.tests) {
        const bool expands = *refers++ != 0;
        if (expands)
            expandedText = references.expand(input, row, test.value);
        const QString &expanded = expands ? expandedText : test.value;
        const bool holds = conditionHoldsOnRow(
            test, input, row, dateFormats,
            [&](const CellView &cell, const QString &format) { return compare(test.op, cell, expanded, format); });
        if (!holds)
            return false;
    }
    return true;
}

// The branch the row takes: the first whose tests all hold, else elseBranch.
template <typename Compare>
int branchOf(const IfTable &table, const ReferringTexts &referring, const Dataset &input,
             const ColumnReferences &references, RowIndex row, const ColumnDateFormats &dateFormats, Compare compare)
{
    const int elseBranch = table.branches.size();
    for (int b = 0; b < elseBranch; ++b) {
        if (branchHolds(table, b, referring, input, references, row, dateFormats, compare))
            return b;
    }
    return elseBranch;
}

// The table with texts in storage of their own: every test and value is copied for every row, and
// threads that each hold their own copy share no count of references.
IfTable ownTable(const IfTable &table)
{
    IfTable own;
    for (const IfBranch &branch : table.branches) {
        IfBranch copy = branch;
        copy.result = DerivedColumnSupport::ownCopy(branch.result);
        for (Condition &test : copy.tests)
            test.value = DerivedColumnSupport::ownCopy(test.value);
        own.branches.append(copy);
    }
    own.elseValue = DerivedColumnSupport::ownCopy(table.elseValue);
    return own;
}

} // namespace

QSet<QString> TransformIf::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"if", "then", "else", "conditional", "branch", "and", "or", "equals",
                             "less", "greater", "than", "not", "regular", "regex", "sumif",
                             "countif"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformIf::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), displayName());
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    addParameter(new Parameter(ParameterKind::IfTable, QLatin1String(key::If), QStringLiteral("If"),
                               inputs.isEmpty() ? nullptr : inputs.first()));

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

Dataset TransformIf::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    InputTable source(inputs.first());
    const Dataset &input = source.table();
    const Parameter *nameParameter = parameter(key::NewName);
    const Parameter *tableParameter = parameter(key::If);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(nameParameter && tableParameter && caseParameter, return input);

    const QString name = nameParameter->stringValue();
    const IfTable table = tableParameter->ifTableValue();
    if (table.isDefault()) {
        out = input;
        out.appendColumn();
        if (!name.isEmpty())
            out.setColumnName(out.lastColumnIndex(), name);
        setResultMessage(QStringLiteral("THEN and ELSE empty"));
        return out;
    }

    const bool caseSensitive = caseParameter->boolValue();
    const ColumnDateFormats dateFormats = detectDateFormats(input, table.columnIndexes(input));
    const ColumnReferences references(input.columnNameIndex());
    const ReferringTexts referring(table);
    const int rowCount = input.rowCount();
    // Pass 1: the branch each row takes (the branch count for ELSE). Ranges of rows are tested on
    // the cores, each with a locale of its own (every QLocale() takes a global lock); each thread
    // compiles the patterns of the tests once for itself.
    const int elseBranch = table.branches.size();
    std::vector<int> branchOfRow(size_t(rowCount), elseBranch);
    // The table's index of column identities is built here, before any thread reads it.
    input.indexOfColumnId(ColumnId());
    std::vector<qint64> elseCounts(size_t(DerivedColumnSupport::partCount(rowCount)), 0);
    FormatSupport::forRowRangesReporting(
        rowCount, [&](int r) { DerivedColumnSupport::reportRow(*this, r, rowCount, 0.0, 0.5); },
        [&](int begin, int end, int part) {
            qint64 &elses = elseCounts[size_t(part)];
            const QLocale locale;
            const IfTable own = ownTable(table);
            const auto inLocale = [&](int op, const CellView &cell, const QString &expanded, const QString &format) {
                return evaluateComparisonInLocale(op, cell, expanded, format, format, caseSensitive, locale);
            };
            for (int r = begin; r < end; ++r)
                elses += (branchOfRow[size_t(r)] = branchOf(own, referring, input, references, RowIndex(r),
                                                            dateFormats, inLocale)) == elseBranch;
        },
        true);
    qint64 elseCount = 0;
    for (qint64 count : elseCounts)
        elseCount += count;
    clearComparisonCaches();

    // Pass 2, by ranges on the cores: each row's value, its references filled in, and the row. A
    // value without references is the range's one text of it for each of its rows, shared as
    // interning would share it.
    std::vector<DerivedColumnSupport::CellSharer> sharers(
        size_t(DerivedColumnSupport::partCount(rowCount)));
    DerivedColumnSupport::ParallelColumnBuilder builder(source);
    FormatSupport::forRowRangesReporting(
        rowCount, [&](int r) { DerivedColumnSupport::reportRow(*this, r, rowCount, 0.5, 0.5); },
        [&](int begin, int end, int part) {
            DerivedColumnSupport::CellSharer &sharer = sharers[size_t(part)];
            const IfTable own = ownTable(table);
            for (int r = begin; r < end; ++r) {
                const int branch = branchOfRow[size_t(r)];
                const bool isElse = branch == elseBranch;
                const QString &value = isElse ? own.elseValue : own.branches.at(branch).result;
                if (!(isElse ? referring.elseRefers : referring.resultRefers[size_t(branch)])) {
                    builder.set(r, value);
                    continue;
                }
                QString cell = references.expand(input, RowIndex(r), value);
                sharer.intern(cell);
                builder.set(r, std::move(cell));
            }
        });
    out = builder.finish();
    if (!name.isEmpty())
        out.setColumnName(out.lastColumnIndex(), name);
    setResultMessage(QStringLiteral("%1 match(es) IF/ELSE IF, %2 match(es) ELSE")
                         .arg(formatInteger(rowCount - elseCount, true),
                              formatInteger(elseCount, true)));
    return out;
}
