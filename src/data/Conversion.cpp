// Reading and writing numbers, truth values, dates and times in the default locale or one the
// caller holds. Plain whole numbers and numeric dates are read straight from their characters
// (only those Qt's own reader reads the same); everything else goes through the locale.
#include "data/Conversion.h"

#include "data/CellNumbers.h"
#include "data/FixedText.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace {

inline bool isCurrency(QChar c)
{
    // Of the ASCII characters only the dollar sign is a currency symbol: most texts are told
    // apart without looking their characters up in the tables of Unicode.
    if (c.unicode() < 0x80)
        return c.unicode() == '$';
    return c.category() == QChar::Symbol_Currency;
}

// "nan", "inf" and "-inf" in any case; the text is already trimmed.
bool isNonNumberWord(QStringView text)
{
    const int n = text.size();
    if (n != 3 && n != 4)
        return false;
    return text.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0;
}

QString withoutGroupSeparators(QString text, const QLocale &locale)
{
    text.remove(locale.groupSeparator());
    return text;
}

} // namespace

namespace {

bool hasCurrencySymbol(QStringView text)
{
    const QChar *data = text.data();
    for (int i = 0, n = text.size(); i < n; ++i) {
        if (data[i].unicode() >= 0x24 && isCurrency(data[i]))
            return true;
    }
    return false;
}

} // namespace

void removeCurrencySymbols(QString &text)
{
    const QChar *data = text.constData();
    const int n = text.size();
    int first = -1;
    for (int i = 0; i < n; ++i) {
        if (data[i].unicode() >= 0x24 && isCurrency(data[i])) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return;
    QString result;
    result.reserve(n);
    result.append(data, first);
    for (int i = first + 1; i < n; ++i) {
        if (!isCurrency(data[i]))
            result.append(data[i]);
    }
    text = result;
}

namespace {

// The characters without their currency symbols: the text itself where it has none, else a copy
// made in adjusted.
QStringView withoutCurrency(QStringView value, QString &adjusted)
{
    if (!hasCurrencySymbol(value))
        return value;
    adjusted = value.toString();
    removeCurrencySymbols(adjusted);
    return adjusted;
}

// A whole number of at most fifteen ASCII digits, with an optional minus: read without the
// locale's general parse, in locales that write their digits and minus so; such a number is
// exact as a double. Amounts, counts and ids are mostly of this kind.
Q_ALWAYS_INLINE bool readPlainInteger(const QLocale &locale, const QChar *p, int n, double &value)
{
    if (n == 0 || n > 16)
        return false;
    const bool negative = p[0] == QLatin1Char('-');
    int i = negative ? 1 : 0;
    if (i == n || n - i > 15)
        return false;
    qint64 whole = 0;
    for (; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c < '0' || c > '9')
            return false;
        whole = whole * 10 + (c - '0');
    }
    if (locale.zeroDigit() != QLatin1Char('0') || (negative && locale.negativeSign() != QLatin1Char('-')))
        return false;
    value = negative ? -double(whole) : double(whole);
    return true;
}

// A text that is no plain whole number, read by the locale.
double readInLocale(const QLocale &locale, QStringView text, bool emptyIsOk, bool dropCurrency, bool *ok)
{
    // Most texts need neither trimming nor a currency symbol removed: they are read in place.
    // A copy would touch the shared count of the text, which threads reading the same repeated
    // texts at once would fight over.
    QStringView value = text;
    const int n = int(text.size());
    if (n > 0 && (text.at(0).isSpace() || text.at(n - 1).isSpace()))
        value = text.trimmed();
    if (isNonNumberWord(value)) {
        if (ok)
            *ok = false;
        return 0;
    }
    QString adjusted;
    if (dropCurrency)
        value = withoutCurrency(value, adjusted);
    if (emptyIsOk && value.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool success = false;
    double result = locale.toDouble(value, &success);
    // "+inf" and overflowing texts read as infinite: those are not numbers either.
    if (!success || !std::isfinite(result)) {
        success = false;
        result = 0;
    }
    if (ok)
        *ok = success;
    return result;
}

// A QString's or a view's characters read as a number: the plain whole numbers most cells hold
// inline in each reader, the others by the locale.
template <typename Text>
Q_ALWAYS_INLINE double readDouble(const QLocale &locale, const Text &text, bool emptyIsOk, bool dropCurrency,
                                  bool *ok)
{
    double plain = 0;
    if (readPlainInteger(locale, text.data(), int(text.size()), plain)) {
        if (ok)
            *ok = true;
        return plain;
    }
    return readInLocale(locale, QStringView(text), emptyIsOk, dropCurrency, ok);
}

} // namespace

double parseDoubleWithLocale(const QLocale &locale, const QString &text, bool emptyIsOk, bool dropCurrency,
                             bool *ok)
{
    return readDouble(locale, text, emptyIsOk, dropCurrency, ok);
}

double parseDoubleWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk, bool dropCurrency,
                             bool *ok)
{
    return readDouble(locale, text, emptyIsOk, dropCurrency, ok);
}

