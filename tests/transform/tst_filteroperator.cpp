/*
 * Tests how filter operators are named, parsed from text, numbered and applied to one cell. The
 * evaluation rows are written once in evaluation_data() and run twice: evaluation() passes them as
 * plain texts, evaluationOfViews() as cell views, so a new row has to hold for both. The answers
 * rely on the default locale that initTestCase() sets before the other tests. The comparison
 * caches outlive a single call, so both evaluation tests clear them at the end of a row.
 */
#include "CompactRows.h"
#include "testmain.h"

#include "data/CellView.h"
#include "data/Dataset.h"
#include "transform/FilterOperator.h"

#include <QLocale>

// Qt Test runs the private slots in order of declaration, initTestCase() first, and takes the rows
// of a test from the slot with the same name plus _data. Q_OBJECT in a .cpp file is why the
// generated .moc is included at the end.
class TstFilterOperator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void names_data();
    void names();
    void fromText_data();
    void fromText();
    void codeTables();
    void evaluation_data();
    void evaluation();
    void evaluationOfViews_data();
    void evaluationOfViews();
};

void TstFilterOperator::initTestCase()
{
    // Fixed here so that the machine's own locale can't change the answers: rows such as "$5"
    // equal to "5" and " 5" equal to "5.0" need the dollar sign and the decimal point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A full name is the symbol, blanks and the words, compared exactly. The words start at the fifth
// character: "c" has three blanks after it, "!=" two, "!rx" one. Code 9 differs, with three blanks
// after "!c". Codes outside the table (25, -1) get the name of code 0.
void TstFilterOperator::names_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("symbolOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("contains") << 0 << false << "c   Contains";
    QTest::newRow("doesn't contain keeps three blanks") << 9 << false << "!c   Doesn't contain";
    QTest::newRow("not equal") << 10 << false << "!=  Not equal to";
    QTest::newRow("regex negated") << 13 << false << "!rx Doesn't match regex";
    QTest::newRow("fuzzy 90") << 14 << false << QString::fromUtf8("\u22489  90% fuzzy match");
    QTest::newRow("fuzzy 50 symbol") << 18 << true << QString::fromUtf8("\u22485");
    QTest::newRow("is empty symbol") << 19 << true << QString(QChar(0x2205));
    QTest::newRow("is not empty symbol") << 20 << true << QStringLiteral("!") + QChar(0x2205);
    QTest::newRow("is empty") << 19 << false << QChar(0x2205) + QStringLiteral("   Is empty");
    QTest::newRow("out of range") << 25 << false << "c   Contains";
    QTest::newRow("negative symbol") << -1 << true << "c";
    QTest::newRow("greater or equal symbol") << 6 << true << ">=";
}

void TstFilterOperator::names()
{
    QFETCH(int, code);
    QFETCH(bool, symbolOnly);
    QFETCH(QString, expected);
    QCOMPARE(filterOperatorName(code, symbolOnly), expected);
}

// The symbol decides: "!=" gives 10 alone or at the start of a display text, while the words
// without it give nothing. The answer for no operator is 21, one past the last code.
void TstFilterOperator::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("symbol") << "!=" << 10;
    QTest::newRow("display text") << "!=  Not equal to" << 10;
    QTest::newRow("name alone") << "Not equal to" << 21;
    QTest::newRow("regex") << "rx" << 8;
    QTest::newRow("is empty") << QString(QChar(0x2205)) << 19;
    QTest::newRow("unknown") << "~" << 21;
    QTest::newRow("empty") << "" << 21;
}

void TstFilterOperator::fromText()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(filterOperatorFromText(text), expected);
}

