// The operations of Calculate: their stored names and menu order, the texts of a row's failures,
// and CalculateEvaluator, which turns the cells of one or two values into a row's cell. Cells are
// read through their views without a copy of their texts, and a constant is read once.
#include "transforms/column/CalculateOperations.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/EditDistance.h"
#include "data/NumberReader.h"
#include "data/StaticTexts.h"
#include "data/TextHelpers.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

namespace Op = CalculateOperation;

// Indexed by operation id, so the order has to follow the ids. These texts are also what
// calculateOperationFromName compares with: a changed text would no longer be found under its old
// spelling and would be read as Add.
const char *const storedTexts[CalculateOperation::count] = {
    "+ Add",        "- Subtract",      "* Multiply",      "/ Divide",        "^ Power",
    "Abs",          "Ceiling",         "Floor",           "Round",           "Sign",
    "Increment",    "Decrement",       "DayOfWeek",       "DayOfMonth",      "DayOfYear",
    "Month",        "Year",            "MSecsToDateTime", "DateTimeToMSecs", "Length",
    "Log10",        "Ln",              "% Modulus",       "WeekOfYear",      "DateToJulianDay",
    "LevDistance",  "Maximum",         "Minimum",         "Or",              "And",
    "Xor",          "Log2",            "IndexOf",         "LastIndexOf",     "JulianDayToDate",
    "Quarter",      "WordCount",       "DaysInMonth",     "DaysInYear",      "Occurrences",
    "MSecsToTime",  "TimeToMSecs",     "AndBitwise",      "OrBitwise",       "XorBitwise"};

// The menu: the six symbol operations, then a fixed order of the named ones.
const int menuOrder[CalculateOperation::count] = {
    Op::Add,        Op::Subtract,        Op::Multiply,    Op::Divide,      Op::Power,       Op::Modulus,
    Op::Abs,        Op::And,             Op::AndBitwise,  Op::Ceiling,     Op::DateTimeToMSecs,
    Op::DateToJulianDay, Op::DaysInMonth, Op::DaysInYear, Op::DayOfWeek,   Op::DayOfMonth,  Op::DayOfYear,
    Op::Decrement,  Op::Floor,           Op::Increment,   Op::IndexOf,     Op::JulianDayToDate,
    Op::LastIndexOf, Op::Length,         Op::LevDistance, Op::Log10,       Op::Log2,        Op::Ln,
    Op::Maximum,    Op::Minimum,         Op::Month,       Op::MSecsToDateTime, Op::MSecsToTime,
    Op::Occurrences, Op::Or,             Op::OrBitwise,   Op::Quarter,     Op::Round,       Op::Sign,
    Op::TimeToMSecs, Op::WeekOfYear,     Op::WordCount,   Op::Xor,         Op::XorBitwise,  Op::Year};

// The wordings of one kind of failure: what the row's cell shows, and the message for a value that
// is a constant or comes from a column.
struct FailureTexts
{
    const char *cell;
    const char *constantMessage;
    // Takes the column's name in addition to the row, so its markers are numbered differently from
    // those of the constant message.
    const char *columnMessage;
    // Whether %1 of the messages is the value's text; otherwise they name only the column and row.
    bool namesValue;
};

