#include "transforms/format/TransformScale.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/format/FormatSupport.h"

#include <QVector>

#include <limits>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char By[] = "By";
constexpr char Columns[] = "Columns";
constexpr char From[] = "From";
constexpr char To[] = "To";
constexpr char Of[] = "Of";
} // namespace key

// A problem list: the first five example lines and how many there were in all.
struct ProblemList
{
    qint64 count = 0;
    QStringList examples;

    void add(const QString &line)
    {
        ++count;
        if (count <= 5)
            examples.append(line);
    }

    void report(Transform &transform, const QString &heading) const
    {
        if (count <= 0)
            return;
        transform.addWarning(heading.arg(formatInteger(count, true),
                                         count == 1 ? QStringLiteral("value") : QStringLiteral("values")));
        for (const QString &line : examples)
            transform.addWarning(line);
        if (count > 5)
            transform.addWarning(FormatSupport::othersLine(count - 5));
    }
};

struct Group
{
    bool hasNumbers = false;
    double sum = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

QString cellLine(const QString &format, const QString &text, const QString &column, int row)
{
    return format.arg(text, column, formatInteger(row + 1));
}

} // namespace

QSet<QString> TransformScale::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"scales", "scaling", "percentages", "scores", "scoring", "scorings",
                             "convert", "range", "rescale", "rescaling", "standardization",
                             "feature", "minimum", "maximum", "normalize", "normalise",
                             "normalization", "normalisation"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformScale::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    auto *from =
        new Parameter(ParameterKind::Int, QLatin1String(key::From), QStringLiteral("Scale from "), 0);
    from->setIntMinimum(-2147483647);
    from->setToolTip(QStringLiteral("The value to scale from (e.g. if set to 0 the minimum value "
                                    "will be scaled to 0)."));
    applySavedDefault(useSavedDefaults, from);
    addParameter(from);

    auto *to = new Parameter(ParameterKind::Int, QLatin1String(key::To), QStringLiteral("Scale to "), 100);
    to->setIntMinimum(1);
    to->setToolTip(QStringLiteral("The value to scale to (e.g. 100 for a percentage, 1 for 0 to 1)."));
    applySavedDefault(useSavedDefaults, to);
    addParameter(to);

    const QStringList ways = {QStringLiteral("Sum"), QStringLiteral("Maximum"),
                              QStringLiteral("Minimum & Maximum")};
    auto *by = new Parameter(ParameterKind::Selection, QLatin1String(key::By), QStringLiteral("Using"),
                             ways.first(), ways);
    by->setToolTip(QStringLiteral("Scale so that:\n%1: all values sum to the '%4' value.\n%2: the "
                                  "maximum value scales to the '%4' value.\n%3: the minimum value "
                                  "scales to the '%5' value and the maximum value scales to the "
                                  "'%4' value.")
                       .arg(ways.at(0), ways.at(1), ways.at(2), to->label().trimmed(),
                            from->label().trimmed()));
    applySavedDefault(useSavedDefaults, by);
    addParameter(by);

    const QStringList groups = {QStringLiteral("All values"), QStringLiteral("Each column"),
                                QStringLiteral("Each row")};
    auto *of = new Parameter(ParameterKind::Selection, QLatin1String(key::Of), QStringLiteral("Of"),
                             groups.first(), groups);
    of->setToolTip(QStringLiteral("Whether to scale for all values or separately by column or by row."));
    applySavedDefault(useSavedDefaults, of);
    addParameter(of);
}

QList<EnabledOption> TransformScale::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    if (const Parameter *by = parameter(key::By))
        states.append({QLatin1String(key::From), by->selectedIndex() == 2 ? 1 : 0});
    return states;
}

