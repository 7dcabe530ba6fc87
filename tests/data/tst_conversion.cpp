/*
 * Tests the functions that read numbers, booleans, dates and times from text and those that write
 * numbers, percentages and durations back, checking the result and, for the parsers that report
 * one, the ok flag. Many tests are driven by rows: a function ending in _data fills a table and
 * its namesake runs once for each row. Where Qt can give the answer, the expected value is
 * computed from QLocale or QDate on the same input instead of being written out. The parsers are
 * also given views into longer strings, so that reading past either end of the view changes the
 * result. Functions that take no locale rely on the default one that initTestCase sets before the
 * other tests run.
 */
#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/DoubleTexts.h"
#include "data/FixedText.h"

#include "testmain.h"

#include <QRandomGenerator>

#include <cmath>
#include <limits>

// Qt Test finds the tests through the meta-object: every private slot runs as a test, apart from
// initTestCase and the like and the slots ending in _data, which supply rows to the slot named
// before the suffix. A test function declared outside this section would compile but not run.
class TstConversion : public QObject
{
    Q_OBJECT

private slots:
    // Without a fixed default locale the results would follow the settings of the machine: texts
    // such as "$1,234.50" need the comma as group separator and the point as decimal point, and
    // parseInt, formatDouble and decimalPoint are called below without a locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void parseDouble_data()
    {
        // The values streamed into a row must follow the order and the types of these columns,
        // which Qt Test checks at run time only. Plain string literals are taken for a QString
        // column and read as UTF-8.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("emptyIsOk");
        QTest::addColumn<bool>("dropCurrency");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("spaces around") << " 3.5 " << false << false << 3.5 << true;
        // Qt's own conversion to double takes nan and inf as numbers. These rows require them to
        // be refused, in whatever case and with blanks around, with 0 as the value.
        QTest::newRow("nan") << "nan" << false << false << 0.0 << false;
        QTest::newRow("NaN spaced") << " NaN " << false << false << 0.0 << false;
        QTest::newRow("INF") << "INF" << false << false << 0.0 << false;
        QTest::newRow("-inf") << "-inf" << false << false << 0.0 << false;
        QTest::newRow("+inf is not a number") << "+inf" << false << false << 0.0 << false;
        // The largest finite double is about 1.8e308, so 1e400 would turn into infinity; it has to
        // be refused like a word.
        QTest::newRow("overflow is not a number") << "1e400" << false << false << 0.0 << false;
        QTest::newRow("empty accepted") << "" << true << false << 0.0 << true;
        QTest::newRow("empty refused") << "" << false << false << 0.0 << false;
        // With the symbol dropped nothing is left, so the text counts as empty: it gives 0 and is
        // accepted because emptyIsOk is true.
        QTest::newRow("lone dollar") << "$" << true << true << 0.0 << true;
        QTest::newRow("currency dropped") << "$1,234.50" << false << true << 1234.5 << true;
        QTest::newRow("currency kept") << "$1,234.50" << false << false << 0.0 << false;
        QTest::newRow("currency after with space") << "12 \u20AC" << false << true << 12.0 << true;
        QTest::newRow("exponent") << "-2.5e3" << false << false << -2500.0 << true;
        QTest::newRow("word") << "abc" << false << false << 0.0 << false;
    }

    void parseDouble()
    {
        QFETCH(QString, text);
        QFETCH(bool, emptyIsOk);
        QFETCH(bool, dropCurrency);
        QFETCH(double, expected);
        QFETCH(bool, ok);
        // The flag starts at the opposite of what is expected, so a parser that returns without
        // writing it fails the comparison.
        bool success = !ok;
        // The leading colons are needed: inside the class the plain name means this test slot,
        // which hides the global function.
        QCOMPARE(::parseDouble(text, emptyIsOk, dropCurrency, &success), expected);
        QCOMPARE(success, ok);
        // The same characters seen where they are, inside a longer text (a cell's view): only
        // they are read, not the digits around them.
        const QString around = QLatin1Char('7') + text + QLatin1String("9.5");
        success = !ok;
        // For "nan" the string is "7nan9.5" and the view covers the three characters after the 7.
        // For an empty text it is a view of length zero between two digits. The view owns nothing,
        // so the string around it is kept in a variable of its own.
        const QStringView within = QStringView(around).mid(1, text.size());
        QCOMPARE(parseDoubleWithLocale(QLocale(), within, emptyIsOk, dropCurrency, &success), expected);
        QCOMPARE(success, ok);
    }

