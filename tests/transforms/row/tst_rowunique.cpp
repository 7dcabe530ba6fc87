#include "transforms/row/TransformUnique.h"

#include "TableRows.h"
#include "testmain.h"
#include "transform/UniqueColumnOption.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>
#include <QSet>

class TstRowUnique : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // Small ranges, and the program's own (a table of 40,000 rows splits into two).
    static void rangeSizes()
    {
        QTest::addColumn<qint64>("minimumRange");
        QTest::newRow("small ranges") << qint64(3);
        QTest::newRow("ranges of the program") << qint64(0);
    }

    // The kind run with its keys folded on one thread, then with its keys as they are on every
    // core and on one thread, which must give the same outcome (keys all lower case); the
    // outcome of the folded run.
    static RunOutcome sameAsFolded(Transform &kind, TableNode &node, qint64 minimumRange)
    {
        setValue(kind, "Case_Sensitive", false);
        const RunOutcome folded = runOnThreads(kind, node, 1, minimumRange);
        setValue(kind, "Case_Sensitive", true);
        compareOutcomes(runOnThreads(kind, node, 0, minimumRange), folded);
        compareOutcomes(runOnThreads(kind, node, 1, minimumRange), folded);
        return folded;
    }

    static void setOptions(Transform &kind, const TableNode &node, const QList<int> &options)
    {
        UniqueColumnOptions list;
        for (int c = 0; c < options.size(); ++c)
            list.append(UniqueColumnOption(node.dataset().columnId(c), options.at(c)));
        setValue(kind, "Column_Options", uniqueOptionsToVariant(list));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void aggregations_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<QString>("expected");

        const QStringList aab = {"a", "a", "b"};
        QTest::newRow("keep first") << 1 << QStringList{"", "x", "y"} << "," << false << "";
        QTest::newRow("keep last") << 2 << QStringList{"x", "y", ""} << "," << false << "";
        QTest::newRow("sum") << 3 << QStringList{"1.5", "x", "$2", ""} << "," << false << "3.5";
        QTest::newRow("sum without numbers") << 3 << QStringList{"x", ""} << "," << false << "0";
        QTest::newRow("max numbers not text") << 4 << QStringList{"10", "9", "x"} << "," << false
                                              << "10";
        QTest::newRow("max first of equals") << 4 << QStringList{"5", "5.0"} << "," << false
                                             << "5";
        QTest::newRow("max without numbers") << 4 << QStringList{"x", ""} << "," << false << "";
        QTest::newRow("min") << 5 << QStringList{"10", "-2", "x", "-2.0"} << "," << false << "-2";
        QTest::newRow("average") << 6 << QStringList{"1", "2", "x", ""} << "," << false << "1.5";
        QTest::newRow("average without numbers") << 6 << QStringList{"x"} << "," << false << "";
        QTest::newRow("concat keeps empty") << 7 << QStringList{"a", "", "b"} << ";" << false
                                            << "a;;b";
        QTest::newRow("concat ignores empty") << 7 << QStringList{"a", "", "b"} << ";" << true
                                              << "a;b";
        QTest::newRow("concat distinct") << 8 << QStringList{"x", "X", "x", "y"} << "," << false
                                         << "x,X,y";
        QTest::newRow("first non-empty") << 9 << QStringList{"", "b", "c"} << "," << false << "b";
        QTest::newRow("last non-empty") << 10 << QStringList{"a", "b", ""} << "," << false << "b";
        QTest::newRow("count distinct") << 11 << aab << "," << false << "2";
        QTest::newRow("count distinct with empty") << 11 << QStringList{"", "x", "X"} << ","
                                                   << false << "3";
        QTest::newRow("count unique") << 12 << aab << "," << false << "1";
        QTest::newRow("count duplicate") << 13 << aab << "," << false << "1";
        QTest::newRow("count empty") << 14 << QStringList{"", " ", ""} << "," << false << "2";
        QTest::newRow("count non-empty") << 15 << QStringList{"", " ", ""} << "," << false << "1";
        QTest::newRow("set empty") << 16 << aab << "," << false << "";
        QTest::newRow("unknown option") << 17 << aab << "," << false << "";
    }

    void aggregations()
    {
        QFETCH(int, option);
        QFETCH(QStringList, values);
        QFETCH(QString, delimiter);
        QFETCH(bool, ignoreEmpty);
        QFETCH(QString, expected);

        QStringList lines{"k,v"};
        for (const QString &value : values)
            lines.append(QStringLiteral("g,") + value);
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, option});
        setValue(*kind, "Delim", delimiter);
        setValue(*kind, "Concat_Ignore_Empty", ignoreEmpty);
        const QStringList input = rowTexts(node.dataset());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 1);
        QCOMPARE(cellCopy(out, 0, 1), expected);
        // The group's row is made apart from its first row, which the input keeps as it was.
        QCOMPARE(rowTexts(node.dataset()), input);
    }

    void maxAndMinOfDates()
    {
        TableNode node(makeTable({"k,d", "g,31/12/2019", "g,2/1/2020", "g,15/6/2019"}));
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 4});
        QVERIFY(kind->usesDateFormats());
        QCOMPARE(cellCopy(runKind(*kind, node), 0, 1), QStringLiteral("2/1/2020"));
        setOptions(*kind, node, {0, 5});
        QCOMPARE(cellCopy(runKind(*kind, node), 0, 1), QStringLiteral("15/6/2019"));
    }

    void groupsInOrderOfFirstRow()
    {
        TableNode node(makeTable({"k,j,v", "b,1,x", "a,1,y", "b,2,z", "b,1,w", "A,1,q"}));
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 0, 7});
        setValue(*kind, "Count", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"k", "j", "v", "Count"}));
        QCOMPARE(rowTexts(out), (QStringList{"b,1,x,w,2", "a,1,y,1", "b,2,z,1", "A,1,q,1"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 row(s) removed"));
        QCOMPARE(out.columnIds().mid(0, 3), node.dataset().columnIds());
        QVERIFY(out.columnIds().at(3).isNull());
    }

    // Counts around the texts looked up once (below 256) and those looked up per group, by one
    // key and by two.
    void countsOfGroupsOfManyRows_data()
    {
        QTest::addColumn<QList<int>>("options");
        QTest::newRow("one key") << QList<int>{0, 1, 1};
        QTest::newRow("two keys") << QList<int>{0, 0, 1};
    }

    void countsOfGroupsOfManyRows()
    {
        QFETCH(QList<int>, options);
        const QList<QPair<QString, int>> groups{{"a", 255}, {"b", 256}, {"c", 257}, {"d", 1}, {"e", 1000}};
        QStringList lines{"k,j,v"};
        for (int round = 0; round < 1000; ++round) {
            for (const auto &group : groups) {
                if (round < group.second)
                    lines.append(group.first + ",1,x");
            }
        }
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, options);
        setValue(*kind, "Count", true);
        QCOMPARE(rowTexts(runKind(*kind, node)),
                 (QStringList{"a,1,x,255", "b,1,x,256", "c,1,x,257", "d,1,x,1", "e,1,x,1000"}));
    }

    void caseInsensitiveKeysShowFirstText()
    {
        TableNode node(makeTable({"k,v", "ABC,x", "abc,X", "Abc,x"}));
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 11});
        setValue(*kind, "Case_Sensitive", false);
        QCOMPARE(rowTexts(runKind(*kind, node)), QStringList{"ABC,2"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 row(s) removed"));
    }

    void distinctRowsGiveNoChanges()
    {
        TableNode node(makeTable({"k,v", "a,1", "b,2"}));
        auto kind = makeKind<TransformUnique>(node);
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"a,1", "b,2"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void countHeaderOnUnheadedInput()
    {
        TableNode node(makeTable({"a,1", "a,2"}, false));
        auto kind = makeKind<TransformUnique>(node);
        setValue(*kind, "Count", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), (QStringList{"1", "2", "Count"}));
        QCOMPARE(rowTexts(out), QStringList{"a,1,2"});
    }

    void emptyInputWithCount()
    {
        TableNode node(makeTable({"k,v"}));
        auto kind = makeKind<TransformUnique>(node);
        setValue(*kind, "Count", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), (QStringList{"k", "v", "Count"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void vanishedKeyColumnCopiesInput()
    {
        TableNode node(makeTable({"k,v", "a,1", "a,2"}));
        auto kind = makeKind<TransformUnique>(node);
        setValue(*kind, "Column_Options",
                 uniqueOptionsToVariant({UniqueColumnOption(ColumnId(99, 9), 0),
                                         UniqueColumnOption(node.dataset().columnId(1), 3)}));
        setValue(*kind, "Drilldown", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), (QStringList{"a,1", "a,2"}));
        QVERIFY(out.drilldown().isEmpty());
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void laterOptionForColumnWins()
    {
        TableNode node(makeTable({"k,v", "a,1", "a,2"}));
        auto kind = makeKind<TransformUnique>(node);
        const ColumnId v = node.dataset().columnId(1);
        setValue(*kind, "Column_Options",
                 uniqueOptionsToVariant({UniqueColumnOption(node.dataset().columnId(0), 0),
                                         UniqueColumnOption(v, 3), UniqueColumnOption(v, 2)}));
        QCOMPARE(rowTexts(runKind(*kind, node)), QStringList{"a,2"});
    }

    void drilldownLeadsToGroupRows()
    {
        TableNode node(makeTable({"k", "a", "b", "a"}));
        auto kind = makeKind<TransformUnique>(node);
        setValue(*kind, "Drilldown", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.drilldownRows(0, -1), (QList<RowIndex>{0, 2}));
        QCOMPARE(out.drilldownRows(1, -1), (QList<RowIndex>{1}));
    }

    void delimiterOptionsFollowConcat()
    {
        TableNode node(makeTable({"k,v", "a,1"}));
        auto kind = makeKind<TransformUnique>(node);
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 0);
        setOptions(*kind, node, {0, 8});
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 1);
        QVERIFY(!kind->usesDateFormats());
    }

    // Sums and averages skip empty cells and texts that are no numbers, and read currency.
    void sumsAndAveragesOfGroups()
    {
        TableNode node(makeTable({"k,s,a", "a,1.5,1.5", "b,,", "a,,", "a,x,x", "a,$2,$2",
                                  "a,-0.5,-0.5", "b,,"}));
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 3, 6});
        QCOMPARE(rowTexts(runKind(*kind, node)), (QStringList{"a,3,1", "b,0,"}));
    }

    void everyCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<QList<int>>("options");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("count");
        QTest::addColumn<bool>("drilldown");

        // Columns: key, second key, amount, word.
        QTest::newRow("one key, sum and count") << QList<int>{0, 1, 3, 2} << true << true << true;
        QTest::newRow("one key folded, average, concat") << QList<int>{0, 9, 6, 8} << false << false << true;
        QTest::newRow("two keys, sum, concat") << QList<int>{0, 0, 3, 7} << true << true << true;
        QTest::newRow("two keys folded, maximum, count distinct") << QList<int>{0, 0, 4, 11} << false << true << true;
        // Without a drill-down the groups are numbered, counted and listed on the cores.
        QTest::newRow("two keys, sum, concat, no drill-down") << QList<int>{0, 0, 3, 7} << true << true << false;
        QTest::newRow("two keys, maximum, count distinct, no drill-down")
            << QList<int>{0, 0, 4, 11} << true << true << false;
        QTest::newRow("one key folded, first and count, no drill-down") << QList<int>{0, 1, 1, 1} << false << true << false;
    }

    // Equal keys lie in different ranges and blocks of rows; the groups, their order, the sums
    // (added in row order), the drill-down and the progress must not depend on the threads, nor
    // on the blocks: a key first seen in one block is met again in later ones.
    void everyCoreGivesTheResultOfOne()
    {
        QFETCH(QList<int>, options);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, count);
        QFETCH(bool, drilldown);

        const QStringList keys = {"a", "A", "b", "B", "", "c"};
        const QStringList amounts = {"0.1", "0.2", "", "x", "1e3", "-7.25", "$3", "0.3"};
        QStringList lines = {"k,j,amount,word"};
        for (int r = 0; r < 300; ++r)
            lines.append(QStringList{keys.at((r * 5 + r / 11) % keys.size()),
                                     QString::number((r / 3) % 3),
                                     amounts.at((r * 3 + r / 4) % amounts.size()),
                                     QStringLiteral("w%1").arg(r % 4)}
                             .join(QLatin1Char(',')));
        TableNode node(makeTable(lines));
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, options);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        setValue(*kind, "Count", count);
        setValue(*kind, "Drilldown", drilldown);

        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        compareOutcomes(parallel, single);
        QVERIFY(single.rows.size() > 1 && single.rows.size() < 100);
        compareOutcomes(parallel, runOnThreads(*kind, node, 1, 0));
    }

    void sharedKeysGroupByTheirTexts_data()
    {
        QTest::addColumn<qint64>("minimumRange");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("large");
        QTest::addColumn<int>("largeFrom");
        QTest::addColumn<bool>("drilldown");
        const QStringList fractions = {"0.1", "0.2", "", "x", "1e3", "-7.25", "$3", "0.3", "1e-9"};
        const QStringList whole = {"12", "-7", "", "x", "1e3", "$3", "40000", "-0", "5"};
        // Past 2^53 a double holds only every second whole number, so one added to it is lost in
        // one order and kept in another.
        const QString beyondExact = QStringLiteral("9007199254740992");
        const QStringList odd = {"1", "3", "", "-1", "x", "5"};
        QTest::newRow("small ranges") << qint64(3) << fractions << QString() << 0 << true;
        QTest::newRow("ranges of the program") << qint64(0) << fractions << QString() << 0 << true;
        // Ranges of some hundred rows: many steps of several ranges each, at a fraction of the
        // cost of the smallest.
        for (const qint64 minimumRange : {qint64(500), qint64(0)}) {
            const QByteArray ranges = minimumRange > 0 ? "ranges of 500 rows" : "ranges of the program";
            QTest::newRow(ranges + ", fractions") << minimumRange << fractions << QString() << 0 << false;
            QTest::newRow(ranges + ", whole numbers") << minimumRange << whole << QString() << 0 << false;
            QTest::newRow(ranges + ", whole numbers, drill-down") << minimumRange << whole << QString() << 0 << true;
            QTest::newRow(ranges + ", whole numbers past exact") << minimumRange << odd << beyondExact << 0 << false;
            QTest::newRow(ranges + ", whole numbers, then past exact")
                << minimumRange << odd << beyondExact << 30000 << false;
        }
    }

    // A key of few values shares its storage between rows, as the reader keeps it; some rows
    // hold the same text in a storage of their own, and an empty key is null in some rows and
    // empty in others. Its groups, in the order of their first rows (one key first comes late,
    // past the first ranges), their sums and averages (of numbers whose sum may depend on the
    // order they are added in, with empty cells and texts; a large amount may first come with
    // the late key), counts, the drill-down and the progress are those of the same keys compared by
    // their characters alone (folded, and all lower case here).
    void sharedKeysGroupByTheirTexts()
    {
        QFETCH(qint64, minimumRange);
        QFETCH(QStringList, amounts);
        QFETCH(QString, large);
        QFETCH(int, largeFrom);
        QFETCH(bool, drilldown);
        const QStringList words = {"b", "a", "", "c", "d"};
        Dataset table = makeTable({"k,amount,mean,word"});
        for (int r = 0; r < 40000; ++r) {
            const int w = (r * 7 + r / 13) % (r < 30000 ? 4 : 5);
            QString key = words.at(w);
            if (r % 9 == 4)
                key = QString(key.constData(), key.size());
            if (w == 2 && r % 2 == 1)
                key = QString();
            QString amount = amounts.at((r / 3 + r) % amounts.size());
            if (!large.isEmpty() && r >= largeFrom && r < largeFrom + 85 && r % 17 == 0)
                amount = large;
            table.appendRow({key, amount, amounts.at(r % amounts.size()), QStringLiteral("w%1").arg(r % 5)});
        }
        TableNode node(table);
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 3, 6, 1});
        setValue(*kind, "Count", true);
        setValue(*kind, "Drilldown", drilldown);
        const RunOutcome byCharacters = sameAsFolded(*kind, node, minimumRange);
        QCOMPARE(byCharacters.rows.size(), 5);
        QVERIFY(byCharacters.rows.last().startsWith(QLatin1String("d,")));
    }

    void keysOfSeveralColumnsAsTheirCells_data()
    {
        QTest::addColumn<qint64>("minimumRange");
        QTest::addColumn<bool>("copiesApart");
        QTest::newRow("small ranges") << qint64(3) << false;
        QTest::newRow("ranges of the program") << qint64(0) << false;
        QTest::newRow("small ranges, some texts held apart") << qint64(3) << true;
        QTest::newRow("ranges of the program, some texts held apart") << qint64(0) << true;
    }

    // Keys of several columns compared cell by cell in their rows: rows too short to hold a key
    // column (its cell counts as empty) beside rows whose cell is empty, and keys met again in
    // later ranges and blocks; with copiesApart, some rows hold their texts in storages of their
    // own (as a text the reader copied on one thread and shared on another), an empty key null in
    // some rows. The groups, their order, first cells, sums, counts, drill-down and progress are
    // those of the same keys compared as lists of their texts (folded, and all lower case here).
    void keysOfSeveralColumnsAsTheirCells()
    {
        QFETCH(qint64, minimumRange);
        QFETCH(bool, copiesApart);
        const QStringList firsts = {"a", "b", "", "c"};
        const QStringList seconds = {"x", "", "y"};
        auto apart = [copiesApart](const QString &text, int r) {
            if (!copiesApart || r % 5 != 2)
                return text;
            return text.isEmpty() && r % 2 == 0 ? QString() : QString(text.constData(), text.size());
        };
        Dataset table = makeTable({"k,j,amount,word"});
        for (int r = 0; r < 40000; ++r) {
            const QString first = apart(firsts.at((r * 5 + r / 7) % firsts.size()), r);
            const QString second = apart(seconds.at((r / 3) % seconds.size()), r / 3);
            if (r % 13 == 6)
                table.appendRow({first});
            else
                table.appendRow({first, second, QStringLiteral("%1.5").arg(r % 9), QStringLiteral("w%1").arg(r % 4)});
        }
        TableNode node(table);
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 0, 3, 1});
        setValue(*kind, "Count", true);
        setValue(*kind, "Drilldown", true);
        QCOMPARE(sameAsFolded(*kind, node, minimumRange).rows.size(), 12);
    }

    void largestAndSmallestNumbersOfManyGroups_data() { rangeSizes(); }

    // The largest and smallest numbers of groups whose rows lie in many ranges and blocks, the
    // first of equal numbers written differently kept, texts and empty cells passed over (a group
    // of none gets an empty cell): each group's cells are those a plain pass over its rows finds,
    // on every core and on one thread.
    void largestAndSmallestNumbersOfManyGroups()
    {
        QFETCH(qint64, minimumRange);
        const QStringList amounts = {"5", "5.0", "-2", "x", "", "-2.00", "7", "07", "0.5"};
        Dataset table = makeTable({"k,j,high,low"});
        QHash<QString, int> groupOf;
        QStringList keys;
        std::vector<std::pair<double, QString>> highest;
        std::vector<std::pair<double, QString>> lowest;
        for (int r = 0; r < 40000; ++r) {
            const QString first = QStringLiteral("k%1").arg((r * 7 + r / 11) % 37);
            const QString second = QStringLiteral("j%1").arg((r / 5) % 3);
            // Groups of one row only past the first rows, so that some have no number at all.
            const QString high = amounts.at((r * 5 + r / 3) % amounts.size());
            const QString low = amounts.at((r * 2 + r / 7) % amounts.size());
            const QString key =
                first + QLatin1Char(',') + (r % 97 == 5 ? QStringLiteral("single%1").arg(r) : second);
            table.appendRow({first, r % 97 == 5 ? QStringLiteral("single%1").arg(r) : second, high, low});
            if (!groupOf.contains(key)) {
                groupOf.insert(key, keys.size());
                keys.append(key);
                highest.emplace_back(std::numeric_limits<double>::lowest(), QString());
                lowest.emplace_back(std::numeric_limits<double>::max(), QString());
            }
            const int g = groupOf.value(key);
            bool ok = false;
            const double h = high.toDouble(&ok);
            if (ok && h > highest[size_t(g)].first)
                highest[size_t(g)] = {h, high};
            const double l = low.toDouble(&ok);
            if (ok && l < lowest[size_t(g)].first)
                lowest[size_t(g)] = {l, low};
        }
        QStringList expected;
        for (int g = 0; g < keys.size(); ++g)
            expected.append(keys.at(g) + QLatin1Char(',') + highest[size_t(g)].second + QLatin1Char(',') +
                            lowest[size_t(g)].second);
        TableNode node(table);
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 0, 4, 5});
        setValue(*kind, "Drilldown", false);
        const RunOutcome single = runOnThreads(*kind, node, 1, minimumRange);
        QCOMPARE(single.rows, expected);
        compareOutcomes(runOnThreads(*kind, node, 0, minimumRange), single);
    }

    void takenTableOnEveryCore_data() { rangeSizes(); }

    // A table taken over (offered to the kind, freed after) large enough to split: each group's
    // row is its first row changed where it is (smallest id, largest amount, count), and the rows
    // then move into the result on every core. The outcome is that of a copy's run on one thread.
    void takenTableOnEveryCore()
    {
        QFETCH(qint64, minimumRange);
        Dataset table = makeTable({"k,id,amount,word"});
        for (int r = 0; r < 40000; ++r) {
            // Groups of one row and groups of many whose rows lie far apart; the largest amount
            // of a group is in its first row for some groups and in a later one for others.
            const QString key = r % 5 == 0 ? QStringLiteral("single%1").arg(r) : QStringLiteral("k%1").arg((r * 7 + r / 13) % 3001);
            table.appendRow({key, QString::number(r), QString::number((r * 31) % 997), QStringLiteral("w%1").arg(r % 3)});
        }
        TableNode copied(table);
        auto kind = makeKind<TransformUnique>(copied);
        setOptions(*kind, copied, {0, 5, 4, 1});
        setValue(*kind, "Count", true);
        setValue(*kind, "Drilldown", false);
        const RunOutcome single = runOnThreads(*kind, copied, 1, minimumRange);
        QVERIFY(copied.dataset().hasRows());
        QVERIFY(single.rows.size() > 8000 && single.rows.size() < 40000);

        TableNode offered(table);
        offered.setDatasetOffered(true);
        compareOutcomes(runOnThreads(*kind, offered, 0, minimumRange), single);
        QVERIFY(!offered.dataset().hasRows());
    }

    void mostlyDistinctKeysOfSeveralColumns_data()
    {
        QTest::addColumn<qint64>("minimumRange");
        QTest::newRow("ranges of 5000 rows") << qint64(5000);
        QTest::newRow("ranges of the program") << qint64(0);
    }

    // A table large enough for its groups to be judged from a sample of its keys, which are mostly
    // distinct (as names and cities are), so that the grouping takes room for them at once: the
    // groups, their order, counts and drill-down are those of the keys compared as lists of their
    // texts, on one thread and on every core, and as many as the distinct keys.
    void mostlyDistinctKeysOfSeveralColumns()
    {
        QFETCH(qint64, minimumRange);
        Dataset table = makeTable({"k,j,amount"});
        QSet<QString> distinct;
        for (int r = 0; r < 70000; ++r) {
            // 7919 is prime: the first 60,000 rows hold every key once, the rest repeat some.
            const int key = (r * 7919) % 60000;
            const QString first = QStringLiteral("f%1").arg(key / 7);
            const QString second = QStringLiteral("s%1").arg(key % 7 + (r % 11 == 0 ? 1 : 0));
            distinct.insert(first + QLatin1Char(',') + second);
            table.appendRow({first, second, QString::number(r % 13)});
        }
        TableNode node(table);
        auto kind = makeKind<TransformUnique>(node);
        setOptions(*kind, node, {0, 0, 3});
        setValue(*kind, "Count", true);
        setValue(*kind, "Drilldown", true);
        QCOMPARE(sameAsFolded(*kind, node, minimumRange).rows.size(), distinct.size());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowUnique)
#include "tst_rowunique.moc"
