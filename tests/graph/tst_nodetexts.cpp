/*
 * Tests the texts that nodes show to the user: shortened numbers, table sizes, column summaries,
 * tooltips, status details and type names. The first slot fixes the locale and the settings, and
 * the later ones rely on both. Number, size and column texts are checked from data tables, on free
 * functions or on a FakeNode with a data set of the wanted shape. The tooltip and preview tests
 * first add their node to a GraphScene, and one of them runs the scene so that a warning reaches
 * the node.
 */
#include "data/SystemInfo.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QLocale>
#include <QTemporaryDir>

class TstNodeTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compactNumbers_data();
    void compactNumbers();
    void sizeTexts_data();
    void sizeTexts();
    void columnSummary_data();
    void columnSummary();
    void tooltipStaysWithinBudget();
    void tooltipLabelsAndMessages();
    void statusDetail();
    void previewItem();
    void kindNames();

private:
    // Holds the settings file, and is removed together with the test object, so the path stays
    // valid while the tests run.
    QTemporaryDir m_dir;
};

// Qt Test calls this slot before all others and runs none of them if it fails. The US English
// locale makes expected texts such as 1,023 and 2.4m independent of the machine.
void TstNodeTexts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("texts.ini"))));
}

void TstNodeTexts::compactNumbers_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("expected");

    QTest::newRow("below base") << qint64(999) << 1000 << "999";
    QTest::newRow("exact thousand drops .0") << qint64(1000) << 1000 << "1k";
    QTest::newRow("one decimal") << qint64(1500) << 1000 << "1.5k";
    // 123456 / 1000 is 123.456, and with three digits before the point the decimals are dropped,
    // whereas 1.5 keeps its one.
    QTest::newRow("long number drops decimals") << qint64(123456) << 1000 << "123k";
    QTest::newRow("million") << qint64(1000000) << 1000 << "1m";
    QTest::newRow("billions") << qint64(2500000000) << 1000 << "2.5g";
    // 1023 is still below the base of 1024, so it gets no suffix and is written out in full with
    // the locale's separator.
    QTest::newRow("base 1024 below base keeps separators") << qint64(1023) << 1024 << "1,023";
    // The base applies at each step: 2500000 / 1024 / 1024 is about 2.38, which rounds to 2.4.
    QTest::newRow("file size") << qint64(2500000) << 1024 << "2.4m";
    QTest::newRow("zero") << qint64(0) << 1000 << "0";
}

void TstNodeTexts::compactNumbers()
{
    QFETCH(qint64, n);
    QFETCH(int, base);
    QFETCH(QString, expected);
    QCOMPARE(shortNumber(n, base), expected);
}

void TstNodeTexts::sizeTexts_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("compact");

    QTest::newRow("one of each") << 1 << 1 << "1 col x 1 row" << "1 col x 1 row";
    // Only a count of 1 takes the singular, so zero reads as cols and rows.
    QTest::newRow("empty") << 0 << 0 << "0 cols x 0 rows" << "0 cols x 0 rows";
    QTest::newRow("many rows") << 5 << 1234567 << "5 cols x 1,234,567 rows" << "5 cols x 1.2m rows";
}

void TstNodeTexts::sizeTexts()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QString, size);
    QFETCH(QString, compact);

    FakeNode node(QStringLiteral("N"));
    // resize() takes the rows first, the reverse of the column order in the data table.
    node.dataset().resize(rows, columns);
    QCOMPARE(node.sizeText(), size);
    QCOMPARE(node.sizeTextCopy(), size);
    QCOMPARE(node.shortSizeText(), compact);
}

void TstNodeTexts::columnSummary_data()
{
    QTest::addColumn<QList<int>>("serials");
    QTest::addColumn<int>("maxNames");
    QTest::addColumn<QString>("expected");

    // The names follow the table's column order and not the order of the ids, so Alpha comes
    // before Gamma. The count covers both columns even when only one name is shown.
    QTest::newRow("third and first, one name") << QList<int>{3, 1} << 1 << "2 columns (Alpha,...)";
    QTest::newRow("third and first, all names") << QList<int>{3, 1} << 5 << "2 columns (Alpha,Gamma)";
    QTest::newRow("one column") << QList<int>{2} << 5 << "1 column (Beta)";
    // Serial 9 matches none of the three columns, so it is not counted and the brackets are left
    // out.
    QTest::newRow("not in the table") << QList<int>{9} << 5 << "0 columns";
}

