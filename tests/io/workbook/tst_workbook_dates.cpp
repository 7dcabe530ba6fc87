/*
 * Checks how workbook code converts calendar dates to serial day numbers and back, which serials
 * it refuses, and which number formats count as dates. Qt Test runs each check once per row of its
 * matching _data slot, and QFETCH reads the columns by name, so names and types must agree in both
 * places. Each row builds its own book or format, so no state passes between rows.
 */
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"

#include "testmain.h"

class TstWorkbookDates : public QObject
{
    Q_OBJECT

private slots:
    void packsAndUnpacks_data();
    void packsAndUnpacks();
    void refusesNonDates_data();
    void refusesNonDates();
    void recognisesDateFormats_data();
    void recognisesDateFormats();
};

void TstWorkbookDates::packsAndUnpacks_data()
{
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QList<int>>("parts"); // year, month, day, hour, minute, second, msec
    QTest::addColumn<double>("serial");

    QTest::newRow("first day") << false << QList<int>{1900, 1, 1, 0, 0, 0, 0} << 1.0;
    QTest::newRow("before the leap quirk") << false << QList<int>{1900, 2, 28, 0, 0, 0, 0} << 59.0;
    // Serial 60 stands for 29 February 1900, a day the real calendar lacks, so a conversion
    // through QDate alone could not produce it.
    QTest::newRow("the day that never was") << false << QList<int>{1900, 2, 29, 0, 0, 0, 0} << 60.0;
    QTest::newRow("after the leap quirk") << false << QList<int>{1900, 3, 1, 0, 0, 0, 0} << 61.0;
    QTest::newRow("modern date") << false << QList<int>{2023, 1, 5, 0, 0, 0, 0} << 44931.0;
    QTest::newRow("noon") << false << QList<int>{2023, 1, 5, 12, 0, 0, 0} << 44931.5;
    // Zero year, month and day mean no date: 6 of 24 hours gives 0.25, and unpacking must return
    // the zeros.
    QTest::newRow("time alone") << false << QList<int>{0, 0, 0, 6, 0, 0, 0} << 0.25;
    QTest::newRow("milliseconds") << false << QList<int>{2023, 1, 5, 8, 30, 15, 250} << 44931.0 + (30615.25 / 86400.0);
    QTest::newRow("last second of a day") << false << QList<int>{2023, 2, 28, 23, 59, 59, 999} << 44985.0 + 86399.999 / 86400.0;
    QTest::newRow("1904 first day") << true << QList<int>{1904, 1, 1, 0, 0, 0, 0} << 0.0;
    // The 1904 system counts from 0 at 1 January 1904, which puts the same day 1462 lower.
    QTest::newRow("1904 modern date") << true << QList<int>{2023, 1, 5, 0, 0, 0, 0} << 44931.0 - 1462.0;
}

void TstWorkbookDates::packsAndUnpacks()
{
    QFETCH(bool, date1904);
    QFETCH(QList<int>, parts);
    QFETCH(double, serial);
    auto book = xlCreateXMLBookW();
    book->setUses1904Dates(date1904);
    const double packed = book->packDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]);
    // One millisecond is about 1.16e-8 of a day, so this tolerance still catches an error that
    // small.
    QVERIFY(qAbs(packed - serial) < 1e-9);
    // Starting at -1 exposes any field that unpacking leaves unwritten.
    QVector<int> v(7, -1);
    QVERIFY(book->unpackDateTime(serial, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]));
    const QList<int> back = v.toList();
    // Serial 0 is a real day here, not an empty date; only the date parts are compared.
    if (date1904 && serial == 0.0)
        QCOMPARE(back.mid(0, 3), QList<int>({1904, 1, 1}));
    else
        QCOMPARE(back, parts);
}

void TstWorkbookDates::refusesNonDates_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("negative") << -1.0;
    // 2958465 is 31 December 9999, the last day accepted.
    QTest::newRow("after year 9999") << 2958466.0;
    QTest::newRow("not a number") << qQNaN();
    QTest::newRow("infinite") << qInf();
}

void TstWorkbookDates::refusesNonDates()
{
    QFETCH(double, value);
    auto book = xlCreateBookW();
    int y = -1;
    QVERIFY(!book->unpackDateTime(value, &y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

void TstWorkbookDates::recognisesDateFormats_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isDate");
    QTest::newRow("general") << 0 << "" << false;
    QTest::newRow("short date") << 14 << "" << true;
    QTest::newRow("time") << 21 << "" << true;
    QTest::newRow("elapsed minutes built in") << 46 << "" << true;
    QTest::newRow("text") << 49 << "" << false;
    QTest::newRow("two decimals") << 2 << "" << false;
    QTest::newRow("iso date") << -1 << "yyyy-mm-dd" << true;
    QTest::newRow("clock") << -1 << "hh:mm" << true;
    // Brackets cannot simply be skipped: [h] is elapsed time, while [Red] and [Magenta] are
    // colours.
    QTest::newRow("elapsed hours") << -1 << "[h]:mm" << true;
    QTest::newRow("colour and number") << -1 << "[Red]0.00" << false;
    QTest::newRow("magenta is not minutes") << -1 << "[Magenta]#,##0" << false;
    QTest::newRow("quoted letters") << -1 << "0.0\" days\"" << false;
    // The format is 0\d, where the backslash makes d literal.
    QTest::newRow("escaped letter") << -1 << "0\\d" << false;
    QTest::newRow("locale and month") << -1 << "[$-409]mmm d" << true;
    QTest::newRow("general text") << -1 << "General" << false;
    QTest::newRow("negative section only") << -1 << "0;\"d\"0" << false;
}

void TstWorkbookDates::recognisesDateFormats()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(bool, isDate);
    WorkbookFormat format;
    // An id of -1 selects the code column instead.
    if (id >= 0)
        format.setNumberFormatId(id);
    else
        format.setNumberFormatCode(code);
    QCOMPARE(format.isDateFormat(), isDate);
}

MIROVANE_TEST_GUILESS_MAIN(TstWorkbookDates)
#include "tst_workbook_dates.moc"
