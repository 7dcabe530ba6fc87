#include "data/TableAccess.h"
#include "data/StaticTexts.h"


#include "data/Conversion.h"
#include "testmain.h"

#include <QByteArray>
#include <QLocale>

#include <thread>
#include <vector>

class TstStaticTexts : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<QByteArray>("characters");
        QTest::addColumn<bool>("shared");
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("one digit") << QByteArray("7") << true;
        QTest::newRow("age") << QByteArray("42") << true;
        QTest::newRow("largest") << QByteArray("999999") << true;
        QTest::newRow("limit") << QByteArray("1000000") << false;
        QTest::newRow("leading zero") << QByteArray("007") << false;
        QTest::newRow("two zeros") << QByteArray("00") << false;
        QTest::newRow("minus") << QByteArray("-5") << false;
        QTest::newRow("plus") << QByteArray("+5") << false;
        QTest::newRow("decimal") << QByteArray("1.5") << false;
        QTest::newRow("trailing letter") << QByteArray("12a") << false;
        QTest::newRow("space") << QByteArray("1 2") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("date") << QByteArray("2021-12-30") << true;
        QTest::newRow("first date") << QByteArray("1900-01-01") << true;
        QTest::newRow("last date") << QByteArray("2099-12-31") << true;
        QTest::newRow("day 31 of a short month") << QByteArray("2023-02-31") << true;
        QTest::newRow("year before") << QByteArray("1899-12-31") << false;
        QTest::newRow("year after") << QByteArray("2100-01-01") << false;
        QTest::newRow("month 13") << QByteArray("2021-13-01") << false;
        QTest::newRow("day 0") << QByteArray("2021-01-00") << false;
        QTest::newRow("day 32") << QByteArray("2021-01-32") << false;
        QTest::newRow("slashes") << QByteArray("2021/01/05") << false;
        QTest::newRow("ten digits") << QByteArray("2021010512") << false;
        QTest::newRow("letter in a date") << QByteArray("2021-0a-05") << false;
    }

    // A shared text reads back as its characters, and changing one copy changes no other.
    void lookup()
    {
        QFETCH(QByteArray, characters);
        QFETCH(bool, shared);
        QString text;
        QCOMPARE(StaticTexts::lookup(characters.constData(), characters.size(), text), shared);
        if (!shared)
            return;
        QCOMPARE(text, QString::fromLatin1(characters));
        QCOMPARE(text.size(), characters.size());

        QString appended = text;
        appended.append(QLatin1Char('x'));
        QString written = text;
        written.data()[0] = QLatin1Char('y');
        QString again;
        QVERIFY(StaticTexts::lookup(characters.constData(), characters.size(), again));
        QCOMPARE(again, QString::fromLatin1(characters));
        QCOMPARE(text, QString::fromLatin1(characters));
        QCOMPARE(appended, QString::fromLatin1(characters + "x"));
        QCOMPARE(written.at(0), QLatin1Char('y'));
    }

    // A number given as a value is the text of its digits, shared and static like the others;
    // a text made at run time is not static.
    void textOfValue()
    {
        for (int value : {0, 9, 10, 4711, 99999, 100000, 999999}) {
            const QString text = StaticTexts::number(value);
            QCOMPARE(text, QString::number(value));
            QVERIFY(StaticTexts::isStatic(text));
            const QByteArray digits = QByteArray::number(value);
            QString looked;
            QVERIFY(StaticTexts::lookup(digits.constData(), digits.size(), looked));
            QCOMPARE(const_cast<QString &>(text).data_ptr(), looked.data_ptr());
        }
        QVERIFY(!StaticTexts::isStatic(QString::number(12345)));
        QVERIFY(StaticTexts::isStatic(QStringLiteral("literal")));
    }

    // A number's value is told by its text, shared or copied; no other text tells one, static
    // or not, even with the same characters.
    void valueOfText()
    {
        const QString shared = StaticTexts::number(4711);
        const QString copy = shared;
        int value = -1;
        QVERIFY(StaticTexts::numberAt(copy, value));
        QCOMPARE(value, 4711);
        // A cell holding the text tells it by where the text is held, as the text itself does.
        value = -1;
        QVERIFY(StaticTexts::numberAt(CellView::of(copy), value));
        QCOMPARE(value, 4711);
        value = -1;
        QVERIFY(StaticTexts::wholeNumberAt(CellView::of(copy), value));
        QCOMPARE(value, 4711);
        QString changed = copy;
        changed[0] = QLatin1Char('5');
        QString date;
        QVERIFY(StaticTexts::lookup("2024-02-29", 10, date));
        for (const QString &other : {QString::number(4711), changed, date, QString(), QString(QLatin1String("")),
                                     QStringLiteral("4711")}) {
            value = -1;
            QVERIFY(!StaticTexts::numberAt(other, value));
            QVERIFY(!StaticTexts::numberAt(CellView::of(other), value));
            QCOMPARE(value, -1);
        }
    }

    void compactCellsTellTheirNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shared");  // the value numberAt tells, -1: none
        QTest::addColumn<int>("whole");   // the value wholeNumberAt tells, -1: none
        QTest::newRow("zero") << "0" << 0 << 0;
        QTest::newRow("digits") << "4711" << 4711 << 4711;
        QTest::newRow("largest shared") << "999999" << 999999 << 999999;
        QTest::newRow("past the shared numbers") << "1000000" << -1 << 1000000;
        QTest::newRow("largest in a slot") << "536870911" << -1 << 536870911;
        QTest::newRow("past the slot, a stored text") << "536870912" << -1 << 536870912;
        QTest::newRow("ten digits") << "1000000000" << -1 << -1;
        QTest::newRow("negative") << "-5" << -1 << -1;
        QTest::newRow("leading zero, inline") << "0123" << -1 << -1;
        QTest::newRow("short text") << "abc" << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1;
        QTest::newRow("long text") << "a text held in the store" << -1 << -1;
    }

    // A compact row's cell is told by its storage key as a table's text is: a number held in its
    // slot is read from the key, and no other cell (a short text, a stored one) passes for one.
    // Whatever holds the cell, the answer is that of its characters.
    void compactCellsTellTheirNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, shared);
        QFETCH(int, whole);
        Dataset table;
        table.setColumnCount(1);
        // The same text in two rows: one key for both.
        for (int row = 0; row < 2; ++row)
            table.appendRow({text});
        const CellView cell = cellView(table, RowIndex(0), ColumnIndex(0));
        QCOMPARE(cellView(table, RowIndex(1), ColumnIndex(0)).storageKey(), cell.storageKey());
        int value = -1;
        QCOMPARE(StaticTexts::numberAtStorage(cell.storageKey(), value), shared >= 0);
        QCOMPARE(value, shared);
        value = -1;
        QCOMPARE(StaticTexts::wholeNumberAt(cell.storageKey(), cell.chars(), value), whole >= 0);
        QCOMPARE(value, whole);
        // The characters alone, and the shared text of a number as a table's cell, tell the same.
        value = -1;
        QCOMPARE(StaticTexts::plainWholeNumber(text, value), whole >= 0);
        QCOMPARE(value, whole);
        if (shared >= 0) {
            const QString sharedText = StaticTexts::number(shared);
            value = -1;
            QVERIFY(StaticTexts::numberAt(CellView::of(sharedText), value));
            QCOMPARE(value, shared);
            value = -1;
            QVERIFY(StaticTexts::wholeNumberAt(CellView::of(sharedText), value));
            QCOMPARE(value, shared);
        }
    }

    void plainNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: none
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("digits") << "4711" << 4711;
        QTest::newRow("largest") << "999999" << 999999;
        QTest::newRow("the limit") << "1000000" << -1;
        QTest::newRow("leading zero") << "007" << -1;
        QTest::newRow("two zeros") << "00" << -1;
        QTest::newRow("sign") << "-5" << -1;
        QTest::newRow("plus") << "+5" << -1;
        QTest::newRow("space") << " 12" << -1;
        QTest::newRow("fraction") << "12.0" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << -1;
    }

    // The characters of a shared number's text, wherever they are kept, tell its value, and so
    // equal texts give equal values; no other text gives one.
    void plainNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        int read = -1;
        QCOMPARE(StaticTexts::plainNumber(text, read), value >= 0);
        QCOMPARE(read, value);
        // Read as a whole number of up to nine digits, the same value.
        if (value >= 0) {
            int whole = -1;
            QVERIFY(StaticTexts::plainWholeNumber(text, whole));
            QCOMPARE(whole, value);
        }
        if (value >= 0) {
            QCOMPARE(StaticTexts::number(value), text);
            QVERIFY(StaticTexts::plainNumber(StaticTexts::number(value), read));
            QCOMPARE(read, value);
        }
    }

    void plainWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: none
        QTest::newRow("past the shared numbers") << "1000000" << 1000000;
        QTest::newRow("largest") << "999999999" << 999999999;
        QTest::newRow("ten digits") << "1000000000" << -1;
        QTest::newRow("leading zero") << "0123456789" << -1;
        QTest::newRow("sign") << "-1000000" << -1;
        QTest::newRow("a letter among the digits") << "12345x789" << -1;
    }

    // Numbers of up to nine digits, written plainly, read as their values; no other text does.
    void plainWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        int read = -1;
        QCOMPARE(StaticTexts::plainWholeNumber(text, read), value >= 0);
        QCOMPARE(read, value);
        // The characters seen inside a longer text (a cell's view) read alone.
        const QString around = QLatin1Char('1') + text + QLatin1Char('2');
        read = -1;
        QCOMPARE(StaticTexts::plainWholeNumber(QStringView(around).mid(1, text.size()), read), value >= 0);
        QCOMPARE(read, value);
        read = -1;
        QCOMPARE(StaticTexts::wholeNumberAt(CellView::of(text), read), value >= 0);
        QCOMPARE(read, value);
    }

    // Texts are made together with their neighbours: every number, and every day of the months
    // of a few years, reads back as its own characters, in a text of its own. A number's text
    // tells its value, which is what a locale of plain digits reads in its characters.
    void everyValueReadsBack()
    {
        const QLocale plain(QLocale::English, QLocale::UnitedStates);
        const QStringData *previous = nullptr;
        for (int value = 0; value < StaticTexts::numberLimit; ++value) {
            const QString text = StaticTexts::number(value);
            if (text != QString::number(value))
                QFAIL(qPrintable(QStringLiteral("number %1 reads back as %2").arg(value).arg(text)));
            int told = -1;
            bool ok = false;
            if (!StaticTexts::numberAt(text, told) || told != value
                || parseDoubleWithLocale(plain, text, false, true, &ok) != value || !ok)
                QFAIL(qPrintable(QStringLiteral("number %1 tells %2").arg(value).arg(told)));
            QVERIFY(const_cast<QString &>(text).data_ptr() != previous);
            previous = const_cast<QString &>(text).data_ptr();
        }
        for (int year : {1900, 2024, 2099}) {
            for (int month = 1; month <= 12; ++month) {
                for (int day = 1; day <= 31; ++day) {
                    const QByteArray date = QByteArray::number(year) + '-' +
                                            QByteArray::number(month).rightJustified(2, '0') + '-' +
                                            QByteArray::number(day).rightJustified(2, '0');
                    QString text;
                    QVERIFY(StaticTexts::lookup(date.constData(), date.size(), text));
                    QCOMPARE(text, QString::fromLatin1(date));
                    QVERIFY(StaticTexts::isStatic(text));
                }
            }
        }
    }

    // Threads that ask for the same numbers at once all get them, as one text each.
    void sharedAcrossThreads()
    {
        const int numbers = 20000;
        const int threads = 4;
        std::vector<std::vector<QString>> seen(threads, std::vector<QString>(size_t(numbers)));
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&seen, t]() {
                for (int k = 0; k < numbers; ++k) {
                    // Each thread walks the numbers from another place, so that first uses meet.
                    const int value = (k + t * 7919) % numbers;
                    const QByteArray digits = QByteArray::number(value + 500000);
                    StaticTexts::lookup(digits.constData(), digits.size(), seen[size_t(t)][size_t(value)]);
                }
            });
        }
        for (std::thread &thread : running)
            thread.join();
        for (int value = 0; value < numbers; ++value) {
            const QString expected = QString::number(value + 500000);
            for (int t = 0; t < threads; ++t) {
                QString &text = seen[size_t(t)][size_t(value)];
                QCOMPARE(text, expected);
                QCOMPARE(text.data_ptr(), seen[0][size_t(value)].data_ptr());
            }
        }
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstStaticTexts)
#include "tst_statictexts.moc"
