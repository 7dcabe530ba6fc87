#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/StaticTexts.h"
#include "data/TableAccess.h"
#include "data/ValueLessThan.h"

#include "TableRows.h"
#include "testmain.h"
#include "ThreadLimit.h"

#include <QRandomGenerator>

#include <numeric>

namespace {

Dataset column(const QStringList &values)
{
    Dataset d;
    d.setColumnCount(1);
    for (const QString &value : values)
        d.appendRow({value});
    return d;
}

QStringList firstColumn(const Dataset &d, int column = 0)
{
    return columnTexts(d, column);
}

} // namespace

class TstDatasetSort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void singleKey_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("intelligent");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("localeAware");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");

        const QStringList none;
        QTest::newRow("plain text") << QStringList{"9", "10"} << 1 << false << true << false << none
                                    << QStringList{"10", "9"} << "Column '1' sorted ascending as Text";
        QTest::newRow("numbers") << QStringList{"10", "9", "-1"} << 1 << true << true << false << none
                                 << QStringList{"-1", "9", "10"} << "Column '1' sorted ascending as Numeric";
        QTest::newRow("currency") << QStringList{"$10", "$5"} << 1 << true << true << false << none
                                  << QStringList{"$5", "$10"} << "Column '1' sorted ascending as Numeric";
        QTest::newRow("day first dates")
            << QStringList{"01/02/2020", "02/01/2020"} << 1 << true << true << false
            << QStringList{"dd/MM/yyyy"} << QStringList{"02/01/2020", "01/02/2020"}
            << "Column '1' sorted ascending as Date (dd/MM/yyyy)";
        QTest::newRow("empty first ascending")
            << QStringList{"3", "", "1"} << 1 << true << true << false << none << QStringList{"", "1", "3"}
            << "Column '1' sorted ascending as Numeric";
        QTest::newRow("empty last descending")
            << QStringList{"3", "", "1"} << -1 << true << true << false << none << QStringList{"3", "1", ""}
            << "Column '1' sorted descending as Numeric";
        QTest::newRow("case insensitive") << QStringList{"C", "b"} << 1 << false << false << false << none
                                          << QStringList{"b", "C"} << "Column '1' sorted ascending as Text";
        QTest::newRow("case sensitive code units")
            << QStringList{"b", "C"} << 1 << false << true << false << none << QStringList{"C", "b"}
            << "Column '1' sorted ascending as Text";
        QTest::newRow("locale aware") << QStringList{"b", "C", "a"} << 1 << false << false << true << none
                                      << QStringList{"a", "b", "C"} << "Column '1' sorted ascending as Text";
        QTest::newRow("inf makes text")
            << QStringList{"10", "inf", "9"} << 1 << true << true << false << none
            << QStringList{"10", "9", "inf"} << "Column '1' sorted ascending as Text";
        QTest::newRow("nan stays numeric")
            << QStringList{"10", "nan", "9"} << 1 << true << true << false << none
            << QStringList{"9", "10", "nan"} << "Column '1' sorted ascending as Numeric";
        QTest::newRow("equal rows keep order")
            << QStringList{"b", "a", "B", "A"} << 1 << false << false << false << none
            << QStringList{"a", "A", "b", "B"} << "Column '1' sorted ascending as Text";
    }

    void singleKey()
    {
        QFETCH(QStringList, values);
        QFETCH(int, key);
        QFETCH(bool, intelligent);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, localeAware);
        QFETCH(QStringList, formats);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        Dataset d = column(values);
        QString messages = "old";
        d.sort({key}, formats, false, 0, 0, localeAware, caseSensitive, intelligent, &messages);
        QCOMPARE(firstColumn(d), expected);
        QCOMPARE(messages, message);
    }

    void twoKeys()
    {
        Dataset d;
        d.setColumnCount(2);
        d.setHeader({"group", "value"});
        d.appendRow({"b", "1"});
        d.appendRow({"a", "2"});
        d.appendRow({"b", "0"});
        d.appendRow({"a", "10"});
        QString messages;
        d.sort({1, -2}, {}, false, 0, 0, false, true, true, &messages);
        QCOMPARE(firstColumn(d, 1), (QStringList{"10", "2", "1", "0"}));
        QCOMPARE(
            messages,
            QString("Column 'group' sorted ascending as Text\nColumn 'value' sorted descending as Numeric"));
    }

    void keysOutsideTheTableAreIgnored()
    {
        Dataset d = column({"b", "a"});
        QString messages;
        d.sort({5, 0, -1}, {}, false, 0, 0, false, true, false, &messages);
        QCOMPARE(firstColumn(d), (QStringList{"b", "a"}));
        QCOMPARE(messages, QString("Column '1' sorted descending as Text"));
        d.appendColumn();
        d.sort({1}, {}, true, 0, 9, false, true, false, nullptr);
        QCOMPARE(firstColumn(d, 1), (QStringList{"1", "2"}));
    }

    void messagesWithoutRows()
    {
        Dataset d;
        d.setColumnCount(3);
        QString messages;
        d.sort({-3}, {"d/M/yyyy"}, true, 0, 0, false, true, true, &messages);
        QCOMPARE(messages, QString("Column '3' sorted descending as Text"));
        d.sort({}, {}, false, 0, 0, false, true, true, &messages);
        QCOMPARE(messages, QString());
    }

    void ranks_data()
    {
        QTest::addColumn<int>("rankType");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("minimum") << 0 << QStringList{"1", "2", "2", "4"};
        QTest::newRow("average") << 1 << QStringList{"1", "2.5", "2.5", "4"};
        QTest::newRow("maximum") << 2 << QStringList{"1", "3", "3", "4"};
        QTest::newRow("dense") << 3 << QStringList{"1", "2", "2", "3"};
        QTest::newRow("cumulative") << 4 << QStringList{"0.25", "0.75", "0.75", "1"};
        QTest::newRow("unknown is minimum") << 9 << QStringList{"1", "2", "2", "4"};
    }

    void ranks()
    {
        QFETCH(int, rankType);
        QFETCH(QStringList, expected);
        Dataset d;
        d.setColumnCount(2);
        for (const char *value : {"2", "3", "1", "2"})
            d.appendRow({value, ""});
        d.sort({1}, {}, true, rankType, 0, false, true, true, nullptr);
        QCOMPARE(firstColumn(d, 0), (QStringList{"1", "2", "2", "3"}));
        QCOMPARE(firstColumn(d, 1), expected);
    }

    void rankByGroup()
    {
        Dataset d;
        d.setColumnCount(3);
        d.appendRow({"x", "1", ""});
        d.appendRow({"y", "5", ""});
        d.appendRow({"x", "3", ""});
        d.appendRow({"y", "2", ""});
        d.sort({2}, {}, true, 0, 1, false, true, true, nullptr);
        QCOMPARE(firstColumn(d, 1), (QStringList{"1", "2", "3", "5"}));
        QCOMPARE(firstColumn(d, 2), (QStringList{"1", "1", "2", "2"}));
    }

    void caseInsensitiveTiesRankApart()
    {
        Dataset d;
        d.setColumnCount(2);
        d.appendRow({"a", ""});
        d.appendRow({"A", ""});
        d.sort({1}, {}, true, 0, 0, false, false, false, nullptr);
        QCOMPARE(firstColumn(d, 0), (QStringList{"a", "A"}));
        QCOMPARE(firstColumn(d, 1), (QStringList{"1", "2"}));
    }

    // Mixed values make the per-pair comparison inconsistent; the sort must still keep every
    // row, and the order of the typed values must hold.
    void mixedColumnKeepsEveryRow()
    {
        const QStringList pool{"12", "3.5", "", "apple", "Pear", "01/02/2020", "-7", "inf", "nan", "$4", " "};
        Dataset d;
        d.setColumnCount(2);
        QRandomGenerator random(7);
        const int n = 200000;
        for (int i = 0; i < n; ++i) {
            QString value = pool.at(int(random.bounded(pool.size())));
            if (random.bounded(3) == 0)
                value = QString::number(random.bounded(100000));
            d.appendRow({value, QString::number(i)});
        }
        // The first 100 rows decide the type: make it a number column.
        for (int i = 0; i < 100; ++i)
            d.setCell(i, 0, QString::number(i));
        const Dataset before = d;
        d.sort({1}, {}, false, 0, 0, false, true, true, nullptr);
        QCOMPARE(d.rowCount(), n);
        QSet<QString> ids;
        for (int r = 0; r < n; ++r)
            ids.insert(cellCopy(d, r, 1));
        QCOMPARE(ids.size(), n);

        // Empty first, then numbers ascending, then the rest as text.
        int r = 0;
        while (r < n && cellCopy(d, r, 0).isEmpty())
            ++r;
        QVERIFY(r > 0);
        double last = -1e300;
        bool ok = true;
        while (r < n) {
            const double value = cellCopy(d, r, 0).trimmed().remove('$').toDouble(&ok);
            if (!ok || cellCopy(d, r, 0).trimmed().isEmpty())
                break;
            QVERIFY(value >= last);
            last = value;
            ++r;
        }
        QString lastText;
        for (; r < n; ++r) {
            QVERIFY(lastText <= cellCopy(d, r, 0));
            lastText = cellCopy(d, r, 0);
        }
        // Descending puts the empty cells last.
        d.sort({-1}, {}, false, 0, 0, false, true, true, nullptr);
        QVERIFY(cellCopy(d, n - 1, 0).isEmpty());
        QVERIFY(!cellCopy(d, 0, 0).isEmpty());
    }

    // Rows sorted by packing every key's place with the row's position, and rows sorted by
    // comparing key after key when the places do not fit, both give the stable order of a plain
    // comparison: ties keep their input order, empty cells first ascending and last descending,
    // numbers before the words of a number column.
    void packedAndComparedOrders_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("text up, number down: packed") << QList<int>{1, -2};
        QTest::newRow("number up, text down: packed") << QList<int>{2, -1};
        QTest::newRow("five keys: too wide to pack") << QList<int>{1, -2, 3, -4, 5};
        // Places of about 17 bits each: their bits are sorted in several digits.
        QTest::newRow("two wide number keys: packed") << QList<int>{3, -4};
        QTest::newRow("text down, wide number, number: packed") << QList<int>{-1, 5, 2};
    }

    void packedAndComparedOrders()
    {
        QFETCH(QList<int>, keys);
        const QStringList words{"b", "a", "", "B", "aa", "ab"};
        const QStringList odd{"", "n/a", "x"};
        QRandomGenerator random(11);
        const int n = 70000;
        Dataset d;
        d.setColumnCount(6);
        for (int i = 0; i < n; ++i) {
            QString number = QString::number(int(random.bounded(300)) - 100);
            if (i >= 100 && random.bounded(20) == 0)
                number = odd.at(int(random.bounded(odd.size())));
            // Texts stored apart, as a column that is not interned has them.
            const QString &word = words.at(int(random.bounded(words.size())));
            d.appendRow({QString(word.constData(), word.size()), number,
                         QString::number(random.bounded(n)), QString::number(random.bounded(n)),
                         QString::number(random.bounded(n)), QString::number(i)});
        }
        for (int i = 0; i < 100; ++i) {
            d.setCell(i, 2, QString::number(i));
            d.setCell(i, 3, QString::number(i));
            d.setCell(i, 4, QString::number(i));
        }

        // The order expected, by a plain comparison of each key in turn.
        QList<QStringList> expected;
        for (int r = 0; r < n; ++r)
            expected.append(rowTexts(d, r));
        auto order = [](const QString &text, bool numeric, double &value) {
            if (text.isEmpty())
                return 0;
            bool ok = false;
            value = text.toDouble(&ok);
            return numeric && ok ? 1 : 2;
        };
        std::stable_sort(expected.begin(), expected.end(), [&](const QStringList &a, const QStringList &b) {
            for (const int key : keys) {
                const int c = std::abs(key) - 1;
                const bool up = key > 0;
                double va = 0, vb = 0;
                int ca = order(a.at(c), c != 0, va);
                int cb = order(b.at(c), c != 0, vb);
                if (!up) {
                    ca = ca == 0 ? 3 : ca;
                    cb = cb == 0 ? 3 : cb;
                }
                if (ca != cb)
                    return ca < cb;
                int result = 0;
                if (ca == 1)
                    result = va < vb ? -1 : (vb < va ? 1 : 0);
                else if (ca == 2)
                    result = QString::compare(a.at(c), b.at(c));
                if (result != 0)
                    return up ? result < 0 : result > 0;
            }
            return false;
        });

        d.sort(keys, {}, false, 0, 0, false, true, true, nullptr);
        QCOMPARE(d.rowCount(), n);
        for (int r = 0; r < n; ++r) {
            if (rowTexts(d, r) != expected.at(r))
                QFAIL(qPrintable(QStringLiteral("row %1: %2 instead of %3")
                                     .arg(r)
                                     .arg(rowTexts(d, r).join(QLatin1Char('|')), expected.at(r).join(QLatin1Char('|')))));
        }
    }

    // A table of texts and the same table in compact rows (whole numbers and short texts in their
    // slots, other texts referred to in its store, a column that gave up interning holding one
    // text under several ids) sort to the same rows, ranks, messages and answer, for every kind
    // of key and option, on one thread and on the cores; a compact table whose rows a kept copy
    // shares sorts alike and leaves the copy as it was, and stays compact.
    void formsSortAlike_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("intelligent");
        QTest::addColumn<bool>("localeAware");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("rankType"); // -1: no rank
        QTest::addColumn<int>("rankBy");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("threads");

        const int large = 40000;
        for (const int rows : {300, large}) {
            for (const int threads : {1, 0}) {
                if (rows == large && threads == 1)
                    continue;
                const QString size = QStringLiteral(" (%1 rows, %2)").arg(rows).arg(threads == 1 ? "one thread" : "the cores");
                auto row = [&size](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QLatin1String(name) + size)); };
                row("texts, case-sensitive") << QList<int>{1} << true << false << true << -1 << 0 << rows << threads;
                row("texts, case-insensitive, descending") << QList<int>{-1} << true << false << false << -1 << 0 << rows << threads;
                row("texts, locale-aware") << QList<int>{1, -6} << true << true << false << -1 << 0 << rows << threads;
                row("texts, locale-aware and case-sensitive") << QList<int>{-1} << true << true << true << 3 << 0 << rows << threads;
                row("numbers of both forms") << QList<int>{2} << true << false << true << 1 << 0 << rows << threads;
                row("numbers descending, then texts") << QList<int>{-2, 1} << true << false << true << 0 << 0 << rows << threads;
                row("numbers as texts") << QList<int>{2, 4} << false << false << true << 2 << 0 << rows << threads;
                row("dates, then numbers descending") << QList<int>{3, -2} << true << false << true << 4 << 0 << rows << threads;
                row("dates descending") << QList<int>{-3} << true << false << true << 3 << 1 << rows << threads;
                row("whole numbers") << QList<int>{4} << true << false << true << 0 << 1 << rows << threads;
                row("whole numbers descending, ranked by text") << QList<int>{-4} << true << false << false << 1 << 1 << rows << threads;
                row("texts that hardly repeat") << QList<int>{5} << true << false << true << 0 << 0 << rows << threads;
                row("texts that hardly repeat, descending, case-insensitive") << QList<int>{-5} << true << false << false << 2 << 0 << rows << threads;
                row("texts that hardly repeat, locale-aware") << QList<int>{5} << true << true << true << -1 << 0 << rows << threads;
                row("five keys") << QList<int>{-1, 2, -3, 4, 5} << true << false << true << 4 << 2 << rows << threads;
                row("equal keys keep their order") << QList<int>{7} << true << false << true << 0 << 0 << rows << threads;
                row("rows in order already") << QList<int>{6} << true << false << true << 3 << 0 << rows << threads;
            }
        }
    }

    void formsSortAlike()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, intelligent);
        QFETCH(bool, localeAware);
        QFETCH(bool, caseSensitive);
        QFETCH(int, rankType);
        QFETCH(int, rankBy);
        QFETCH(int, rows);
        QFETCH(int, threads);
        const ThreadLimit limit(threads, threads == 1 ? 0 : 64);
        const QStringList words{"b", "B", "a", "é", "e", "E", "", "Zoë", "zoe", "ä", "apple", "Apple", "Äpfel", "x y"};
        const QStringList numbers{"7", "07", "7.0", "-0", "0", "-7", "1e3", "", "n/a", "536870912", "12", "-536870912",
                                  "3.5", "+7", " 7", "1,000", "-12.25", "9999999999"};
        const QStringList dates{"03.02.2021", "3.2.2021", "", "31.12.1999", "not a date", "01.01.2000", "29.02.2020"};
        QRandomGenerator random(43);
        Dataset lists;
        lists.setColumnCount(7);
        lists.setHeader({"word", "number", "date", "whole", "distinct", "position", "same"});
        for (int i = 0; i < rows; ++i) {
            const bool first = i < 60; // the first rows type the columns: dates and numbers only
            QString whole = QString::number(random.bounded(rows));
            if (!first && random.bounded(40) == 0)
                whole = numbers.at(int(random.bounded(numbers.size())));
            // Mostly distinct long texts (a column that stops interning), some repeated.
            const QString distinct = random.bounded(8) == 0
                                         ? QStringLiteral("a repeated text, long enough")
                                         : QStringLiteral("text %1 of many").arg(random.bounded(rows * 4));
            lists.appendRow({words.at(int(random.bounded(words.size()))),
                             first ? QString::number(int(random.bounded(30)) - 10) + (i % 3 ? QString() : QStringLiteral(".5"))
                                   : numbers.at(int(random.bounded(numbers.size()))),
                             first ? dates.at(int(random.bounded(2)) * 3) : dates.at(int(random.bounded(dates.size()))),
                             whole, distinct, QString::number(i), QStringLiteral("same")});
        }
        Dataset compact = lists;
        editRow(compact, RowIndex(0)).setText(ColumnIndex(6), QStringLiteral("same"));
        Dataset shared = compact;
        const Dataset kept = shared;
        const QList<QStringList> before = allRows(kept);
        if (rankType >= 0) {
            lists.appendColumn();
            compact.appendColumn();
            shared.appendColumn();
        }
        const QStringList formats{"yyyy-MM-dd", "dd.MM.yyyy"};
        auto sort = [&](Dataset &d, QString &messages) {
            return d.sort(keys, formats, rankType >= 0, std::max(rankType, 0), rankBy, localeAware, caseSensitive,
                          intelligent, &messages);
        };
        QString listMessages, compactMessages, sharedMessages;
        const bool moved = sort(lists, listMessages);
        QCOMPARE(sort(compact, compactMessages), moved);
        QCOMPARE(sort(shared, sharedMessages), moved);
        QCOMPARE(compactMessages, listMessages);
        QCOMPARE(sharedMessages, listMessages);
        QCOMPARE(compact.rowCount(), lists.rowCount());
        for (int r = 0; r < lists.rowCount(); ++r) {
            const QStringList expected = rowTexts(lists, r);
            if (rowTexts(compact, r) != expected || rowTexts(shared, r) != expected)
                QFAIL(qPrintable(QStringLiteral("row %1: %2 and %3 instead of %4")
                                     .arg(r)
                                     .arg(rowTexts(compact, r).join(QLatin1Char('|')),
                                          rowTexts(shared, r).join(QLatin1Char('|')), expected.join(QLatin1Char('|')))));
        }
        QVERIFY(allRows(kept) == before);
    }

    // A table sorted in its own rows (they move as they are) and a copy sorting rows it shares
    // with a kept table (they are copied) give the same rows; the kept table stays as it was.
    // Whether a row moved is told, also for rows in order already and ties that keep theirs.
    void ownAndSharedRowsSortAlike_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("moves");
        QTest::newRow("text, then number descending") << QList<int>{1, -2} << true;
        QTest::newRow("rows in order already") << QList<int>{3} << false;
        QTest::newRow("equal keys only") << QList<int>{4} << false;
        QTest::newRow("one row out of place") << QList<int>{5} << true;
    }

    void ownAndSharedRowsSortAlike()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, moves);
        const QStringList words{"pear", "apple", "", "Fig", "fig"};
        auto make = [&words]() {
            Dataset d;
            d.setColumnCount(5);
            const int n = 40000;
            for (int i = 0; i < n; ++i) {
                // Texts shared between rows, as a read table interns them.
                const QString &word = words.at((i * 7 + i / 3) % words.size());
                const int last = i == n - 1 ? -1 : i;
                d.appendRow({word, QString::number((i * 37) % 1001 - 300), QString::number(i), QStringLiteral("same"),
                             QString::number(last)});
            }
            return d;
        };
        Dataset own = make();
        Dataset kept = make();
        Dataset copy = kept;
        QCOMPARE(own.sort(keys, {}, false, 0, 0, false, true, true, nullptr), moves);
        QCOMPARE(copy.sort(keys, {}, false, 0, 0, false, true, true, nullptr), moves);
        QVERIFY(allRows(own) == allRows(copy));
        QVERIFY(allRows(kept) == allRows(make()));
        // Sorted once, the rows are in order.
        QVERIFY(!own.sort(keys, {}, false, 0, 0, false, true, true, nullptr));
    }

    // Whole numbers the reader shares are typed by where their texts are kept, plain digits stored
    // apart and ids past the shared numbers by their digits, the other cells of the column (empty
    // ones, fractions, negative numbers, words, leading zeros) by their texts: the order is that of
    // the same texts all stored apart, typed one by one on one thread, on every core and on one
    // thread.
    void sharedNumbersSortAsTheirTexts_data()
    {
        QTest::addColumn<QList<int>>("sharedKeys");
        QTest::addColumn<int>("others"); // one row in this many holds another cell
        QTest::addColumn<int>("threads");
        // From the tenth row on, one row in two holds a number from here on: 0 for none.
        QTest::addColumn<int>("beyond");
        const int limit = StaticTexts::numberLimit;
        QTest::newRow("ascending") << QList<int>{1} << 200 << 0 << 0;
        QTest::newRow("descending, then the row's group") << QList<int>{-1, 3} << 150 << 0 << 0;
        QTest::newRow("group, then descending") << QList<int>{3, -1} << 100 << 0 << 0;
        QTest::newRow("shared numbers only") << QList<int>{-1} << 0 << 0 << 0;
        QTest::newRow("shared numbers only, ascending") << QList<int>{1} << 0 << 0 << 0;
        QTest::newRow("too many others for the shared form") << QList<int>{1} << 5 << 0 << 0;
        QTest::newRow("one thread") << QList<int>{-1, 3} << 150 << 1 << 0;
        // Ids past the shared numbers, as a table of ten million rows holds them.
        QTest::newRow("past the shared numbers") << QList<int>{1} << 0 << 0 << limit;
        QTest::newRow("past the shared numbers, descending, with others")
            << QList<int>{-1, 3} << 150 << 0 << limit;
        QTest::newRow("past the shared numbers, one thread") << QList<int>{-1} << 0 << 1 << limit;
        // Nine digits, beyond what numbering by value takes for so few rows.
        QTest::newRow("nine digits") << QList<int>{1} << 0 << 0 << 900000000;
    }

    void sharedNumbersSortAsTheirTexts()
    {
        QFETCH(QList<int>, sharedKeys);
        QFETCH(int, others);
        QFETCH(int, threads);
        QFETCH(int, beyond);
        const QStringList odd{"", "12.5", "-3", "1000001", "n/a", "007", "42", "0", "999999.0"};
        Dataset d;
        d.setColumnCount(4);
        const int n = 60000;
        quint32 state = 3;
        for (int i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            QString value = StaticTexts::number(int((state >> 8) % (i % 3 == 0 ? 50u : 1000000u)));
            if (beyond > 0 && i >= n / 10 && i % 2 == 0)
                value = QString::number(beyond + int((state >> 8) % 60000u));
            if (others > 0 && i >= 100 && i % others == 0)
                value = odd.at((i / others) % odd.size());
            // The same digits, stored apart: never found by where they are kept.
            const QString apart(value.constData(), value.size());
            d.appendRow({value, apart, QString::number(i % 7), QString::number(i)});
        }
        // The same keys on the column of texts stored apart.
        QList<int> apartKeys;
        for (int key : sharedKeys)
            apartKeys.append(std::abs(key) == 1 ? (key > 0 ? 2 : -2) : key);
        Dataset apart = d;
        {
            const ThreadLimit limit(threads, 0);
            QVERIFY(d.sort(sharedKeys, {}, false, 0, 0, false, true, true, nullptr));
        }
        {
            // One thread: a table of one range has every distinct text typed on its own.
            const ThreadLimit limit(1, 0);
            apart.sort(apartKeys, {}, false, 0, 0, false, true, true, nullptr);
        }
        QCOMPARE(columnTexts(d, 3), columnTexts(apart, 3));
    }

    void textsThatHardlyRepeat_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("threads");
        QTest::newRow("ascending") << 1 << true << false << 0;
        QTest::newRow("descending") << -1 << true << false << 0;
        QTest::newRow("case folded") << 1 << false << false << 0;
        QTest::newRow("case folded, descending") << -1 << false << false << 0;
        QTest::newRow("rows shared with a kept table") << -1 << true << true << 0;
        QTest::newRow("one thread") << 1 << true << false << 1;
    }

    // A text key whose texts hardly repeat (addresses, names with numbers) sorts the rows by
    // their texts alone: the stable order of a plain comparison, empty cells first ascending and
    // last descending, rows of texts equal under the case folding in their own order, and ranks
    // that tie only identical texts.
    void textsThatHardlyRepeat()
    {
        QFETCH(int, key);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, shared);
        QFETCH(int, threads);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const QStringList starts{"ann", "Ann", "b\u00e9a", "B\u00c9A", "zo\u00eb", "\u4e2d", ""};
        const int n = 20000;
        auto make = [&starts] {
            Dataset d;
            d.setColumnCount(3);
            quint32 state = 17;
            QString previous;
            for (int i = 0; i < n; ++i) {
                state = state * 1664525u + 1013904223u;
                QString text = starts.at(int((state >> 24) % quint32(starts.size()))) +
                               QStringLiteral(".a.long.family.name%1@mail.test").arg((state >> 2) % 900000);
                if (i % 400 == 0)
                    text.clear();
                else if (i % 97 == 1)
                    text = previous.toUpper();
                else if (i % 501 == 2)
                    text = previous;
                d.appendRow({text, QString::number(i), QString()});
                previous = text;
            }
            return d;
        };
        const Dataset d = make();
        // The order expected, by a plain comparison.
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int result = QString::compare(cellCopy(d, a, 0), cellCopy(d, b, 0), cs);
            return key > 0 ? result < 0 : result > 0;
        });
        QStringList expectedIds;
        QStringList expectedRanks;
        for (int i = 0; i < n; ++i) {
            expectedIds.append(QString::number(order[size_t(i)]));
            const bool tied = i > 0 && cellCopy(d, order[size_t(i) - 1], 0) == cellCopy(d, order[size_t(i)], 0);
            expectedRanks.append(tied ? expectedRanks.last() : QString::number(i + 1));
        }

        // Rows of the table's own move as they are; rows shared with a kept table are copied.
        const Dataset kept = make();
        Dataset sorted = shared ? kept : make();
        {
            const ThreadLimit limit(threads, 1000);
            QVERIFY(sorted.sort({key}, {}, true, 0, 0, false, caseSensitive, true, nullptr));
        }
        QCOMPARE(columnTexts(sorted, 1), expectedIds);
        QCOMPARE(columnTexts(sorted, 2), expectedRanks);
        QVERIFY(allRows(kept) == allRows(d));
    }

    void typedKeysOfTextsHeldApart_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("message");

        const QStringList dates{"03/04/2021", "12/31/1999", "02/29/2020", "01/02/2020"};
        const QStringList notDates{"2021-04-03", "13/01/2020", "1/2/2020", "", "soon", "Soon", " "};
        const QString dateMessage = "Column '1' sorted %1 as Date (MM/dd/yyyy)";
        QTest::newRow("dates in two formats, split") << dates << notDates << 1 << true << 3000 << 0
                                                     << dateMessage.arg("ascending");
        QTest::newRow("dates in two formats, one thread") << dates << notDates << 1 << true << 3000 << 1
                                                          << dateMessage.arg("ascending");
        QTest::newRow("dates in two formats, case folded, descending")
            << dates << notDates << -1 << false << 3000 << 0 << dateMessage.arg("descending");

        const QStringList numbers{"10", "9.5", "-3", "$7", "0", "007", "10.0"};
        const QStringList words{"", "ten", "Ten", "TEN", " ", "x1", "X1", "1e3"};
        const QString numberMessage = "Column '1' sorted %1 as Numeric";
        QTest::newRow("numbers and words, small") << numbers << words << 1 << true << 300 << 1
                                                  << numberMessage.arg("ascending");
        QTest::newRow("numbers and words, split") << numbers << words << 1 << true << 3000 << 0
                                                  << numberMessage.arg("ascending");
        QTest::newRow("numbers and words, case folded, descending")
            << numbers << words << -1 << false << 3000 << 0 << numberMessage.arg("descending");
        // Large enough that a text key's first rows are tried for how their texts are held.
        QTest::newRow("words, case folded, large") << words << words << 1 << false << 20000 << 0
                                                   << "Column '1' sorted ascending as Text";
    }

    // Typed keys of cells that each hold their own copy of their text (as rows made one by one
    // do), on a table split between threads and on one thread: the stable order of a plain
    // comparison that parses every cell. Empty cells come first ascending and last descending,
    // values that parse before those that do not, which compare as texts (equal under the case
    // folding: in their rows' order).
    void typedKeysOfTextsHeldApart()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, others);
        QFETCH(int, key);
        QFETCH(bool, caseSensitive);
        QFETCH(int, rows);
        QFETCH(int, threads);
        QFETCH(QString, message);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const QStringList formats{"yyyy-MM-dd", "MM/dd/yyyy"};
        const bool dateKey = message.contains("Date");

        Dataset d;
        d.setColumnCount(2);
        QRandomGenerator random(11);
        for (int i = 0; i < rows; ++i) {
            // The first rows decide the key's type.
            const QStringList &pool = i < 100 || random.bounded(2) == 0 ? typed : others;
            const QString &value = pool.at(int(random.bounded(pool.size())));
            d.appendRow({QString(), QString::number(i)});
            // Written through the row's editor, the copy is kept as it is (not shared by the pool).
            editRow(d, i).setText(0, value.isNull() ? QString() : QString(value.constData(), value.size()));
        }
        // The order expected: class (empty, parsed, not parsed), then value or text.
        auto classOf = [&](const QString &text, double &value) {
            if (text.isEmpty())
                return 0;
            bool ok = false;
            if (dateKey) {
                const QDate date = parseDate(text, "MM/dd/yyyy");
                ok = date.isValid();
                value = double(date.toJulianDay());
            } else if (message.contains("Numeric")) {
                value = parseDouble(text, false, true, &ok);
            }
            return ok ? 1 : 2;
        };
        std::vector<int> order(static_cast<size_t>(rows));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QString x = cellCopy(d, a, 0), y = cellCopy(d, b, 0);
            double vx = 0, vy = 0;
            int cx = classOf(x, vx), cy = classOf(y, vy);
            if (key < 0) {
                cx = cx == 0 ? 3 : cx;
                cy = cy == 0 ? 3 : cy;
            }
            if (cx != cy)
                return cx < cy;
            int result = 0;
            if (cx == 1)
                result = vx < vy ? -1 : (vy < vx ? 1 : 0);
            else if (cx == 2)
                result = QString::compare(x, y, cs);
            return key > 0 ? result < 0 : result > 0;
        });
        QStringList expected;
        for (int r : order)
            expected.append(QString::number(r));

        QString messages;
        {
            // A table of a few thousand rows splits as a large one does; a small one stays whole.
            const ThreadLimit limit(threads, rows >= 1000 ? 200 : 0);
            d.sort({key}, formats, false, 0, 0, false, caseSensitive, true, &messages);
        }
        QCOMPARE(messages, message);
        QCOMPARE(columnTexts(d, 1), expected);
    }

    // Ranks by group: a group is its cells' text, whether held as a null or an empty text, and
    // under a case-folded text key only neighbours of identical texts tie.
    void ranksByGroupOfTexts()
    {
        Dataset d;
        d.setColumnCount(3);
        const QList<QString> groups{QString(), QString(""), "g", QString(""), "G", QString()};
        const QStringList keys{"b", "B", "a", "b", "A", "a"};
        for (int r = 0; r < keys.size(); ++r) {
            d.appendRow({QString(), keys.at(r), ""});
            // Written through the row's editor, so that a null and an empty text stay as they are.
            editRow(d, r).setText(0, groups.at(r));
        }
        d.sort({2}, {}, true, 0, 1, false, false, false, nullptr);
        QCOMPARE(firstColumn(d, 1), (QStringList{"a", "A", "a", "b", "B", "b"}));
        // Groups in the sorted order: "g" (a), "G" (A), the empty texts (a, b, B, b).
        QCOMPARE(firstColumn(d, 2), (QStringList{"1", "1", "1", "2", "3", "4"}));
    }

    void typedPairs()
    {
        bool bothDates = false, bothNumbers = false;
        QDate a, b;
        double x = 0, y = 0;
        Dataset::parseTypedPair("2/1/2020", "1/2/2020", "d/M/yyyy", "d/M/yyyy", bothDates, a, b, true,
                                bothNumbers, x, y);
        QVERIFY(bothDates);
        QVERIFY(!bothNumbers);
        QVERIFY(a < b);
        Dataset::parseTypedPair("$5", "7", "", "", bothDates, a, b, true, bothNumbers, x, y);
        QVERIFY(!bothDates);
        QVERIFY(bothNumbers);
        QCOMPARE(x, 5.0);
        QCOMPARE(y, 7.0);
        // Cached: asking again gives the same.
        Dataset::parseTypedPair("$5", "x", "", "", bothDates, a, b, true, bothNumbers, x, y);
        QVERIFY(!bothNumbers);
        Dataset::parseTypedPair("1", "2", "", "", bothDates, a, b, false, bothNumbers, x, y);
        QVERIFY(!bothNumbers);
        Dataset::clearTypedPairCaches();
    }

    void valueOrder()
    {
        QStringList values{"b", "10", "", "9", "1.0", "1", "a", "2020-01-02", "2020-01-01"};
        sortValues(values, "yyyy-MM-dd");
        QCOMPARE(values, (QStringList{"", "1", "1.0", "9", "10", "2020-01-01", "2020-01-02", "a", "b"}));
        const ValueLessThan less;
        QVERIFY(less("9", "10"));
        QVERIFY(!less("10", "9"));
        QVERIFY(!less("x", "x"));
        QVERIFY(less("nan", "x"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstDatasetSort)
#include "tst_datasetsort.moc"