// The table is indexed by the numeric value of the kind, so its entries must stay in the order of
// CalculateFailureKind, and a new kind needs an entry at the same position.
const FailureTexts &failureTexts(CalculateFailureKind kind)
{
    static const FailureTexts texts[] = {
        {"Error: ISO datetime expected", "'%1' is not a valid ISO datetime at row %2",
         "'%1' is not a valid ISO datetime in column '%2' at row %3", true},
        {"Error: integer expected", "'%1' is not a valid integer value for msecs at row %2",
         "'%1' is not a valid integer value for msecs in column '%2' at row %3", true},
        {"Error: msecs since epoch expected", "'%1' is not valid msecs since epoch at row %2",
         "'%1' is not valid msecs since epoch in column '%2' at row %3", true},
        {"Error: h:m:s(.z) time expected", "'%1' is not a valid time at row %2",
         "'%1' is not a valid time in column '%2' at row %3", true},
        {"Error: integer expected", "'%1' integer msecs expected at row %2",
         "'%1' integer msecs expected in column '%2' at row %3", true},
        {"Error: integer out of expected range", "'%1' msecs out of range at row %2",
         "'%1' msecs out of range in column '%2' at row %3", true},
        {"Error: integer expected", "'%1' is not a valid integer expected for msecs at row %2",
         "'%1' is not a valid integer expected for msecs in column '%2' at row %3", true},
        {"Error: Julian days expected", "'%1' is not a valid Julian day at row %2",
         "'%1' is not a valid Julian day in column '%2' at row %3", true},
        {"Error: Date out of range",
         "'%1' is out of range to represent a Julian day as an ISO date at row %2",
         "'%1' is out of range to represent a Julian day as an ISO date in column '%2' at row %3",
         true},
        {"Error: invalid operation", "Operation not valid on date '%1' at row %2",
         "Operation not valid on date '%1' in column '%2' at row %3", true},
        {"Error: date expected", "'%1' is not a valid date at row %2",
         "'%1' is not a valid date in column '%2' at row %3", true},
        {"Error: number expected", "'%1' is not a number at row %3",
         "'%1' is not a number in column '%2' at row %3", true},
        {"Error: >0 expected", "'%1' <= 0 at row %2", "'%1' <= 0 in column '%2' at row %3", true},
        {"Error: integer expected", "'%1' is not an integer at row %2",
         "'%1' is not an integer in column '%2' at row %3", true},
        {"Error: invalid operation", "'%1' is not an integer at row %2",
         "'%1' is not an integer in column '%2' at row %3", true},
        {"Error: boolean expected", "'%1' is not a valid value for this operation at row %2",
         "'%1' is not a valid value for this operation in column '%2' at row %3", true},
        {"Error: number expected", "'%1' is not a valid value for this operation at row %2",
         "'%1' is not a valid value for this operation in column '%2' at row %3", true},
        {"Error: invalid operation", "Operation not valid on 2 dates at row %1",
         "Operation not valid on 2 dates at row %1", false},
        {"Error: invalid operation", "Operation not valid on a date at row %1",
         "Operation not valid on a date in column '%1' at row %2", false},
        {"Error: divide by 0", "Divide by 0 at row %1", "Divide by 0 in column '%1' at row %2",
         false},
        {"Error: invalid operation", "Modulus by 0 at row %1",
         "Modulus by 0 in column '%1' at row %2", false},
    };
    return texts[int(kind)];
}

// Puts the error text in the cell and notes which value (0 for the first, 1 for the second) caused
// it. With two failures the cell shows the text of the later one, while both are kept for the
// messages; the check on the count keeps the writes inside the two entries.
void fail(CalculateRowResult &result, CalculateFailureKind kind, int value)
{
    result.text = CalculateEvaluator::failureCellText(kind);
    if (result.failureCount < 2)
        result.failures[result.failureCount++] = CalculateFailure{kind, value};
}

QString realText(const QLocale &locale, double value)
{
    return sharedNumberText(locale, value);
}

QString integerText(const QLocale &locale, qint64 value)
{
    return sharedIntegerText(locale, value);
}

