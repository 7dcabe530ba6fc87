/*
 * Adds one column of pseudo-random reals, whole numbers, dates or picks from a list of texts.
 * execute() checks the bounds, draws a number for each row in order from a generator started with
 * the stored seed, and then has the draws turned into text by ranges of rows. Because drawing and
 * formatting are apart, the division into ranges cannot change the result. Whole numbers, dates
 * and texts share one path: an integer draw scaled to the count of possible values and shifted by
 * the lowest.
 */
#include "transforms/other/TransformRandom.h"

#include "data/TextHelpers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/DoubleTexts.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QDate>
#include <QLocale>
#include <QRandomGenerator>
#include <QTime>

#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Type[] = "Type";
constexpr char NewName[] = "New_Name";
constexpr char Seed[] = "Seed";
constexpr char MinimumReal[] = "Minimum_Real";
constexpr char MaximumReal[] = "Maximum_Real";
constexpr char MinimumInt[] = "Minimum_Int";
constexpr char MaximumInt[] = "Maximum_Int";
constexpr char MinimumDate[] = "Minimum_Date";
constexpr char MaximumDate[] = "Maximum_Date";
constexpr char DateFormat[] = "Date_Format";
constexpr char TextValues[] = "Text_Values";
} // namespace key

// The values are positions in the list of types in createParameters(), so the two must keep the
// same order.
enum RandomType { RealType = 0, IntegerType = 1, DateType = 2, TextType = 3 };

// floor(r * n / 2^32) for a 32-bit draw r; 128-bit so that any n, the full integer range and
// wide date ranges included, stays exact.
qint64 scaleDraw(quint32 r, quint64 n)
{
    // The result runs from 0 to n - 1. For n = 101, a draw of 2^31 gives floor(50.5) = 50 and the
    // largest draw gives 100.
    return qint64((static_cast<unsigned __int128>(r) * n) >> 32);
}

// Makes one end of a range. The label also chooses the tooltip: exactly "Minimum" gets the one for
// the minimum, and any other label the one for the maximum.
Parameter *makeBound(ParameterKind kind, const char *key, const char *label, const QVariant &value)
{
    auto *bound = new Parameter(kind, QLatin1String(key), QLatin1String(label), value);
    bound->setToolTip(QLatin1String(label) == QLatin1String("Minimum")
                          ? QStringLiteral("The minimum value to generate.")
                          : QStringLiteral("The maximum value to generate."));
    return bound;
}

} // namespace

QSet<QString> TransformRandom::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"pseudo", "psuedo", "generator", "synthetic", "seed"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformRandom::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    // The name takes no saved default, so a new item starts with "Random".
    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QStringLiteral("Random"));
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    const QStringList types = {QStringLiteral("Real"), QStringLiteral("Integer"),
                               QStringLiteral("Date"), QStringLiteral("Text")};
    auto *type = new Parameter(ParameterKind::Selection, QLatin1String(key::Type), QStringLiteral("Type"),
                               types.first(), types);
    type->setToolTip(QStringLiteral("The type of values to generate."));
    applySavedDefault(useSavedDefaults, type);
    addParameter(type);

    // A new item takes its seed from the clock; a document read back restores the stored one.
    const QTime now = QTime::currentTime();
    // No saved default is applied here, as it would put one fixed seed in place of the clock's.
    // The clock gives 0 to 86399999, well within the limits below.
    auto *seed = new Parameter(ParameterKind::Int, QLatin1String(key::Seed), QStringLiteral("Seed"),
                               now.isValid() ? now.msecsSinceStartOfDay() : 0);
    seed->setIntMinimum(0);
    seed->setIntMaximum(2147483647);
    seed->setToolTip(QStringLiteral("The seed value for the random number generator."));
    addParameter(seed);

    // This lies below 2^53, up to which a double holds every whole number exactly, so the limit
    // itself is not rounded.
    const double realLimit = 999999999999999.0;
    // Inside the loop, key is the option's name and hides the namespace; the list of bounds still
    // means the namespace.
    for (const auto &[key, label, value] : {std::make_tuple(key::MinimumReal, "Minimum", 0.0),
                                            std::make_tuple(key::MaximumReal, "Maximum", 1.0)}) {
        Parameter *bound = makeBound(ParameterKind::Real, key, label, value);
        bound->setRealMinimum(-realLimit);
        bound->setRealMaximum(realLimit);
        applySavedDefault(useSavedDefaults, bound);
        addParameter(bound);
    }
    for (const auto &[key, label, value] :
         {std::make_tuple(key::MinimumInt, "Minimum", 0), std::make_tuple(key::MaximumInt, "Maximum", 100)}) {
        Parameter *bound = makeBound(ParameterKind::Int, key, label, value);
        // The full int range is allowed, which is why execute() does its arithmetic on these
        // bounds in 64 bits.
        bound->setIntMinimum(std::numeric_limits<int>::min());
        bound->setIntMaximum(std::numeric_limits<int>::max());
        applySavedDefault(useSavedDefaults, bound);
        addParameter(bound);
    }
    const QDate today = QDate::currentDate();
    for (const auto &[key, label] :
         {std::make_pair(key::MinimumDate, "Minimum"), std::make_pair(key::MaximumDate, "Maximum")}) {
        Parameter *bound = makeBound(ParameterKind::Date, key, label, today);
        applySavedDefault(useSavedDefaults, bound);
        addParameter(bound);
    }

    auto *format = new Parameter(ParameterKind::Text, QLatin1String(key::DateFormat),
                                 QStringLiteral("Format"), QStringLiteral("yyyy-MM-dd"));
    format->setToolTip(QStringLiteral("The date format.\nClick the ? button for details."));
    applySavedDefault(useSavedDefaults, format);
    addParameter(format);

    auto *values = new Parameter(ParameterKind::Text, QLatin1String(key::TextValues),
                                 QStringLiteral("Values"), QStringLiteral("Value1,Value2"));
    values->setToolTip(QStringLiteral("A comma separated list of values to randomly select from.\n"
                                      "Empty values and repeated values are allowed."));
    applySavedDefault(useSavedDefaults, values);
    addParameter(values);
}

