/*
 * Checks the operations of TransformCalculate, from the cell one row yields to the new column's
 * name, the failure messages and the enabled parameters. Most tests build a two-column table with
 * pairTable(), choose the values with setValueSource() or setColumn(), run the transform and
 * compare the appended column, the result message and the warnings. evaluatorReadsViews() calls
 * CalculateEvaluator directly instead. Another group runs the same input under different thread
 * limits, or from differently held texts, and requires equal results. Date texts depend on the
 * formats set in initTestCase(), and times without a zone on the one set in the constructor.
 */
#include "CompactRows.h"
#include "ThreadLimit.h"
#include "transforms/column/CalculateOperations.h"
#include "transforms/column/TransformCalculate.h"
#include "data/CellView.h"
#include "data/NumberReader.h"
#include "data/StaticTexts.h"

#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

#include <cmath>

#include <ctime>
#include <cstdlib>

namespace {

// A table of the columns A and B holding the given rows (pairs of cells).
Dataset pairTable(const QList<QPair<QString, QString>> &rows, bool headed = true)
{
    Dataset dataset;
    // The column count is set before any row is added, so that an empty list of rows still gives a
    // table of two columns.
    dataset.setColumnCount(2);
    if (headed)
        dataset.setHeader({QStringLiteral("A"), QStringLiteral("B")});
    for (const auto &row : rows)
        dataset.appendRow({row.first, row.second});
    return dataset;
}

// Sets value i (1 or 2) to the named column or to a constant text.
void setValueSource(Transform &kind, int i, const TableNode &node, bool constant,
                    const QString &text)
{
    // The parameters of the two values differ only in their last digit: 1 leads to Type1 with
    // Column1 or Constant1. The text is a column's name or the constant itself, depending on the
    // flag, and the parameter of the source not chosen keeps what it held before.
    const QByteArray suffix = QByteArray::number(i);
    setValue(kind, ("Type" + suffix).constData(), constant ? "Constant" : "Column");
    if (constant)
        setValue(kind, ("Constant" + suffix).constData(), text);
    else
        setColumn(kind, ("Column" + suffix).constData(), node, text);
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name; the others build their
// input themselves. Each test that runs a transform makes its own node and transform, so no
// parameter passes from one test to the next.
class TstColumnCalc : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

public:
    TstColumnCalc()
    {
        // Times with "Z" or offsets are compared in a fixed zone, set before anything reads it.
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again; a zone it had already loaded could otherwise stay in
        // use.
        tzset();
    }

private slots:
    void initTestCase()
    {
        // The locale decides the group separators in the counts, such as "1,234". Of the two date
        // formats, the first reads "2024-2-29" and the second reads "2/3/2024" as 2 March.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder, QStringLiteral("yyyy-M-d\nd/M/yyyy"));
    }

    void vocabulary()
    {
        const QStringList names = calculateOperationNames();
        // Pins the list by its size, its first eight names, its last name and two places in
        // between, so that an operation added or dropped shows up here.
        QCOMPARE(names.size(), 45);
        QCOMPARE(names.mid(0, 8), (QStringList{"+ Add", "- Subtract", "* Multiply", "/ Divide",
                                               "^ Power", "% Modulus", "Abs", "And"}));
        QCOMPARE(names.last(), QStringLiteral("Year"));
        QCOMPARE(names.indexOf("DayOfWeek"), 14);
        QCOMPARE(names.indexOf("Round"), 37);
        int binary = 0;
        for (int id = 0; id < CalculateOperation::count; ++id) {
            if (isBinaryCalculateOperation(id))
                ++binary;
            // Each id must survive the way to its name and back. Two ids sharing a name could not
            // both come back, and a name that is not found would come back as Add.
            QCOMPARE(calculateOperationFromName(calculateOperationName(id)), id);
        }
        QCOMPARE(binary, 18);
        // Names are matched with their case, so "abs" is as unknown as "Unknown", and both fall
        // back to Add. An id one past the last, 45, gives an empty name.
        QCOMPARE(calculateOperationFromName("abs"), int(CalculateOperation::Add));
        QCOMPARE(calculateOperationFromName("Unknown"), int(CalculateOperation::Add));
        QCOMPARE(calculateOperationName(45), QString());
        // "% Modulus" has a symbol in front, which is returned alone; a name without one, such as
        // "Maximum", is returned whole. Automatic column names show the same difference:
        // "Price%Quantity" but "Maximum(Price,Quantity)".
        QCOMPARE(calculateOperationSymbol(CalculateOperation::Modulus), QStringLiteral("%"));
        QCOMPARE(calculateOperationSymbol(CalculateOperation::Maximum), QStringLiteral("Maximum"));

        TransformCalculate kind;
        // The search words are in lower case and leave out the symbols: "+ Add" is found as "add".
        const QSet<QString> words = kind.keywords();
        for (const char *word : {"calculate", "columns", "add", "abs", "dayofweek", "modulus",
                                 "levenshtein", "xorbitwise"})
            QVERIFY2(words.contains(QLatin1String(word)), word);
    }

    // Every case is one row: A and B are column values unless marked constant.
    void operations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("constant1");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");

        // An empty message means that the row must succeed. Otherwise the message is the warning
        // to expect, and the expected text is the error written into the cell. Operations of one
        // value leave b empty.
        auto add = [](const char *tag, const char *op, const QString &a, const QString &b,
                      const QString &expected, const QString &message = QString(),
                      bool constant1 = false) {
            QTest::newRow(tag) << QString::fromUtf8(op) << a << b << constant1 << expected
                               << message;
        };
        // Numbers
        add("0.1+0.2", "+ Add", "0.1", "0.2", "0.3");
        // Quotients are written with 15 significant digits: fifteen threes here, and one before
        // the point plus fourteen after it for 10/3. The same rounding hides that the binary sum
        // of 0.1 and 0.2 lies slightly above 0.3.
        add("1/3", "/ Divide", "1", "3", "0.333333333333333");
        add("10/3", "/ Divide", "10", "3", "3.33333333333333");
        add("divide by 0", "/ Divide", "1", "0", "Error: divide by 0",
            "Divide by 0 in column 'B' at row 1");
        // A negative zero is refused like a plain zero, where floating-point division would give
        // minus infinity.
        add("divide by -0", "/ Divide", "1", "-0", "Error: divide by 0",
            "Divide by 0 in column 'B' at row 1");
        // The remainder takes the sign of the dividend, as in C++: -7 is -2 * 3 - 1.
        add("-7 % 3", "% Modulus", "-7", "3", "-1");
        // The message for a constant names no column, because the value does not come from one.
        add("constant 7.5 % 2", "% Modulus", "7.5", "2", "Error: invalid operation",
            "'7.5' is not an integer at row 1", true);
        add("modulus by 0", "% Modulus", "5", "0", "Error: invalid operation",
            "Modulus by 0 in column 'B' at row 1");
        // Modulus takes integers of 32 bits. In C++ this pair overflows a 32-bit int, since the
        // quotient 2147483648 does not fit, yet the remainder has to be 0. The next case passes
        // 2147483648 itself, one above the highest int, and is refused.
        add("INT_MIN % -1", "% Modulus", "-2147483648", "-1", "0");
        add("modulus beyond 32 bits", "% Modulus", "2147483648", "2", "Error: invalid operation",
            "'2147483648' is not an integer in column 'A' at row 1");
        // A negative base with a fractional exponent has no real result. "NaN" is written into the
        // cell and the row counts as a success.
        add("power NaN", "^ Power", "-8", "0.5", "NaN");
        add("power", "^ Power", "2", "10", "1024");
        add("multiply text", "* Multiply", "abc", "2", "Error: number expected",
            "'abc' is not a valid value for this operation in column 'A' at row 1");
        add("maximum", "Maximum", "3", "10", "10");
        add("minimum", "Minimum", "3", "10", "3");
        // Halves are rounded towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2, where
        // std::round would give -3.
        add("round half up", "Round", "2.5", "", "3");
        add("round negative half", "Round", "-2.5", "", "-2");
        add("round whole", "Round", "4.00", "", "4");
        add("abs currency", "Abs", "-$3.50", "", "3.5");
        add("abs whole", "Abs", "-4.00", "", "4");
        // The result, 2 to the power of 63, is one more than a signed 64-bit integer can hold, and
        // all its digits must still be right. The increment of the highest 64-bit number below
        // reaches the same value from the other side.
        add("abs lowest 64-bit", "Abs", "-9223372036854775808", "", "9223372036854775808");
        add("abs text", "Abs", "abc", "", "Error: number expected",
            "'abc' is not a number in column 'A' at row 1");
        add("abs constant text", "Abs", "abc", "", "Error: number expected",
            "'abc' is not a number at row 1", true);
        add("ceiling whole", "Ceiling", "7", "", "7");
        add("ceiling negative", "Ceiling", "-7.5", "", "-7");
        add("floor", "Floor", "-7.5", "", "-8");
        // Unlike modulus, floor is not held to 32 bits.
        add("floor beyond 32 bits", "Floor", "3000000000.5", "", "3000000000");
        add("sign", "Sign", "-0.5", "", "-1");
        add("sign zero", "Sign", "0", "", "0");
        add("increment real", "Increment", "1.5", "", "2.5");
        add("increment highest 64-bit", "Increment", "9223372036854775807", "",
            "9223372036854775808");
        add("decrement", "Decrement", "-3", "", "-4");
        add("log10 of 0", "Log10", "0", "", "Error: >0 expected", "'0' <= 0 in column 'A' at row 1");
        add("log10", "Log10", "1000", "", "3");
        add("log2", "Log2", "8", "", "3");
        add("ln", "Ln", "1", "", "0");
        add("xor bitwise", "XorBitwise", "5", "3", "6");
        // The bits are those of signed numbers in two's complement: -1 has all of them set, so
        // "and" with 255 leaves 255, and the lowest 32-bit number "or" 1 is one higher.
        add("and bitwise", "AndBitwise", "-1", "255", "255");
        add("or bitwise", "OrBitwise", "-2147483648", "1", "-2147483647");
        // "TRUE", "true", "0" and "1" are read as booleans, and results are written in lower case.
        // "yes" is not a boolean and fails.
        add("or booleans", "Or", "TRUE", "0", "true");
        add("and not boolean", "And", "yes", "true", "Error: boolean expected",
            "'yes' is not a valid value for this operation in column 'A' at row 1");
        add("xor", "Xor", "true", "1", "false");
        // Texts
        add("index of", "IndexOf", "b", "abcb", "2");
        // Value 1 is the text sought and value 2 the text searched. Positions count from 1, so "b"
        // in "abcb" is first at 2 and last at 4.
        add("last index of", "LastIndexOf", "b", "abcb", "4");
        add("occurrences", "Occurrences", "b", "abcb", "2");
        // A text that is not found leaves the cell empty, and the row still counts as a success.
        // Only the number of occurrences has a proper answer then, 0.
        add("index of missing", "IndexOf", "z", "abcb", "");
        add("last index of missing", "LastIndexOf", "z", "abcb", "");
        add("occurrences missing", "Occurrences", "z", "abcb", "0");
        // An empty text is found before the first character, at 1, and last after the final one,
        // at 4 + 1 = 5. How often it occurs has no answer, so that cell stays empty.
        add("index of empty", "IndexOf", "", "abcb", "1");
        add("last index of empty", "LastIndexOf", "", "abcb", "5");
        add("occurrences of empty", "Occurrences", "", "abcb", "");
        // Matches may overlap: "aa" starts at positions 1, 2 and 3 of "aaaa".
        add("overlapping occurrences", "Occurrences", "aa", "aaaa", "3");
        add("index of is case-sensitive", "IndexOf", "B", "abcb", "");
        // Two edits: drop the "f" and append an "n".
        add("lev distance", "LevDistance", "flaw", "lawn", "2");
        add("length", "Length", " ab ", "", "4");
        add("word count", "WordCount", "Hello, world!", "", "2");
        add("word count hyphen", "WordCount", "a-b", "", "2");
        // Dates under yyyy-M-d
        add("increment leap day", "Increment", "2024-2-29", "", "2024-3-1");
        add("decrement to leap day", "Decrement", "2024-3-1", "", "2024-2-29");
        // A date moved by days is written in the format of its column, without padding. Two days
        // after 28 February pass the leap day and reach 1 March.
        add("date plus days", "+ Add", "2024-2-28", "2", "2024-3-1");
        add("date minus days", "- Subtract", "2024-3-1", "1", "2024-2-29");
        // With a date as value 1, adding expects a whole number of days as value 2, so the error
        // asks for an integer and not just for a number.
        add("date plus non-integer", "+ Add", "2024-2-28", "x", "Error: integer expected",
            "'x' is not an integer in column 'B' at row 1");
        add("date minus date", "- Subtract", "2024-3-1", "2024-2-28", "2");
        add("later date", "Maximum", "2024-3-1", "2024-2-28", "2024-3-1");
        add("earlier date", "Minimum", "2024-3-1", "2024-2-28", "2024-2-28");
        add("two dates multiplied", "* Multiply", "2024-3-1", "2024-2-28",
            "Error: invalid operation", "Operation not valid on 2 dates at row 1");
        add("date times number", "* Multiply", "2024-3-1", "3", "Error: invalid operation",
            "Operation not valid on a date in column 'A' at row 1");
        // The order of the values matters: a number first means that value 2 must be a number too,
        // and the date in column B is what fails.
        add("number minus date", "- Subtract", "5", "2024-1-1", "Error: number expected",
            "'2024-1-1' is not a valid value for this operation in column 'B' at row 1");
        add("abs of date", "Abs", "2024-1-1", "", "Error: invalid operation",
            "Operation not valid on date '2024-1-1' in column 'A' at row 1");
        add("day of week of number", "DayOfWeek", "5", "", "Error: date expected",
            "'5' is not a valid date in column 'A' at row 1");
        // Weeks follow ISO 8601. 1 January 2021 is a Friday and still belongs to week 53 of 2020,
        // so the year written is that of the week and not that of the date. The week has two
        // digits, as "2024,06" shows below.
        add("week of year", "WeekOfYear", "2021-1-1", "", "2020,53");
        add("week of year padded", "WeekOfYear", "2024-2-7", "", "2024,06");
        // Days count from Monday as 1, so this Friday is 5.
        add("day of week", "DayOfWeek", "2021-1-1", "", "5");
        add("day of month", "DayOfMonth", "2021-1-17", "", "17");
        add("day of year", "DayOfYear", "2024-12-31", "", "366");
        add("month", "Month", "2024-8-1", "", "8");
        add("year", "Year", "2024-8-1", "", "2024");
        add("quarter", "Quarter", "2024-8-1", "", "3");
        add("days in month", "DaysInMonth", "2024-2-10", "", "29");
        add("days in year", "DaysInYear", "2023-5-5", "", "365");
        add("date to julian day", "DateToJulianDay", "2000-1-1", "", "2451545");
        // The date comes out in padded ISO form, unlike the result of an increment, which keeps
        // its column's format. Day 5373485 below is the one after 9999-12-31, where years of four
        // digits end.
        add("julian day to date", "JulianDayToDate", "2451545", "", "2000-01-01");
        add("julian day not whole", "JulianDayToDate", "1.5", "", "Error: integer expected",
            "'1.5' is not a valid integer expected for msecs in column 'A' at row 1");
        add("julian day beyond 9999", "JulianDayToDate", "5373485", "", "Error: Date out of range",
            "'5373485' is out of range to represent a Julian day as an ISO date in column 'A' at "
            "row 1");
        // Times
        add("time to msecs", "TimeToMSecs", "1:02:03.5", "", "3723500");
        // Hours are not limited to a day: 25 * 3,600,000 = 90,000,000. Minutes are limited, so
        // "1:60" is refused.
        add("time of 25 hours", "TimeToMSecs", "25:00", "", "90000000");
        add("time with 60 minutes", "TimeToMSecs", "1:60", "", "Error: h:m:s(.z) time expected",
            "'1:60' is not a valid time in column 'A' at row 1");
        add("time of four parts", "TimeToMSecs", "1:2:3:4", "", "Error: h:m:s(.z) time expected",
            "'1:2:3:4' is not a valid time in column 'A' at row 1");
        // 90,061,001 is 25 hours (90,000,000), one minute (60,000), one second (1,000) and 1 msec.
        // The fraction is left out when it is zero, as the next case shows.
        add("msecs to time", "MSecsToTime", "90061001", "", "25:01:01.001");
        add("msecs to time of an hour", "MSecsToTime", "3600000", "", "01:00:00");
        // The upper bound itself is accepted: 1,000,000,000,000 seconds are 277,777,777 hours, 46
        // minutes and 40 seconds. One msec more is out of range, and so is any negative number
        // tried below.
        add("msecs to time upper bound", "MSecsToTime", "1000000000000000", "", "277777777:46:40");
        add("msecs to time beyond", "MSecsToTime", "1000000000000001", "",
            "Error: integer out of expected range",
            "'1000000000000001' msecs out of range in column 'A' at row 1");
        add("msecs to time negative", "MSecsToTime", "-1", "",
            "Error: integer out of expected range", "'-1' msecs out of range in column 'A' at row 1");
        add("msecs to time text", "MSecsToTime", "x", "", "Error: integer expected",
            "'x' integer msecs expected in column 'A' at row 1");
        add("datetime Z", "DateTimeToMSecs", "2020-01-01T00:00:00Z", "", "1577836800000");
        // Two o'clock at an offset of two hours is midnight UTC, so the result equals that of the
        // "Z" case above.
        add("datetime offset", "DateTimeToMSecs", "2020-01-01T02:00:00+02:00", "", "1577836800000");
        // Without a zone the text is local time, which gives this number only because the
        // constructor set the zone to UTC. The space in front is ignored.
        add("datetime local with msecs", "DateTimeToMSecs", " 2020-01-01T00:00:00.250", "",
            "1577836800250");
        add("datetime invalid", "DateTimeToMSecs", "2020-13-01T00:00:00", "",
            "Error: ISO datetime expected",
            "'2020-13-01T00:00:00' is not a valid ISO datetime in column 'A' at row 1");
        add("msecs to datetime", "MSecsToDateTime", "1577836800250", "", "2020-01-01T00:00:00.250");
        add("msecs to datetime text", "MSecsToDateTime", "x", "", "Error: integer expected",
            "'x' is not a valid integer value for msecs in column 'A' at row 1");
    }

    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, constant1);
        QFETCH(QString, expected);
        QFETCH(QString, message);

        // The table has a single row, which is why the messages of the data end in "row 1" where
        // they name a row.
        TableNode node(pairTable({{a, b}}));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", operation);
        // A misspelt operation in the data would otherwise go unnoticed and a different operation
        // could be tested.
        QCOMPARE(kind->parameter("Operation")->selectedText(), operation);
        setValueSource(*kind, 1, node, constant1, constant1 ? a : QStringLiteral("A"));
        setValueSource(*kind, 2, node, false, QStringLiteral("B"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 3);
        QCOMPARE(cellCopy(out, 0, 2), expected);
        const bool failed = !message.isEmpty();
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 calculations succeeded, %2 failed")
                                            .arg(failed ? 0 : 1)
                                            .arg(failed ? 1 : 0));
        // The list of failures ends in an empty entry, so one failure makes two warnings. A row
        // that succeeds leaves no warning at all.
        if (failed)
            QCOMPARE(kind->warnings(), (QStringList{message, QString()}));
        else
            QVERIFY2(kind->warnings().isEmpty(), qPrintable(kind->warnings().join('|')));
    }

    // The evaluator reads a cell through its view whatever holds it: a QString, or a compact row's
    // slot (empty, a whole number in the slot, a short text inline) or store (a longer text). Each
    // row is evaluated through views of QStrings, then through views of a compact row of the same
    // texts: the cell texts, the failures and their messages are the same. Value 1's form in the
    // compact row is checked, so that every form is read.
    void evaluatorReadsViews_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("format1");
        QTest::addColumn<QString>("format2");
        QTest::addColumn<Form>("formOfA");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");

        const QString ymd = QStringLiteral("yyyy-M-d");
        // An empty format means that the value is not read as a date. The form is the one expected
        // for value 1 in the compact row; for value 2 none is checked.
        auto add = [](const char *tag, const char *op, const QString &a, const QString &b, const QString &format1,
                      const QString &format2, Form formOfA, const QString &expected,
                      const QString &message = QString()) {
            QTest::newRow(tag) << QString::fromUtf8(op) << a << b << format1 << format2 << formOfA << expected
                               << message;
        };
        // Numbers, and whole numbers read with their currency symbols dropped
        add("add numbers in slots", "+ Add", "12", "30", {}, {}, Number, "42");
        add("add inline reals", "+ Add", "0.1", "0.2", {}, {}, Inline, "0.3");
        // All digits, but too large a number for the slot, so its text goes to the store. The same
        // happens to 2147483648 further down.
        add("divide a stored number", "/ Divide", "1000000000000", "8", {}, {}, Reference, "125000000000");
        add("divide by zero", "/ Divide", "7", "0", {}, {}, Number, "Error: divide by 0",
            "Divide by 0 in column 'B' at row 1");
        add("multiply a text", "* Multiply", "abc", "2", {}, {}, Inline, "Error: number expected",
            "'abc' is not a valid value for this operation in column 'A' at row 1");
        add("add an empty cell", "+ Add", "", "2", {}, {}, Empty, "Error: number expected",
            "'' is not a valid value for this operation in column 'A' at row 1");
        add("abs of an empty cell", "Abs", "", "", {}, {}, Empty, "Error: number expected",
            "'' is not a number in column 'A' at row 1");
        // Six characters are already too long to be held inline, while the four of "TRUE" below
        // fit.
        add("abs with currency", "Abs", "-$3.50", "", {}, {}, Reference, "3.5");
        add("round whole with currency", "Round", "$12.00", "", {}, {}, Reference, "12");
        add("abs lowest 64-bit", "Abs", "-9223372036854775808", "", {}, {}, Reference, "9223372036854775808");
        add("increment a negative slot", "Increment", "-7", "", {}, {}, Number, "-6");
        add("log10 of zero", "Log10", "0", "", {}, {}, Number, "Error: >0 expected", "'0' <= 0 in column 'A' at row 1");
        add("modulus", "% Modulus", "-7", "3", {}, {}, Number, "-1");
        add("modulus by zero", "% Modulus", "5", "0", {}, {}, Number, "Error: invalid operation",
            "Modulus by 0 in column 'B' at row 1");
        add("modulus beyond 32 bits", "% Modulus", "2147483648", "2", {}, {}, Reference, "Error: invalid operation",
            "'2147483648' is not an integer in column 'A' at row 1");
        add("xor bitwise", "XorBitwise", "5", "3", {}, {}, Number, "6");
        // Booleans
        add("or of inline booleans", "Or", "TRUE", "0", {}, {}, Inline, "true");
        add("and of a spaced word", "And", " false ", "true", {}, {}, Reference, "false");
        add("xor of no boolean", "Xor", "yes", "true", {}, {}, Inline, "Error: boolean expected",
            "'yes' is not a valid value for this operation in column 'A' at row 1");
        // Dates under their formats
        add("increment a date", "Increment", "2024-2-29", "", ymd, {}, Reference, "2024-3-1");
        // The day comes first in this format. The evaluator is handed the format with the value,
        // so it need not be one of those in the settings: "dd MMM yyyy" is used further down.
        add("day of week, day first", "DayOfWeek", "1/1/2021", "", "d/M/yyyy", {}, Reference, "5");
        add("date minus date", "- Subtract", "2024-3-1", "2024-2-28", ymd, ymd, Reference, "2");
        add("date plus days", "+ Add", "2024-2-28", "2", ymd, {}, Reference, "2024-3-1");
        add("date plus no integer", "+ Add", "2024-2-28", "x", ymd, {}, Reference, "Error: integer expected",
            "'x' is not an integer in column 'B' at row 1");
        add("month of a named month", "Month", "01 Mar 2024", "", "dd MMM yyyy", {}, Reference, "3");
        add("week of year", "WeekOfYear", "2021-1-1", "", ymd, {}, Reference, "2020,53");
        add("year of a word", "Year", "soon", "", ymd, {}, Inline, "Error: date expected",
            "'soon' is not a valid date in column 'A' at row 1");
        // An empty cell in a date column is a failure like any word, and its message quotes an
        // empty text.
        add("year of an empty cell", "Year", "", "", ymd, {}, Empty, "Error: date expected",
            "'' is not a valid date in column 'A' at row 1");
        add("julian day to date", "JulianDayToDate", "2451545", "", {}, {}, Number, "2000-01-01");
        // Times
        add("time to msecs", "TimeToMSecs", "1:02:03.5", "", {}, {}, Reference, "3723500");
        // Two parts are hours and minutes: 3,600,000 + 2 * 60,000 = 3,720,000.
        add("inline time", "TimeToMSecs", "1:02", "", {}, {}, Inline, "3720000");
        add("time of four parts", "TimeToMSecs", "1:2:3:4", "", {}, {}, Reference, "Error: h:m:s(.z) time expected",
            "'1:2:3:4' is not a valid time in column 'A' at row 1");
        // A time needs a number after each colon, at least one colon and at most one fraction.
        // This case and the two below each break one of these rules.
        add("time of two fractions", "TimeToMSecs", "1:2:3.4.5", "", {}, {}, Reference,
            "Error: h:m:s(.z) time expected", "'1:2:3.4.5' is not a valid time in column 'A' at row 1");
        add("time without minutes", "TimeToMSecs", "1:", "", {}, {}, Inline, "Error: h:m:s(.z) time expected",
            "'1:' is not a valid time in column 'A' at row 1");
        add("time without a colon", "TimeToMSecs", "12", "", {}, {}, Number, "Error: h:m:s(.z) time expected",
            "'12' is not a valid time in column 'A' at row 1");
        add("msecs to time", "MSecsToTime", "90061001", "", {}, {}, Number, "25:01:01.001");
        add("msecs to time of a text", "MSecsToTime", "x", "", {}, {}, Inline, "Error: integer expected",
            "'x' integer msecs expected in column 'A' at row 1");
        add("msecs to datetime", "MSecsToDateTime", "1577836800250", "", {}, {}, Reference, "2020-01-01T00:00:00.250");
        add("datetime to msecs", "DateTimeToMSecs", "2020-01-01T00:00:00Z", "", {}, {}, Reference, "1577836800000");
        // Texts and distances
        add("length of an inline text", "Length", "abc", "", {}, {}, Inline, "3");
        // Length counts characters, 3, and not the five bytes of the text in UTF-8. Three ASCII
        // characters would be held inline; these go to the store.
        add("length of a stored non-ASCII text", "Length", QString::fromUtf8("\u00e9t\u00e9"), "", {}, {}, Reference, "3");
        add("length of an empty cell", "Length", "", "", {}, {}, Empty, "0");
        add("word count", "WordCount", "Hello, world!", "", {}, {}, Reference, "2");
        add("index of", "IndexOf", "b", "abcb", {}, {}, Inline, "2");
        add("index of empty", "IndexOf", "", "abcb", {}, {}, Empty, "1");
        add("index of in an empty cell", "IndexOf", "a", "", {}, {}, Inline, "");
        add("last index of", "LastIndexOf", "b", "abcb", {}, {}, Inline, "4");
        add("last index of empty", "LastIndexOf", "", "abcb", {}, {}, Empty, "5");
        add("overlapping occurrences", "Occurrences", "aa", "aaaa", {}, {}, Inline, "3");
        // The digits of a whole number are searched as text: "1" stands at positions 1, 2 and 4 of
        // "1121".
        add("occurrences of digits in a number", "Occurrences", "1", "1121", {}, {}, Number, "3");
        add("lev distance", "LevDistance", "flaw", "lawn", {}, {}, Inline, "2");
        add("lev distance of stored texts", "LevDistance", "kitten", "sitting", {}, {}, Reference, "3");
        add("lev distance from an empty cell", "LevDistance", "", "abc", {}, {}, Empty, "3");
    }

    void evaluatorReadsViews()
    {
        QFETCH(QString, operation);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, format1);
        QFETCH(QString, format2);
        QFETCH(Form, formOfA);
        QFETCH(QString, expected);
        QFETCH(QString, message);

        const int op = calculateOperationFromName(operation);
        // An unknown name would turn into Add without notice, so the name is read back before the
        // case is trusted to test the right operation.
        QCOMPARE(calculateOperationName(op), operation);
        CalculateValue value1;
        value1.dateFormat = format1;
        value1.columnName = QStringLiteral("A");
        CalculateValue value2;
        value2.dateFormat = format2;
        value2.columnName = QStringLiteral("B");
        // The evaluator is built by hand from the formats and column names of the case. Unlike in
        // operations(), neither the settings nor the cells of a table decide how a date is read.
        const CalculateEvaluator evaluator(op, value1, value2);

        const Dataset table = compactTable(2, {{a, b}});
        const CellView compact[2] = {cellView(table, RowIndex(0), ColumnIndex(0)), cellView(table, RowIndex(0), ColumnIndex(1))};
        // If the compact row held value 1 in another form, the case would pass without reading the
        // form it is meant for.
        QCOMPARE(formOf(compact[0].slot()), formOfA);
        const CellView held[2] = {CellView::of(a), CellView::of(b)};

        // The outcome of one row as its cell text and messages.
        auto outcome = [&](const CalculateEvaluator &reader, const CellView cells[2]) {
            CalculateRowResult result;
            reader.evaluate(cells[0], cells[1], result);
            QStringList lines{result.text};
            for (int f = 0; f < result.failureCount; ++f) {
                const CalculateFailure &failure = result.failures[f];
                // The value of a failure counts from 0, so 1 selects the second cell. The message
                // quotes the cell's text, read back through the same view, and the last argument
                // is the row number it shows.
                lines.append(reader.failureMessage(failure, cells[failure.value == 1 ? 1 : 0].toString(), 1));
            }
            return lines;
        };
        const QStringList asTexts = outcome(evaluator, held);
        QCOMPARE(asTexts.first(), expected);
        // Entry 0 is the cell text and entry 1 the first failure. value() returns an empty text
        // when there is no such entry, which is what a successful case expects as its message.
        QCOMPARE(asTexts.value(1), message);
        QCOMPARE(outcome(evaluator, compact), asTexts);
    }

    void twoConstants()
    {
        // No operation is set here, so this also shows that a new transform adds.
        TableNode node(pairTable({{"1", "2"}, {"3", "4"}}));
        auto kind = makeKind<TransformCalculate>(node);
        setValueSource(*kind, 1, node, true, QStringLiteral(" 3"));
        setValueSource(*kind, 2, node, true, QStringLiteral("4 "));
        const Dataset out = runKind(*kind, node);
        // Both rows get the same sum, whatever their cells hold. The spaces around the constants
        // count neither in the calculation nor in the name "3+4".
        QCOMPARE(columnTexts(out, 2), (QStringList{"7", "7"}));
        QCOMPARE(out.header().last(), QStringLiteral("3+4"));
    }

    void automaticNames_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("constant1");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<QString>("value2");
        QTest::addColumn<QString>("name");

        // A name is built in one of three ways: the operation around its single value, the symbol
        // between two values, or the operation around two values when it has no symbol. A constant
        // next to another value is trimmed, so " x" gives "IndexOf(x,Name)", but a constant on its
        // own keeps its spaces.
        QTest::newRow("one value") << "Abs" << false << "Price" << "" << "Abs(Price)";
        QTest::newRow("symbol") << "* Multiply" << false << "Price" << "Quantity"
                                << "Price*Quantity";
        QTest::newRow("modulus") << "% Modulus" << false << "Price" << "Quantity" << "Price%Quantity";
        QTest::newRow("named") << "Maximum" << false << "Price" << "Quantity"
                               << "Maximum(Price,Quantity)";
        QTest::newRow("constant first") << "IndexOf" << true << " x" << "Name" << "IndexOf(x,Name)";
        QTest::newRow("one constant untrimmed") << "Length" << true << " x " << "" << "Length( x )";
    }

    void automaticNames()
    {
        QFETCH(QString, operation);
        QFETCH(bool, constant1);
        QFETCH(QString, value1);
        QFETCH(QString, value2);
        QFETCH(QString, name);

        TableNode node(makeTable({"Price,Quantity,Name", "2,3,x"}));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", operation);
        setValueSource(*kind, 1, node, constant1, value1);
        // Operations of one value leave value 2 as the transform set it up; it must not appear in
        // the name.
        if (!value2.isEmpty())
            setValueSource(*kind, 2, node, false, value2);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"Price", "Quantity", "Name", name}));
    }

    // Without a header the columns count as named by position, so the absolute value of the second
    // one is "Abs(2)", and the output gains a header to hold that name. With automatic naming off
    // and an empty name the output still has a header, whose last entry is empty.
    void namesWithoutHeaderOrAutomaticName()
    {
        TableNode node(makeTable({"a,-2", "b,3"}, false));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", "Abs");
        setValue(*kind, "Column1", node.dataset().columnId(1).toVariant());
        Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"1", "2", "Abs(2)"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"2", "3"}));

        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", QString());
        out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"1", "2", ""}));
        QVERIFY(out.hasHeader());
    }

    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("secondIsConstant");
        QTest::addColumn<bool>("firstIsConstant");
        QTest::addColumn<int>("failEvery");
        // The size of the warnings list: up to five messages, a line counting the rest if there
        // are more, and the empty entry at the end. Failing every 37th row hits rows 36, 73, 110
        // and 147, so 4 + 1 = 5. Every 7th gives 21 failures, so 5 + 1 + 1 = 7. 1000 is more than
        // the 150 rows, so nothing fails.
        QTest::addColumn<int>("warnings");

        // 150 rows in ranges of 3, blocks of 12: repeated texts, failures in a few ranges or in
        // every one, so the listed ones, their order and the count of the rest cross borders.
        QTest::newRow("by constant, few failures") << "* Multiply" << true << false << 37 << 5;
        QTest::newRow("by constant, many failures") << "* Multiply" << true << false << 7 << 7;
        QTest::newRow("constant by column") << "- Subtract" << false << true << 11 << 7;
        QTest::newRow("two columns, both fail") << "/ Divide" << false << false << 5 << 7;
        QTest::newRow("one value") << "Abs" << false << false << 60 << 3;
        QTest::newRow("no failures") << "+ Add" << true << false << 1000 << 0;
    }

    void parallelMatchesOneThread()
    {
        QFETCH(QString, operation);
        QFETCH(bool, secondIsConstant);
        QFETCH(bool, firstIsConstant);
        QFETCH(int, failEvery);
        QFETCH(int, warnings);

        QList<QPair<QString, QString>> cells;
        for (int r = 0; r < 150; ++r) {
            // The other rows repeat 17 values from -3 to 13 in A and 0 to 4 in B, so division also
            // meets zeros in rows not meant to fail. A failing row has a text in both columns,
            // which makes two failures where both are read.
            const bool fails = r % failEvery == failEvery - 1;
            cells.append({fails ? QStringLiteral("x%1").arg(r % 4) : QString::number(r % 17 - 3),
                          fails ? QStringLiteral("y") : QString::number(r % 5)});
        }
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", operation);
        setValueSource(*kind, 1, node, firstIsConstant, firstIsConstant ? "7" : "A");
        setValueSource(*kind, 2, node, secondIsConstant, secondIsConstant ? "2" : "B");

        // The limit lives only inside the lambda, so it ends with the run and the next run sets
        // its own. Warnings and result are copied out here because the same transform runs again
        // below.
        const Dataset single = [&] { const ThreadLimit limit(1, 3); return runKind(*kind, node); }();
        const QStringList singleWarnings = kind->warnings();
        const QString singleResult = kind->resultMessage();
        QCOMPARE(singleWarnings.size(), warnings);

        // Names and warnings are compared along with the cells: the failures listed must be the
        // same ones, in row order, whichever range is finished first.
        const Dataset parallel = [&] { const ThreadLimit limit(0, 3); return runKind(*kind, node); }();
        QCOMPARE(columnTexts(parallel, 2), columnTexts(single, 2));
        QCOMPARE(parallel.columnNames(), single.columnNames());
        QCOMPARE(kind->warnings(), singleWarnings);
        QCOMPARE(kind->resultMessage(), singleResult);
    }

    // Whole numbers below a million are handed out as the process's shared texts of their digits
    // where the locale writes plain digits: every other value, and every locale writing digits
    // or signs of its own, is written as before.
    void sharedNumberTextsAsWritten_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");

        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("zero") << english << 0.0;
        QTest::newRow("negative zero") << english << -0.0;
        QTest::newRow("one") << english << 1.0;
        // Large enough for a group separator, which must not appear in the text of a cell.
        QTest::newRow("grouped thousands") << english << 16675.0;
        QTest::newRow("largest shared") << english << 999999.0;
        // The first whole number beyond the shared texts; the case above is the last one within
        // them.
        QTest::newRow("a million") << english << 1000000.0;
        QTest::newRow("a half") << english << 1389.5;
        QTest::newRow("negative") << english << -3.0;
        QTest::newRow("huge") << english << 1e17;
        QTest::newRow("german grouping") << german << 16675.0;
        QTest::newRow("german fraction") << german << 2.25;
        QTest::newRow("arabic digits") << arabic << 42.0;
    }

    void sharedNumberTextsAsWritten()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QCOMPARE(sharedNumberText(locale, value), formatDoubleWithLocale(locale, value, false, -1, true));
        // Only whole values go through the integer check. Below 1e15 a double holds each of them
        // exactly, so the conversion to qint64 loses nothing; 1e17 is checked as a double only.
        if (std::abs(value) < 1e15 && value == std::floor(value))
            QCOMPARE(sharedIntegerText(locale, qint64(value)), formatIntegerWithLocale(locale, qint64(value), false));
    }

    // A column of the reader's shared numbers (known by where their texts are kept) computes the
    // same as the same digits in texts of their own, on one thread and on several.
    void sharedNumbersComputeAsTheirDigits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("secondIsConstant");

        QTest::newRow("add two columns") << "+ Add" << false;
        QTest::newRow("divide by a constant") << "/ Divide" << true;
        QTest::newRow("modulus of two columns") << "% Modulus" << false;
        QTest::newRow("one value") << "Sign" << false;
        QTest::newRow("length") << "Length" << false;
    }

    void sharedNumbersComputeAsTheirDigits()
    {
        QFETCH(QString, operation);
        QFETCH(bool, secondIsConstant);

        QList<QPair<QString, QString>> shared;
        QList<QPair<QString, QString>> own;
        for (int r = 0; r < 120; ++r) {
            // The highest product, 119 * 7919 = 942,361, stays below a million, so the values are
            // all different and within the shared range. B is 0 in every ninth row, which makes
            // the modulus fail there and compares those messages too.
            const int a = (r * 7919) % 1000000;
            const int b = r % 9;
            shared.append({StaticTexts::number(a), StaticTexts::number(b)});
            own.append({QString::number(a), QString::number(b)});
        }
        // Cells the shared numbers do not hold: read as before.
        shared[5].first = own[5].first = QStringLiteral("1000000");
        // A text in column B makes row 6 fail when two columns are read. Operations that read only
        // A, or A with a constant, never see it.
        shared[6].second = own[6].second = QStringLiteral("x");
        TableNode sharedNode(pairTable(shared));
        TableNode ownNode(pairTable(own));
        for (int threads : {1, 0}) {
            const ThreadLimit limit(threads, 3);
            Dataset results[2];
            QStringList warnings[2];
            QString messages[2];
            for (int i = 0; i < 2; ++i) {
                TableNode &node = i == 0 ? sharedNode : ownNode;
                // A new transform for each table and thread count, so that no state of an earlier
                // run can make the results agree.
                auto kind = makeKind<TransformCalculate>(node);
                setValue(*kind, "Operation", operation);
                setValueSource(*kind, 1, node, false, "A");
                setValueSource(*kind, 2, node, secondIsConstant, secondIsConstant ? "12" : "B");
                results[i] = runKind(*kind, node);
                warnings[i] = kind->warnings();
                messages[i] = kind->resultMessage();
            }
            QCOMPARE(columnTexts(results[0], 2), columnTexts(results[1], 2));
            QCOMPARE(warnings[0], warnings[1]);
            QCOMPARE(messages[0], messages[1]);
        }
    }

    // The distinct texts of date columns are read on several threads before the rows: the rows,
    // failures and messages are those of one thread, with dates repeated across ranges, dates
    // that do not exist and words past the rows that decide the format.
    void datesParallelMatchesOneThread_data()
    {
        // Each case has more than five failures, so its list is full: five messages, the count of
        // the others and the empty entry, 7 in all.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("secondIsConstant");
        QTest::addColumn<int>("warnings");

        QTest::newRow("year") << "Year" << false << 7;
        QTest::newRow("day of week") << "DayOfWeek" << false << 7;
        QTest::newRow("date minus date") << "- Subtract" << false << 7;
        QTest::newRow("date minus a constant date") << "- Subtract" << true << 7;
    }

    void datesParallelMatchesOneThread()
    {
        QFETCH(QString, operation);
        QFETCH(bool, secondIsConstant);
        QFETCH(int, warnings);

        QList<QPair<QString, QString>> cells;
        for (int r = 0; r < 900; ++r) {
            // The first 60 rows hold only real dates, so the words and the missing 29 February of
            // 2023 come after the format is settled. The built dates run from 2010 to 2039 with
            // days up to 28, which exist in every month.
            const bool word = r >= 60 && r % 41 == 7;
            const QString first = word ? QStringLiteral("soon")
                                  : r % 53 == 9 && r >= 60
                                      ? QStringLiteral("2023-02-29")
                                      : QStringLiteral("20%1-%2-%3").arg(r % 30 + 10).arg(r % 12 + 1).arg(r % 28 + 1);
            cells.append({first, QStringLiteral("2019-%1-%2").arg(r % 7 + 1).arg(r % 13 + 1)});
        }
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", operation);
        setValueSource(*kind, 1, node, false, "A");
        setValueSource(*kind, 2, node, secondIsConstant, secondIsConstant ? "2000-1-1" : "B");

        // The run on one thread is the reference. Its number of warnings is checked first, so that
        // two runs without failures could not pass as equal.
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        QCOMPARE(single.warnings.size(), warnings);
        compareOutcomes(parallel, single);
    }

    // Parts whose first keys are mostly distinct compute their other rows without caches; the
    // rows must read as those of two columns, which are never cached, whichever comes first.
    void constantKeysDistinctOrRepeated_data()
    {
        QTest::addColumn<bool>("distinctFirst");
        QTest::newRow("distinct, then repeated") << true;
        QTest::newRow("repeated, then distinct") << false;
    }

    void constantKeysDistinctOrRepeated()
    {
        QFETCH(bool, distinctFirst);
        const int half = 30000;
        QList<QPair<QString, QString>> cells;
        for (int r = 0; r < 2 * half; ++r) {
            // One half of the rows has values that never repeat, 100000 + 7 * r, the other only
            // the 13 values from -6 to 6. The flag decides which half comes first.
            const bool distinct = (r < half) == distinctFirst;
            QString value = distinct ? QString::number(100000 + r * 7) : QString::number(r % 13 - 6);
            // Puts 12 failing cells into the 60,000 rows, spread over both halves. The list is
            // therefore full at 7 entries: five messages, the count of the other seven and the
            // empty one.
            if (r % 4999 == 4998)
                value = QStringLiteral("x%1").arg(r % 3);
            cells.append({value, QStringLiteral("12")});
        }
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", "/ Divide");
        setColumn(*kind, "Column1", node, "A");
        const ThreadLimit limit(0, 4096);
        setValueSource(*kind, 2, node, false, "B");
        const Dataset columns = runKind(*kind, node);
        const QStringList columnsWarnings = kind->warnings();
        const QString columnsResult = kind->resultMessage();
        QCOMPARE(columnsWarnings.size(), 7);
        // The constant equals the text that column B holds in each row, so cells, warnings and
        // result must not change. The headers are left out of the comparison, because the
        // automatic names differ: "A/B" and "A/12".
        setValueSource(*kind, 2, node, true, "12");
        const Dataset constant = runKind(*kind, node);
        QCOMPARE(columnTexts(constant, 2), columnTexts(columns, 2));
        QCOMPARE(kind->warnings(), columnsWarnings);
        QCOMPARE(kind->resultMessage(), columnsResult);
    }

    void failureMessagesAreCapped_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("bothFail");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("result");

        // At most five messages are listed and the others are counted: 8 failures give "+ 3
        // others" and 6 give "+ 1 other", in the singular. Exactly five need no such line.
        QTest::newRow("eight rows") << 8 << false << "+ 3 others" << "0 calculations succeeded, 8 failed";
        QTest::newRow("six rows") << 6 << false << "+ 1 other" << "0 calculations succeeded, 6 failed";
        QTest::newRow("five rows") << 5 << false << "" << "0 calculations succeeded, 5 failed";
        // Both values of a row fail: two failures, one failed row.
        QTest::newRow("three rows, both values") << 3 << true << "+ 1 other"
                                                 << "0 calculations succeeded, 3 failed";
    }

    void failureMessagesAreCapped()
    {
        QFETCH(int, rows);
        QFETCH(bool, bothFail);
        QFETCH(QString, rest);
        QFETCH(QString, result);

        QList<QPair<QString, QString>> cells;
        for (int r = 0; r < rows; ++r)
            cells.append({QStringLiteral("x%1").arg(r), bothFail ? QStringLiteral("y") : "1"});
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setColumn(*kind, "Column1", node, "A");
        setColumn(*kind, "Column2", node, "B");
        runKind(*kind, node);
        const QStringList warnings = kind->warnings();
        // Five messages and the empty entry, plus the line counting the others where there is one.
        QCOMPARE(warnings.size(), rest.isEmpty() ? 6 : 7);
        QCOMPARE(warnings.first(),
                 QStringLiteral("'x0' is not a valid value for this operation in column 'A' at row 1"));
        // Within a row the failure of value 1 is listed before that of value 2.
        if (bothFail)
            QCOMPARE(warnings.at(1),
                     QStringLiteral("'y' is not a valid value for this operation in column 'B' at row 1"));
        if (!rest.isEmpty())
            QCOMPARE(warnings.at(5), rest);
        QCOMPARE(warnings.last(), QString());
        QCOMPARE(kind->resultMessage(), result);
    }

    // With no column chosen for value 1 each row fails without a message of its own: only the
    // count tells. The new column is still appended, with an empty name and empty cells.
    void unchosenColumn()
    {
        QList<QPair<QString, QString>> cells;
        for (int r = 0; r < 12; ++r)
            cells.append({QString::number(r), QString::number(r)});
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setColumn(*kind, "Column2", node, "B");
        kind->clearMessages();
        const Dataset out = kind->execute({&node});
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 calculations succeeded, 12 failed"));
        QVERIFY(kind->warnings().isEmpty());
        QCOMPARE(out.header(), (QStringList{"A", "B", ""}));
        // Twelve null strings, which compare equal to empty ones.
        QCOMPARE(columnTexts(out, 2), QStringList(QVector<QString>(12).toList()));

        // Value 2 of an operation of one value is not looked at.
        setValue(*kind, "Operation", "Abs");
        setColumn(*kind, "Column1", node, "A");
        // An invalid value takes the choice of column 2 away again, yet all rows now succeed.
        setValue(*kind, "Column2", QVariant());
        kind->execute({&node});
        QCOMPARE(kind->resultMessage(), QStringLiteral("12 calculations succeeded, 0 failed"));
    }

    void countsUseGroupSeparators()
    {
        QList<QPair<QString, QString>> cells;
        for (int r = 0; r < 1234; ++r)
            cells.append({QString::number(r), QStringLiteral("1")});
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setColumn(*kind, "Column1", node, "A");
        setColumn(*kind, "Column2", node, "B");
        // Counts the progress reports: they come at rows 0 and 1000, so 1,234 rows give two.
        QSignalSpy progress(kind.get(), &Transform::processed);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("1,234 calculations succeeded, 0 failed"));
        // Only the count in the message is grouped: the sum 1233 + 1 is written as plain digits.
        QCOMPARE(cellCopy(out, 1233, 2), QStringLiteral("1234"));
        QCOMPARE(progress.size(), 2);
    }

    // A table without rows still gets its new column and automatic name, with both counts at zero.
    // Running without any input is different: the output has no columns and no result message is
    // set.
    void emptyInputAndMissingInput()
    {
        TableNode node(pairTable({}));
        auto kind = makeKind<TransformCalculate>(node);
        setColumn(*kind, "Column1", node, "A");
        setColumn(*kind, "Column2", node, "B");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"A", "B", "A+B"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 calculations succeeded, 0 failed"));

        kind->clearMessages();
        QCOMPARE(kind->execute({}).columnCount(), 0);
        QCOMPARE(kind->resultMessage(), QString());
    }

    // The word in row 51 does not change how the column is read: the fifty dates before it settle
    // the format, and the word fails as a bad date while the others are moved on by one day.
    void dateAfterFiftyDates()
    {
        QList<QPair<QString, QString>> cells;
        // Days start again at 1 after 28, so each text is a real date in January.
        for (int day = 1; day <= 50; ++day)
            cells.append({QStringLiteral("2024-1-%1").arg((day - 1) % 28 + 1), QString()});
        cells.append({QStringLiteral("soon"), QString()});
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", "Increment");
        setColumn(*kind, "Column1", node, "A");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 2), QStringLiteral("2024-1-2"));
        QCOMPARE(cellCopy(out, 50, 2), QStringLiteral("Error: date expected"));
        QCOMPARE(kind->warnings().first(),
                 QStringLiteral("'soon' is not a valid date in column 'A' at row 51"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("50 calculations succeeded, 1 failed"));
    }

    // A column's date format is read of its first non-empty cells wherever they lie, here far
    // below the first rows a held table's rows are started on, on one thread or four.
    void dateFormatOfCellsFarDown_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("four threads") << 4;
    }

    void dateFormatOfCellsFarDown()
    {
        QFETCH(int, threads);
        // The 3,000 empty cells say nothing about the format but fail as dates themselves, so
        // together with the word at the end there are 3,001 failures.
        QList<QPair<QString, QString>> cells;
        for (int r = 0; r < 3000; ++r)
            cells.append({QString(), QString()});
        for (int day = 1; day <= 60; ++day)
            cells.append({QStringLiteral("2024-1-%1").arg((day - 1) % 28 + 1), QString()});
        cells.append({QStringLiteral("soon"), QString()});
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", "Increment");
        setColumn(*kind, "Column1", node, "A");
        const ThreadLimit limit(threads, 500);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 3000, 2), QStringLiteral("2024-1-2"));
        // Row 3059 holds the 60th date, and 59 % 28 + 1 = 4, so its increment is the fifth of
        // January.
        QCOMPARE(cellCopy(out, 3059, 2), QStringLiteral("2024-1-5"));
        QCOMPARE(cellCopy(out, 3060, 2), QStringLiteral("Error: date expected"));
        QCOMPARE(kind->resultMessage(), QStringLiteral("60 calculations succeeded, 3,001 failed"));
    }

    void datesOfAColumnMatchOnEveryThread_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("one date") << "DateToJulianDay";
        QTest::newRow("two dates") << "- Subtract";
    }

    void datesOfAColumnMatchOnEveryThread()
    {
        // More distinct dates than are read ahead of the rows, then texts that read as a date
        // only once trimmed, a day that does not exist, a word and an empty cell.
        QFETCH(QString, operation);
        const bool twoDates = operation == QLatin1String("- Subtract");
        const QDate start(1850, 1, 1);
        QList<QPair<QString, QString>> cells;
        QStringList expected;
        const int days = 70000;
        for (int day = 0; day < days; ++day) {
            const QDate date = start.addDays(day);
            // B lies 0 to 6 days before A, so the difference expected is day % 7. For the
            // operation of one date, B is ignored and the Julian day of A is expected.
            cells.append({date.toString(Qt::ISODate), date.addDays(-(day % 7)).toString(Qt::ISODate)});
            expected.append(QString::number(twoDates ? day % 7 : date.toJulianDay()));
        }
        const QString noDate = QStringLiteral("Error: date expected");
        const QList<QPair<QString, QString>> odd = {
            {QStringLiteral(" 1999-12-31 "), QStringLiteral("1999-12-30")},
            {QStringLiteral("2023-02-30"), QStringLiteral("2023-02-28")},
            {QStringLiteral("soon"), QStringLiteral("2000-01-01")},
            {QString(), QStringLiteral("2000-01-01")},
            {QStringLiteral("2000-01-02"), QStringLiteral("later")}};
        // The expected cells of the five odd rows, in order. The trimmed date lies one day after
        // its neighbour in B. The last row fails only when B is read, since "later" stands there
        // next to a valid date.
        const QStringList oddExpected = {twoDates ? QStringLiteral("1") : QString::number(QDate(1999, 12, 31).toJulianDay()),
                                         noDate, noDate, noDate,
                                         twoDates ? noDate : QString::number(QDate(2000, 1, 2).toJulianDay())};
        cells.append(odd);
        expected.append(oddExpected);
        TableNode node(pairTable(cells));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", operation);
        setValueSource(*kind, 1, node, false, "A");
        setValueSource(*kind, 2, node, false, "B");

        // Progress too is that of one thread: before every 1000th row, in row order.
        QList<QVariant> oneThreadProgress;
        // One thread has to come first: its progress is kept as the reference for the run on
        // several threads.
        for (const int threads : {1, 0}) {
            const ThreadLimit limit(threads, threads == 1 ? 0 : 1000);
            QSignalSpy progress(kind.get(), &Transform::processed);
            const Dataset out = runKind(*kind, node);
            QCOMPARE(columnTexts(out, 2), expected);
            // The five odd rows split according to the operation: with two dates one succeeds and
            // four fail, with one date two succeed and three fail.
            QCOMPARE(kind->resultMessage(), QStringLiteral("%1 calculations succeeded, %2 failed")
                                                .arg(QLocale().toString(days + (twoDates ? 1 : 2)),
                                                     QString::number(twoDates ? 4 : 3)));
            QList<QVariant> values;
            for (const QList<QVariant> &report : qAsConst(progress))
                values.append(report.first());
            if (threads == 1)
                oneThreadProgress = values;
            else
                QCOMPARE(values, oneThreadProgress);
        }
        // Rounds up: 70,005 rows give 71 reports, at rows 0, 1000 and so on up to 70,000.
        QCOMPARE(oneThreadProgress.size(), (cells.size() + 999) / 1000);
    }

    void dateConstantAndSecondValueFormat()
    {
        // The constant reads under the second format; the column is then tried with it first.
        TableNode node(pairTable({{"x", "1/3/2024"}, {"x", "28/2/2024"}}));
        auto kind = makeKind<TransformCalculate>(node);
        setValue(*kind, "Operation", "- Subtract");
        setValueSource(*kind, 1, node, true, QStringLiteral("2/3/2024"));
        setColumn(*kind, "Column2", node, "B");
        const Dataset out = runKind(*kind, node);
        // Read with the day first, 2 March 2024 is one day after 1 March and three after 28
        // February, because 2024 is a leap year. The texts "x" in column A are not used, as value
        // 1 is the constant.
        QCOMPARE(columnTexts(out, 2), (QStringList{"1", "3"}));
    }

    void enabledStatesFollowTheOperation()
    {
        TableNode node(pairTable({{"1", "2"}}));
        auto kind = makeKind<TransformCalculate>(node);
        auto enabled = [&](const char *key) {
            // The states are asked for again at each call, so they follow the parameters set in
            // between. A key that is not in the list counts as enabled.
            for (const EnabledOption &option : kind->parameterEnabledStates()) {
                if (option.key == QLatin1String(key))
                    return option.enabled != 0;
            }
            return true;
        };
        // Automatic naming is on at first, so the name cannot be edited. Both values start as
        // columns, which leaves the constants disabled.
        QVERIFY(!enabled("New_Name"));
        QVERIFY(enabled("Column1"));
        QVERIFY(!enabled("Constant1"));
        QVERIFY(enabled("Type2"));
        QVERIFY(enabled("Column2"));
        QCOMPARE(kind->parameter("Column1")->toolTip(), QStringLiteral("Set the first value as a column."));

        setValue(*kind, "Operation", "Abs");
        setValue(*kind, "Type1", "Constant");
        setValue(*kind, "Auto_New_Name", false);
        QVERIFY(enabled("New_Name"));
        QVERIFY(!enabled("Column1"));
        QVERIFY(enabled("Constant1"));
        // An operation of one value disables all that belongs to value 2, whatever its type. The
        // tool tip of value 1 changes with it, from "the first value" to "the value".
        QVERIFY(!enabled("Type2"));
        QVERIFY(!enabled("Column2"));
        QVERIFY(!enabled("Constant2"));
        QCOMPARE(kind->parameter("Constant1")->toolTip(), QStringLiteral("Set the value as a constant."));

        // A type that is not one of the choices counts as a column.
        setValue(*kind, "Type1", "Other");
        QVERIFY(enabled("Column1"));

    }
};

MIROVANE_TEST_GUILESS_MAIN(TstColumnCalc)
#include "tst_columncalc.moc"
