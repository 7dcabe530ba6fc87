#include "transforms/format/TransformScale.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "data/Parallel.h"
#include "transforms/column/DerivedColumnSupport.h"
#include "transforms/format/FormatSupport.h"

#include <QVector>

#include <limits>
#include <vector>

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

    // Appends a list of later rows.
    void append(const ProblemList &later)
    {
        count += later.count;
        FormatSupport::appendExamples(examples, later.examples);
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
    // Written by ranges of rows on the cores, each range its own cells.
    std::vector<double> numbers(size_t(rows) * size_t(width), 0.0);
    std::vector<char> isNumber(size_t(rows) * size_t(width), 0);
    const QString cellFormat = QStringLiteral("'%1' at column '%2' row %3");
    QStringList columnNames;
    for (const ColumnIndex column : columns)
        columnNames.append(out.columnName(column));

    // Each range of rows keeps its own lists and counts, which are joined in row order after.
    struct Part
    {
        ProblemList nonNumeric;
        ProblemList negative;
        ProblemList divideByZero;
        qint64 changed = 0;
        qint64 unchanged = 0;
    };
    const qint64 step = Parallel::rowsPerStep();
    const int partsPerStep = DerivedColumnSupport::partCount(rows);
    std::vector<Part> parts(size_t((rows + step - 1) / step) * size_t(partsPerStep));
    auto partOf = [&](int begin, int part) -> Part & {
        return parts[size_t(begin / step) * size_t(partsPerStep) + size_t(part)];
    };

    FormatSupport::forRowRangesReporting(
        rows, [this, rows](int r) { emit processed(r * 0.5 / rows); },
        [&](int begin, int end, int partIndex) {
            Part &part = partOf(begin, partIndex);
            for (int r = begin; r < end; ++r) {
                for (int slot = 0; slot < width; ++slot) {
                    const QString &text = out.cell(r, columns.at(slot));
                    bool ok = false;
                    const double value = parseDouble(text, false, true, &ok);
                    if (!ok) {
                        part.nonNumeric.add(cellLine(cellFormat, text, columnNames.at(slot), r));
                        continue;
                    }
                    const size_t at = size_t(r) * size_t(width) + size_t(slot);
                    numbers[at] = value;
                    isNumber[at] = 1;
                    if (value < 0)
                        part.negative.add(cellLine(cellFormat, text, columnNames.at(slot), r));
                }
            }
        });

    // Sums stay in row order, so that rounding is that of one thread.
    for (int r = 0; r < rows; ++r) {
        for (int slot = 0; slot < width; ++slot) {
            const size_t at = size_t(r) * size_t(width) + size_t(slot);
            if (!isNumber[at])
                continue;
            const double value = numbers[at];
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
    // The table's list of rows is made its own here, so that the threads only touch their rows.
    if (rows > 0)
        out.rowRef(RowIndex(0));
    FormatSupport::forRowRangesReporting(
        rows, [this, rows](int r) { emit processed(r * 0.5 / rows + 0.5); },
        [&](int begin, int end, int partIndex) {
            Part &part = partOf(begin, partIndex);
            DerivedColumnSupport::CellSharer sharer;
            for (int r = begin; r < end; ++r) {
                for (int slot = 0; slot < width; ++slot) {
                    const ColumnIndex column = columns.at(slot);
                    const QString &text = out.cell(r, column);
                    const size_t at = size_t(r) * size_t(width) + size_t(slot);
                    QString converted;
                    if (!isNumber[at]) {
                        converted = QStringLiteral("Error: number expected");
                    } else {
                        const Group &group = groups.at(groupOf(r, slot));
                        const double offset = by == 2 ? group.minimum : 0.0;
                        const double divisor = by == 0   ? group.sum
                                               : by == 1 ? group.maximum
                                                         : group.maximum - group.minimum;
                        if (divisor == 0.0) {
                            converted = QStringLiteral("Error: divide by 0");
                            part.divideByZero.add(
                                cellLine(QStringLiteral("'%1' divided by 0 at column '%2' row %3"), text,
                                         columnNames.at(slot), r));
                        } else {
                            converted = formatDouble((numbers[at] - offset) * span / divisor + shift);
                        }
                    }
                    if (converted == text) {
                        ++part.unchanged;
                    } else {
                        sharer.intern(converted);
                        out.rowRef(RowIndex(r))[column.value()] = std::move(converted);
                        ++part.changed;
                    }
                }
            }
        });

    ProblemList nonNumeric;
    ProblemList divideByZero;
    ProblemList negative;
    qint64 changed = 0;
    qint64 unchanged = 0;
    for (const Part &part : parts) {
        nonNumeric.append(part.nonNumeric);
        negative.append(part.negative);
        divideByZero.append(part.divideByZero);
        changed += part.changed;
        unchanged += part.unchanged;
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
