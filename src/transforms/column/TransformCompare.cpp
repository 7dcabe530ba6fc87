/*
 * Adds a column of true or false answers by comparing two columns of one table row by row. The
 * options are built in createParameters and read back in execute by the same keys. There the date
 * format of both columns is settled first, then ranges of rows are compared in parallel. The
 * ranges write their answers through one shared builder but count into slots of their own, which
 * are summed once the ranges are done. When the operator or a column can't be used, the input is
 * passed on with an empty column added.
 */
#include "transforms/column/TransformCompare.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QLocale>

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char NewName[] = "New_Name";
constexpr char Comparison[] = "Comparison";
constexpr char CaseSensitive[] = "Case_Sensitive";
constexpr char Column1[] = "Column1";
constexpr char Column2[] = "Column2";
} // namespace key

// The list that execute checks before it dereferences what parameter() returns, so an option read
// there without a null test has to be listed here.
const char *const parameterKeys[] = {key::AutoNewName, key::NewName, key::Column1,
                                     key::Comparison,  key::Column2, key::CaseSensitive};

} // namespace

QSet<QString> TransformCompare::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"compares", "two", "2", "comparisons", "equals", "less", "greater", "than", "not"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformCompare::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    // Without an input the two column options are made with a null source.
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *first =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column1), QStringLiteral("Column 1"), source);
    first->setToolTip(QStringLiteral("Select the first column to compare."));
    addParameter(first);

    QStringList operators;
    for (int code : filterOperators(false))
        operators.append(filterOperatorName(code, false));
    // The default's text comes from the same call, with the same flag, as the entries of the list,
    // so both are spelled alike.
    auto *comparison =
        new Parameter(ParameterKind::Selection, QLatin1String(key::Comparison), QStringLiteral("Comparison"),
                      filterOperatorName(int(FilterOperator::EqualTo), false), operators);
    comparison->setToolTip(QStringLiteral("The comparison operator."));
    applySavedDefault(useSavedDefaults, comparison);
    addParameter(comparison);

    auto *second =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column2), QStringLiteral("Column 2"), source);
    second->setToolTip(QStringLiteral("Select the second column to compare."));
    addParameter(second);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

QList<EnabledOption> TransformCompare::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    // Without these two options there is no state to give, and the check keeps the null pointers
    // from being used below. The typed name is enabled while automatic naming is off.
    if (!automatic || !parameter(key::NewName))
        return {};
    return {{QLatin1String(key::NewName), !automatic->boolValue()}};
}

Dataset TransformCompare::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    // No input, or more than one, gives an empty table and sets no result message.
    if (inputs.size() != 1)
        return out;
    if (!hasParameters(parameterKeys)) {
        setResultMessage(
            QStringLiteral("%1 true, %2 false").arg(formatInteger(0, true), formatInteger(0, true)));
        return out;
    }

    InputTable source(inputs.first());
    const Dataset &input = source.table();
    const int rowCount = input.rowCount();

    const QString comparisonText = parameter(key::Comparison)->selectedText();
    // The operator is found again from its displayed text. A code of filterOperatorCount or more
    // fails the test below, and then no comparison is made.
    const int op = filterOperatorFromText(comparisonText);
    const bool caseSensitive = parameter(key::CaseSensitive)->boolValue();
    const int number1 = parameter(key::Column1)->columnNumber();
    const int number2 = parameter(key::Column2)->columnNumber();

    qint64 trueCount = 0;
    bool compared = false;
    // Column numbers count from 1 and indexes from 0: in a table of 3 columns, numbers 1 to 3 pass
    // and become indexes 0 to 2, while 0 or 4 leads to the empty column further down.
    if (op < filterOperatorCount && number1 >= 1 && number2 >= 1
        && number1 <= input.columnCount() && number2 <= input.columnCount()) {
        const ColumnIndex c1(number1 - 1);
        const ColumnIndex c2(number2 - 1);
        // The formats are settled before the rows are split, so a row's answer does not depend on
        // the range it falls in.
        const ColumnDateFormats formats = detectDateFormats(input, {c1, c2});
        const QString format1 = formats.value(c1);
        const QString format2 = formats.value(c2);
        // Ranges of rows on the cores, each with its own locale (every QLocale() takes a global
        // lock). The two answers are literals: copies of them count no references.
        const QString trueText = boolText(true);
        const QString falseText = boolText(false);
        // One counter for each part, sized from the same row count that forRowRanges gets, so the
        // ranges can count without a lock or an atomic.
        std::vector<qint64> trueCounts(size_t(DerivedColumnSupport::partCount(rowCount)), 0);
        DerivedColumnSupport::ParallelColumnBuilder builder(source);
        FormatSupport::forRowRanges(
            *this, rowCount,
            [&](int begin, int end, int part) {
                const QLocale locale;
                qint64 &trues = trueCounts[size_t(part)];
                for (int r = begin; r < end; ++r) {
                    // The comparison reads the first cell's characters where they are, and the
                    // second cell's own text, neither copied nor counted.
                    const RowView row = rowView(input, RowIndex(r));
                    const CellView a = row.at(c1);
                    // The text b is used inside the callback and just the bool leaves it, so no
                    // reference to the cell's text outlives the call.
                    const bool result = row.at(c2).withText([&](const QString &b) {
                        return evaluateComparisonInLocale(op, a, b, format1, format2, caseSensitive, locale);
                    });
                    // The bool adds 1 or 0 to this part's own counter.
                    trues += result;
                    builder.set(r, result ? trueText : falseText);
                }
            },
            true);
        // With 10 rows in two parts that counted 3 and 1, the sum is 4 and the message reads "4
        // true, 6 false".
        for (qint64 count : trueCounts)
            trueCount += count;
        out = builder.finish();
        compared = true;

        // An automatic name uses the first word of the operator's text: columns A and B with the
        // text "x y" give "A x B". The check for an empty list protects words.first().
        const QStringList words = comparisonText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty()) {
            const QString name = parameter(key::AutoNewName)->boolValue()
                                     ? QStringLiteral("%1 %2 %3")
                                           .arg(input.columnName(c1), words.first(), input.columnName(c2))
                                     : parameter(key::NewName)->stringValue();
            // The naming has to follow finish(): it acts on the last column, which is the new one
            // only in the finished table.
            DerivedColumnSupport::nameLastColumn(out, name);
        }
    }

    if (!compared) {
        // No comparison made: the new column stays empty and unnamed.
        out = input;
        out.appendColumn();
    }
    setResultMessage(QStringLiteral("%1 true, %2 false")
                         .arg(formatInteger(trueCount, true),
                              formatInteger(rowCount - trueCount, true)));
    return out;
}
