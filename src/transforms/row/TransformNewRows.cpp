// TransformNewRows: blank, copied or given rows inserted above or below every row or the rows
// where a condition holds, as many as a constant or a number column says (a bad number is warned
// of and counts as none).
#include "transforms/row/TransformNewRows.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transforms/row/KeptRows.h"
#include "transforms/row/RowSummary.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NumberHowName[] = "Number_How_Name";
constexpr char ForName[] = "For_Name";
constexpr char MatchTypeName[] = "Match_Type_Name";
constexpr char AsName[] = "As_Name";
constexpr char NumberColName[] = "Number_Col_Name";
constexpr char NumberConstName[] = "Number_Const_Name";
constexpr char UserDefinedRowValue[] = "User_Defined_Row_Value";
constexpr char LocationName[] = "Location_Name";
constexpr char MatchColumnName[] = "Match_Column_Name";
constexpr char MatchValueName[] = "Match_Value_Name";
constexpr char MatchCaseSensitive[] = "Match_Case_Sensitive";
} // namespace key

// The limit for each kind of bad value separately: add() stops storing lines at it, and report()
// subtracts it to get the number left unlisted.
const int maxListedValues = 5;

// The values are positions in the "As" list of createParameters() and are compared with its
// selected index, so the two must keep the same order.
enum NewRowKind { Blank = 0, Copied = 1, UserDefined = 2 };
// Likewise the positions in the "For" list of createParameters().
enum ForRows { EveryRow = 0, RowsWhere = 1, FirstRow = 2, LastRow = 3 };

// The bad values of the number column of one kind (non-numeric or negative), for the warnings.
class BadValues
{
public:
    // Counts each bad value but keeps the text of the first few only, so a long column of bad
    // cells doesn't pile up lines. The row comes in counted from 0 and is shown from 1: row 0
    // reads "row 1".
    void add(const QString &text, const QString &columnName, int row)
    {
        if (m_count < maxListedValues)
            m_lines.append(QStringLiteral("'%1' at column '%2' row %3")
                               .arg(text, columnName)
                               .arg(row + 1));
        ++m_count;
    }

    // Says nothing when no value was noted, so the caller needn't test first. With 7 bad values it
    // gives a heading with the total, 5 listed lines and "+ 2 others"; with 6 the last line is "+
    // 1 other".
    void report(Transform &transform, const QString &label, const QString &what) const
    {
        if (m_count == 0)
            return;
        transform.addWarning(QStringLiteral("'%1' has %2 %3 %4:")
                                 .arg(label)
                                 .arg(m_count)
                                 .arg(what, m_count == 1 ? QStringLiteral("value")
                                                         : QStringLiteral("values")));
        for (const QString &line : m_lines)
            transform.addWarning(line);
        const int others = m_count - maxListedValues;
        if (others > 0)
            transform.addWarning(
                QStringLiteral("+ %1 %2")
                    .arg(others)
                    .arg(others == 1 ? QStringLiteral("other") : QStringLiteral("others")));
    }

private:
    int m_count = 0;
    QStringList m_lines;
};

// How the new rows are made: after which rows, how many, what they hold and where they go.
struct NewRowsPlan
{
    // One of ForRows, as selected in the "For" list.
    int forChoice = EveryRow;
    // The condition of RowsWhere.
    FilterTerms terms;
    // Filled by setRowsWhere() and left empty for the other choices, which don't test a condition.
    ColumnDateFormats dateFormats;
    bool caseSensitive = true;
    // The count: from the number column when fromColumn, else the constant.
    bool fromColumn = false;
    // Counted from 0; negative when no column is selected, in which case newRowCount() gives 0 for
    // each row.
    int numberColumnIndex = -1;
    QString numberColumnName;
    int constant = 0;
    // A new row copies the row it was made for, or is newRow.
    bool copied = false;
    // Built once before the rows are walked and appended again for each new row; not read when
    // copied is set.
    TableRow newRow;
    bool below = false;
};