void TstFilterOperator::codeTables()
{
    // Out of range becomes Contains here, so the 21 that filterOperatorFromText() returns for an
    // unknown text would turn into a working operator if it were passed through this function.
    QCOMPARE(filterOperatorFromInt(20), FilterOperator::IsNotEmpty);
    QCOMPARE(filterOperatorFromInt(21), FilterOperator::Contains);
    QCOMPARE(filterOperatorFromInt(-3), FilterOperator::Contains);

    const QList<int> withoutEmptiness = filterOperators(false);
    QCOMPARE(withoutEmptiness.size(), 19);
    QCOMPARE(withoutEmptiness.last(), 18);
    QCOMPARE(filterOperators(true).size(), 21);

    QList<int> allowEmpty;
    // Runs one past both ends of 0 to 20, so the list also shows that -1 and 21 refuse an empty
    // value. EqualTo (1) accepts one, Contains (0) does not.
    for (int code = -1; code <= 21; ++code) {
        if (filterOperatorAllowsEmptyValue(code))
            allowEmpty.append(code);
    }
    QCOMPARE(allowEmpty, (QList<int>{1, 8, 10, 13, 14, 15, 16, 17, 18, 19, 20}));
    QVERIFY(isEmptinessOperator(19) && isEmptinessOperator(20) && !isEmptinessOperator(18));
    QCOMPARE(fuzzyMatchPercent(14), 90);
    QCOMPARE(fuzzyMatchPercent(15), 80);
    QCOMPARE(fuzzyMatchPercent(18), 50);
    QCOMPARE(fuzzyMatchPercent(3), 90);
}

