/*
 * Checks the transform that counts how often each value occurs in one column. Tables are mostly
 * built from plain lists of values, and the output rows are compared as comma-joined text, so both
 * the counts and their order are pinned. Larger generated columns are compared with a simple count
 * made in the test itself, which guards the faster lookup by text storage. The remaining tests
 * cover column naming, messages, drilldown rows and runs without a column or an input.
 */
#include "transforms/analysis/TransformCount.h"

#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

class TstAnalysisCount : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Each value becomes a whole line for makeTable(), so values should not contain commas. The
    // result has a single column, which a new kind picks by itself, as ordering() verifies.
    static Dataset valuesTable(const QStringList &values, const QString &name = QStringLiteral("Region"))
    {
        QStringList lines{name};
        lines.append(values);
        return makeTable(lines);
    }

private slots:
    void initTestCase()
    {
        // The grouping comma expected by messageGroupsLargeCounts() depends on this locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void ordering_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("rows");

        const QStringList bac{"b", "a", "b", "c", "a", "b"};
        QTest::newRow("count descending") << bac << "Count" << "Descending" << true
                                          << QStringList{"b,3", "a,2", "c,1"};
        QTest::newRow("count ascending") << bac << "Count" << "Ascending" << true
                                         << QStringList{"c,1", "a,2", "b,3"};
        const QStringList xyz{"z", "x", "y"};
        // Equal counts are listed by text ascending in both directions; the Order option turns
        // round the counts but not the ties.
        QTest::newRow("ties descending") << xyz << "Count" << "Descending" << true
                                         << QStringList{"x,1", "y,1", "z,1"};
        QTest::newRow("ties ascending") << xyz << "Count" << "Ascending" << true
                                        << QStringList{"x,1", "y,1", "z,1"};
        const QStringList letters{"b", "a", "B", "b"};
        // Texts are ordered by character code, so the capital "B" comes before "a". A locale-aware
        // order would put "a" first.
        QTest::newRow("text ascending") << letters << "Text" << "Ascending" << true
                                        << QStringList{"B,1", "a,1", "b,2"};
        QTest::newRow("text descending") << letters << "Text" << "Descending" << true
                                         << QStringList{"b,2", "a,1", "B,1"};
        const QStringList fruit{"Apple", "apple", "pear", "APPLE"};
        // With case ignored, the three spellings form one value, shown as it was first met:
        // "Apple", not "apple" or "APPLE".
        QTest::newRow("case folded") << fruit << "Count" << "Descending" << false
                                     << QStringList{"Apple,3", "pear,1"};
        QTest::newRow("case kept") << fruit << "Text" << "Ascending" << true
                                   << QStringList{"APPLE,1", "Apple,1", "apple,1", "pear,1"};
        QTest::newRow("empty cells are a value") << QStringList{"", "x", ""} << "Count" << "Descending" << true
                                                 << QStringList{",2", "x,1"};
        // Values are compared as text even if they look like numbers, so "10" comes before "9".
        QTest::newRow("digits as characters") << QStringList{"9", "10", "9"} << "Text" << "Ascending" << true
                                              << QStringList{"10,1", "9,2"};
    }

    void ordering()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, sort);
        QFETCH(QString, order);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, rows);

        TableNode node(valuesTable(values));
        auto kind = makeKind<TransformCount>(node);
        // The one available column is already selected, so no column is set here. With two columns
        // nothing is selected, as noColumnChosen() shows.
        QCOMPARE(kind->parameter(QStringLiteral("Column"))->columnNumber(), 1);
        setValue(*kind, "Sort", sort);
        setValue(*kind, "Order", order);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), rows);
        QCOMPARE(kind->resultMessage(),
                 QStringLiteral("%1 counted from %2 rows").arg(rows.size()).arg(values.size()));
        QVERIFY(kind->warnings().isEmpty());
    }

    void columnNames()
    {
        TableNode headed(valuesTable({"a"}, QStringLiteral(" Region ")));
        auto kind = makeKind<TransformCount>(headed);
        // The original header keeps its spaces, while the automatic name uses the trimmed text. A
        // name typed by the user, such as " Hits " below, is kept with its spaces.
        QCOMPARE(runKind(*kind, headed).header(), (QStringList{" Region ", "Count Region"}));
        // The first reported option is disabled while the name is automatic and becomes enabled
        // once Auto_New_Name is off.
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 0);
        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", QStringLiteral(" Hits "));
        QCOMPARE(runKind(*kind, headed).header(), (QStringList{" Region ", " Hits "}));
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 1);

        TableNode plain(makeTable({"a,b,c", "d,e,f"}, false));
        auto unheaded = makeKind<TransformCount>(plain);
        // Without a header, columns are found by number, and that number also goes into the new
        // name.
        setColumn(*unheaded, "Column", plain, "3");
        QCOMPARE(runKind(*unheaded, plain).header(), (QStringList{"3", "Count 3"}));
    }

    void messageGroupsLargeCounts()
    {
        QStringList values;
        for (int i = 0; i < 12500; ++i)
            values.append(QString::number(i % 3));
        TableNode node(valuesTable(values));
        auto kind = makeKind<TransformCount>(node);
        runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 counted from 12,500 rows"));
    }

    // Values met again are found by where their texts are held as well as by their characters:
    // the counts, the first spelling of each value and the order are those of the characters
    // alone, whether equal cells share their texts or not, and in a column whose first values
    // are all distinct (where finding them by storage is given up) as in one of few values.
    void countsByCharactersWhateverTheStorage_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("sharedTexts");

        const QStringList spellings{"Apple", "pear", "apple", "APPLE", "", "Plum"};
        QStringList few;
        // Every sixth row is "Plum" and the others cycle through the first five spellings, the
        // empty one included. Over 9000 rows each of the six spellings occurs 1500 times, so with
        // case kept the order rests entirely on the tie rule.
        for (int i = 0; i < 9000; ++i)
            few.append(spellings.at(i % 6 == 5 ? 5 : (i * 7) % 5));
        QStringList distinctFirst;
        // 6000 different values come first, so the lookup by storage finds no repeats to profit
        // from; the repeats follow only afterwards.
        for (int i = 0; i < 6000; ++i)
            distinctFirst.append(QStringLiteral("id%1").arg(i));
        for (int i = 0; i < 3000; ++i)
            distinctFirst.append(i % 2 ? QStringLiteral("ID%1").arg(i % 50)
                                       : QStringLiteral("id%1").arg(i % 70));
        for (const bool caseSensitive : {true, false}) {
            for (const bool shared : {true, false}) {
                const QString tag = QStringLiteral("%1, %2").arg(caseSensitive ? "case kept" : "case folded",
                                                                 shared ? "texts shared" : "texts apart");
                QTest::newRow(qPrintable("few values, " + tag)) << few << caseSensitive << shared;
                QTest::newRow(qPrintable("distinct first, " + tag))
                    << distinctFirst << caseSensitive << shared;
            }
        }
    }

    void countsByCharactersWhateverTheStorage()
    {
        QFETCH(QStringList, values);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, sharedTexts);

        Dataset table;
        table.setColumnCount(1);
        table.setHeader({QStringLiteral("Region")});
        QHash<QString, QString> sharedText;
        RowList rowList;
        RowBuilder builder(rowList, 1);
        for (const QString &value : values) {
            // Either one text for all equal cells, or a text of its own for every cell (rows
            // taken whole keep their texts as they are).
            QString text = QString(value.constData(), value.size());
            if (sharedTexts)
                text = *sharedText.insert(value, sharedText.value(value, text));
            builder.append(text);
            // finish() hands over the completed row, and the builder is then used again for the
            // next one.
            rowList.append(builder.finish());
        }
        setRowList(table, std::move(rowList));
        // What the characters alone give: the first spelling of each value and its count, by
        // count descending and text ascending.
        QHash<QString, int> slotOf;
        QList<QPair<QString, int>> expected;
        for (const QString &value : values) {
            const QString key = caseSensitive ? value : value.toLower();
            if (!slotOf.contains(key)) {
                slotOf.insert(key, expected.size());
                expected.append({value, 0});
            }
            ++expected[slotOf.value(key)].second;
        }
        // Sorting by text first and then stably by count leaves equal counts in text order. For
        // the few values with case folded this gives "Apple,4500", then the empty value, "Plum"
        // and "pear" with 1500 each.
        std::sort(expected.begin(), expected.end());
        using Counted = QPair<QString, int>;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Counted &a, const Counted &b) { return a.second > b.second; });
        QStringList rows;
        for (const auto &value : expected)
            rows.append(value.first + QLatin1Char(',') + QString::number(value.second));

        TableNode node(table);
        auto kind = makeKind<TransformCount>(node);
        setValue(*kind, "Sort", "Count");
        setValue(*kind, "Order", "Descending");
        setValue(*kind, "Case_Sensitive", caseSensitive);
        QCOMPARE(rowTexts(runKind(*kind, node)), rows);
    }

    void noColumnChosen()
    {
        TableNode node(makeTable({"a,b", "1,2"}));
        auto kind = makeKind<TransformCount>(node);
        // The run still returns a table with both headers, but no rows, and reports the missing
        // option as a warning. The 2 by 2 input counts as 0 rows because no column was read.
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), (QStringList{"<None selected>", "Count"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("0 counted from 0 rows"));
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Column')"});
    }

    void drilldownGroupsEverySpelling()
    {
        TableNode node(valuesTable({"Apple", "pear", "apple", "APPLE", "pear"}));
        auto kind = makeKind<TransformCount>(node);
        setValue(*kind, "Case_Sensitive", false);
        setValue(*kind, "Drilldown", true);
        QVERIFY(kind->keepsDrilldown());
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), (QStringList{"Apple,3", "pear,2"}));
        // Drilldown lists the input rows, counted from 0, that make up a result row. All spellings
        // of "Apple" are included, and both cells of the row give the same list.
        QCOMPARE(out.drilldownRows(0, 0), (QList<RowIndex>{0, 2, 3}));
        QCOMPARE(out.drilldownRows(0, 1), (QList<RowIndex>{0, 2, 3}));
        QCOMPARE(out.drilldownRows(1, 1), (QList<RowIndex>{1, 4}));
    }

    void inputCount()
    {
        TableNode node(valuesTable({"a"}));
        auto kind = makeKind<TransformCount>(node);
        kind->clearMessages();
        // With no input node at all, the result is a table without columns, and no result message
        // is set.
        QCOMPARE(kind->execute({}).columnCount(), 0);
        QVERIFY(kind->resultMessage().isEmpty());
    }
};

// As the Q_OBJECT class is defined in this .cpp, its .moc has to be included after it.
MIROVANE_TEST_GUILESS_MAIN(TstAnalysisCount)
#include "tst_analysiscount.moc"