Dataset TransformScale::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *fromParameter = parameter(key::From);
    const Parameter *toParameter = parameter(key::To);
    const Parameter *byParameter = parameter(key::By);
    const Parameter *ofParameter = parameter(key::Of);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && fromParameter && toParameter && byParameter && ofParameter,
                   return out);
    out = inputs.first()->dataset();
    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    if (columns.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const double from = fromParameter->intValue();
    const double to = toParameter->intValue();
    const int by = byParameter->selectedIndex();
    const int of = ofParameter->selectedIndex();
    const int rows = out.rowCount();
    const int width = columns.size();

    auto groupOf = [of](int row, int columnSlot) { return of == 1 ? columnSlot : of == 2 ? row : 0; };
    QVector<Group> groups(of == 1 ? width : of == 2 ? rows : 1);
    QVector<double> numbers(qsizetype(rows) * width, 0.0);
    QVector<bool> isNumber(qsizetype(rows) * width, false);
    ProblemList nonNumeric;
    ProblemList divideByZero;
    ProblemList negative;
    const QString cellFormat = QStringLiteral("'%1' at column '%2' row %3");

    for (int r = 0; r < rows; ++r) {
        if (r % 1000 == 0)
            emit processed(r * 0.5 / rows);
        for (int slot = 0; slot < width; ++slot) {
            const QString &text = out.cell(r, columns.at(slot));
            bool ok = false;
            const double value = parseDouble(text, false, true, &ok);
            if (!ok) {
                nonNumeric.add(cellLine(cellFormat, text, out.columnName(columns.at(slot)), r));
                continue;
            }
            const qsizetype at = qsizetype(r) * width + slot;
            numbers[at] = value;
            isNumber[at] = true;
            if (value < 0)
                negative.add(cellLine(cellFormat, text, out.columnName(columns.at(slot)), r));
            Group &group = groups[groupOf(r, slot)];
            if (!group.hasNumbers) {
                group.hasNumbers = true;
                group.minimum = value;
                group.maximum = value;
            } else {
                group.minimum = qMin(group.minimum, value);
                group.maximum = qMax(group.maximum, value);
            }
            group.sum += value;
        }
    }

    const double span = by == 2 ? to - from : to;
    const double shift = by == 2 ? from : 0.0;
    qint64 changed = 0;
    qint64 unchanged = 0;
    for (int r = 0; r < rows; ++r) {
        if (r % 1000 == 0)
            emit processed(r * 0.5 / rows + 0.5);
        for (int slot = 0; slot < width; ++slot) {
            const ColumnIndex column = columns.at(slot);
            const QString &text = out.cell(r, column);
            const qsizetype at = qsizetype(r) * width + slot;
            QString converted;
            if (!isNumber.at(at)) {
                converted = QStringLiteral("Error: number expected");
            } else {
                const Group &group = groups.at(groupOf(r, slot));
                const double offset = by == 2 ? group.minimum : 0.0;
                const double divisor = by == 0   ? group.sum
                                       : by == 1 ? group.maximum
                                                 : group.maximum - group.minimum;
                if (divisor == 0.0) {
                    converted = QStringLiteral("Error: divide by 0");
                    divideByZero.add(cellLine(QStringLiteral("'%1' divided by 0 at column '%2' row %3"),
                                              text, out.columnName(column), r));
                } else {
                    converted = formatDouble((numbers.at(at) - offset) * span / divisor + shift);
                }
            }
            if (converted == text) {
                ++unchanged;
            } else {
                out.setCell(r, column, std::move(converted));
                ++changed;
            }
        }
    }

    nonNumeric.report(*this, QStringLiteral("%1 non-numeric %2:"));
    divideByZero.report(*this, QStringLiteral("%1 divide by 0 %2:"));
    negative.report(*this, QStringLiteral("%1 negative %2:"));
    if (changed > 0)
        setResultMessage(QStringLiteral("%1 changed, %2 unchanged, %3 non-numeric")
                             .arg(formatInteger(changed, true), formatInteger(unchanged, true),
                                  formatInteger(nonNumeric.count, true)));
    else
        setResultMessage(QStringLiteral("No changes"));
    return out;
}
