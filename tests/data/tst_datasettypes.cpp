/*
 * Pins down how Dataset judges a column from its texts, as number, boolean, time, date or id, and
 * how it samples and searches columns. Slots with a _data partner take their texts and expected
 * answers from it, one row per run, and build a fresh one-column table through column(). The other
 * slots make their tables in place, so the tests share nothing but the default locale set at the
 * start.
 */
#include "data/Dataset.h"

#include "testmain.h"

namespace {

// An empty list gives a table with no rows that still has its column, so index 0 stays valid in
// the empty cases.
Dataset column(const QStringList &values)
{
    Dataset d;
    d.setColumnCount(1);
    for (const QString &value : values)
        d.appendRow({value});
    return d;
}

} // namespace

class TstDatasetTypes : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so that whatever reads through a default QLocale doesn't vary
    // with the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void rowTests_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<bool>("numericWithoutCurrency");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("plain");
        QTest::newRow("numbers") << QStringList{"1", " 2.5 ", ""} << true << true << false << false << true;
        // A nan is tolerated beside a real number but can't make a column numeric by itself; inf
        // spoils the column even beside 5.
        QTest::newRow("nan and five") << QStringList{"nan", "5"} << true << true << false << false << false;
        QTest::newRow("nan alone") << QStringList{"nan"} << false << false << false << false << false;
        QTest::newRow("inf and five") << QStringList{"inf", "5"} << false << false << false << false << false;
        QTest::newRow("currency") << QStringList{"$5", "6"} << true << false << false << false << false;
        QTest::newRow("truth values")
            << QStringList{" TRUE ", "false"} << false << false << true << false << false;
        // Numbers and booleans treat blanks differently: "" is skipped in the numeric row above,
        // while a cell of spaces makes this column no boolean one.
        QTest::newRow("spaces are not empty for booleans")
            << QStringList{"true", "   "} << false << false << false << false << false;
        QTest::newRow("times") << QStringList{"12:30", "7:05:09"} << false << false << false << true << false;
        QTest::newRow("grouped number is not plain")
            << QStringList{"1,000"} << true << true << false << false << false;
        QTest::newRow("all empty") << QStringList{"", ""} << false << false << false << false << false;
        QTest::newRow("no rows") << QStringList{} << false << false << false << false << false;
    }

    void rowTests()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, numeric);
        QFETCH(bool, numericWithoutCurrency);
        QFETCH(bool, boolean);
        QFETCH(bool, time);
        QFETCH(bool, plain);
        const Dataset d = column(values);
        // The flag decides whether "$5" counts as a number; the last argument is how many rows are
        // looked at.
        QCOMPARE(d.isNumericColumn(0, true, 100), numeric);
        QCOMPARE(d.isNumericColumn(0, false, 100), numericWithoutCurrency);
        QCOMPARE(d.isBooleanColumn(0), boolean);
        QCOMPARE(d.isTimeColumn(0), time);
        QCOMPARE(d.isPlainNumberColumn(0), plain);
    }

    void numericLooksAtTheFirstRowsOnly()
    {
        QStringList values;
        for (int i = 0; i < 100; ++i)
            values.append(QString::number(i));
        // The word sits at index 100, the 101st row: a limit of 100 stops just before it, a limit
        // of 101 reaches it.
        values.append("word");
        const Dataset d = column(values);
        QVERIFY(d.isNumericColumn(0, true, 100));
        QVERIFY(!d.isNumericColumn(0, true, 101));
    }

    void dateFormats_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("format");
        // Both formats read 1/2/2020, but there is no month 13, so M/d/yyyy reads one value of two
        // and d/M/yyyy reads both.
        QTest::newRow("day first wins") << QStringList{"1/2/2020", "13/2/2020"}
                                        << QStringList{"M/d/yyyy", "d/M/yyyy"} << true << "d/M/yyyy";
        // The format that reads the most values is handed out even when the answer is false, so a
        // caller must check the return value before using it.
        QTest::newRow("best partial")
            << QStringList{"1/2/2020", "13/2/2020"} << QStringList{"M/d/yyyy"} << false << "M/d/yyyy";
        QTest::newRow("earlier of equals")
            << QStringList{"1/2/2020"} << QStringList{"M/d/yyyy", "d/M/yyyy"} << true << "M/d/yyyy";
        QTest::newRow("none reads") << QStringList{"x"} << QStringList{"M/d/yyyy"} << false << "unchanged";
        QTest::newRow("no values") << QStringList{"", ""} << QStringList{"M/d/yyyy"} << false << "unchanged";
    }

    void dateFormats()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, formats);
        QFETCH(bool, found);
        QFETCH(QString, format);
        // A marker that shows whether detectDateFormat wrote to its output: it must survive when
        // no value can be read.
        QString result = "unchanged";
        QCOMPARE(column(values).detectDateFormat(0, formats, &result, 50), found);
        QCOMPARE(result, format);
    }

    void columnType_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("type");
        // The codes as these rows use them: 0 for text or nothing to judge, 1 number, 2 boolean, 3
        // date, 4 time.
        QTest::newRow("zero and one are numbers") << QStringList{"0", "1"} << 1;
        QTest::newRow("booleans") << QStringList{"true", "FALSE"} << 2;
        QTest::newRow("times") << QStringList{"12:30"} << 4;
        QTest::newRow("dates") << QStringList{"2020-01-31"} << 3;
        QTest::newRow("all empty") << QStringList{"", ""} << 0;
        QTest::newRow("text") << QStringList{"a"} << 0;
        QTest::newRow("empty dataset") << QStringList{} << 0;
    }

    void columnType()
    {
        QFETCH(QStringList, values);
        QFETCH(int, type);
        QString format;
        QCOMPARE(column(values).detectColumnType(0, {"yyyy-MM-dd"}, format, true), type);
        // Only a date result may fill in the format; for the other types it must stay empty.
        QCOMPARE(format, type == 3 ? QString("yyyy-MM-dd") : QString());
    }

    void idLike()
    {
        QVERIFY(column({"12345"}).isIdLikeColumn(0, {"d/M/yyyy"}));
        // The same digits stop being an id once a given format reads them as a date: yyyyM takes
        // 12345 as year 1234, month 5.
        QVERIFY(!column({"12345"}).isIdLikeColumn(0, {"yyyyM"}));
        QVERIFY(!column({"12,345"}).isIdLikeColumn(0, {}));
        QVERIFY(!column({"1.5"}).isIdLikeColumn(0, {}));
        QVERIFY(!column({"two words"}).isIdLikeColumn(0, {}));
        QVERIFY(!column({"1/2/2020"}).isIdLikeColumn(0, {"d/M/yyyy"}));
        // With no rows there is no value to object to, so the answer is true.
        QVERIFY(column({}).isIdLikeColumn(0, {}));
    }

    void samplesAndQueries()
    {
        Dataset d;
        d.setColumnCount(2);
        for (const char *value : {"a", "b", "c", "d", "abcdefgh"})
            d.appendRow({value, ""});
        QCOMPARE(d.columnSampleTexts(3, 20), (QStringList{"( a, b, c, \u2026 )", "( , , , \u2026 )"}));
        // The length limit holds for each text, not the whole sample: "abcdefgh" becomes four
        // characters and an ellipsis, five in all. No ellipsis follows the list, since all five
        // rows are shown.
        QCOMPARE(d.columnSampleTexts(5, 5).at(0), QString("( a, b, c, d, abcd\u2026 )"));
        QCOMPARE(column({"a", "b"}).columnSampleTexts(3, 20), QStringList{"( a, b )"});
        Dataset empty;
        empty.setColumnCount(2);
        QCOMPARE(empty.columnSampleTexts(3, 20), (QStringList{"( No values )", "( No values )"}));

        QVERIFY(d.columnContainsText(0, "DEF", Qt::CaseInsensitive));
        QVERIFY(!d.columnContainsText(0, "DEF", Qt::CaseSensitive));
        // An empty search text is found even in a table without rows, where any other text is not.
        QVERIFY(empty.columnContainsText(0, "", Qt::CaseSensitive));
        QVERIFY(!empty.columnContainsText(0, "x", Qt::CaseSensitive));

        Dataset mixed;
        mixed.setColumnCount(4);
        mixed.appendRow({"x", "1", "$2", "3"});
        // The first argument caps how many columns are returned, taken from the left: 1 stops at
        // column 1, while 5 lets all three through. Without currency, column 2 with "$2" drops
        // out.
        QCOMPARE(mixed.numericColumns(1, true), (QList<ColumnIndex>{1}));
        QCOMPARE(mixed.numericColumns(5, true), (QList<ColumnIndex>{1, 2, 3}));
        QCOMPARE(mixed.numericColumns(5, false), (QList<ColumnIndex>{1, 3}));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstDatasetTypes)
#include "tst_datasettypes.moc"