// The RowsWhere condition of the plan: the match column (or, for "<Any>", every column) by the
// operator and value, dates read by the formats found in those columns.
void setRowsWhere(NewRowsPlan &plan, const Dataset &in, const Parameter &matchColumn, const Parameter &matchType,
                  const Parameter &matchValue)
{
    // The position in the operator list serves as the operator's code, so operatorNames() has to
    // list the operators in the order of their codes.
    plan.terms.terms.append(Condition(matchColumn.columnId(), int(filterOperatorFromInt(matchType.selectedIndex())),
                                      matchValue.stringValue()));
    // The columns to search for date formats. Column numbers count from 1 and ColumnIndex from 0,
    // so column 3 becomes index 2. A null id stands for "<Any>" and takes all columns; an id that
    // isn't null but has no positive number takes none.
    QSet<ColumnIndex> columns;
    const int number = matchColumn.columnNumber();
    if (number > 0) {
        columns.insert(ColumnIndex(number - 1));
    } else if (matchColumn.columnId().isNull()) {
        for (int c = 0; c < in.columnCount(); ++c)
            columns.insert(ColumnIndex(c));
    }
    plan.dateFormats = Transform::detectDateFormats(in, columns);
}

// How many new rows the row gets; a bad number in the count column counts as none and is noted.
int newRowCount(const NewRowsPlan &plan, RowView row, int r, BadValues &nonNumeric, BadValues &negative)
{
    // Returned as entered, even when negative; addNewRows() treats a count below 1 as no new rows.
    if (!plan.fromColumn)
        return plan.constant;
    // With no column selected, or a row too short to have the cell, there is nothing to read, so
    // the row gets no new rows and no warning.
    if (plan.numberColumnIndex < 0 || plan.numberColumnIndex >= row.size())
        return 0;
    const CellView text = row.at(plan.numberColumnIndex);
    bool ok = false;
    // A cell of "3" gives 3 and "0" gives 0 without a note. "abc" is noted as non-numeric and "-2"
    // as negative, and both end at the 0 below, so one bad cell doesn't stop the run.
    const int value = parseInt(text.chars(), false, false, &ok);
    if (!ok)
        nonNumeric.add(text.toString(), plan.numberColumnName, r);
    else if (value < 0)
        negative.add(text.toString(), plan.numberColumnName, r);
    else
        return value;
    return 0;
}

// Every input row with its new rows, in order; returns how many rows were added.
qint64 addNewRows(Transform &transform, const Dataset &in, const NewRowsPlan &plan, BadValues &nonNumeric,
                  BadValues &negative, KeptRows &kept)
{
    const int rowCount = in.rowCount();
    const ColumnReferences references(in.columnNameIndex());
    // Wider than int because the counts of many rows add up: three rows asking for a billion each
    // already pass the int range.
    qint64 added = 0;
    for (int r = 0; r < rowCount; ++r) {
        if (r % 1000 == 0)
            transform.reportProgress(double(r) / rowCount);
        // EveryRow has no branch below and keeps this value. The condition is evaluated only for
        // RowsWhere, the one choice for which the plan holds terms.
        bool chosen = true;
        if (plan.forChoice == RowsWhere)
            chosen = plan.terms.matchesRowUncached(in, references, r, plan.dateFormats, plan.caseSensitive);
        else if (plan.forChoice == FirstRow)
            chosen = r == 0;
        else if (plan.forChoice == LastRow)
            chosen = r == in.lastRowIndex().value();
        const RowIndex index(r);
        // Decided before the count is read, so a bad number in a row that isn't chosen is never
        // noted or warned of.
        if (!chosen) {
            kept.append(in, index);
            continue;
        }
        const int count = newRowCount(plan, rowView(in, index), r, nonNumeric, negative);
        if (count < 1) {
            kept.append(in, index);
            continue;
        }
        // The fitted row is used both as the original and, for copies, as the new row: a copied
        // row with a count of 2 ends up in the result three times. The reference below avoids a
        // second row for that.
        const TableRow row = kept.fitted(in, index);
        const TableRow &newRow = plan.copied ? row : plan.newRow;
        // The original is appended exactly once, either before or after the loop. With a count of
        // 2, "above" gives new, new, original and "below" gives original, new, new.
        const bool newRowsFirst = !plan.below;
        if (!newRowsFirst)
            kept.append(row);
        for (int i = 0; i < count; ++i) {
            // A count taken from a cell can be huge; reporting as the rows grow lets the
            // run's memory check stop it.
            if (++added % 1000 == 0)
                transform.reportProgress(double(r) / rowCount);
            kept.append(newRow);
        }
        if (newRowsFirst)
            kept.append(row);
    }
    return added;
}