// Many of the greater and less rows use values whose order changes with the way they are read, so
// the answer shows which reading was used. "10" is greater than "9" as a number, but as text "1"
// sorts before "9". Keep that property when adding rows.
void TstFilterOperator::evaluation_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("expected");

    const QString iso = QStringLiteral("yyyy-MM-dd");
    QTest::newRow("contains empty") << 0 << "abc" << "" << "" << true << true;
    QTest::newRow("doesn't contain empty") << 9 << "abc" << "" << "" << true << false;
    QTest::newRow("contains case-insensitive") << 0 << "ABC" << "b" << "" << false << true;
    QTest::newRow("contains case-sensitive") << 0 << "ABC" << "b" << "" << true << false;
    QTest::newRow("starts with") << 2 << "abc" << "ab" << "" << true << true;
    QTest::newRow("doesn't start with") << 11 << "abc" << "ab" << "" << true << false;
    QTest::newRow("ends with") << 3 << "abc" << "BC" << "" << false << true;
    QTest::newRow("doesn't end with") << 12 << "abc" << "bc" << "" << true << false;
    QTest::newRow("numbers equal after trimming") << 1 << " 5" << "5.0" << "" << true << true;
    QTest::newRow("currency dropped") << 1 << "$5" << "5" << "" << true << true;
    QTest::newRow("text equal folded") << 1 << "abc" << "ABC" << "" << false << true;
    QTest::newRow("text equal case-sensitive") << 1 << "abc" << "ABC" << "" << true << false;
    QTest::newRow("not equal") << 10 << "abc" << "ABC" << "" << true << true;
    QTest::newRow("empty equals empty") << 1 << "" << "" << "" << true << true;
    QTest::newRow("10 > 9 as numbers") << 4 << "10" << "9" << "" << true << true;
    QTest::newRow("b > a as text") << 4 << "b" << "a" << "" << true << true;
    QTest::newRow("10 < 9 is false") << 5 << "10" << "9" << "" << true << false;
    QTest::newRow("number against text compares as text") << 4 << "10" << "x" << "" << true << false;
    QTest::newRow("greater or equal, equal") << 6 << "2.0" << "2" << "" << true << true;
    QTest::newRow("less or equal") << 7 << "1" << "2" << "" << true << true;
    // As a floating-point NaN the cell would make the comparison false. True comes from the text
    // order, where "n" follows "9".
    QTest::newRow("nan is not a number") << 4 << "nan" << "9" << "" << true << true;
    QTest::newRow("dates with a format") << 4 << "2020-01-02" << "2020-01-01" << iso << true << true;
    QTest::newRow("date equal by day") << 1 << "2020-01-02" << " 2020-01-02" << iso << true << true;
    QTest::newRow("dates without format compare as text")
        << 4 << "2020-1-2" << "2020-01-01" << "" << true << true;
    // 10 January 2020 is later than 9 December 2019, but as text "1" sorts before "9": the same
    // cells give opposite answers with and without the format.
    QTest::newRow("day-first dates as dates")
        << 4 << "10/1/2020" << "9/12/2019" << "d/M/yyyy" << true << true;
    QTest::newRow("day-first dates as text") << 4 << "10/1/2020" << "9/12/2019" << "" << true << false;
    // Dates read from the characters and dates read by Qt's reader, against each other and text.
    QTest::newRow("day-first date equals its padded form")
        << 1 << "2/1/2020" << "02/01/2020" << "d/M/yyyy" << true << true;
    QTest::newRow("date padded with blanks") << 1 << " 2020-01-02 " << "2020-01-02" << iso << true << true;
    // 2021 has no 29 February, so the texts are compared, and "02" sorts before "03".
    QTest::newRow("date that does not exist compares as text")
        << 4 << "2021-02-29" << "2021-03-01" << iso << true << false;
    QTest::newRow("month names as dates") << 5 << "2 Feb 2020" << "10 Mar 2020" << "d MMM yyyy" << true << true;
    QTest::newRow("month names as text") << 5 << "2 Feb 2020" << "10 Mar 2020" << "" << true << false;
    QTest::newRow("blank cell against a date") << 5 << "  " << "2020-01-02" << iso << true << true;
    QTest::newRow("empty cell against a date") << 1 << "" << "2020-01-02" << iso << true << false;
    QTest::newRow("number against a date format") << 4 << "20200102" << "2020-01-01" << iso << true << true;
    QTest::newRow("whole numbers under a date format") << 4 << "12" << "9" << iso << true << true;
    QTest::newRow("regex") << 8 << "abc123" << "\\d+" << "" << true << true;
    QTest::newRow("regex case-insensitive") << 8 << "ABC" << "^abc$" << "" << false << true;
    QTest::newRow("regex case-sensitive") << 8 << "ABC" << "^abc$" << "" << true << false;
    QTest::newRow("negated regex") << 13 << "abc" << "x" << "" << true << true;
    QTest::newRow("empty regex matches") << 8 << "abc" << "" << "" << true << true;
    QTest::newRow("regex case-insensitive beyond ASCII") << 8 << "\u00c9T\u00c9" << "^\u00e9t\u00e9$" << "" << false
                                                         << true;
    QTest::newRow("regex lookbehind") << 8 << "ab" << "(?<=a)b" << "" << true << true;
    // Texts the engine refuses, or cannot match within its stack, get Qt's answer.
    QTest::newRow("regex on a lone surrogate") << 8 << QStringLiteral("a") + QChar(0xDC00) << "a" << "" << true
                                               << false;
    // The capture group inside the repeat makes the matcher keep state for 5000 letters before it
    // reaches the "c". The pattern does match, so giving up on the way would show as false.
    QTest::newRow("regex deep backtracking") << 8 << QString(5000, QLatin1Char('a')) + "c" << "^(?:(a)|b)*c$" << ""
                                             << true << true;
    QTest::newRow("invalid regex matches nothing") << 8 << "abc" << "(" << "" << true << false;
    QTest::newRow("invalid regex negated matches all") << 13 << "abc" << "(" << "" << true << true;
    // One character of three differs, which leaves about 67 percent alike: below the 70 of code
    // 16, above the 60 of code 17.
    QTest::newRow("fuzzy 70 abc/abd") << 16 << "abc" << "abd" << "" << true << false;
    QTest::newRow("fuzzy 60 abc/abd") << 17 << "abc" << "abd" << "" << true << true;
    QTest::newRow("fuzzy case folded") << 14 << "ABCDEFGHIJ" << "abcdefghij" << "" << false << true;
    QTest::newRow("fuzzy case-sensitive") << 18 << "ABCDEFGHIJ" << "abcdefghij" << "" << true << false;
    QTest::newRow("fuzzy empty texts") << 14 << "" << "" << "" << true << true;
    // A blank counts as content here, although comparing numbers ignores the blank in " 5".
    QTest::newRow("is empty on a blank") << 19 << " " << "" << "" << true << false;
    QTest::newRow("is empty") << 19 << "" << "x" << "" << true << true;
    QTest::newRow("is not empty") << 20 << " " << "" << "" << true << true;
    // Cells a compact row holds in its slot: one character, whole numbers, a minus zero.
    QTest::newRow("one character contains itself") << 0 << "a" << "a" << "" << true << true;
    QTest::newRow("one character starts with more") << 2 << "a" << "ab" << "" << true << false;
    QTest::newRow("one character equal folded") << 1 << "A" << "a" << "" << false << true;
    QTest::newRow("whole number contains a digit") << 0 << "120" << "2" << "" << true << true;
    QTest::newRow("whole number ends with") << 3 << "-120" << "20" << "" << true << true;
    QTest::newRow("whole numbers greater") << 4 << "12" << "9" << "" << true << true;
    QTest::newRow("negative number less") << 5 << "-12" << "3" << "" << true << true;
    // Equal as numbers, yet evaluationOfViews() also requires the compact cell to return the text
    // "-0", so storing it must not lose the sign.
    QTest::newRow("minus zero equals zero") << 1 << "-0" << "0" << "" << true << true;
    QTest::newRow("number past the slot's limit") << 4 << "536870912" << "536870911" << "" << true << true;
    QTest::newRow("whole number matches regex") << 8 << "4711" << "^\\d{4}$" << "" << true << true;
    QTest::newRow("whole number fuzzy") << 14 << "1234567890" << "1234567899" << "" << true << true;
    // Evaluation has no fallback to Contains, unlike the names and filterOperatorFromInt(). With
    // it, "a" in "a" would be true; both codes outside the range give false.
    QTest::newRow("unknown code") << 21 << "a" << "a" << "" << true << false;
    QTest::newRow("negative code") << -1 << "a" << "a" << "" << true << false;
}

