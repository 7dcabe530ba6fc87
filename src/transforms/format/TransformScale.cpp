// TransformScale: the numbers of the selected columns rescaled to a sum, a maximum or a range, over
// all the values, each column or each row. A ScaleRun reads the numbers, measures their groups and
// writes the scaled values, by ranges of rows on the cores joined in row order.
#include "transforms/format/TransformScale.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/DoubleTexts.h"
#include "data/NumberReader.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "data/Parallel.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QLocale>
#include <QVector>

#include <limits>
#include <memory>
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
struct ProblemList : FormatSupport::Examples
{
    // Counts one more; its line, made by line(), is kept among the first five only, so that a
    // column of many problems writes five lines and not one a row.
    template <typename Line>
    void add(Line line)
    {
        if (counts())
            lines.append(line());
    }

    void report(Transform &transform, const QString &heading) const
    {
        if (count <= 0)
            return;
        transform.addWarning(heading.arg(formatInteger(count, true),
                                         count == 1 ? QStringLiteral("value") : QStringLiteral("values")));
        for (const QString &line : lines)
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

namespace {

enum By { BySum = 0, ByMaximum = 1, ByMinimumAndMaximum = 2 };
enum Of { OfAll = 0, OfEachColumn = 1, OfEachRow = 2 };

struct ScaleOptions
{
    QList<ColumnIndex> columns;
    double from = 0.0;
    double to = 0.0;
    int by = BySum;
    int of = OfAll;
};

// What a range of rows finds; the ranges are joined in row order.
struct ScalePart
{
    ProblemList nonNumeric;
    ProblemList negative;
    ProblemList divideByZero;
    qint64 changed = 0;
    qint64 unchanged = 0;
};

// One run over a table: the numbers of the selected cells, row after row, and the groups they
// scale by.
class ScaleRun
{
public:
    ScaleRun(Transform &transform, Dataset &table, const ScaleOptions &options)
        : m_transform(transform), m_table(table), m_options(options), m_rows(table.rowCount()),
          m_width(options.columns.size()),
          m_groups(options.of == OfEachColumn ? m_width : options.of == OfEachRow ? m_rows : 1),
          m_numbers(new double[size_t(m_rows) * size_t(m_width)]), m_isNumber(new char[size_t(m_rows) * size_t(m_width)]),
          m_parts(m_rows)
    {
        for (const ColumnIndex column : options.columns)
            m_columnNames.append(table.columnName(column));
    }

    // Reads the numbers by ranges of rows on the cores, listing non-numeric and negative values.
    void readNumbers();
    // Sums each group and finds its extremes, in row order, so that rounding is that of one thread.
    void measureGroups();
    // Writes the scaled numbers by ranges of rows on the cores.
    void writeScaled();
    // The warnings and the result message.
    void report() const;

private:
    int groupOf(int row, int slot) const
    {
        return m_options.of == OfEachColumn ? slot : m_options.of == OfEachRow ? row : 0;
    }
    size_t at(int row, int slot) const { return size_t(row) * size_t(m_width) + size_t(slot); }
    QString cellLine(const QString &format, const QString &text, int slot, int row) const
    {
        return format.arg(text, m_columnNames.at(slot), formatInteger(row + 1));
    }

    Transform &m_transform;
    Dataset &m_table;
    const ScaleOptions &m_options;
    const int m_rows;
    const int m_width;
    QVector<Group> m_groups;
    // Written by ranges of rows on the cores, each range its own cells (left unset on the calling
    // thread, so that each range's thread touches their pages first): every cell's m_isNumber, and
    // m_numbers where it is a number.
    std::unique_ptr<double[]> m_numbers;
    std::unique_ptr<char[]> m_isNumber;
    QStringList m_columnNames;
    FormatSupport::StepParts<ScalePart> m_parts;
};

void ScaleRun::readNumbers()
{
    const QString cellFormat = QStringLiteral("'%1' at column '%2' row %3");
    FormatSupport::forRowRangesReporting(
        m_rows, [this](int r) { m_transform.reportProgress(r * 0.5 / m_rows); },
        [&](int begin, int end, int partIndex) {
            ScalePart &part = m_parts.of(begin, partIndex);
            // One reader per range (it keeps a locale, and making one takes a lock that every
            // thread would wait on). A number the reader shares is known by where its text is
            // kept, without its characters read.
            const NumberReader reader;
            for (int r = begin; r < end; ++r) {
                const RowView row = rowView(m_table, RowIndex(r));
                for (int slot = 0; slot < m_width; ++slot) {
                    const CellView cell = row.at(m_options.columns.at(slot));
                    double value = 0;
                    const bool ok = reader.readText(cell, value);
                    m_isNumber[at(r, slot)] = ok ? 1 : 0;
                    if (!ok) {
                        part.nonNumeric.add([&] { return cellLine(cellFormat, cell.toString(), slot, r); });
                        continue;
                    }
                    m_numbers[at(r, slot)] = value;
                    if (value < 0)
                        part.negative.add([&] { return cellLine(cellFormat, cell.toString(), slot, r); });
                }
            }
        });
}

void ScaleRun::measureGroups()
{
    for (int r = 0; r < m_rows; ++r) {
        for (int slot = 0; slot < m_width; ++slot) {
            if (!m_isNumber[at(r, slot)])
                continue;
            const double value = m_numbers[at(r, slot)];
            Group &group = m_groups[groupOf(r, slot)];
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
}

void ScaleRun::writeScaled()
{
    const int by = m_options.by;
    const double span = by == ByMinimumAndMaximum ? m_options.to - m_options.from : m_options.to;
    const double shift = by == ByMinimumAndMaximum ? m_options.from : 0.0;
    const QString divideFormat = QStringLiteral("'%1' divided by 0 at column '%2' row %3");
    // Rows of a table kept as it was are made anew with their new cells in place, those of a
    // table taken over changed where they are (FormatSupport::RowChanges).
    FormatSupport::changeRowsByRangesReporting(
        m_table, [this](int r) { m_transform.reportProgress(r * 0.5 / m_rows + 0.5); },
        [&](int begin, int end, int partIndex, FormatSupport::RowChanges &changes) {
            ScalePart &part = m_parts.of(begin, partIndex);
            DerivedColumnSupport::CellSharer sharer;
            // Of the range's own: making a locale takes a lock that every thread would wait on.
            const DoubleTexts texts;
            for (int r = begin; r < end; ++r) {
                const RowView row = changes.row(r);
                for (int slot = 0; slot < m_width; ++slot) {
                    const ColumnIndex column = m_options.columns.at(slot);
                    const CellView text = row.at(column);
                    QString converted;
                    if (!m_isNumber[at(r, slot)]) {
                        converted = QStringLiteral("Error: number expected");
                    } else {
                        const Group &group = m_groups.at(groupOf(r, slot));
                        const double offset = by == ByMinimumAndMaximum ? group.minimum : 0.0;
                        const double divisor = by == BySum       ? group.sum
                                               : by == ByMaximum ? group.maximum
                                                                 : group.maximum - group.minimum;
                        if (divisor == 0.0) {
                            converted = QStringLiteral("Error: divide by 0");
                            part.divideByZero.add([&] { return cellLine(divideFormat, text.toString(), slot, r); });
                        } else {
                            converted = texts.text((m_numbers[at(r, slot)] - offset) * span / divisor + shift);
                        }
                    }
                    if (converted == text) {
                        ++part.unchanged;
                    } else {
                        sharer.intern(converted);
                        changes.set(column.value(), std::move(converted));
                        ++part.changed;
                    }
                }
            }
        });
}

void ScaleRun::report() const
{
    ScalePart all;
    for (const ScalePart &part : m_parts.inRowOrder()) {
        all.nonNumeric.append(part.nonNumeric);
        all.negative.append(part.negative);
        all.divideByZero.append(part.divideByZero);
        all.changed += part.changed;
        all.unchanged += part.unchanged;
    }
    all.nonNumeric.report(m_transform, QStringLiteral("%1 non-numeric %2:"));
    all.divideByZero.report(m_transform, QStringLiteral("%1 divide by 0 %2:"));
    all.negative.report(m_transform, QStringLiteral("%1 negative %2:"));
    if (all.changed > 0)
        m_transform.setResultMessage(QStringLiteral("%1 changed, %2 unchanged, %3 non-numeric")
                                         .arg(formatInteger(all.changed, true), formatInteger(all.unchanged, true),
                                              formatInteger(all.nonNumeric.count, true)));
    else
        m_transform.setResultMessage(QStringLiteral("No changes"));
}

} // namespace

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
    out = inputs.first()->takeDataset();
    ScaleOptions options;
    options.columns = FormatSupport::selectedColumns(columnsParameter, out);
    if (options.columns.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    options.from = fromParameter->intValue();
    options.to = toParameter->intValue();
    options.by = byParameter->selectedIndex();
    options.of = ofParameter->selectedIndex();

    ScaleRun run(*this, out, options);
    run.readNumbers();
    run.measureGroups();
    run.writeScaled();
    run.report();
    return out;
}