void TstNodeTexts::columnSummary()
{
    QFETCH(QList<int>, serials);
    QFETCH(int, maxNames);
    QFETCH(QString, expected);

    FakeNode node(QStringLiteral("N"));
    node.dataset().setColumnCount(3);
    node.dataset().setHeader({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    // Gives the columns the serials 1, 2 and 3 from left to right, which the ids built below refer
    // to.
    node.assignColumnIds();
    QList<ColumnId> ids;
    for (int serial : serials)
        ids << ColumnId(node.id(), serial);
    QCOMPARE(node.columnSummary(ids, maxNames), expected);
}

void TstNodeTexts::tooltipStaysWithinBudget()
{
    GraphScene scene;
    auto *node = new FakeNode(QStringLiteral("N"));
    scene.addNode(node);
    for (int i = 0; i < 100; ++i)
        node->m_info << summaryEntry(QStringLiteral("Row %1").arg(i), QString(60, QLatin1Char('v')));

    const QString tip = node->toolTip(false);

    const QString ellipsisRow = QStringLiteral("<tr><td>…</td><td>…</td></tr>");
    QVERIFY(tip.startsWith(QStringLiteral("<table>")));
    QVERIFY(tip.endsWith(ellipsisRow + QStringLiteral("</table>")));
    QString cells = tip;
    // The 8 is the length of the closing table tag, and the 7 below that of the opening one. With
    // the row tags removed too, what remains is the cell markup and text that the limit of 2048
    // applies to.
    cells.chop(ellipsisRow.size() + 8);
    cells.remove(0, 7);
    cells.remove(QStringLiteral("<tr>"));
    cells.remove(QStringLiteral("</tr>"));
    QVERIFY(cells.size() <= 2048);
    // One row here takes 85 or 86 characters, for example 17 for the label cell of Row 10 and 69
    // for its value. Ending within 120 of the limit shows that rows are added until hardly another
    // one fits.
    QVERIFY(cells.size() > 2048 - 120);
    // The panel's summary has no limit.
    QVERIFY(!node->toolTipHtml(false, true, -1, -1, -1).contains(ellipsisRow));
}

void TstNodeTexts::tooltipLabelsAndMessages()
{
    GraphScene scene;
    auto *node = new FakeNode(QStringLiteral("N"));
    scene.addNode(node);
    // Must be set before the scene runs, since the run is what puts the warning on the node.
    node->warningToAdd = QString(3000, QLatin1Char('w'));
    node->m_info << summaryEntry(QStringLiteral(" size "), QStringLiteral("a<b\nc"))
                 << summaryEntry(QStringLiteral("3d"), QStringLiteral("x"));
    scene.run(RunEverything, true);

    const QString tip = node->toolTip(false);

    // The label is trimmed, capitalised and given a colon. In the value the less-than sign is
    // escaped and the line break becomes a markup break.
    QVERIFY(tip.contains(QStringLiteral("<td>Size: </td><td>a&lt;b<br>c</td>")));
    QVERIFY(tip.contains(QStringLiteral("<td>3d: </td>")));
    // The ellipsis counts towards the limit: 63 letters and the ellipsis make 64 characters.
    const QString warning = QStringLiteral("<span style=\"color: red;\">%1…</span>").arg(QString(63, QLatin1Char('w')));
    QVERIFY2(tip.contains(warning), qPrintable(tip));
    // Wide tooltips keep 128 characters of the warning (the 128-character wrap may break it).
    const QString wide = node->toolTip(true);
    // The 6 skips the search text itself, so the slice starts at the first letter of the warning.
    const int spanAt = wide.indexOf(QStringLiteral("red;\">")) + 6;
    QString shown = wide.mid(spanAt, wide.indexOf(QStringLiteral("</span>")) - spanAt);
    shown.remove(QLatin1Char('\n'));
    QCOMPARE(shown, QString(127, QLatin1Char('w')) + QStringLiteral("…"));
    QVERIFY(node->processedLogLine().endsWith(QStringLiteral(", Up to date - has warnings")));
}

void TstNodeTexts::statusDetail()
{
    FakeNode node(QStringLiteral("N"));
    node.setStatus(NodeStatus::UpToDate, false);
    // An up-to-date node without columns reports missing data. An error takes precedence over
    // that, and a single column is enough to end it.
    QCOMPARE(node.statusDetail(), QStringLiteral("No data"));
    node.setStatus(NodeStatus::Error, false);
    QCOMPARE(node.statusDetail(), QStringLiteral("fine"));
    node.dataset().setColumnCount(1);
    node.setStatus(NodeStatus::UpToDate, false);
    QCOMPARE(node.statusDetail(), QStringLiteral("fine"));
}

void TstNodeTexts::previewItem()
{
    GraphScene scene;
    auto *node = new FakeNode(QStringLiteral("N"));
    scene.addNode(node);
    // The node is never run and its data set is never filled, so the status and the size checked
    // below come from preview mode alone.
    node->setPreview(true);
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    QCOMPARE(node->shortSizeText(), QStringLiteral("100 cols x 100k rows"));
    QVERIFY(node->toolTip(false).isEmpty());
}

void TstNodeTexts::kindNames()
{
    QCOMPARE(nodeTypeName(Node::InputType, false), QStringLiteral("Input"));
    QCOMPARE(nodeTypeName(Node::ChartType, true), QStringLiteral("&Chart"));
    // A number that is no node type gives an empty name.
    QCOMPARE(nodeTypeName(12, false), QString());
    // The flags ask for red text and for the value to be used as it is, so the angle brackets stay
    // unescaped and a caller passing false must supply valid markup.
    QCOMPARE(summaryEntry(QStringLiteral("L"), QStringLiteral("<x>"), true, false).second,
             QStringLiteral("<span style=\"color: red;\"><x></span>"));
    QVERIFY(defaultFileComment().startsWith(QStringLiteral("File created by Mirovane v")));
}

MIROVANE_TEST_MAIN(TstNodeTexts)
#include "tst_nodetexts.moc"