// The operator names in the order filterOperators() gives their codes. Positions in this list are
// later converted back to operators by setRowsWhere() and parameterEnabledStates(), so sorting or
// filtering it here would select the wrong ones.
QStringList operatorNames()
{
    QStringList names;
    for (int code : filterOperators(true))
        names.append(filterOperatorName(code, false));
    return names;
}

} // namespace

QSet<QString> TransformNewRows::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"new", "inserts", "duplicate", "blank", "above", "below", "separators", "copy"})
        words.insert(QLatin1String(word));
    return words;
}

// Adds the options that execute() requires: it makes no rows unless all eleven are found. The two
// column options take no saved default; they call defaultToOnlyColumn() instead.
void TransformNewRows::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    // Null without an input, so the column options below are then created with no source to take
    // columns from.
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    const QStringList numberHows = {QStringLiteral("Same for every row"),
                                    QStringLiteral("Set from a column")};
    auto *numberHow = new Parameter(ParameterKind::Selection, QLatin1String(key::NumberHowName),
                                    QStringLiteral("Number added"), numberHows.first(), numberHows);
    numberHow->setToolTip(QStringLiteral("How to set the number of new rows to add per original row."));
    applySavedDefault(useSavedDefaults, numberHow);
    addParameter(numberHow);

    auto *numberColumn = new Parameter(ParameterKind::Column, QLatin1String(key::NumberColName),
                                       QStringLiteral("Number column"), source);
    numberColumn->defaultToOnlyColumn();
    numberColumn->setToolTip(QStringLiteral(
        "Select the column to get the number of new rows to add per original row."));
    addParameter(numberColumn);

    // Starts at 0, which setNonZeroRequired() marks as not acceptable, so the user has to enter a
    // number. No minimum is set: execute() handles 0 itself, and a negative number adds no rows.
    auto *numberConst = new Parameter(ParameterKind::Int, QLatin1String(key::NumberConstName),
                                      QStringLiteral("Number value"), 0);
    numberConst->setNonZeroRequired(true);
    numberConst->setToolTip(QStringLiteral("The number of new rows to add for each original row."));
    applySavedDefault(useSavedDefaults, numberConst);
    addParameter(numberConst);

    // Same order as NewRowKind, which the selected index is compared with.
    const QStringList kinds = {QStringLiteral("Blank row(s)"), QStringLiteral("Copied row(s)"),
                               QStringLiteral("User defined row(s)")};
    auto *as = new Parameter(ParameterKind::Selection, QLatin1String(key::AsName), QStringLiteral("As"),
                             kinds.first(), kinds);
    as->setToolTip(QStringLiteral("Whether to add as blank rows, copied or user defined rows."));
    applySavedDefault(useSavedDefaults, as);
    addParameter(as);

    auto *userValue = new Parameter(ParameterKind::Text, QLatin1String(key::UserDefinedRowValue),
                                    QStringLiteral("With value"), QStringLiteral("---"));
    userValue->setToolTip(QStringLiteral("The user defined value for each column of the new row."));
    applySavedDefault(useSavedDefaults, userValue);
    addParameter(userValue);

    // Index 1 means below, both here and where execute() fills the plan.
    const QStringList locations = {QStringLiteral("Above each row"),
                                   QStringLiteral("Below each row")};
    auto *location = new Parameter(ParameterKind::Selection, QLatin1String(key::LocationName),
                                   QStringLiteral("Location"), locations.first(), locations);
    location->setToolTip(QStringLiteral("Whether to add new rows above or below existing rows."));
    applySavedDefault(useSavedDefaults, location);
    addParameter(location);

    // Same order as ForRows; the selected index goes into the plan unchanged.
    const QStringList fors = {QStringLiteral("Every row"), QStringLiteral("Rows where"),
                              QStringLiteral("First row"), QStringLiteral("Last row")};
    auto *forRows = new Parameter(ParameterKind::Selection, QLatin1String(key::ForName),
                                  QStringLiteral("For"), fors.first(), fors);
    forRows->setToolTip(QStringLiteral("Which rows to create new rows from."));
    applySavedDefault(useSavedDefaults, forRows);
    addParameter(forRows);

    auto *matchColumn = new Parameter(ParameterKind::Column, QLatin1String(key::MatchColumnName),
                                      QStringLiteral("Column"), source);
    // Leaving the column unset is a valid choice here, unlike for the number column:
    // setRowsWhere() reads the null id as a condition on any column.
    matchColumn->setNoneText(QStringLiteral("<Any>"));
    matchColumn->setColumnRequired(false);
    matchColumn->defaultToOnlyColumn();
    matchColumn->setToolTip(QStringLiteral("Select the column to match."));
    addParameter(matchColumn);

    // The default is picked by using the code of EqualTo as a position, which again relies on the
    // list following the codes.
    const QStringList operators = operatorNames();
    auto *matchType =
        new Parameter(ParameterKind::Selection, QLatin1String(key::MatchTypeName), QStringLiteral("Matches"),
                      operators.at(int(FilterOperator::EqualTo)), operators);
    matchType->setToolTip(QStringLiteral("The match type."));
    applySavedDefault(useSavedDefaults, matchType);
    addParameter(matchType);

    auto *matchValue = new Parameter(ParameterKind::Text, QLatin1String(key::MatchValueName),
                                     QStringLiteral("Value"), QString());
    matchValue->setTextRequired(false);
    matchValue->setToolTip(QStringLiteral("The match value."));
    applySavedDefault(useSavedDefaults, matchValue);
    addParameter(matchValue);

    auto *matchCase = new Parameter(ParameterKind::Bool, QLatin1String(key::MatchCaseSensitive),
                                    QStringLiteral("case sensitive"), QVariant(true));
    matchCase->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, matchCase);
    addParameter(matchCase);
}