double parseDouble(const QString &text, bool emptyIsOk, bool dropCurrency, bool *ok)
{
    return parseDoubleWithLocale(QLocale(), text, emptyIsOk, dropCurrency, ok);
}

namespace {

// Shared steps of the integer readers; returns false when the text already failed.
bool prepareIntegerText(QString &value, const QLocale &locale, bool emptyIsOk, bool dropCurrency, bool *ok,
                        bool *done)
{
    *done = false;
    if (value.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0) {
        if (ok)
            *ok = false;
        *done = true;
        return false;
    }
    if (dropCurrency)
        removeCurrencySymbols(value);
    if (emptyIsOk && value.isEmpty()) {
        if (ok)
            *ok = true;
        *done = true;
        return true;
    }
    const int point = value.lastIndexOf(locale.decimalPoint());
    if (point >= 0) {
        bool zeros = true;
        for (int i = point + 1; i < value.size(); ++i) {
            if (value.at(i) != QLatin1Char('0')) {
                zeros = false;
                break;
            }
        }
        if (zeros)
            value.truncate(point);
    }
    return true;
}

} // namespace

int parseInt(const QString &text, bool emptyIsOk, bool dropCurrency, bool *ok)
{
    return parseIntWithLocale(QLocale(), text, emptyIsOk, dropCurrency, ok);
}

int parseIntWithLocale(const QLocale &locale, const QString &text, bool emptyIsOk, bool dropCurrency,
                       bool *ok)
{
    QString value = text.trimmed();
    bool done = false;
    prepareIntegerText(value, locale, emptyIsOk, dropCurrency, ok, &done);
    if (done)
        return 0;
    return locale.toInt(value, ok);
}

int parseInt(QStringView text, bool emptyIsOk, bool dropCurrency, bool *ok)
{
    return parseIntWithLocale(QLocale(), text, emptyIsOk, dropCurrency, ok);
}

// The steps of prepareIntegerText on the characters where they are: only a text with a currency
// symbol to drop is copied.
namespace {

// The steps of prepareIntegerText on the characters where they are, then the locale's reading
// (toInt or toLongLong): only a text with a currency symbol to drop is copied.
template <typename Integer, typename Read>
Integer readIntegerView(const QLocale &locale, QStringView text, bool emptyIsOk, bool dropCurrency, bool *ok,
                        Read read)
{
    QStringView value = text.trimmed();
    if (value.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0) {
        if (ok)
            *ok = false;
        return 0;
    }
    QString adjusted;
    if (dropCurrency)
        value = withoutCurrency(value, adjusted);
    if (emptyIsOk && value.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    const qsizetype point = value.lastIndexOf(locale.decimalPoint());
    if (point >= 0) {
        bool zeros = true;
        for (qsizetype i = point + 1; i < value.size(); ++i) {
            if (value.at(i) != QLatin1Char('0')) {
                zeros = false;
                break;
            }
        }
        if (zeros)
            value.truncate(point);
    }
    return read(value, ok);
}

} // namespace

int parseIntWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk, bool dropCurrency, bool *ok)
{
    return readIntegerView<int>(locale, text, emptyIsOk, dropCurrency, ok,
                                [&](QStringView value, bool *read) { return locale.toInt(value, read); });
}

qint64 parseLongLongWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk, bool dropCurrency,
                               bool *ok)
{
    return readIntegerView<qint64>(locale, text, emptyIsOk, dropCurrency, ok,
                                   [&](QStringView value, bool *read) { return locale.toLongLong(value, read); });
}

qint64 parseLongLongWithLocale(const QLocale &locale, const QString &text, bool emptyIsOk,
                               bool dropCurrency, bool *ok)
{
    QString value = text.trimmed();
    bool done = false;
    prepareIntegerText(value, locale, emptyIsOk, dropCurrency, ok, &done);
    if (done)
        return 0;
    return locale.toLongLong(value, ok);
}

