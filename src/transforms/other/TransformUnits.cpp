#include "transforms/other/TransformUnits.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"
#include "transforms/format/FormatSupport.h"
#include "transforms/other/UnitTables.h"

#include <QLocale>

#include <algorithm>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Dimension[] = "Dimension";
constexpr char Columns[] = "Columns";
} // namespace key

} // namespace

QString TransformUnits::unitsFromKey(int dimension)
{
    return QStringLiteral("UnitsFrom%1").arg(dimension);
}

QString TransformUnits::unitsToKey(int dimension)
{
    return QStringLiteral("UnitsTo%1").arg(dimension);
}

QSet<QString> TransformUnits::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"units", "converter", "conversions", "scientific", "si", "imperial",
                             "times", "lengths", "temperatures", "angles", "areas", "energy",
                             "masses", "weights", "power", "pressures", "velocity", "speed",
                             "volumes", "to", "from", "dimensions"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformUnits::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    QStringList dimensionNames;
    for (const UnitDimension dimension : unitDimensions())
        dimensionNames.append(unitDimensionName(dimension));
    auto *dimension =
        new Parameter(ParameterKind::Selection, QLatin1String(key::Dimension), QStringLiteral("Dimension"),
                      unitDimensionName(UnitDimension::Time), dimensionNames);
    dimension->setToolTip(QStringLiteral("Select the dimension for the units."));
    applySavedDefault(useSavedDefaults, dimension);
    addParameter(dimension);

    for (const UnitDimension d : unitDimensions()) {
        const QStringList names = unitNames(d);
        QStringList sorted = names;
        // Plain UTF-16 order, so the base unit is not always the first option.
        std::sort(sorted.begin(), sorted.end());
        const QString base = names.value(0);
        auto *from = new Parameter(ParameterKind::Selection, unitsFromKey(int(d)),
                                   QStringLiteral("From"), base, sorted);
        from->setToolTip(QStringLiteral("Units from."));
        applySavedDefault(useSavedDefaults, from);
        addParameter(from);
        auto *to = new Parameter(ParameterKind::Selection, unitsToKey(int(d)),
                                 QStringLiteral("To"), base, sorted);
        to->setToolTip(QStringLiteral("Units to."));
        applySavedDefault(useSavedDefaults, to);
        addParameter(to);
    }
}

QList<EnabledOption> TransformUnits::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *dimension = parameter(key::Dimension);
    if (!dimension)
        return states;
    const int chosen = dimension->selectedIndex();
    for (const UnitDimension d : unitDimensions()) {
        const int on = int(d) == chosen ? 1 : 0;
        states.append(EnabledOption{unitsFromKey(int(d)), on});
        states.append(EnabledOption{unitsToKey(int(d)), on});
    }
    return states;
}

Dataset TransformUnits::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *dimensionParameter = parameter(key::Dimension);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && dimensionParameter, return out);
    out = inputs.first()->takeDataset();

    const int dimension = dimensionParameter->selectedIndex();
    const Parameter *fromParameter = parameter(unitsFromKey(dimension));
    const Parameter *toParameter = parameter(unitsToKey(dimension));
    MIROVANE_CHECK(fromParameter && toParameter, return out);
    const QString fromName = fromParameter->selectedText();
    const QString toName = toParameter->selectedText();
    if (fromName == toName) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const UnitConversion from = unitByName(fromName);
    const UnitConversion to = unitByName(toName);
    if (from.factor == 0.0 || to.factor == 0.0) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    // Ranges of rows are converted on the cores, each with its own counts and first examples,
    // joined in row order.
    struct Part
    {
        qint64 changed = 0;
        qint64 unchanged = 0;
        FormatSupport::Examples nonNumeric;
    };
    const std::vector<Part> parts = FormatSupport::partsOverRowSteps<Part>(
        *this, out, [&](int begin, int end, Part &part) {
            DerivedColumnSupport::CellSharer sharer;
            // One locale per range: making one takes a lock that every thread would wait on.
            const QLocale locale;
            for (int r = begin; r < end; ++r) {
                for (const ColumnIndex column : columns) {
                    // The cell's characters where they are, neither copied nor its count written.
                    const CellView text = cellView(out, RowIndex(r), column);
                    bool ok = false;
                    const double value = parseDoubleWithLocale(locale, text.chars(), false, false, &ok);
                    if (!ok) {
                        if (part.nonNumeric.counts())
                            part.nonNumeric.lines.append(
                                QStringLiteral("'%1' at column '%2' row %3")
                                    .arg(text.toString(), out.columnName(column), QString::number(r + 1)));
                        continue;
                    }
                    QString converted = formatDoubleWithLocale(
                        locale, to.factor * ((value - from.offset) / from.factor) + to.offset);
                    if (converted == text) {
                        ++part.unchanged;
                    } else {
                        sharer.intern(converted);
                        editRow(out, RowIndex(r)).setText(column, std::move(converted));
                        ++part.changed;
                    }
                }
            }
        });
    qint64 changed = 0;
    qint64 unchanged = 0;
    FormatSupport::Examples examples;
    for (const Part &part : parts) {
        changed += part.changed;
        unchanged += part.unchanged;
        examples.append(part.nonNumeric);
    }
    const qint64 nonNumeric = examples.count;
    const QStringList &named = examples.lines;

    if (nonNumeric > 0) {
        addWarning(QStringLiteral("%1 non-numeric %2:")
                       .arg(QString::number(nonNumeric),
                            nonNumeric == 1 ? QStringLiteral("value") : QStringLiteral("values")));
        for (const QString &line : named)
            addWarning(line);
        if (nonNumeric > 5)
            addWarning(QStringLiteral("+ %1 %2").arg(QString::number(nonNumeric - 5),
                                                    nonNumeric - 5 == 1 ? QStringLiteral("other")
                                                                        : QStringLiteral("others")));
    }
    if (changed > 0)
        setResultMessage(QStringLiteral("%1 changed, %2 unchanged, %3 non-numeric")
                             .arg(formatInteger(changed, true), formatInteger(unchanged, true),
                                  formatInteger(nonNumeric, true)));
    else
        setResultMessage(QStringLiteral("No changes"));
    return out;
}