// Gives 1 for an option that applies to the current choices and 0 for one that doesn't. Each group
// is added only if the option it depends on exists.
QList<EnabledOption> TransformNewRows::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *numberHow = parameter(key::NumberHowName);
    const Parameter *forRows = parameter(key::ForName);
    const Parameter *matchType = parameter(key::MatchTypeName);
    const Parameter *as = parameter(key::AsName);
    if (numberHow) {
        const bool fromColumn = numberHow->selectedIndex() == 1;
        states.append({QLatin1String(key::NumberConstName), fromColumn ? 0 : 1});
        states.append({QLatin1String(key::NumberColName), fromColumn ? 1 : 0});
    }
    if (forRows) {
        const bool rowsWhere = forRows->selectedIndex() == RowsWhere;
        states.append({QLatin1String(key::MatchColumnName), rowsWhere ? 1 : 0});
        states.append({QLatin1String(key::MatchTypeName), rowsWhere ? 1 : 0});
        states.append({QLatin1String(key::MatchCaseSensitive), rowsWhere ? 1 : 0});
        const int code = matchType ? int(filterOperatorFromInt(matchType->selectedIndex())) : 0;
        // The emptiness operators compare with nothing, so the value is disabled for them even
        // while the rest of the condition is enabled.
        states.append({QLatin1String(key::MatchValueName), rowsWhere && !isEmptinessOperator(code) ? 1 : 0});
    }
    if (as) {
        const int kind = as->selectedIndex();
        // A copy equals its original, so above and below give the same rows and the location has
        // no meaning for copies.
        states.append({QLatin1String(key::LocationName), kind != Copied ? 1 : 0});
        states.append({QLatin1String(key::UserDefinedRowValue), kind == UserDefined ? 1 : 0});
    }
    return states;
}