bool parseBool(const QString &text, bool acceptNumbers, bool *ok)
{
    return parseBool(QStringView(text), acceptNumbers, ok);
}

bool parseBool(QStringView text, bool acceptNumbers, bool *ok)
{
    const QStringView value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        if (ok)
            *ok = true;
        return true;
    }
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        if (ok)
            *ok = true;
        return false;
    }
    if (acceptNumbers) {
        bool success = false;
        const double number = parseDoubleWithLocale(QLocale(), value, false, false, &success);
        if (success) {
            if (ok)
                *ok = true;
            return number != 0;
        }
    }
    if (ok)
        *ok = false;
    return false;
}

bool isPlainNumber(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^-?(?:0|[1-9]\\d*)(?:\\.\\d+)?(?:[eE][+-]?\\d+)?$"));
    const QString value = text.trimmed();
    // \d would also take other scripts' digits; the form allows ASCII digits only.
    for (QChar c : value) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return pattern.match(value).hasMatch();
}

namespace {

// Reads up to width ASCII digits of text from at; the digits read must number at least least.
bool readDateField(QStringView text, int &at, int least, int width, int &value)
{
    const int start = at;
    value = 0;
    while (at < int(text.size()) && at - start < width) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + int(c - u'0');
        ++at;
    }
    // A field of one letter (d, M) takes one digit or two, a leading zero among them, as Qt's
    // reader does (tst_conversion compares the two over every day of several years).
    return at - start >= least;
}

// A date of the fields yyyy, MM or M, dd or d, each once, between literal separators (neither
// letters, digits nor quotes), read from the characters. False when the format or the text is of
// any other form, or the date does not exist: Qt's reader then answers.
bool readNumericDate(QStringView text, const QString &format, QDate &date)
{
    int year = -1, month = -1, day = -1;
    int at = 0;
    const int formatSize = format.size();
    for (int f = 0; f < formatSize;) {
        const QChar c = format.at(f);
        if (c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d')) {
            int run = 1;
            while (f + run < formatSize && format.at(f + run) == c)
                ++run;
            f += run;
            // Two fields in a row would need Qt's own way of splitting digits.
            if (f < formatSize && format.at(f).isLetterOrNumber())
                return false;
            int *field = c == QLatin1Char('y') ? &year : (c == QLatin1Char('M') ? &month : &day);
            if (*field >= 0)
                return false;
            if (c == QLatin1Char('y')) {
                if (run != 4 || !readDateField(text, at, 4, 4, *field))
                    return false;
            } else if (run > 2 || !readDateField(text, at, run, 2, *field)) {
                return false;
            }
            continue;
        }
        if (c.isLetterOrNumber() || c == QLatin1Char('\'') || at >= int(text.size()) || text[at] != c)
            return false;
        ++at;
        ++f;
    }
    if (at != int(text.size()) || year < 0 || month < 0 || day < 0)
        return false;
    date = QDate(year, month, day);
    return date.isValid();
}

} // namespace

QDate parseDate(const QString &text, const QString &format)
{
    QDate date;
    if (readNumericDate(QStringView(text).trimmed(), format, date))
        return date;
    date = QDate::fromString(text.trimmed(), format);
    return date.isValid() ? date : QDate();
}

QDate parseDate(QStringView text, const QString &format)
{
    const QStringView trimmed = text.trimmed();
    QDate date;
    if (readNumericDate(trimmed, format, date))
        return date;
    date = QDate::fromString(trimmed.toString(), format);
    return date.isValid() ? date : QDate();
}

QDate parseDateAnyFormat(const QString &text, const QStringList &formats, QString *usedFormat)
{
    const QString value = text.trimmed();
    for (const QString &format : formats) {
        const QDate date = QDate::fromString(value, format);
        if (date.isValid()) {
            if (usedFormat)
                *usedFormat = format;
            return date;
        }
    }
    return QDate();
}

QTime parseTime(const QString &text)
{
    const QString value = text.trimmed();
    QTime time = QTime::fromString(value, QStringLiteral("h:m:s"));
    if (time.isValid())
        return time;
    time = QTime::fromString(value, QStringLiteral("h:m"));
    return time.isValid() ? time : QTime();
}

