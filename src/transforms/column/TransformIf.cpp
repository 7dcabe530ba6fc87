#include "transforms/column/TransformIf.h"

#include "data/ColumnReferences.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/ConditionScan.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/IfTable.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char If[] = "If";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

// Whether every test of the branch holds for the row; a branch without tests never holds. The
// comparisons take parsed numbers and dates from the comparison caches, so that a constant test
// text and repeated cells are parsed once per run.
bool branchHolds(const IfBranch &branch, const Dataset &input, const ColumnReferences &references,
                 RowIndex row, const ColumnDateFormats &dateFormats, bool caseSensitive)
{
    if (branch.tests.isEmpty())
        return false;
    for (const Condition &test : branch.tests) {
        const QString expanded = references.expand(input, row, test.value);
        const bool holds = conditionHoldsOnRow(
            test, input, row, dateFormats, [&](const QString &cell, const QString &format) {
                return evaluateComparisonCached(test.op, cell, expanded, format, format,
                                                caseSensitive);
            });
        if (!holds)
            return false;
    }
    return true;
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
    const Dataset &input = inputs.first()->dataset();
    out = input;
    const Parameter *nameParameter = parameter(key::NewName);
    const Parameter *tableParameter = parameter(key::If);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(nameParameter && tableParameter && caseParameter, return out);

    const QString name = nameParameter->stringValue();
    const IfTable table = tableParameter->ifTableValue();
    if (table.isDefault()) {
        out.appendColumn();
        if (!name.isEmpty())
            out.setColumnName(out.lastColumnIndex(), name);
        setResultMessage(QStringLiteral("THEN and ELSE empty"));
        return out;
    }

    const bool caseSensitive = caseParameter->boolValue();
    const ColumnDateFormats dateFormats = detectDateFormats(input, table.columnIndexes(input));
    const ColumnReferences references(input.columnNameIndex());
    const int rowCount = input.rowCount();
    // Pass 1, in row order: the branch each row takes (the branch count for ELSE). The tests
    // read through the comparison caches, which only one thread may use.
    const int elseBranch = table.branches.size();
    std::vector<int> branchOfRow(size_t(rowCount), elseBranch);
    qint64 elseCount = 0;
    for (int r = 0; r < rowCount; ++r) {
        DerivedColumnSupport::reportRow(*this, r, rowCount, 0.0, 0.5);
        for (int b = 0; b < elseBranch; ++b) {
            if (branchHolds(table.branches.at(b), input, references, RowIndex(r), dateFormats,
                            caseSensitive)) {
                branchOfRow[size_t(r)] = b;
                break;
            }
        }
        if (branchOfRow[size_t(r)] == elseBranch)
            ++elseCount;
    }
    clearComparisonCaches();

    // Pass 2, by ranges on the cores: each row's value, its references filled in, and the row.
    std::vector<DerivedColumnSupport::CellSharer> sharers(
        size_t(DerivedColumnSupport::partCount(rowCount)));
    DerivedColumnSupport::ParallelColumnBuilder builder(input);
    DerivedColumnSupport::forRowBlocks(
        *this, rowCount, 0.5, 0.5,
        [&](int begin, int end, int part) {
            DerivedColumnSupport::CellSharer &sharer = sharers[size_t(part)];
            for (int r = begin; r < end; ++r) {
                const int branch = branchOfRow[size_t(r)];
                const QString &value =
                    branch == elseBranch ? table.elseValue : table.branches.at(branch).result;
                QString cell = references.expand(input, RowIndex(r), value);
                sharer.intern(cell);
                builder.set(r, cell);
            }
        },
        [] {});
    out = builder.finish();
    if (!name.isEmpty())
        out.setColumnName(out.lastColumnIndex(), name);
    setResultMessage(QStringLiteral("%1 match(es) IF/ELSE IF, %2 match(es) ELSE")
                         .arg(formatInteger(rowCount - elseCount, true),
                              formatInteger(elseCount, true)));
    return out;
}