Dataset TransformNewRows::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Parameter *numberHow = parameter(key::NumberHowName);
    const Parameter *numberColumn = parameter(key::NumberColName);
    const Parameter *numberConst = parameter(key::NumberConstName);
    const Parameter *as = parameter(key::AsName);
    const Parameter *userValue = parameter(key::UserDefinedRowValue);
    const Parameter *location = parameter(key::LocationName);
    const Parameter *forRows = parameter(key::ForName);
    const Parameter *matchColumn = parameter(key::MatchColumnName);
    const Parameter *matchType = parameter(key::MatchTypeName);
    const Parameter *matchValue = parameter(key::MatchValueName);
    const Parameter *matchCase = parameter(key::MatchCaseSensitive);
    if (!numberHow || !numberColumn || !numberConst || !as || !userValue || !location || !forRows
        || !matchColumn || !matchType || !matchValue || !matchCase) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const Dataset &in = inputs.first()->dataset();
    const bool fromColumn = numberHow->selectedIndex() == 1;
    // A constant of 0 changes nothing, so the input is passed on whole. This can't be decided
    // early for counts from a column, where each row has its own, and the constant is ignored
    // then.
    if (!fromColumn && numberConst->intValue() == 0) {
        out = in;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    const int columnCount = in.columnCount();
    const int rowCount = in.rowCount();
    // The result starts from an empty dataset, so the column count and ids are carried over by
    // hand here and the header further down. An input without rows skips the block below but still
    // keeps its columns.
    out.setColumnCount(columnCount);
    out.setColumnIds(in.columnIds());

    qint64 added = 0;
    BadValues nonNumeric;
    BadValues negative;
    if (rowCount > 0) {
        NewRowsPlan plan;
        plan.forChoice = forRows->selectedIndex();
        // Done only when a condition is in use, as it also looks for date formats in the columns
        // concerned.
        if (plan.forChoice == RowsWhere)
            setRowsWhere(plan, in, *matchColumn, *matchType, *matchValue);
        plan.caseSensitive = matchCase->boolValue();
        plan.fromColumn = fromColumn;
        // From numbers counted from 1 to indexes counted from 0: column 2 becomes 1, and 0 becomes
        // -1, for which no name is looked up.
        plan.numberColumnIndex = numberColumn->columnNumber() - 1;
        plan.numberColumnName = plan.numberColumnIndex >= 0 ? in.columnName(plan.numberColumnIndex) : QString();
        plan.constant = numberConst->intValue();
        const int kind = as->selectedIndex();
        plan.copied = kind == Copied;
        // Rows of the input and the new rows already share their texts: they are gathered
        // without the result's string pools and handed over at the end.
        KeptRows kept(in, columnCount, rowCount);
        // One text for each column makes the new row as wide as the table: with 3 columns and the
        // value "---" it holds "---" three times. Blank rows get empty texts. For copies the row
        // is built too but not used.
        RowBuilder newRow = kept.builder();
        const QString newText = kind == UserDefined ? userValue->stringValue() : QString();
        for (int c = 0; c < columnCount; ++c)
            newRow.append(newText);
        plan.newRow = newRow.finish();
        plan.below = location->selectedIndex() == 1;

        // The plan must be complete by now, including newRow. The rows gather in kept, and out has
        // none until moveInto() hands them over.
        added = addNewRows(*this, in, plan, nonNumeric, negative, kept);
        kept.moveInto(out);
    }
    if (in.hasHeader())
        out.setHeader(in.header());

    // The warnings name the option rather than the data column, whose name is in the listed lines.
    // With a constant count both lists are empty and nothing is reported.
    const QString label = numberColumn->label();
    nonNumeric.report(*this, label, QStringLiteral("non-numeric"));
    negative.report(*this, label, QStringLiteral("negative"));
    // Counts the new rows alone, so it is 0 when no row was chosen or each count was bad.
    setResultMessage(RowSummary::added(added));
    return out;
}
