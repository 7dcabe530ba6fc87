#include "transforms/column/TransformCompare.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"

namespace {

const char *const parameterKeys[] = {"Auto_New_Name", "New_Name", "Column1", "Comparison",
                                     "Column2", "Case_Sensitive"};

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
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *first = new Parameter(ParameterKind::Column, QStringLiteral("Column1"),
                                QStringLiteral("Column 1"), source);
    first->setToolTip(QStringLiteral("Select the first column to compare."));
    addParameter(first);

    QStringList operators;
    for (int code : filterOperators(false))
        operators.append(filterOperatorName(code, false));
    auto *comparison = new Parameter(ParameterKind::Selection, QStringLiteral("Comparison"),
                                     QStringLiteral("Comparison"),
                                     filterOperatorName(int(FilterOperator::EqualTo), false),
                                     operators);
    comparison->setToolTip(QStringLiteral("The comparison operator."));
    applySavedDefault(useSavedDefaults, comparison);
    addParameter(comparison);

    auto *second = new Parameter(ParameterKind::Column, QStringLiteral("Column2"),
                                 QStringLiteral("Column 2"), source);
    second->setToolTip(QStringLiteral("Select the second column to compare."));
    addParameter(second);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QStringLiteral("Case_Sensitive"),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

QList<EnabledOption> TransformCompare::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(QStringLiteral("Auto_New_Name"));
    if (!automatic || !parameter(QStringLiteral("New_Name")))
        return {};
    return {{QStringLiteral("New_Name"), !automatic->boolValue()}};
}

Dataset TransformCompare::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    if (!hasParameters(parameterKeys)) {
        setResultMessage(
            QStringLiteral("%1 true, %2 false").arg(formatInteger(0, true), formatInteger(0, true)));
        return out;
    }

    const Dataset &input = inputs.first()->dataset();
    const int rowCount = input.rowCount();

    const QString comparisonText = parameter(QStringLiteral("Comparison"))->selectedText();
    const int op = filterOperatorFromText(comparisonText);
    const bool caseSensitive = parameter(QStringLiteral("Case_Sensitive"))->boolValue();
    const int number1 = parameter(QStringLiteral("Column1"))->columnNumber();
    const int number2 = parameter(QStringLiteral("Column2"))->columnNumber();

    qint64 trueCount = 0;
    bool compared = false;
    if (op < filterOperatorCount && number1 >= 1 && number2 >= 1
        && number1 <= input.columnCount() && number2 <= input.columnCount()) {
        const ColumnIndex c1(number1 - 1);
        const ColumnIndex c2(number2 - 1);
        const ColumnDateFormats formats = detectDateFormats(input, {c1, c2});
        const QString format1 = formats.value(c1);
        const QString format2 = formats.value(c2);
        const QString trueText = boolText(true);
        const QString falseText = boolText(false);
        DerivedColumnSupport::NewColumnBuilder builder(input);
        for (int r = 0; r < rowCount; ++r) {
            DerivedColumnSupport::reportRow(*this, r, rowCount);
            const QStringList &row = input.row(RowIndex(r));
            const bool result = evaluateComparison(op, row.at(c1.value()), row.at(c2.value()),
                                                   format1, format2, caseSensitive);
            if (result)
                ++trueCount;
            builder.appendShared(result ? trueText : falseText);
        }
        out = builder.finish();
        compared = true;

        const QStringList words = comparisonText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty()) {
            const QString name = parameter(QStringLiteral("Auto_New_Name"))->boolValue()
                                     ? QStringLiteral("%1 %2 %3")
                                           .arg(input.columnName(c1), words.first(),
                                                input.columnName(c2))
                                     : parameter(QStringLiteral("New_Name"))->stringValue();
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