    void germanLocale()
    {
        bool ok = false;
        // German swaps the two separators: the point groups thousands and the comma starts the
        // decimals. The locale passed in has to win over the English default, under which this
        // text could not mean 1234.5.
        QCOMPARE(parseDoubleWithLocale(QLocale(QLocale::German), "1.234,5", false, false, &ok), 1234.5);
        QVERIFY(ok);
    }

    // Whole numbers read the way the locale's own parse reads them, in locales with other digits,
    // separators and signs too.
    void wholeNumbersAsTheLocaleReadsThem_data()
    {
        // Only the locale varies by row; the texts are listed in the test itself, so each of them
        // is read in each locale.
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Swedish (minus sign)") << QLocale(QLocale::Swedish, QLocale::Sweden);
        QTest::newRow("Arabic (other digits)") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran);
    }

    void wholeNumbersAsTheLocaleReadsThem()
    {
        QFETCH(QLocale, locale);
        // The texts sit at the edges of a quick reading of digits: leading zeros, a sign alone or
        // doubled, a letter at the end, digits outside ASCII. 1234567890123456789 is above 2^53
        // (9007199254740992), so it has no exact double and must be rounded as the locale's parse
        // rounds it.
        const QStringList texts = {QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("007"),
                                   QStringLiteral("16675"), QStringLiteral("-42"),
                                   QStringLiteral("123456789012345"), QStringLiteral("-123456789012345"),
                                   QStringLiteral("1234567890123456789"), QStringLiteral("-"),
                                   QStringLiteral("+5"), QStringLiteral("12a"), QStringLiteral("--1"),
                                   QString::fromUtf8("\u0663\u0664")};
        for (const QString &text : texts) {
            bool expectedOk = false;
            double expected = locale.toDouble(text, &expectedOk);
            // A refused text must give exactly 0, whatever value the locale's parse returned along
            // with its failure.
            if (!expectedOk)
                expected = 0;
            bool ok = !expectedOk;
            const double value = parseDoubleWithLocale(locale, text, false, false, &ok);
            QVERIFY2(ok == expectedOk, qPrintable(text));
            // The sign bit is compared apart because 0.0 == -0.0 is true: without it "-0" read as
            // plain zero would pass. The text goes into the message since one row covers the whole
            // list.
            QVERIFY2(value == expected && std::signbit(value) == std::signbit(expected), qPrintable(text));
        }
    }

    void parseIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("ok");
        // The numbers are wrapped in qint64 because the type streamed must be exactly the
        // column's; a bare 7 is an int and would stop the test. Decimals are accepted only when
        // they are all zeros: "7.000" gives 7, while "7.5" is refused instead of rounded.
        QTest::newRow("trailing zeros") << "7.000" << qint64(7) << true;
        QTest::newRow("trailing point") << "12." << qint64(12) << true;
        QTest::newRow("fraction") << "7.5" << qint64(0) << false;
        QTest::newRow("exponent") << "1e3" << qint64(0) << false;
        QTest::newRow("nan") << "NaN" << qint64(0) << false;
        QTest::newRow("grouped") << "1,234" << qint64(1234) << true;
        // This is 2^63 - 1, which a double cannot hold: it would round to 9223372036854775808. The
        // row passes only if the digits are read without going through a double.
        QTest::newRow("big") << "9223372036854775807" << qint64(9223372036854775807LL) << true;
    }

    void parseIntegers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QFETCH(bool, ok);
        bool success = !ok;
        QCOMPARE(parseLongLongWithLocale(QLocale(), text, false, false, &success), expected);
        QCOMPARE(success, ok);
        // The same rows serve parseInt where the value fits an int, which leaves out the row of
        // 2^63 - 1. Refused rows expect 0, so they come through here too. Only the upper end is
        // tested, so a row added with a value under int's minimum would need a condition for that
        // as well.
        if (expected <= std::numeric_limits<int>::max()) {
            success = !ok;
            QCOMPARE(qint64(parseInt(text, false, false, &success)), expected);
            QCOMPARE(success, ok);
            // The same characters seen where they are, inside a longer text: only they are read.
            const QString around = QLatin1Char('7') + text + QLatin1String("9.5");
            success = !ok;
            QCOMPARE(qint64(parseInt(QStringView(around).mid(1, text.size()), false, false, &success)), expected);
            QCOMPARE(success, ok);
        }
        // Eleven digits are past int's maximum of 2147483647. The flag starts as true, so parseInt
        // has to write the refusal and cannot just leave it.
        success = true;
        parseInt("99999999999", false, false, &success);
        QVERIFY(!success);
    }

    // A whole number read from a view of the characters answers as from the QString of them, with
    // and without an empty text allowed and currency symbols dropped.
    void integersOfViews_data()
    {
        // No expected value is listed: the test takes the answer for the QString as the reference
        // for the view. A null text and an empty one are separate rows, yet both become a
        // zero-length view inside a string that is not null, so the two must be treated alike.
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QString("");
        QTest::newRow("blanks") << QStringLiteral("  ");
        QTest::newRow("one digit") << QStringLiteral("7");
        QTest::newRow("minus alone") << QStringLiteral("-");
        QTest::newRow("padded") << QStringLiteral(" 12 ");
        QTest::newRow("negative") << QStringLiteral("-40");
        QTest::newRow("nan padded") << QStringLiteral(" nan ");
        QTest::newRow("zero decimals") << QStringLiteral("12.00");
        QTest::newRow("point alone") << QStringLiteral(".");
        QTest::newRow("fraction") << QStringLiteral("12.50");
        QTest::newRow("dollars") << QStringLiteral("$12");
        QTest::newRow("dollars alone") << QStringLiteral(" $ ");
        QTest::newRow("euros grouped") << QStringLiteral("€1,234.0");
        QTest::newRow("grouped") << QStringLiteral("1,234");
        QTest::newRow("too big") << QStringLiteral("99999999999");
        QTest::newRow("word") << QStringLiteral("abc");
    }
    void integersOfViews()
    {
        QFETCH(QString, text);
        // A default-constructed QLocale is the one set in initTestCase. That is why parseInt,
        // which is given no locale, can be held to the same answer further down.
        const QLocale locale;
        // Digits touch the text on both sides, so one character too many changes the number: "7"
        // lies in "570", where a reader going past the view's end would see 70.
        const QString around = QLatin1String("5") + text + QLatin1String("0");
        const QStringView view = QStringView(around).mid(1, text.size());
        for (const bool emptyIsOk : {false, true}) {
            for (const bool dropCurrency : {false, true}) {
                bool fromText = false;
                bool fromView = !fromText;
                const int expected = parseIntWithLocale(locale, text, emptyIsOk, dropCurrency, &fromText);
                QCOMPARE(parseIntWithLocale(locale, view, emptyIsOk, dropCurrency, &fromView), expected);
                QCOMPARE(fromView, fromText);
                // By now fromText holds the true answer, so the flag is set to its opposite and
                // parseInt must write it again; what the call before left there cannot make this
                // check pass.
                fromView = !fromText;
                QCOMPARE(parseInt(view, emptyIsOk, dropCurrency, &fromView), expected);
                QCOMPARE(fromView, fromText);
            }
        }
    }

    void parseBool_data()
    {
        // A refused text expects false as its value as well as false for ok, so only the flag
        // tells "yes" from a real "False". With numbers accepted, any finite one other than zero
        // is meant as true, as the row for 2 shows, while "inf" is refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptNumbers");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("TRUE spaced") << " TRUE " << false << true << true;
        QTest::newRow("false") << "False" << false << false << true;
        QTest::newRow("zero with numbers") << "0.0" << true << false << true;
        QTest::newRow("zero without numbers") << "0.0" << false << false << false;
        QTest::newRow("two") << "2" << true << true << true;
        QTest::newRow("yes") << "yes" << true << false << false;
        QTest::newRow("empty") << "" << true << false << false;
        QTest::newRow("inf") << "inf" << true << false << false;
    }

    void parseBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptNumbers);
        QFETCH(bool, expected);
        QFETCH(bool, ok);
        bool success = !ok;
        QCOMPARE(::parseBool(text, acceptNumbers, &success), expected);
        QCOMPARE(success, ok);
    }

    void plainNumbers_data()
    {
        // The rows draw the same line as JSON's grammar for numbers: an optional minus, no
        // needless leading zero, digits on both sides of a point, an optional exponent. Blanks
        // around the number are allowed, but not inside it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("exponent") << "-0.5e-3" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("spaced") << " 12 " << true;
        QTest::newRow("leading zero") << "01" << false;
        QTest::newRow("plus") << "+1" << false;
        QTest::newRow("no integer part") << ".5" << false;
        QTest::newRow("no fraction digits") << "1." << false;
        QTest::newRow("grouped") << "1,000" << false;
        QTest::newRow("inner space") << "1 000" << false;
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0661") << false;
    }

    void plainNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QCOMPARE(isPlainNumber(text), plain);
    }

    void datesAndTimes()
    {
        // A marker value shows whether the function wrote to the string: it must hold the matching
        // format after a success and stay as it was after a failure.
        QString used = "unchanged";
        // 31 cannot be a month, so "M/d/yyyy" fails and the second format is tried. A text such as
        // "03/04/2024" would fit both, and there the order of the list would matter.
        QCOMPARE(parseDateAnyFormat("31/12/2024", {"M/d/yyyy", "d/M/yyyy"}, &used), QDate(2024, 12, 31));
        QCOMPARE(used, QString("d/M/yyyy"));
        used = "unchanged";
        // Neither reading exists: month 30 in the first format, 30 February in the second. The
        // result is a null date and the marker is left alone.
        QVERIFY(parseDateAnyFormat("30/02/2024", {"M/d/yyyy", "d/M/yyyy"}, &used).isNull());
        QCOMPARE(used, QString("unchanged"));
        QCOMPARE(parseDate(" 2020-01-02 ", "yyyy-MM-dd"), QDate(2020, 1, 2));
        QVERIFY(parseDate("2020-13-02", "yyyy-MM-dd").isNull());
        // One-digit hours and minutes are taken and seconds may be left out, but a fraction of a
        // second makes the whole text invalid.
        QCOMPARE(parseTime("7:5"), QTime(7, 5));
        QCOMPARE(parseTime("07:05:30"), QTime(7, 5, 30));
        QVERIFY(!parseTime("25:00").isValid());
        QVERIFY(!parseTime("07:05:30.250").isValid());
    }

    // A date read from a text's characters is the one Qt's reader gives the trimmed text, in the
    // forms read without it (whole-number fields between separators) and in those handed to it.
    void datesOfCharacters_data()
    {
        // The rows give no expected date, as the test asks Qt for it. Some of them exist to be
        // refused, and there the two readers have to agree on the refusal.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        const QString iso = QStringLiteral("yyyy-MM-dd");
        const QString dayFirst = QStringLiteral("d/M/yyyy");
        QTest::newRow("iso") << "2020-01-02" << iso;
        QTest::newRow("iso padded with blanks") << " \t2020-01-02 " << iso;
        QTest::newRow("iso with a one-digit month") << "2020-1-02" << iso;
        QTest::newRow("iso with three-digit day") << "2020-01-002" << iso;
        QTest::newRow("iso day 0") << "2020-01-00" << iso;
        QTest::newRow("iso month 13") << "2020-13-01" << iso;
        QTest::newRow("iso 29 February of a leap year") << "2020-02-29" << iso;
        QTest::newRow("iso 29 February of another year") << "2021-02-29" << iso;
        // QDate has no year 0, so this text is well formed but names no date.
        QTest::newRow("iso year 0") << "0000-01-01" << iso;
        QTest::newRow("iso short year") << "202-01-01" << iso;
        QTest::newRow("iso long year") << "20201-01-01" << iso;
        QTest::newRow("iso other separator") << "2020/01/02" << iso;
        QTest::newRow("iso trailing text") << "2020-01-02x" << iso;
        QTest::newRow("iso with time") << "2020-01-02 10:00" << iso;
        QTest::newRow("iso signed month") << "2020-+1-02" << iso;
        // These are full-width digits, which QChar counts as digits though they are not ASCII. A
        // reader that works on characters has to end up with Qt's answer for them.
        QTest::newRow("iso wide digits") << QString::fromUtf8("\uff12\uff10\uff12\uff10-01-02") << iso;
        QTest::newRow("empty") << "" << iso;
        QTest::newRow("blank") << "   " << iso;
        QTest::newRow("day first, one digit each") << "2/1/2020" << dayFirst;
        QTest::newRow("day first, two digits each") << "31/12/2020" << dayFirst;
        QTest::newRow("day first, leading zeros") << "02/01/2020" << dayFirst;
        QTest::newRow("day first, 31 April") << "31/4/2020" << dayFirst;
        QTest::newRow("day first, three-digit day") << "123/1/2020" << dayFirst;
        QTest::newRow("month first") << "12/31/2020" << "MM/dd/yyyy";
        QTest::newRow("dotted") << "31.12.2020" << "dd.MM.yyyy";
        QTest::newRow("spaced") << "31 12 2020" << "dd MM yyyy";
        // From here on the formats have fields without separators, two-digit years, names, quoted
        // text, or missing and repeated fields, so they are more than three whole-number fields
        // between separators.
        QTest::newRow("fields run together") << "20200102" << "yyyyMMdd";
        QTest::newRow("two-digit year") << "20-01-02" << "yy-MM-dd";
        QTest::newRow("month name") << "2 Jan 2020" << "d MMM yyyy";
        QTest::newRow("month name wrong") << "2 Jam 2020" << "d MMM yyyy";
        QTest::newRow("day name") << "Thu 2020-01-02" << "ddd yyyy-MM-dd";
        QTest::newRow("quoted literal") << "2020-01-02T" << "yyyy-MM-dd'T'";
        QTest::newRow("no day field") << "2020-01" << "yyyy-MM";
        QTest::newRow("a field twice") << "2020-01-2020" << "yyyy-MM-yyyy";
        QTest::newRow("empty format") << "2020-01-02" << "";
    }

    void datesOfCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        // The text is trimmed for Qt's reader because parseDate is expected to ignore blanks
        // around the date, while parseDate itself gets the text untrimmed.
        const QDate qts = QDate::fromString(text.trimmed(), format);
        // Every invalid answer is turned into the null date, so a refused text has one expected
        // value.
        const QDate expected = qts.isValid() ? qts : QDate();
        QCOMPARE(parseDate(text, format), expected);
        QCOMPARE(parseDate(QStringView(text), format), expected);
        // A view inside a longer text reads only its own characters.
        const QString around = QStringLiteral("9") + text + QStringLiteral("9");
        // With a 9 on both sides "2020-01-02" becomes "92020-01-029", so reading past the view
        // would lengthen the year or the day.
        QCOMPARE(parseDate(QStringView(around).mid(1, text.size()), format), expected);
    }

    // Every day of a few years, and days that do not exist, written in each form read from the
    // characters, with and without leading zeros: the same dates as Qt's reader.
    void datesOfCharactersOverYears()
    {
        // Each date is written in six ways and each text is read with all seven formats, so most
        // pairs do not match and must be refused just as Qt refuses them. In all 5 years x 14
        // months x 33 days x 2 paddings x 42 pairs make 194040 readings, each done from a view and
        // from a QString.
        const QStringList formats = {"yyyy-MM-dd", "d/M/yyyy", "M/d/yyyy", "dd.MM.yyyy", "yyyy/M/d", "MM-dd-yyyy", "yyyy-M-d"};
        // The years cover the leap rules: 2024 is a leap year, 1899 and 2023 are not, 1900 is not
        // because it is a whole century, and 2000 is because it divides by 400.
        for (int year : {1899, 1900, 2000, 2023, 2024}) {
            // Months and days run one step beyond both ends (0 and 13, 0 and 32), and days such as
            // 31 April come up on the way.
            for (int month = 0; month <= 13; ++month) {
                for (int day = 0; day <= 32; ++day) {
                    const QString y = QString::number(year);
                    for (int padded = 0; padded < 2; ++padded) {
                        // Month 3 is "3" in the first pass and "03" in the second. From 10 on both
                        // passes write the same text.
                        const QString m = padded ? QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'))
                                                 : QString::number(month);
                        const QString d = padded ? QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'))
                                                 : QString::number(day);
                        const QStringList texts = {y + "-" + m + "-" + d, d + "/" + m + "/" + y,
                                                   m + "/" + d + "/" + y, d + "." + m + "." + y,
                                                   y + "/" + m + "/" + d, m + "-" + d + "-" + y};
                        for (const QString &format : formats) {
                            for (const QString &text : texts) {
                                const QDate qts = QDate::fromString(text, format);
                                const QDate expected = qts.isValid() ? qts : QDate();
                                // A plain comparison keeps this many checks quick, since the
                                // message is put together only for a mismatch. QFAIL returns from
                                // the function, so the first mismatch ends the loops.
                                if (parseDate(QStringView(text), format) != expected
                                    || parseDate(text, format) != expected)
                                    QFAIL(qPrintable(QStringLiteral("'%1' as %2").arg(text, format)));
                            }
                        }
                    }
                }
            }
        }
    }

    void formatDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("expected");
        // A precision of -1 asks for the automatic one, which leaves 15 decimals for a value below
        // 1.
        QTest::newRow("third") << 1.0 / 3 << false << -1 << true << "0.333333333333333";
        QTest::newRow("2.5 at 3") << 2.5 << false << 3 << true << "2.5";
        QTest::newRow("2 trimmed") << 2.0 << false << 3 << true << "2";
        QTest::newRow("2 untrimmed") << 2.0 << false << 3 << false << "2.000";
        QTest::newRow("groups") << 1234567.891 << true << 2 << true << "1,234,567.89";
        QTest::newRow("no groups") << 1234567.891 << false << 2 << true << "1234567.89";
        QTest::newRow("tiny") << 1e-20 << false << -1 << true << "0";
        QTest::newRow("huge") << 1e20 << false << -1 << true << "100000000000000000000";
        QTest::newRow("zero") << 0.0 << false << -1 << true << "0";
        // NaN and both infinities are written with the same text, so an infinity cannot be told
        // from NaN once it is written.
        QTest::newRow("nan") << std::nan("") << false << -1 << true << "NaN";
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << false << -1 << true << "NaN";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << false << -1 << true << "NaN";
        // At two decimals -0.0001 rounds to zero, and the minus must go with it: "0" or "0.00",
        // not "-0" or "-0.00".
        QTest::newRow("negative zero trimmed") << -0.0001 << false << 2 << true << "0";
        QTest::newRow("negative zero untrimmed") << -0.0001 << false << 2 << false << "0.00";
        QTest::newRow("negative") << -2.5 << false << -1 << true << "-2.5";
        QTest::newRow("1234.5 auto") << 1234.5 << false << -1 << true << "1234.5";
    }

    void formatDouble()
    {
        QFETCH(double, value);
        QFETCH(bool, groups);
        QFETCH(int, precision);
        QFETCH(bool, trim);
        QFETCH(QString, expected);
        QCOMPARE(::formatDouble(value, groups, precision, trim), expected);
    }

    void fixedTextIsTheLocales_data()
    {
        // The two tests further down that take their rows from this function run over the same
        // locales, so a locale added here is added to all three.
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German (decimal comma)") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("French (space groups)") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("Swedish (minus sign)") << QLocale(QLocale::Swedish, QLocale::Sweden);
        QTest::newRow("Swiss German (apostrophe groups)") << QLocale(QLocale::German, QLocale::Switzerland);
        QTest::newRow("Arabic (other digits)") << QLocale(QLocale::Arabic, QLocale::Egypt);
    }

    // The fixed digits made without the locale's formatting are the locale's to the last digit:
    // random values of every size, quotients like a column's, exact ties (which go to the locale),
    // negatives, values that round to zero, at every precision from 0 to 15.
    void fixedTextIsTheLocales()
    {
        QFETCH(QLocale, locale);
        // The seed is fixed, so each run and each locale gets the same values and a failure can be
        // repeated.
        QRandomGenerator random(20261215);
        QVector<double> values = {0.5, 1.5, 2.5, 0.125, 0.375, 1e-20, 4e-16, 999999999999999.9, 1e15, 1e16,
                                  123456789012345.0, 0.1, 0.7, 1.0 / 3, 2.0 / 3, 16675.0 / 12, 1e-7, 5e-324,
                                  std::numeric_limits<double>::min(), 0.0};
        for (int i = 0; i < 3000; ++i) {
            // Random bits at random sizes.
            const double mantissa = double(random.generate64() >> 11) / double(quint64(1) << 53);
            // The shift leaves 53 random bits, as many as a double's significand holds, so the
            // mantissa lies in 0 to 1 without rounding. The upper bound is exclusive: exponents go
            // from -60 to 51, which keeps the values below 2^51, about 2.25e15.
            values.append(std::ldexp(mantissa, random.bounded(-60, 52)));
            // A quotient of whole numbers, as a computed column makes.
            values.append(double(random.bounded(1, 200000)) / double(random.bounded(1, 1000)));
        }
        // For precision 2 the values are odd multiples of 1/8, such as 0.125, which lies exactly
        // halfway between 0.12 and 0.13. In general an odd number over 2^(p+1), times 10^p, is an
        // odd number over 2. Binary holds these values exactly, so they are true ties and not
        // merely close to one.
        for (int precision = 0; precision <= 15; ++precision) {
            // Exact ties at the last digit kept: an odd number of halves of that digit.
            for (int i = 0; i < 40; ++i)
                values.append(std::ldexp(double(2 * random.bounded(0, 100000) + 1), -(precision + 1)));
        }
        // The count is taken before the loop because the loop makes the list longer; testing
        // against the growing size would never end. The negation also brings in -0.0.
        const int count = values.size();
        for (int i = 0; i < count; ++i)
            values.append(-values.at(i));
        const bool plainDigits = locale.zeroDigit() == QLatin1Char('0');
        int made = 0;
        for (int precision = 0; precision <= 15; ++precision) {
            for (const double value : qAsConst(values)) {
                // The locale's text comes with thousands grouped, so the separators are taken out
                // before it is compared with a text made without groups.
                const QString expected = locale.toString(value, 'f', precision).remove(locale.groupSeparator());
                // The marker shows that a refusal leaves the output string untouched, so a caller
                // can fall back to the locale's own formatting with the string as it was.
                QString text = QStringLiteral("unchanged");
                if (fixedTextWithoutGroups(locale, value, precision, text)) {
                    ++made;
                    // Success is allowed only where the locale's zero is the ASCII one; with other
                    // digits the function has to decline every value.
                    QVERIFY2(plainDigits, qPrintable(expected));
                    // The message gives the value with 17 significant digits, enough to get the
                    // very same double back.
                    if (text != expected)
                        QFAIL(qPrintable(QStringLiteral("%1 at %2: %3, the locale's %4")
                                             .arg(value, 0, 'g', 17)
                                             .arg(precision)
                                             .arg(text, expected)));
                } else {
                    QCOMPARE(text, QStringLiteral("unchanged"));
                }
            }
        }
        // Most values take the quick path where the locale writes plain digits.
        QVERIFY(plainDigits ? made > values.size() * 16 * 9 / 10 : made == 0);
    }

    // Qt Test pairs a test with its rows by name alone, so sharing another test's rows takes a
    // function of this name that passes the call on.
    void automaticTextIsTheLocales_data() { fixedTextIsTheLocales_data(); }

    // With the automatic precision (about 15 significant digits), trimmed and without groups, a
    // value's text is the locale's at that precision with its trailing zeros taken away: values
    // of every size whose shortest digits fit the precision and those whose digits run past it,
    // quotients like a computed column's, scaled values, and negatives.
    void automaticTextIsTheLocales()
    {
        QFETCH(QLocale, locale);
        QRandomGenerator random(20261216);
        QVector<double> values = {0.5, 0.1, 0.7, 1.0 / 3, 2.0 / 3, 16675.0 / 12, 1e-7, 1e-15, 1e-16, 1e-20,
                                  123456789012345.0, 999999999999999.9, 99999999999999.95, 9.9999999999999995,
                                  100.0, 1000.0, 1e14, 0.30000000000000004, 5e-324, 42.0};
        for (int i = 0; i < 4000; ++i) {
            const double mantissa = double(random.generate64() >> 11) / double(quint64(1) << 53);
            values.append(std::ldexp(mantissa, random.bounded(-60, 52)));
            values.append(double(random.bounded(1, 200000)) / double(random.bounded(1, 1000)));
            // A value scaled to 0 - 100 from whole numbers, as Scale writes them.
            values.append(double(random.bounded(0, 100000) - 5) * 100.0 / 99990.0);
            // Few decimals, as a price or a measure read from a file.
            values.append(double(random.bounded(0, 10000000)) / 100.0);
        }
        const int count = values.size();
        for (int i = 0; i < count; ++i)
            values.append(-values.at(i));
        const QChar point = locale.decimalPoint();
        for (const double value : qAsConst(values)) {
            // The automatic precision is 15 less the digits before the point, estimated by the
            // logarithm rounded up: 1234.5 has a logarithm of about 3.09, so 4 are taken off and
            // 11 decimals remain. Values below 1 keep all 15, and from about 1e15 on none are
            // left. Zero has no finite logarithm and keeps the starting value.
            int precision = 15;
            if (value != 0)
                precision = std::max(0, 15 - int(std::max(0.0, std::min(std::ceil(std::log10(std::fabs(value))), 400.0))));
            QString expected = locale.toString(value, 'f', precision).remove(locale.groupSeparator());
            // Zeros are taken off only behind a decimal point. With precision 0 there is none, and
            // a whole number would otherwise lose digits that count.
            if (expected.contains(point)) {
                while (expected.endsWith(QLatin1Char('0')))
                    expected.chop(1);
                // A whole value has lost all its decimals by now: "42.000" has become "42." and
                // the point has to go as well.
                if (expected.endsWith(point))
                    expected.chop(1);
            }
            // A negative value written as zero loses its sign.
            if (value < 0 && expected.size() > 1 && expected.at(0) == locale.negativeSign()) {
                // Reading the text back tells whether anything but zero was written: -1e-20 at 15
                // decimals is trimmed to "-0", which reads as zero and becomes "0", while "-2.5"
                // keeps its sign.
                bool ok = false;
                const double readBack = parseDoubleWithLocale(locale, expected, false, false, &ok);
                if (!ok || readBack == 0)
                    expected.remove(0, 1);
            }
            const QString text = formatDoubleWithLocale(locale, value);
            if (text != expected)
                QFAIL(qPrintable(QStringLiteral("%1: %2, the locale's %3").arg(value, 0, 'g', 17).arg(text, expected)));
        }
    }

    void doubleTextsAreFormatDoubles_data() { fixedTextIsTheLocales_data(); }

    // A number written by DoubleTexts is formatDoubleWithLocale's text to the character: values of
    // every size, exact ties at the automatic precision (which go the long way), values that round
    // to zero, zeros of both signs, the largest and smallest finite values, those just below and
    // above 1e15, values rounding up into one more digit, quotients and scaled values like a
    // computed column's, and all of them negated, in locales of other points, signs and digits.
    void doubleTextsAreFormatDoubles()
    {
        QFETCH(QLocale, locale);
        QRandomGenerator random(20261217);
        // 1.000030517578125 is 1 + 2^-15 and has exactly 15 decimals. The automatic precision for
        // it is 14, so its final 5 is an exact tie. NaN and infinity can be in the list because
        // texts are compared, not numbers.
        QVector<double> values = {0.0, -0.0, 0.5, 0.1, 1.0 / 3, 2.0 / 3, 16675.0 / 12, 1e-7, 1e-15, 1e-16,
                                  4e-16, 5e-16, 6e-16, 1e-20, 5e-324, std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(), std::nextafter(1e15, 0.0), 1e15,
                                  999999999999999.9, 99999999999999.95, 9.9999999999999995, 9.99999999999999,
                                  99.999999999999999, 0.99999999999999999, 0.9999999999999999, 100.0, 1e14,
                                  0.30000000000000004, 42.0, 1.000030517578125, 123456789012345.0,
                                  std::nan(""), std::numeric_limits<double>::infinity()};
        for (int i = 0; i < 4000; ++i) {
            const double mantissa = double(random.generate64() >> 11) / double(quint64(1) << 53);
            // The exponents reach 59 here, so some values are far above 1e15, where the automatic
            // precision leaves no decimals.
            values.append(std::ldexp(mantissa, random.bounded(-70, 60)));
            values.append(double(random.bounded(1, 200000)) / double(random.bounded(1, 1000)));
            values.append(double(random.bounded(0, 100000) - 5) * 100.0 / 99990.0);
            values.append(double(random.bounded(0, 10000000)) / 100.0);
            // Few bits after the point: many are exact ties at the automatic precision.
            values.append(std::ldexp(double(2 * random.bounded(0, 1 << 20) + 1), -random.bounded(1, 40)));
        }
        const int count = values.size();
        for (int i = 0; i < count; ++i)
            values.append(-values.at(i));
        // One object writes all the values of a locale, so a text that depended on the value
        // written before it would show as a mismatch.
        const DoubleTexts texts(locale);
        for (const double value : qAsConst(values)) {
            // The reference is the library's own formatter, which automaticTextIsTheLocales holds
            // to QLocale. If both tests fail, that one is the place to start, since a mistake
            // there moves the expected texts here.
            const QString expected = formatDoubleWithLocale(locale, value);
            const QString text = texts.text(value);
            if (text != expected)
                QFAIL(qPrintable(QStringLiteral("%1: %2, formatDoubleWithLocale's %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(text, expected)));
        }
    }

    void otherFormats()
    {
        QCOMPARE(formatPercent(0.25, 0.1, 1, true), QString("25%"));
        // The value is a fraction and the limit a percentage: 0.0001 is 0.01%, under the limit of
        // 0.1, so the limit itself is written after a "<". NaN is given the same text.
        QCOMPARE(formatPercent(0.0001, 0.1, 1, true), QString("<0.1%"));
        QCOMPARE(formatPercent(std::nan(""), 0.1, 1, true), QString("<0.1%"));
        // The argument is in milliseconds: 1500 gives 1.5, and zero is shown as less than one
        // millisecond. Long times are not split into minutes, and 2000000000, two million seconds,
        // comes out in exponent form.
        QCOMPARE(formatSeconds(0), QString("<0.001 second(s)"));
        QCOMPARE(formatSeconds(1500), QString("1.5 second(s)"));
        QCOMPARE(formatSeconds(61000), QString("61 second(s)"));
        QCOMPARE(formatSeconds(2000000000), QString("2e+06 second(s)"));
        QCOMPARE(formatInteger(1234567, false), QString("1234567"));
        QCOMPARE(formatInteger(1234567, true), QString("1,234,567"));
        QCOMPARE(formatDoubleList({1.5, 2, -0.25}), QString("1.5,2,-0.25"));
        QCOMPARE(formatDateWithFormat(QDate(2024, 3, 4), "dd/MM/yyyy"), QString("04/03/2024"));
        // This holds because of the default locale set in initTestCase; under a German default the
        // point would be a comma.
        QCOMPARE(decimalPoint(), QChar('.'));
        QCOMPARE(boolText(true), QString("true"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// is included after it; the meta-object through which the slots are found is defined there.
MIROVANE_TEST_GUILESS_MAIN(TstConversion)
#include "tst_conversion.moc"
