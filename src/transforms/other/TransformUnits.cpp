// TransformUnits: the numbers of the chosen columns converted in place between two units of one
// dimension. Most converted values are written from their exact binary form without the locale's
// formatting (AutomaticDecimals); ConvertedRows converts each row of the row alone, over a held
// table as over rows being read.
#include "transforms/other/TransformUnits.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/RewrittenRows.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/other/UnitTables.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Dimension[] = "Dimension";
constexpr char Columns[] = "Columns";
} // namespace key

// The characters formatDoubleWithLocale(locale, value) writes for a positive value, made from the
// value's exact binary form, for a locale of ASCII digits whose group separator is neither a digit
// nor its decimal point. The decimals the automatic precision asks for are rounded to the nearest,
// as the locale rounds (value * 10^p, an integer times 10^p over a power of two, is exact in 128
// bits), and trailing zeros cut. False for the values left to the general path: zero, negatives
// (whose sign may go), values not finite or of 1e15 or more, an exact tie at the last decimal, and
// magnitudes whose scaled form does not fit.
class AutomaticDecimals
{
public:
    explicit AutomaticDecimals(const QLocale &locale)
        : m_point(locale.decimalPoint().unicode())
    {
        const QChar group = locale.groupSeparator();
        m_usable = locale.zeroDigit() == QLatin1Char('0') && group != locale.decimalPoint()
            && !(group >= QLatin1Char('0') && group <= QLatin1Char('9'));
    }

    // Room for the most characters write() gives.
    static constexpr int maxLength = 40;

    bool write(double value, char16_t *out, int &length) const
    {
        if (!m_usable || !(value > 0) || !(value < 1e15))
            return false;
        const int precision = automaticDecimals(value);
        if (precision < 0 || precision > 15)
            return false;
        int exponent = 0;
        const double fraction = std::frexp(value, &exponent);
        const quint64 mantissa = quint64(std::ldexp(fraction, 53));
        // value = mantissa / 2^shift exactly.
        const int shift = 53 - exponent;
        if (shift <= 0 || shift > 127)
            return false;
        using Wide = unsigned __int128;
        quint64 power = 1;
        for (int i = 0; i < precision; ++i)
            power *= 10;
        const Wide scaled = Wide(mantissa) * power;
        Wide whole = scaled >> shift;
        const Wide rest = scaled - (whole << shift);
        const Wide half = Wide(1) << (shift - 1);
        if (rest == half)
            return false;
        if (rest > half)
            ++whole;
        if (whole >> 64)
            return false;
        // The digits, at least one before the point, from the last.
        quint64 digits = quint64(whole);
        char16_t reversed[maxLength];
        int count = 0;
        do {
            reversed[count++] = char16_t(u'0' + digits % 10);
            digits /= 10;
        } while (digits != 0 || count <= precision);
        // Trailing zeros of the decimals go, and the point with them when no decimal is left.
        int first = 0;
        while (first < precision && reversed[first] == u'0')
            ++first;
        length = 0;
        for (int i = count - 1; i >= first; --i) {
            if (i == precision - 1)
                out[length++] = m_point;
            out[length++] = reversed[i];
        }
        return true;
    }

private:
    char16_t m_point;
    bool m_usable = false;
};

// A cell's value in the unit to, of its number in the unit from; false for a cell that holds no
// number. slotNumbers: a compact cell's value held in its slot reads as the locale would read its
// digits.
bool convertedValue(const CellView &text, const QLocale &locale, bool slotNumbers, const UnitConversion &from,
                    const UnitConversion &to, double &result)
{
    bool ok = false;
    qint32 whole = 0;
    double value = 0;
    if (slotNumbers && text.number(whole)) {
        value = double(whole);
        ok = true;
    } else {
        value = parseDoubleWithLocale(locale, text.chars(), false, false, &ok);
    }
    if (ok)
        result = to.factor * ((value - from.offset) / from.factor) + to.offset;
    return ok;
}

// Whether the locale writes a compact cell's number as it reads it (see convertedValue).
bool readsSlotNumbers(const QLocale &locale)
{
    return locale.zeroDigit() == QLatin1Char('0') && locale.negativeSign() == QLatin1Char('-');
}

// The line of a value that is no number, at a row (from 1) of a column.
QString nonNumericLine(const QString &text, const QString &column, qint64 row)
{
    return QStringLiteral("'%1' at column '%2' row %3").arg(text, column, QString::number(row));
}