// Two or more digits, zero-padded on the left.
QString padded(qint64 value, int width)
{
    // The width is a minimum: with a width of 2, 5 becomes "05" and 125 stays "125", which is how
    // hours above 99 keep all their digits.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// "h:m" or "h:m:s" with an optional ".fraction" of a second; hours have no upper bound. The parts
// are read where they are: only a fraction is copied, to be read as "0.fraction".
bool readTime(QStringView text, qint64 &milliseconds)
{
    // One or two colons are accepted. Without any the text is not a time, and a third one is
    // refused below. The output parameter is written only on success.
    const qsizetype firstColon = text.indexOf(QLatin1Char(':'));
    if (firstColon < 0)
        return false;
    const qsizetype secondColon = text.indexOf(QLatin1Char(':'), firstColon + 1);
    if (secondColon >= 0 && text.indexOf(QLatin1Char(':'), secondColon + 1) >= 0)
        return false;
    bool ok = false;
    const int hours = parseInt(text.left(firstColon), false, false, &ok);
    if (!ok)
        return false;
    const QStringView minutesText = secondColon < 0 ? text.mid(firstColon + 1)
                                                    : text.mid(firstColon + 1, secondColon - firstColon - 1);
    const int minutes = parseInt(minutesText, false, false, &ok);
    if (!ok)
        return false;
    int seconds = 0;
    qint64 millis = 0;
    if (secondColon >= 0) {
        const QStringView secondsText = text.mid(secondColon + 1);
        const qsizetype point = secondsText.indexOf(QLatin1Char('.'));
        // A second point in the seconds is refused here, before the text is split at the first
        // one.
        if (point >= 0 && secondsText.indexOf(QLatin1Char('.'), point + 1) >= 0)
            return false;
        seconds = parseInt(point < 0 ? secondsText : secondsText.left(point), false, false, &ok);
        if (!ok)
            return false;
        if (point >= 0) {
            const QStringView fractionText = secondsText.mid(point + 1);
            // The digits after the point are read as a decimal fraction and not as a count of
            // milliseconds, so ".5" means 500 and ".05" means 50.
            QString fractionNumber = QStringLiteral("0.");
            fractionNumber.append(fractionText.data(), int(fractionText.size()));
            const double fraction = parseDouble(fractionNumber, false, false, &ok);
            if (!ok)
                return false;
            // Rounds to the nearest millisecond: .1234 gives 123 and .1236 gives 124. The
            // condition below is written so that a NaN fails it as well, and a fraction that
            // rounds up to 1000 is refused because it no longer fits in the milliseconds.
            const double scaled = std::floor(fraction * 1000.0 + 0.5);
            if (!(scaled >= 0 && scaled <= 999))
                return false;
            millis = qint64(scaled);
        }
    }
    // Minutes and seconds have to lie in 0 to 59; hours just must not be negative.
    if (hours < 0 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return false;
    // Widened to 64 bits before multiplying, since hours beyond 596 would overflow 32 bits.
    // "1:02:03.5" gives 3600000 + 120000 + 3000 + 500 = 3723500.
    milliseconds = qint64(hours) * 3600000 + qint64(minutes) * 60000 + qint64(seconds) * 1000 + millis;
    return true;
}

// The 32-bit results of the rounding operations, or the equal real when they fall outside.
QString roundedText(const QLocale &locale, double value)
{
    // The range is checked while the value is still a double, because converting a double that
    // does not fit an integer type is undefined. A NaN fails both comparisons and is written as a
    // real.
    if (value >= double(std::numeric_limits<int>::min())
        && value <= double(std::numeric_limits<int>::max()))
        return integerText(locale, qint64(value));
    return realText(locale, value);
}

// Gives 0 for a NaN as well, since neither comparison holds.
int signOf(double value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

} // namespace

// Gives an empty string for an id outside the table, so an unknown id never reads past its end.
QString calculateOperationName(int id)
{
    if (id < 0 || id >= CalculateOperation::count)
        return QString();
    return QLatin1String(storedTexts[id]);
}

QStringList calculateOperationNames()
{
    QStringList names;
    names.reserve(CalculateOperation::count);
    for (int id : menuOrder)
        names.append(calculateOperationName(id));
    return names;
}

int calculateOperationFromName(const QString &text)
{
    // Searches the ids listed in menuOrder, so an operation left out of that list could not be
    // found by its name either. The comparison is exact, including case and the leading symbol,
    // and a text that matches nothing gives Add.
    for (int id : menuOrder) {
        if (text == QLatin1String(storedTexts[id]))
            return id;
    }
    return Op::Add;
}

// Decides whether evaluate uses the second value. An operation missing from this list is evaluated
// as one of a single value, where it ends in a failure instead of a result.
bool isBinaryCalculateOperation(int id)
{
    switch (id) {
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::Power:
    case Op::Modulus:
    case Op::LevDistance:
    case Op::Maximum:
    case Op::Minimum:
    case Op::Or:
    case Op::And:
    case Op::Xor:
    case Op::IndexOf:
    case Op::LastIndexOf:
    case Op::Occurrences:
    case Op::AndBitwise:
    case Op::OrBitwise:
    case Op::XorBitwise:
        return true;
    default:
        return false;
    }
}

QString calculateOperationSymbol(int id)
{
    const QString name = calculateOperationName(id);
    // Relies on the five symbol operations up to Power having the lowest ids; Modulus has a higher
    // id and is named separately. For these the part before the space is returned, as in "+" for
    // "+ Add", and the others give their whole name.
    if (id <= Op::Power || id == Op::Modulus)
        return name.section(QLatin1Char(' '), 0, 0);
    return name;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A cell's text handed to a reader that has a form for a QString and one for a view: the QString
// itself where the cell is held as one (as it was read before views, with no copy made), else the
// characters where they are.
template <typename Read>
decltype(auto) readCell(const CellView &cell, Read &&read)
{
    if (cell.slot() == CellView::heldElsewhere)
        return cell.withText(std::forward<Read>(read));
    return read(cell.chars());
}

} // namespace

// Reads a constant in every form an operation may ask for, each with its own success flag, because
// the operand does not know the operation. The options passed to the parsers have to match those
// in the methods below, or a constant would be read differently from a cell with the same text.
void CalculateEvaluator::Operand::fix(const QString &text, const QString &dateFormat)
{
    m_dateFormat = dateFormat;
    m_number = parseDoubleWithLocale(m_locale, text, false, true, &m_numberOk);
    m_whole = parseLongLongWithLocale(m_locale, text, false, true, &m_wholeOk);
    m_count = parseLongLongWithLocale(m_locale, text, false, false, &m_countOk);
    m_integer = parseIntWithLocale(m_locale, text, false, false, &m_integerOk);
    m_boolean = parseBool(text, true, &m_booleanOk);
    if (!dateFormat.isEmpty())
        m_date = parseDate(text, dateFormat);
    // From here on the reading methods return the stored results and ignore the cell they are
    // given.
    m_fixed = true;
}

bool CalculateEvaluator::Operand::sharedNumber(const CellView &cell, int &value) const
{
    // Known by where its text is kept, whose storage (rarely in the cache for numbers in random
    // order) is then not read. Where the locale writes digits as they are, every reading below
    // reads such plain digits as their value.
    return m_plainDigits && StaticTexts::numberAt(cell, value);
}

// The order of the three ways is the same in the number readers below: the stored constant, then a
// number known from where its text is kept, and parsing the characters last. The flag is set on
// each path, so callers need not rely on its earlier value.
double CalculateEvaluator::Operand::number(const CellView &cell, bool *ok) const
{
    if (m_fixed) {
        *ok = m_numberOk;
        return m_number;
    }
    int shared = 0;
    if (sharedNumber(cell, shared)) {
        *ok = true;
        return shared;
    }
    return parseDoubleWithLocale(m_locale, cell.chars(), false, true, ok);
}

// Keeps all 64 bits, which a double cannot: 9007199254740993 read through number would come out as
// 9007199254740992.
qint64 CalculateEvaluator::Operand::wholeNumber(const CellView &cell, bool *ok) const
{
    if (m_fixed) {
        *ok = m_wholeOk;
        return m_whole;
    }
    int shared = 0;
    if (sharedNumber(cell, shared)) {
        *ok = true;
        return shared;
    }
    return parseLongLongWithLocale(m_locale, cell.chars(), false, true, ok);
}

// Differs from wholeNumber in the last option given to the parser. The conversions from
// milliseconds and Julian days use this one.
qint64 CalculateEvaluator::Operand::wholeCount(const CellView &cell, bool *ok) const
{
    if (m_fixed) {
        *ok = m_countOk;
        return m_count;
    }
    int shared = 0;
    if (sharedNumber(cell, shared)) {
        *ok = true;
        return shared;
    }
    return parseLongLongWithLocale(m_locale, cell.chars(), false, false, ok);
}

// The 32-bit reading, used for days added to a date and for the modulus and bitwise operations.
int CalculateEvaluator::Operand::integer(const CellView &cell, bool *ok) const
{
    if (m_fixed) {
        *ok = m_integerOk;
        return m_integer;
    }
    int shared = 0;
    if (sharedNumber(cell, shared)) {
        *ok = true;
        return shared;
    }
    return parseIntWithLocale(m_locale, cell.chars(), false, false, ok);
}

bool CalculateEvaluator::Operand::boolean(const CellView &cell, bool *ok) const
{
    if (m_fixed) {
        *ok = m_booleanOk;
        return m_boolean;
    }
    // There is no shortcut through sharedNumber here: the characters are read for each cell that
    // is not a constant.
    return parseBool(cell.chars(), true, ok);
}

// An unreadable text gives an invalid date, which callers have to test since there is no separate
// flag. It is meant for operands with a date format; hasDate tells whether there is one.
QDate CalculateEvaluator::Operand::date(const CellView &cell) const
{
    if (m_fixed)
        return m_date;
    return readCell(cell, [&](const auto &text) { return parseDate(text, m_dateFormat); });
}

// ---------------------------------------------------------------------------------------------

CalculateEvaluator::CalculateEvaluator(int operation, const CalculateValue &value1,
                                       const CalculateValue &value2)
    : m_operation(operation), m_binary(isBinaryCalculateOperation(operation))
{
    m_values[0] = value1;
    m_values[1] = value2;
    for (int i = 0; i < 2; ++i) {
        // Constants are parsed once here so that evaluate does not repeat it for every row.
        // Operations on the text itself, such as Length or IndexOf, still read the cell views, so
        // the caller has to pass a constant's text there too.
        if (m_values[i].isConstant)
            m_operands[i].fix(m_values[i].constant, m_values[i].dateFormat);
        else
            m_operands[i].setDateFormat(m_values[i].dateFormat);
    }
}

// The text depends on the kind alone, not on the value or the row, so it can be had without an
// evaluator.
QString CalculateEvaluator::failureCellText(CalculateFailureKind kind)
{
    return QLatin1String(failureTexts(kind).cell);
}

// Builds the full message for a failure that evaluate recorded. The text is the one of the value
// that failed, and the row is printed as given, so the caller decides where counting starts.
QString CalculateEvaluator::failureMessage(const CalculateFailure &failure, const QString &text,
                                           int row) const
{
    const FailureTexts &texts = failureTexts(failure.kind);
    const CalculateValue &value = m_values[failure.value == 1 ? 1 : 0];
    const QString rowText = QString::number(row);
    // The multi-argument arg() substitutes in one pass, so a "%" inside a cell stays as it is.
    if (texts.namesValue) {
        // Arguments fill the markers in rising order of their numbers, so a message with %1 and %3
        // still receives the text and then the row.
        if (value.isConstant)
            return QLatin1String(texts.constantMessage).arg(text, rowText);
        return QLatin1String(texts.columnMessage).arg(text, value.columnName, rowText);
    }
    // A failure on two dates belongs to both values, so no column is named and the row is the
    // single argument, even when the first value is a column.
    if (value.isConstant || failure.kind == CalculateFailureKind::InvalidOnTwoDates)
        return QLatin1String(texts.constantMessage).arg(rowText);
    return QLatin1String(texts.columnMessage).arg(value.columnName, rowText);
}

// Clears the outcome of the previous row first, so one result object can be reused for many rows.
// An empty text without failures is a valid outcome, for example when IndexOf finds nothing.
void CalculateEvaluator::evaluate(const CellView &v1, const CellView &v2, CalculateRowResult &result) const
{
    result.failureCount = 0;
    result.text.clear();
    if (m_binary)
        evaluateBinary(v1, v2, result);
    else
        evaluateUnary(v1, result);
}

// The operations in this switch read the cell in their own way whether or not a date format is
// set. The remaining ones mean different things for dates and numbers, and the format decides
// which of the two methods takes them.
void CalculateEvaluator::evaluateUnary(const CellView &v, CalculateRowResult &result) const
{
    switch (m_operation) {
    case Op::Length:
        result.text = integerText(m_locale, v.size());
        return;
    case Op::WordCount:
        // The words and the date-time below are read by readers of a QString alone.
        result.text = integerText(m_locale, v.withText([](const QString &text) { return countWords(text); }));
        return;
    case Op::DateTimeToMSecs: {
        const QDateTime dateTime = v.withText(
            [](const QString &text) { return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs); });
        // Surrounding blanks are trimmed before reading. A text without an offset from UTC is
        // taken as local time, which MSecsToDateTime matches by writing local time without an
        // offset.
        if (!dateTime.isValid())
            fail(result, CalculateFailureKind::IsoDateTimeExpected, 0);
        else
            result.text = integerText(m_locale, dateTime.toMSecsSinceEpoch());
        return;
    }
    case Op::MSecsToDateTime: {
        bool ok = false;
        const qint64 n = m_operands[0].wholeCount(v, &ok);
        // Two separate failures: a text that is not a whole number, and a number for which no
        // valid date-time exists.
        if (!ok) {
            fail(result, CalculateFailureKind::MSecsIntegerExpected, 0);
            return;
        }
        const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(n);
        if (!dateTime.isValid()) {
            fail(result, CalculateFailureKind::MSecsSinceEpochExpected, 0);
            return;
        }
        // The C locale keeps the digits ASCII whatever the user's locale.
        result.text = QLocale::c().toString(dateTime, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        return;
    }
    case Op::TimeToMSecs: {
        qint64 milliseconds = 0;
        if (readTime(v.chars(), milliseconds))
            result.text = integerText(m_locale, milliseconds);
        else
            fail(result, CalculateFailureKind::TimeExpected, 0);
        return;
    }
    case Op::MSecsToTime: {
        bool ok = false;
        const qint64 n = m_operands[0].wholeCount(v, &ok);
        if (!ok) {
            fail(result, CalculateFailureKind::TimeIntegerExpected, 0);
            return;
        }
        // Negative durations and those above the limit are refused, while the limit itself is
        // still accepted.
        if (n < 0 || n > Q_INT64_C(1000000000000000)) {
            fail(result, CalculateFailureKind::TimeOutOfRange, 0);
            return;
        }
        // Takes off the largest unit first and carries the remainder on. For 90061001 that is 1
        // day, 1 hour, 1 minute, 1 second and 1 millisecond.
        const qint64 days = n / 86400000;
        qint64 rest = n % 86400000;
        const qint64 hour = rest / 3600000;
        rest %= 3600000;
        const qint64 minute = rest / 60000;
        rest %= 60000;
        const qint64 second = rest / 1000;
        const qint64 millisecond = rest % 1000;
        // Days are folded into the hours, so 90061001 is written as "25:01:01.001". The fraction
        // is left out when it is 0 and otherwise has three digits, which readTime reads back to
        // the same milliseconds.
        QString text = padded(days * 24 + hour, 2) + QLatin1Char(':') + padded(minute, 2)
                       + QLatin1Char(':') + padded(second, 2);
        if (millisecond > 0)
            text += QLatin1Char('.') + padded(millisecond, 3);
        result.text = text;
        return;
    }
    case Op::JulianDayToDate: {
        bool ok = false;
        const qint64 n = m_operands[0].wholeCount(v, &ok);
        if (!ok) {
            fail(result, CalculateFailureKind::JulianIntegerExpected, 0);
            return;
        }
        const QDate date = QDate::fromJulianDay(n);
        if (!date.isValid()) {
            fail(result, CalculateFailureKind::JulianDaysExpected, 0);
            return;
        }
        // A valid date can still have no ISO text, as that form covers the years 0 to 9999 alone;
        // hence the second check. Day 2451545 gives "2000-01-01".
        const QString text = date.toString(Qt::ISODate);
        if (text.isEmpty())
            fail(result, CalculateFailureKind::JulianOutOfRange, 0);
        else
            result.text = text;
        return;
    }
    default:
        break;
    }
    if (m_operands[0].hasDate())
        evaluateUnaryDate(v, result);
    else
        evaluateUnaryNumber(v, result);
}

void CalculateEvaluator::evaluateUnaryDate(const CellView &v, CalculateRowResult &result) const
{
    // These operations make no sense for any date, so they fail before the cell is read. An
    // unreadable date is therefore reported as an invalid operation here and not as a missing
    // date.
    switch (m_operation) {
    case Op::Abs:
    case Op::Ceiling:
    case Op::Floor:
    case Op::Round:
    case Op::Sign:
    case Op::Log10:
    case Op::Ln:
    case Op::Log2:
        fail(result, CalculateFailureKind::InvalidOnDate, 0);
        return;
    default:
        break;
    }
    const QDate date = m_operands[0].date(v);
    if (!date.isValid()) {
        fail(result, CalculateFailureKind::DateExpected, 0);
        return;
    }
    const QString &format = m_operands[0].dateFormat();
    switch (m_operation) {
    case Op::Increment:
        // Date results are written in the format the operand was read with, and stepping by days
        // crosses month and year ends correctly.
        result.text = formatDateWithFormat(date.addDays(1), format);
        return;
    case Op::Decrement:
        result.text = formatDateWithFormat(date.addDays(-1), format);
        return;
    case Op::DayOfWeek:
        result.text = integerText(m_locale, date.dayOfWeek());
        return;
    case Op::DayOfMonth:
        result.text = integerText(m_locale, date.day());
        return;
    case Op::DayOfYear:
        result.text = integerText(m_locale, date.dayOfYear());
        return;
    case Op::Month:
        result.text = integerText(m_locale, date.month());
        return;
    case Op::Year:
        result.text = integerText(m_locale, date.year());
        return;
    case Op::WeekOfYear: {
        int year = 0;
        // The ISO week can belong to a neighbouring year, so the year is taken from the same call
        // and not from the date. 1 January 2021 lies in week 53 of 2020 and gives "2020,53".
        const int week = date.weekNumber(&year);
        result.text = padded(year, 4) + QLatin1Char(',') + padded(week, 2);
        return;
    }
    case Op::DateToJulianDay:
        result.text = integerText(m_locale, date.toJulianDay());
        return;
    case Op::Quarter:
        // Integer division groups the months by three: August gives (8 - 1) / 3 + 1 = 3.
        result.text = integerText(m_locale, (date.month() - 1) / 3 + 1);
        return;
    case Op::DaysInMonth:
        result.text = integerText(m_locale, date.daysInMonth());
        return;
    case Op::DaysInYear:
        result.text = integerText(m_locale, date.daysInYear());
        return;
    default:
        fail(result, CalculateFailureKind::InvalidOnDate, 0);
        return;
    }
}

void CalculateEvaluator::evaluateUnaryNumber(const CellView &v, CalculateRowResult &result) const
{
    // Reached when the operand has no date format. Operations that need a date fail at once,
    // whatever the cell contains.
    switch (m_operation) {
    case Op::DayOfWeek:
    case Op::DayOfMonth:
    case Op::DayOfYear:
    case Op::Month:
    case Op::Year:
    case Op::WeekOfYear:
    case Op::DateToJulianDay:
    case Op::Quarter:
    case Op::DaysInMonth:
    case Op::DaysInYear:
        fail(result, CalculateFailureKind::DateExpected, 0);
        return;
    default:
        break;
    }
    const Operand &operand = m_operands[0];
    bool ok = false;
    const double x = operand.number(v, &ok);
    if (!ok) {
        fail(result, CalculateFailureKind::NumberExpected, 0);
        return;
    }
    bool whole = false;
    // The value is read a second time as a 64-bit integer. Where that succeeds the operations
    // below work on n, which is exact, and otherwise they fall back on the double x.
    const qint64 n = operand.wholeNumber(v, &whole);
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    switch (m_operation) {
    case Op::Abs:
        // The 64-bit range has no positive counterpart of its lowest value: that one is real.
        result.text = whole && n != lowest ? integerText(m_locale, n < 0 ? -n : n) : realText(m_locale, std::fabs(x));
        return;
    case Op::Ceiling:
        // A whole number is already its own ceiling and is written unchanged, even beyond 32 bits;
        // the limit in roundedText applies to values read as reals. The same holds for Floor and
        // Round.
        result.text = whole ? integerText(m_locale, n) : roundedText(m_locale, std::ceil(x));
        return;
    case Op::Floor:
        result.text = whole ? integerText(m_locale, n) : roundedText(m_locale, std::floor(x));
        return;
    case Op::Round:
        // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2. std::round would
        // give -3 for the latter.
        result.text = whole ? integerText(m_locale, n) : roundedText(m_locale, std::floor(x + 0.5));
        return;
    case Op::Sign:
        result.text = integerText(m_locale, whole ? (n > 0 ? 1 : (n < 0 ? -1 : 0)) : signOf(x));
        return;
    case Op::Increment:
        // Adding 1 to the highest 64-bit value would overflow, which is undefined for signed
        // integers, so that value takes the path through the double. Decrement does the same at
        // the lowest value.
        result.text = whole && n != highest ? integerText(m_locale, n + 1) : realText(m_locale, x + 1);
        return;
    case Op::Decrement:
        result.text = whole && n != lowest ? integerText(m_locale, n - 1) : realText(m_locale, x - 1);
        return;
    case Op::Log10:
    case Op::Ln:
    case Op::Log2: {
        const double value = whole ? double(n) : x;
        // For a real the test is negated instead of written as x <= 0, so that a NaN is refused
        // too.
        if (whole ? n < 1 : !(x > 0)) {
            fail(result, CalculateFailureKind::NotAboveZero, 0);
            return;
        }
        const double logarithm = m_operation == Op::Log10 ? std::log10(value)
                                 : m_operation == Op::Ln  ? std::log(value)
                                                      : std::log2(value);
        result.text = realText(m_locale, logarithm);
        return;
    }
    default:
        fail(result, CalculateFailureKind::NumberExpected, 0);
        return;
    }
}

// Reads both values as 32-bit integers for the modulus and bitwise operations. It stops at the
// first that fails, so at most one failure is recorded, and b must not be used when the result is
// false.
bool CalculateEvaluator::readIntegers(const CellView &s1, const CellView &s2, int &a, int &b,
                                      CalculateRowResult &result) const
{
    bool ok = false;
    a = m_operands[0].integer(s1, &ok);
    if (!ok) {
        fail(result, CalculateFailureKind::IntegerExpected, 0);
        return false;
    }
    b = m_operands[1].integer(s2, &ok);
    if (!ok) {
        fail(result, CalculateFailureKind::IntegerExpected, 1);
        return false;
    }
    return true;
}

void CalculateEvaluator::evaluateBinary(const CellView &s1, const CellView &s2,
                                        CalculateRowResult &result) const
{
    switch (m_operation) {
    case Op::LevDistance:
        result.text = s1.withText([&](const QString &a) {
            return s2.withText([&](const QString &b) { return integerText(m_locale, editDistance(a, b)); });
        });
        return;
    case Op::IndexOf: {
        // The first value is searched for in the second, and positions count from 1: "an" in
        // "banana" gives 2. When it is not found, the cell stays empty and no failure is recorded.
        const qsizetype position = s2.chars().indexOf(s1.chars());
        if (position >= 0)
            result.text = integerText(m_locale, position + 1);
        return;
    }
    case Op::LastIndexOf: {
        // An empty text is taken to occur last just behind the end, so in "abc" it gives 4. It is
        // handled apart so that the result does not depend on how lastIndexOf treats an empty
        // text.
        if (s1.isEmpty()) {
            result.text = integerText(m_locale, s2.size() + 1);
            return;
        }
        const qsizetype position = s2.chars().lastIndexOf(s1.chars());
        if (position >= 0)
            result.text = integerText(m_locale, position + 1);
        return;
    }
    case Op::Occurrences:
        // Overlapping occurrences count, as QString::count counts them ('aa' three times in
        // 'aaaa').
        if (!s1.isEmpty())
            result.text = integerText(m_locale, s2.chars().count(s1.chars()));
        return;
    default:
        break;
    }

    const Operand &first = m_operands[0];
    const Operand &second = m_operands[1];
    if (first.hasDate() && second.hasDate()) {
        const QDate d1 = first.date(s1);
        const QDate d2 = second.date(s2);
        // Both dates are checked before returning, so a row with two bad dates reports each of
        // them.
        if (!d1.isValid())
            fail(result, CalculateFailureKind::DateExpected, 0);
        if (!d2.isValid())
            fail(result, CalculateFailureKind::DateExpected, 1);
        if (!result.succeeded())
            return;
        switch (m_operation) {
        case Op::Subtract:
            // Counts from the second date to the first, which is the first minus the second: 1
            // March 2024 minus 28 February 2024 gives 2.
            result.text = integerText(m_locale, d2.daysTo(d1));
            return;
        case Op::Maximum:
            // The two operands may have different date formats; the result uses that of the first,
            // whichever date is chosen.
            result.text = formatDateWithFormat(d2 > d1 ? d2 : d1, first.dateFormat());
            return;
        case Op::Minimum:
            result.text = formatDateWithFormat(d2 < d1 ? d2 : d1, first.dateFormat());
            return;
        default:
            fail(result, CalculateFailureKind::InvalidOnTwoDates, 0);
            return;
        }
    }
    // Just the first value is a date here. It is checked before the operation, so a bad date is
    // reported even when the operation would not be valid either.
    if (first.hasDate()) {
        const QDate d1 = first.date(s1);
        if (!d1.isValid()) {
            fail(result, CalculateFailureKind::DateExpected, 0);
            return;
        }
        if (m_operation == Op::Add || m_operation == Op::Subtract) {
            bool ok = false;
            const int days = second.integer(s2, &ok);
            if (!ok) {
                fail(result, CalculateFailureKind::DaysIntegerExpected, 1);
                return;
            }
            // Widened before the sign is changed, because the lowest 32-bit value has no positive
            // counterpart in 32 bits.
            const qint64 step = m_operation == Op::Add ? qint64(days) : -qint64(days);
            result.text = formatDateWithFormat(d1.addDays(step), first.dateFormat());
            return;
        }
        fail(result, CalculateFailureKind::InvalidOnDateAndNumber, 0);
        return;
    }
    // Handled before the numeric reading below, which would refuse texts that are valid booleans
    // but not numbers.
    if (m_operation == Op::Or || m_operation == Op::And || m_operation == Op::Xor) {
        bool ok1 = false;
        bool ok2 = false;
        const bool b1 = first.boolean(s1, &ok1);
        const bool b2 = second.boolean(s2, &ok2);
        if (!ok1)
            fail(result, CalculateFailureKind::BooleanExpected, 0);
        if (!ok2)
            fail(result, CalculateFailureKind::BooleanExpected, 1);
        if (!result.succeeded())
            return;
        // Exclusive or is the inequality of the two booleans.
        const bool value = m_operation == Op::Or ? (b1 || b2) : m_operation == Op::And ? (b1 && b2) : (b1 != b2);
        result.text = boolText(value);
        return;
    }

    bool ok1 = false;
    bool ok2 = false;
    const double x1 = first.number(s1, &ok1);
    const double x2 = second.number(s2, &ok2);
    // As with dates, both values are checked before leaving, so two failures can be recorded for
    // one row.
    if (!ok1)
        fail(result, CalculateFailureKind::NumberExpectedForOperation, 0);
    if (!ok2)
        fail(result, CalculateFailureKind::NumberExpectedForOperation, 1);
    if (!result.succeeded())
        return;
    switch (m_operation) {
    case Op::Add:
        result.text = realText(m_locale, x1 + x2);
        return;
    case Op::Subtract:
        result.text = realText(m_locale, x1 - x2);
        return;
    case Op::Multiply:
        result.text = realText(m_locale, x1 * x2);
        return;
    case Op::Divide:
        // Floating-point division by zero would quietly give an infinity or a NaN, so it is caught
        // first. A negative zero compares equal to 0 and is caught as well, and the failure names
        // the second value.
        if (x2 == 0)
            fail(result, CalculateFailureKind::DivideByZero, 1);
        else
            result.text = realText(m_locale, x1 / x2);
        return;
    case Op::Power:
        result.text = realText(m_locale, std::pow(x1, x2));
        return;
    case Op::Maximum:
        result.text = realText(m_locale, x2 > x1 ? x2 : x1);
        return;
    case Op::Minimum:
        result.text = realText(m_locale, x2 <= x1 ? x2 : x1);
        return;
    case Op::Modulus: {
        int a = 0;
        int b = 0;
        // Both values have already passed as numbers at this point, so a failure here concerns a
        // number that cannot be read as a 32-bit integer.
        if (!readIntegers(s1, s2, a, b, result))
            return;
        if (b == 0) {
            fail(result, CalculateFailureKind::ModulusByZero, 1);
            return;
        }
        // In 64 bits the lowest 32-bit value modulo -1 is simply 0 instead of a trap.
        result.text = integerText(m_locale, qint64(a) % qint64(b));
        return;
    }
    case Op::AndBitwise:
    case Op::OrBitwise:
    case Op::XorBitwise: {
        int a = 0;
        int b = 0;
        if (!readIntegers(s1, s2, a, b, result))
            return;
        // Works on the 32-bit patterns: for 6 and 3, And gives 2, Or gives 7 and Xor gives 5. The
        // result is signed, so it is negative when the top bit is set.
        const int value = m_operation == Op::AndBitwise ? (a & b) : m_operation == Op::OrBitwise ? (a | b) : (a ^ b);
        result.text = integerText(m_locale, value);
        return;
    }
    default:
        result.text = realText(m_locale, x1 + x2);
        return;
    }
}