void TstFilterOperator::evaluation()
{
    QFETCH(int, code);
    QFETCH(QString, cell);
    QFETCH(QString, comparison);
    QFETCH(QString, dateFormat);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, expected);
    QCOMPARE(evaluateComparison(code, cell, comparison, dateFormat, dateFormat, caseSensitive), expected);
    // The cached form agrees, on a fresh cache and on a filled one.
    QCOMPARE(evaluateComparisonCached(code, cell, comparison, dateFormat, dateFormat, caseSensitive),
             expected);
    QCOMPARE(evaluateComparisonCached(code, cell, comparison, dateFormat, dateFormat, caseSensitive),
             expected);
    // Without this the next row's first cached call would no longer start from an empty cache.
    clearComparisonCaches();
}

void TstFilterOperator::evaluationOfViews_data()
{
    evaluation_data();
}

// A table's cell given through its view answers as its text does, whether the view sees a QString
// or a compact cell (a number or a short text in its slot, a text in the store), in each of the
// three forms of evaluation.
void TstFilterOperator::evaluationOfViews()
{
    QFETCH(int, code);
    QFETCH(QString, cell);
    QFETCH(QString, comparison);
    QFETCH(QString, dateFormat);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, expected);
    const Dataset table = compactTable(1, {{cell}});
    const CellView compact = cellView(table, RowIndex(0), ColumnIndex(0));
    const CellView held = CellView::of(cell);
    QCOMPARE(compact.toString(), cell);
    // Default-constructed, so it is the locale set in initTestCase(), and the explicit form can be
    // compared with the other two.
    const QLocale locale;
    for (const CellView *view : {&held, &compact}) {
        // An empty compact cell's text is a null QString, which starts with and contains only a
        // null text: the view answers as that text does.
        const QString text = view->toString();
        const bool asText = evaluateComparison(code, text, comparison, dateFormat, dateFormat, caseSensitive);
        // The expected column was written for non-null texts. It is therefore checked for the held
        // view and for non-empty compact cells; the three view forms below are compared with
        // asText in either case.
        if (view == &held || !cell.isEmpty())
            QCOMPARE(asText, expected);
        QCOMPARE(evaluateComparison(code, *view, comparison, dateFormat, dateFormat, caseSensitive), asText);
        QCOMPARE(evaluateComparisonCached(code, *view, comparison, dateFormat, dateFormat, caseSensitive), asText);
        QCOMPARE(evaluateComparisonInLocale(code, *view, comparison, dateFormat, dateFormat, caseSensitive, locale),
                 asText);
    }
    clearComparisonCaches();
}

MIROVANE_TEST_GUILESS_MAIN(TstFilterOperator)
#include "tst_filteroperator.moc"
