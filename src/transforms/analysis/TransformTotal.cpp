#include "transforms/analysis/TransformTotal.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/analysis/AnalysisSupport.h"

#include <QHash>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char NewName[] = "New_Name";
constexpr char Column[] = "Column";
constexpr char By[] = "By";
} // namespace key

} // namespace

QSet<QString> TransformTotal::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"totals", "running", "cumulative", "by", "rows", "columns", "sumif"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformTotal::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->setToolTip(QStringLiteral("Create a running total for this column."));
    column->defaultToOnlyColumn();
    addParameter(column);

    auto *by = new Parameter(ParameterKind::Column, QLatin1String(key::By), QStringLiteral("By"), source);
    by->setColumnRequired(false);
    by->setToolTip(QStringLiteral("Maintain a separate running total for each value in this column.\n"
                                  "Leave as %1 if you only want a single running total.")
                       .arg(by->noneText()));
    addParameter(by);
}

QList<EnabledOption> TransformTotal::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    if (!automatic || !parameter(key::NewName))
        return {};
    return {{QLatin1String(key::NewName), automatic->boolValue() ? 0 : 1}};
}

Dataset TransformTotal::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *automatic = parameter(key::AutoNewName);
    const Parameter *newName = parameter(key::NewName);
    const Parameter *column = parameter(key::Column);
    const Parameter *by = parameter(key::By);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(automatic && newName && column && by, return out);

    const Dataset &in = inputs.first()->dataset();
    out = in;
    out.appendColumn();
    const ColumnIndex totalColumn = out.lastColumnIndex();

    int columnNumber = column->columnNumber();
    if (columnNumber > in.columnCount())
        columnNumber = 0;
    int byNumber = by->columnNumber();
    if (byNumber > in.columnCount())
        byNumber = 0;

    qint64 totalled = 0;
    if (columnNumber >= 1) {
        const ColumnIndex valueColumn(columnNumber - 1);
        const ColumnIndex byColumn(byNumber - 1);
        const QLocale locale;
        AnalysisSupport::ProblemList problems(4);
        double total = 0.0;
        QHash<QString, double> totals;
        const int rows = in.rowCount();
        for (int r = 0; r < rows; ++r) {
            AnalysisSupport::reportRow(*this, r, rows);
            const QString &text = in.cell(RowIndex(r), valueColumn);
            bool ok = false;
            const double value = parseDoubleWithLocale(locale, text, false, true, &ok);
            double *running = &total;
            if (byNumber >= 1)
                running = &totals[in.cell(RowIndex(r), byColumn)];
            if (ok) {
                *running += value;
                ++totalled;
            } else if (problems.count()) {
                problems.add(QStringLiteral("'%1' is not a numerical value in row %2")
                                 .arg(text, QString::number(r + 1)));
            }
            out.rowRef(RowIndex(r))[totalColumn.value()] = formatDouble(*running, false, -1, true);
        }
        problems.appendTo(*this);
    }

    QStringList names = out.columnNames();
    if (!automatic->boolValue())
        names.last() = newName->stringValue();
    else if (columnNumber < 1)
        names.last() = displayName();
    else
        names.last() = QStringLiteral("%1 %2").arg(displayName(), in.columnName(ColumnIndex(columnNumber - 1)));
    out.setHeader(names);

    setResultMessage(QStringLiteral("%1 %2 totalled")
                         .arg(formatInteger(totalled, true),
                              totalled == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
    return out;
}