// The warnings about the values that are no numbers (the first five listed) and the result message.
void reportUnits(Transform &kind, const FormatSupport::Examples &examples, qint64 changed, qint64 unchanged)
{
    const qint64 nonNumeric = examples.count;
    if (nonNumeric > 0) {
        kind.addWarning(QStringLiteral("%1 non-numeric %2:")
                            .arg(QString::number(nonNumeric),
                                 nonNumeric == 1 ? QStringLiteral("value") : QStringLiteral("values")));
        for (const QString &line : examples.lines)
            kind.addWarning(line);
        if (nonNumeric > 5)
            kind.addWarning(QStringLiteral("+ %1 %2").arg(QString::number(nonNumeric - 5),
                                                         nonNumeric - 5 == 1 ? QStringLiteral("other")
                                                                             : QStringLiteral("others")));
    }
    if (changed > 0)
        kind.setResultMessage(QStringLiteral("%1 changed, %2 unchanged, %3 non-numeric")
                                  .arg(formatInteger(changed, true), formatInteger(unchanged, true),
                                       formatInteger(nonNumeric, true)));
    else
        kind.setResultMessage(QStringLiteral("No changes"));
}

// The rows of a run whose columns are still named by the document's numbers: each selected number
// of a row written in the other unit. Each part counts the changes and keeps its first values that
// are no numbers with their places in it; the kind reports them as its run over the whole table
// does.
class ConvertedRows : public RowMaker
{
public:
    // nothing: the units are the same, or one is unknown; no cell changes.
    ConvertedRows(const Parameter &columns, UnitConversion from, UnitConversion to, bool nothing)
        : m_option(columns.clone()), m_from(from), m_to(to), m_nothing(nothing)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        m_names = names;
        if (!m_nothing)
            m_columns = positionsOf(*m_option, names.size());
        return true;
    }

    class Counts : public Part
    {
    public:
        // One locale per part: making one takes a lock that every thread would wait on.
        const QLocale locale;
        const bool slotNumbers = readsSlotNumbers(locale);
        const AutomaticDecimals decimals{locale};
        qint64 changed = 0;
        qint64 unchanged = 0;
        FormatSupport::PartExamples nonNumeric;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(); }

    void make(RowEditor row, int index, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        for (int column : m_columns) {
            const CellView text = row.at(ColumnIndex(column));
            double result = 0;
            if (!convertedValue(text, counts.locale, counts.slotNumbers, m_from, m_to, result)) {
                if (counts.nonNumeric.counts())
                    counts.nonNumeric.keep(index, column, text.toString());
                continue;
            }
            char16_t written[AutomaticDecimals::maxLength];
            int length = 0;
            if (counts.decimals.write(result, written, length)) {
                const QStringView converted(written, length);
                if (converted == text.chars()) {
                    ++counts.unchanged;
                } else {
                    row.setText(ColumnIndex(column), converted.toString());
                    ++counts.changed;
                }
                continue;
            }
            QString converted = formatDoubleWithLocale(counts.locale, result);
            if (converted == text) {
                ++counts.unchanged;
            } else {
                row.setText(ColumnIndex(column), std::move(converted));
                ++counts.changed;
            }
        }
    }

    void fold(Part &part, qint64 first, int) override
    {
        auto &counts = static_cast<Counts &>(part);
        m_nonNumeric.append(counts.nonNumeric.take(first, [this](const QString &text, int column, qint64 row) {
            return nonNumericLine(text, m_names.at(column), row);
        }));
        m_changed += std::exchange(counts.changed, 0);
        m_unchanged += std::exchange(counts.unchanged, 0);
    }

    bool report(Transform &kind) const override
    {
        if (m_nothing) {
            kind.setResultMessage(QStringLiteral("No changes"));
            return true;
        }
        reportUnits(kind, m_nonNumeric, m_changed, m_unchanged);
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const UnitConversion m_from;
    const UnitConversion m_to;
    const bool m_nothing;
    QStringList m_names;
    QList<int> m_columns;
    FormatSupport::Examples m_nonNumeric;
    qint64 m_changed = 0;
    qint64 m_unchanged = 0;
};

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


std::shared_ptr<RowMaker> TransformUnits::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *dimension = parameter(key::Dimension);
    if (!columns || !dimension)
        return nullptr;
    const QString fromKey = unitsFromKey(dimension->selectedIndex());
    const QString toKey = unitsToKey(dimension->selectedIndex());
    const Parameter *fromOption = parameter(qPrintable(fromKey));
    const Parameter *toOption = parameter(qPrintable(toKey));
    if (!fromOption || !toOption)
        return nullptr;
    const QString fromName = fromOption->selectedText();
    const QString toName = toOption->selectedText();
    const UnitConversion from = unitByName(fromName);
    const UnitConversion to = unitByName(toName);
    // Each part converts with its own locale, counts and first examples, folded in row order.
    return std::make_shared<ConvertedRows>(*columns, from, to,
                                           fromName == toName || from.factor == 0.0 || to.factor == 0.0);
}