// Tells which options matter for the chosen type, as 1 or 0. Name and seed are not listed because
// they do not depend on the type.
QList<EnabledOption> TransformRandom::parameterEnabledStates() const
{
    const Parameter *type = parameter(key::Type);
    if (!type)
        return {};
    const int index = type->selectedIndex();
    auto on = [index](int wanted) { return index == wanted ? 1 : 0; };
    return {
        {QLatin1String(key::MinimumInt), on(IntegerType)}, {QLatin1String(key::MaximumInt), on(IntegerType)},
        {QLatin1String(key::MinimumReal), on(RealType)},   {QLatin1String(key::MaximumReal), on(RealType)},
        {QLatin1String(key::MinimumDate), on(DateType)},   {QLatin1String(key::MaximumDate), on(DateType)},
        {QLatin1String(key::DateFormat), on(DateType)},    {QLatin1String(key::TextValues), on(TextType)}};
}

Dataset TransformRandom::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *name = parameter(key::NewName);
    const Parameter *typeParameter = parameter(key::Type);
    const Parameter *seed = parameter(key::Seed);
    const Parameter *minReal = parameter(key::MinimumReal);
    const Parameter *maxReal = parameter(key::MaximumReal);
    const Parameter *minInt = parameter(key::MinimumInt);
    const Parameter *maxInt = parameter(key::MaximumInt);
    const Parameter *minDate = parameter(key::MinimumDate);
    const Parameter *maxDate = parameter(key::MaximumDate);
    const Parameter *format = parameter(key::DateFormat);
    const Parameter *textValues = parameter(key::TextValues);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(name && typeParameter && seed && minReal && maxReal && minInt && maxInt && minDate &&
                       maxDate && format && textValues,
                   return out);

    const double realLow = minReal->realValue();
    const double realHigh = maxReal->realValue();
    // Widened to 64 bits before any subtraction: the full int range holds 4294967296 values, more
    // than an int can count.
    const qint64 intLow = minInt->intValue();
    const qint64 intHigh = maxInt->intValue();
    // Julian day numbers rise by one each day, so dates can be drawn as whole numbers and turned
    // back afterwards.
    const qint64 dayLow = minDate->dateValue().toJulianDay();
    const qint64 dayHigh = maxDate->dateValue().toJulianDay();
    const QString dateFormat = format->stringValue();
    const int type = typeParameter->selectedIndex();

    bool boundsValid = true;
    // These stay null for the text type. That type also leaves boundsValid true, so the warning
    // below reads the labels only after both were set.
    const Parameter *lowParameter = nullptr;
    const Parameter *highParameter = nullptr;
    if (type == RealType) {
        // The test is strict for all three ranges: equal bounds are refused as well, and each row
        // then gets the error text.
        boundsValid = realLow < realHigh;
        lowParameter = minReal;
        highParameter = maxReal;
    } else if (type == IntegerType) {
        boundsValid = intLow < intHigh;
        lowParameter = minInt;
        highParameter = maxInt;
    } else if (type == DateType) {
        boundsValid = dayLow < dayHigh;
        lowParameter = minDate;
        highParameter = maxDate;
    }
    if (!boundsValid)
        addWarning(QStringLiteral("'%1' is greater than '%2'").arg(lowParameter->label(), highParameter->label()));
    // Splitting keeps empty parts and spaces and gives at least one entry, so first() is valid for
    // the text type. Repeats raise the odds: "a,a,b" picks a about two times in three.
    QStringList values;
    if (type == TextType)
        values = textValues->stringValue().split(QLatin1Char(','));

    // The draws depend on their order, so they are made in row order here; turning them into
    // texts, the dear part, runs by ranges of rows on the cores.
    InputTable source(inputs.first());
    const Dataset &input = source.table();
    const int rows = input.rowCount();
    // A single text needs no draw, since each row gets it. When this is false both vectors stay
    // empty.
    const bool drawn = boundsValid && !(type == TextType && values.size() == 1);
    std::vector<double> reals;
    std::vector<qint64> wholes;
    if (drawn) {
        // The same seed, options and row count give the same column again. Changing the order or
        // number of draws would change the results of stored documents.
        QRandomGenerator generator(quint32(seed->intValue()));
        if (type == RealType) {
            // generateDouble() gives 0 up to but not including 1. Between 10 and 20, a draw of
            // 0.25 becomes 0.25 * 10 + 10 = 12.5.
            reals.resize(size_t(rows));
            for (double &value : reals)
                value = generator.generateDouble() * (realHigh - realLow) + realLow;
        } else {
            // The span counts both ends, so 1 to 6 has 6 values and both 1 and 6 can come up. For
            // texts it is the length of the list, and the draw is an index from 0.
            const quint64 span = type == IntegerType ? quint64(intHigh - intLow + 1)
                                 : type == DateType  ? quint64(dayHigh - dayLow + 1)
                                                     : quint64(values.size());
            const qint64 low = type == IntegerType ? intLow : type == DateType ? dayLow : 0;
            wholes.resize(size_t(rows));
            for (qint64 &value : wholes)
                value = low + scaleDraw(generator.generate(), span);
        }
    }
    const QString invalid = QStringLiteral("Error: min >= max");
    // The outer function hands out a row function with its own locale, number texts and choices.
    // The drawn numbers are shared by reference, which works because they are complete by now and
    // are only read, each at its own row.
    out = FormatSupport::withColumnByRanges(*this, source, [&] {
        // Copies of their own, so that the threads share no count of references.
        return [&, locale = QLocale(), doubles = DoubleTexts(), choices = DerivedColumnSupport::ownCopies(values),
                invalidText = DerivedColumnSupport::ownCopy(invalid)](int r) {
            // This must come before the lookups below, as nothing was drawn and the vectors are
            // empty. Valid bounds here mean the list had a single text.
            if (!drawn)
                return boundsValid ? choices.first() : invalidText;
            if (type == RealType)
                return doubles.text(reals[size_t(r)]);
            if (type == IntegerType)
                return formatIntegerWithLocale(locale, wholes[size_t(r)]);
            if (type == DateType)
                return QDate::fromJulianDay(wholes[size_t(r)]).toString(dateFormat);
            return choices.at(int(wholes[size_t(r)]));
        };
    });
    const ColumnIndex last = out.lastColumnIndex();

    // An empty name leaves the new column with the name it already has.
    if (!name->stringValue().isEmpty())
        out.setColumnName(last, name->stringValue());
    setResultMessage(QStringLiteral("1 col added"));
    return out;
}

// Before version 78 the largest whole number was stored one past the largest drawn.
void TransformRandom::upgradeStoredOption(QString &key, QString &value, int version) const
{
    // Newer documents and all other options pass through unchanged.
    if (version >= 78 || key != QLatin1String("Maximum_Int"))
        return;
    bool ok = false;
    const int maximum = percentDecode(value).toInt(&ok);
    // A stored 101 becomes 100, so an old document keeps its range. Text that is no whole number
    // stays as it is, and the smallest int is left alone because subtracting 1 would overflow.
    if (ok && maximum > std::numeric_limits<int>::min())
        value = QString::number(maximum - 1);
}