QString formatInteger(qint64 value, bool withGroupSeparator)
{
    return formatIntegerWithLocale(QLocale(), value, withGroupSeparator);
}

QString formatIntegerWithLocale(const QLocale &locale, qint64 value, bool withGroupSeparator)
{
    const QString text = locale.toString(value);
    return withGroupSeparator ? text : withoutGroupSeparators(text, locale);
}

QString formatDouble(double value, bool withGroupSeparator, int precision, bool trimZeros)
{
    return formatDoubleWithLocale(QLocale(), value, withGroupSeparator, precision, trimZeros);
}

bool fixedTextWithoutGroups(const QLocale &locale, double value, int precision, QString &text)
{
    // std::to_chars rounds the exact binary value to the nearest as the locale does, but an exact
    // tie it rounds to even where the locale rounds away from zero. value * 10^p ends in exactly
    // .5 only when value's lowest set bit is 2^-(p + 1) (5^p, being odd, moves no bit): those go to
    // the locale.
    if (precision < 0 || precision > 15 || !std::isfinite(value) || value == 0 || std::fabs(value) >= 1e15
        || locale.zeroDigit() != QLatin1Char('0'))
        return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const quint64 mantissa = quint64(std::ldexp(fraction, 53));
    if (exponent - 53 + int(qCountTrailingZeroBits(mantissa)) == -(precision + 1))
        return false;
    char digits[48];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
    if (written.ec != std::errc())
        return false;
    const int length = int(written.ptr - digits);
    const QChar point = locale.decimalPoint();
    const QChar minus = locale.negativeSign();
    text.resize(length);
    QChar *out = text.data();
    for (int i = 0; i < length; ++i) {
        const char c = digits[i];
        out[i] = c == '.' ? point : (c == '-' ? minus : QChar(QLatin1Char(c)));
    }
    return true;
}

int automaticDecimals(double value)
{
    // log10 of 0 is -inf and of NaN is NaN: both keep 15 decimals.
    if (value == 0 || !std::isfinite(value))
        return 15;
    const double c = std::ceil(std::log10(std::fabs(value)));
    return std::max(0, 15 - int(std::max(0.0, std::min(c, 400.0))));
}

QString formatDoubleWithLocale(const QLocale &locale, double value, bool withGroupSeparator,
                               int precision, bool trimZeros)
{
    if (std::isinf(value))
        return QStringLiteral("NaN");
    if (precision == -1)
        precision = automaticDecimals(value);
    QString text;
    if (withGroupSeparator || !fixedTextWithoutGroups(locale, value, precision, text)) {
        text = locale.toString(value, 'f', precision);
        if (std::isnan(value) || text.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("NaN");
    }
    const QChar point = locale.decimalPoint();
    if (trimZeros && text.contains(point)) {
        int end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end > 0 && text.at(end - 1) == point)
            --end;
        text.truncate(end);
    }
    if (!withGroupSeparator)
        text.remove(locale.groupSeparator());
    if (value < 0 && text.size() > 1 && text.at(0) == locale.negativeSign()) {
        bool ok = false;
        const double readBack = parseDoubleWithLocale(locale, text, false, false, &ok);
        if (!ok || readBack == 0)
            text.remove(0, 1);
    }
    return text;
}

QString formatDoubleList(const QList<double> &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (double value : values)
        texts.append(formatDouble(value, false, -1, true));
    return texts.join(QLatin1Char(','));
}

QString formatPercent(double fraction, double minimum, int precision, bool trimZeros)
{
    const double percent = fraction * 100;
    if (minimum <= percent)
        return formatDouble(percent, false, precision, trimZeros) + QLatin1Char('%');
    return QStringLiteral("<%1").arg(formatDouble(minimum, false, precision, trimZeros)) + QLatin1Char('%');
}

QString formatSeconds(qint64 milliseconds)
{
    const QLocale locale;
    if (milliseconds == 0)
        return QStringLiteral("<%1 second(s)").arg(locale.toString(0.001, 'g', 6));
    return QStringLiteral("%1 second(s)").arg(locale.toString(double(milliseconds) / 1000.0, 'g', 6));
}

QString formatDate(const QDate &date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString formatDateWithFormat(const QDate &date, const QString &format)
{
    return QLocale().toString(date, format);
}

QString formatDateTime(const QDateTime &dateTime)
{
    return QLocale().toString(dateTime, QLocale::LongFormat);
}

QChar decimalPoint()
{
    return QLocale().decimalPoint();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
