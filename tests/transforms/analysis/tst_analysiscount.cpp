#include "transforms/analysis/TransformCount.h"

#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

class TstAnalysisCount : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    static Dataset valuesTable(const QStringList &values, const QString &name = QStringLiteral("Region"))
    {
        QStringList lines{name};
        lines.append(values);
        return makeTable(lines);
    }

private slots:
    void initTestCase()
    {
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
        QTest::newRow("ties descending") << xyz << "Count" << "Descending" << true
                                         << QStringList{"x,1", "y,1", "z,1"};
        QTest::newRow("ties ascending") << xyz << "Count" << "Ascending" << true
                                        << QStringList{"x,1", "y,1", "z,1"};
        const QStringList letters{"b", "a", "B", "b"};
        QTest::newRow("text ascending") << letters << "Text" << "Ascending" << true
                                        << QStringList{"B,1", "a,1", "b,2"};
        QTest::newRow("text descending") << letters << "Text" << "Descending" << true
                                         << QStringList{"b,2", "a,1", "B,1"};
        const QStringList fruit{"Apple", "apple", "pear", "APPLE"};
        QTest::newRow("case folded") << fruit << "Count" << "Descending" << false
                                     << QStringList{"Apple,3", "pear,1"};
        QTest::newRow("case kept") << fruit << "Text" << "Ascending" << true
                                   << QStringList{"APPLE,1", "Apple,1", "apple,1", "pear,1"};
        QTest::newRow("empty cells are a value") << QStringList{"", "x", ""} << "Count" << "Descending" << true
                                                 << QStringList{",2", "x,1"};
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
        QCOMPARE(runKind(*kind, headed).header(), (QStringList{" Region ", "Count Region"}));
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 0);
        setValue(*kind, "Auto_New_Name", false);
        setValue(*kind, "New_Name", QStringLiteral(" Hits "));
        QCOMPARE(runKind(*kind, headed).header(), (QStringList{" Region ", " Hits "}));
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 1);

        TableNode plain(makeTable({"a,b,c", "d,e,f"}, false));
        auto unheaded = makeKind<TransformCount>(plain);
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

    void noColumnChosen()
    {
        TableNode node(makeTable({"a,b", "1,2"}));
        auto kind = makeKind<TransformCount>(node);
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
        QCOMPARE(out.drilldownRows(0, 0), (QList<RowIndex>{0, 2, 3}));
        QCOMPARE(out.drilldownRows(0, 1), (QList<RowIndex>{0, 2, 3}));
        QCOMPARE(out.drilldownRows(1, 1), (QList<RowIndex>{1, 4}));
    }

    void inputCount()
    {
        TableNode node(valuesTable({"a"}));
        auto kind = makeKind<TransformCount>(node);
        kind->clearMessages();
        QCOMPARE(kind->execute({}).columnCount(), 0);
        QVERIFY(kind->resultMessage().isEmpty());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAnalysisCount)
#include "tst_analysiscount.moc"
