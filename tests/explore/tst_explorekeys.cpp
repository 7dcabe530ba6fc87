/*
 * Checks how keys in a column of one table are matched with those of another, both in the dialog
 * and in the KeyComparison functions called directly. Each test puts keys into two fake nodes,
 * opens the dialog on them and reads its list, duplicate table and labels as plain strings. The
 * dialog numbers columns from 1, with 0 for no column, while KeyComparison numbers them from 0.
 * The choice of what to show is kept in the shared settings and carries over between tests, so
 * tests that change it put it back to 0. Later tests compare cached and multi-core counting with a
 * fresh or single-threaded count.
 */
#include "data/Parallel.h"
#include "explore/ExploreKeysDialog.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// Makes a node whose first column holds the keys and whose second numbers the rows from 0. The
// data is put in directly, so the node need not be processed. The caller owns the node and must
// keep it alive as long as a dialog uses it.
std::unique_ptr<FakeNode> keyNode(const QString &name, const QStringList &keys)
{
    auto node = std::make_unique<FakeNode>(name);
    node->dataset().setColumnCount(2);
    node->dataset().setHeader({QStringLiteral("key"), QStringLiteral("n")});
    int n = 0;
    for (const QString &key : keys)
        node->dataset().appendRow({key, QString::number(n++)});
    return node;
}

// Writes each line of the list as top|bottom. A key missing on one side leaves that side blank, so
// "A (2)|" is a key found twice in the top table and not in the bottom one.
QStringList shownKeys(const KeysTableModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + QLatin1Char('|') + model->index(row, 1).data().toString();
    return rows;
}

// Gives key|count for each line in the order currently shown, so it also reveals how the table is
// sorted. Both cells of each row must hold an item.
QStringList tableRows(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->text() + QLatin1Char('|') + table->item(row, 1)->text();
    return rows;
}

} // namespace

class TestExploreKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keysCountsAndLabels();
    void showChoiceFiltersRowsNotCounts();
    void caseAndEmptyKeys_data();
    void caseAndEmptyKeys();
    void countsSortNumerically();
    void noKeyColumnHidesResults();
    void markupInKeysShowsLiterally();
    void showChoiceCountsKeysOnce();
    void keyOrderOnEveryCore_data();
    void keyOrderOnEveryCore();
    void cleanup();

private:
    QTemporaryDir m_dir;
};

void TestExploreKeys::initTestCase()
{
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("keys.ini"))));
}

void TestExploreKeys::keysCountsAndLabels()
{
    // The dialog opens on the stored choice, so set it to 0, which shows matching and non-matching
    // keys alike.
    Settings::current()->setExploreKeysWindowIndex(0);
    auto top = keyNode("top", {"A", "A", "B"});
    auto bottom = keyNode("bottom", {"B", "C"});
    ExploreKeysDialog dialog(nullptr, top.get(), 1, bottom.get(), 1, true);
    // A count is added only for a key that occurs more than once on its side, as with A and not
    // with B.
    QCOMPARE(shownKeys(dialog.keysModel()), (QStringList{"A (2)|", "B|B", "|C"}));
    const QModelIndex a = dialog.keysModel()->index(0, 0);
    // A key without a partner gets the red background; the matched B has no background of its own.
    QCOMPARE(a.data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xC6, 0xC6));
    QVERIFY(!dialog.keysModel()->index(1, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(a.data(Qt::ToolTipRole).toString(), QStringLiteral("Key 'A' occurs 2 time(s) in column 'key' in the top dataset"));
    // Only A is listed, since B occurs once in the top table.
    QCOMPARE(tableRows(dialog.topDuplicatesTable()), QStringList{"A|2"});
    // This label counts different keys, the next one counts rows. A is one top-only key but
    // accounts for two non-matching rows.
    QCOMPARE(dialog.keyResultsLabel()->text(),
             QStringLiteral("1 key(s) in both, <span style=\"color: #aa0000;\">1</span> top only, "
                            "<span style=\"color: #aa0000;\">1</span> bottom only"));
    QCOMPARE(dialog.rowResultsLabel()->text(),
             QStringLiteral("<span style=\"color: #aa0000;\">2</span> non-matching row(s) in top, "
                            "<span style=\"color: #aa0000;\">1</span> non-matching row(s) in bottom"));
}

void TestExploreKeys::showChoiceFiltersRowsNotCounts()
{
    Settings::current()->setExploreKeysWindowIndex(0);
    auto top = keyNode("top", {"A", "A", "B"});
    auto bottom = keyNode("bottom", {"B", "C"});
    {
        ExploreKeysDialog dialog(nullptr, top.get(), 1, bottom.get(), 1, true);
        const QString keys = dialog.keyResultsLabel()->text();
        // Choice 1 keeps matching keys only. A is dropped, and with it the only duplicate, so the
        // duplicates table is empty while the label still counts the full comparison.
        dialog.showCombo()->setCurrentIndex(1);
        QCOMPARE(shownKeys(dialog.keysModel()), QStringList{"B|B"});
        QCOMPARE(dialog.topDuplicatesTable()->rowCount(), 0);
        QCOMPARE(dialog.keyResultsLabel()->text(), keys);
        // Choice 2 is the complement: only keys found on one side.
        dialog.showCombo()->setCurrentIndex(2);
        QCOMPARE(shownKeys(dialog.keysModel()), (QStringList{"A (2)|", "|C"}));
    }
    // The choice must be in the settings once the dialog is gone. It is then put back to 0,
    // because later tests such as caseAndEmptyKeys() expect all keys to be listed without setting
    // it themselves.
    QCOMPARE(Settings::current()->exploreKeysWindowIndex(), 2);
    Settings::current()->setExploreKeysWindowIndex(0);
}

void TestExploreKeys::caseAndEmptyKeys_data()
{
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<QStringList>("bottom");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<qint64>("topNonMatching");
    QTest::addColumn<qint64>("bottomNonMatching");
    // With case ignored, Abc and abc become one key, shown in lower case with a count of 2. Both
    // rows lack a partner, so the top has 2 non-matching rows and the bottom 1.
    QTest::newRow("case folded") << QStringList{"Abc", "abc"} << QStringList{"x"} << false
                                 << QStringList{"abc (2)|", "|x"} << qint64(2) << qint64(1);
    // Empty keys match each other, as they do when the tables are joined.
    QTest::newRow("empty keys match") << QStringList{"", "a"} << QStringList{"", ""} << true
                                      << QStringList{"(empty)|(empty) (2)", "a|"} << qint64(1) << qint64(0);
    // A cell reading "(empty)" is a key of its own.
    QTest::newRow("literal (empty)") << QStringList{"(empty)"} << QStringList{""} << true
                                     << QStringList{"|(empty)", "(empty)|"} << qint64(1) << qint64(1);
    // With nothing unmatched the zeros in the row label appear without the red span, which the
    // test checks for this row alone.
    QTest::newRow("all match") << QStringList{"a", "b"} << QStringList{"b", "a"} << true
                               << QStringList{"a|a", "b|b"} << qint64(0) << qint64(0);
}

void TestExploreKeys::caseAndEmptyKeys()
{
    QFETCH(QStringList, top);
    QFETCH(QStringList, bottom);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, shown);
    QFETCH(qint64, topNonMatching);
    QFETCH(qint64, bottomNonMatching);
    auto topNode = keyNode("top", top);
    auto bottomNode = keyNode("bottom", bottom);
    // The same two key columns are given as 0 here and as 1 to the dialog below, because the two
    // count differently. The last argument is the show choice, 0 for all keys.
    const KeyComparison result =
        KeyComparison::compute(topNode->dataset(), 0, bottomNode->dataset(), 0, caseSensitive, 0);
    QCOMPARE(result.topNonMatchingRows, topNonMatching);
    QCOMPARE(result.bottomNonMatchingRows, bottomNonMatching);
    ExploreKeysDialog dialog(nullptr, topNode.get(), 1, bottomNode.get(), 1, caseSensitive);
    QCOMPARE(shownKeys(dialog.keysModel()), shown);
    if (topNonMatching == 0 && bottomNonMatching == 0)
        QCOMPARE(dialog.rowResultsLabel()->text(),
                 QStringLiteral("0 non-matching row(s) in top, 0 non-matching row(s) in bottom"));
}

void TestExploreKeys::countsSortNumerically()
{
    QStringList keys;
    // As text, 9 would come after both 10 and 100. The counts 9, 10 and 100 therefore tell a
    // numeric sort from a text sort in either direction.
    for (const auto &entry : QList<QPair<QString, int>>{{"p", 9}, {"q", 10}, {"r", 100}})
        for (int i = 0; i < entry.second; ++i)
            keys << entry.first;
    auto top = keyNode("top", keys);
    auto bottom = keyNode("bottom", {"p"});
    ExploreKeysDialog dialog(nullptr, top.get(), 1, bottom.get(), 1, true);
    // The table opens with the highest count first, before any sorting is asked for.
    QCOMPARE(tableRows(dialog.topDuplicatesTable()), (QStringList{"r|100", "q|10", "p|9"}));
    dialog.topDuplicatesTable()->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(tableRows(dialog.topDuplicatesTable()), (QStringList{"p|9", "q|10", "r|100"}));
}

void TestExploreKeys::noKeyColumnHidesResults()
{
    auto top = keyNode("top", {"a"});
    auto bottom = keyNode("bottom", {"a"});
    ExploreKeysDialog dialog(nullptr, top.get(), 0, bottom.get(), 1, true);
    // The labels would count as invisible in a window that was never shown, so without this call
    // the two visibility checks would prove nothing.
    dialog.show();
    // The bottom column is chosen and holds a key, yet nothing is listed: a comparison needs a
    // column on both sides.
    QCOMPARE(dialog.keysModel()->rowCount(), 0);
    QVERIFY(!dialog.keyResultsLabel()->isVisible());
    QVERIFY(!dialog.rowResultsLabel()->isVisible());
    QCOMPARE(dialog.topKeyColumnIndex(), 0);
}

void TestExploreKeys::markupInKeysShowsLiterally()
{
    auto top = keyNode("top", {"<b>x</b>"});
    auto bottom = keyNode("bottom", {"y"});
    ExploreKeysDialog dialog(nullptr, top.get(), 1, bottom.get(), 1, true);
    // Qt may render a tooltip as rich text, so the key must be escaped there. The list cell shows
    // plain text and must keep the key as it is.
    const QString tip = dialog.keysModel()->index(0, 0).data(Qt::ToolTipRole).toString();
    QVERIFY(tip.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    QCOMPARE(dialog.keysModel()->index(0, 0).data().toString(), QStringLiteral("<b>x</b>"));
}

MIROVANE_TEST_MAIN(TestExploreKeys)
#include "tst_explorekeys.moc"

void TestExploreKeys::cleanup()
{
    // Qt Test calls this after each test function and each data row, even when a check failed and
    // the function returned early. The thread settings are global and would otherwise leak into
    // the next test.
    Parallel::setThreadLimit(0);
    Parallel::setMinimumRangeOverride(0);
}

// Changing what is shown filters the keys already counted; a column, the case or a table that
// changed counts them again. Whatever was counted, the dialog shows what a fresh count gives.
void TestExploreKeys::showChoiceCountsKeysOnce()
{
    Settings::current()->setExploreKeysWindowIndex(0);
    // The keys cover letter case, an empty key and a literal "(empty)", so the result changes with
    // both the case option and the show choice.
    auto top = keyNode("top", {"A", "a", "B", "", "(empty)"});
    auto bottom = keyNode("bottom", {"b", "C", "", "B"});
    ExploreKeysDialog dialog(nullptr, top.get(), 1, bottom.get(), 1, true);
    QCOMPARE(dialog.keyCountings(), 1);
    // Counts from scratch into a model of its own, bypassing whatever the dialog has kept. It
    // reads the nodes when called, so it also sees a table changed later in the test.
    const auto fresh = [&](bool caseSensitive, int show) {
        KeysTableModel model;
        model.setKeys(KeyComparison::compute(top->dataset(), 0, bottom->dataset(), 0, caseSensitive, show).shown,
                      QStringLiteral("key"), QStringLiteral("key"));
        return shownKeys(&model);
    };
    // Starting from 0, each value differs from the one before, since a combo box reports a change
    // only when its index really changes.
    for (int show : {1, 2, 0, 2}) {
        dialog.showCombo()->setCurrentIndex(show);
        QCOMPARE(shownKeys(dialog.keysModel()), fresh(true, show));
    }
    QCOMPARE(dialog.keyCountings(), 1);

    // Ignoring case merges keys, A with a for instance, so the earlier counts cannot be reused.
    // The show choice is still 2 from the loop.
    dialog.findChild<QCheckBox *>()->setChecked(false);
    QCOMPARE(dialog.keyCountings(), 2);
    QCOMPARE(shownKeys(dialog.keysModel()), fresh(false, 2));
    dialog.showCombo()->setCurrentIndex(1);
    QCOMPARE(shownKeys(dialog.keysModel()), fresh(false, 1));
    QCOMPARE(dialog.keyCountings(), 2);

    // The top item ran again meanwhile: its new table is counted.
    top->dataset().setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("C"));
    // Nothing tells the dialog about the changed cell. It has to notice at this next update that
    // its counts belong to an older table, although only the show choice was touched.
    dialog.showCombo()->setCurrentIndex(0);
    QCOMPARE(dialog.keyCountings(), 3);
    QCOMPARE(shownKeys(dialog.keysModel()), fresh(false, 0));
    QCOMPARE(dialog.keysModel()->index(0, 0).data().toString(), QStringLiteral("(empty)"));
    Settings::current()->setExploreKeysWindowIndex(0);
}

void TestExploreKeys::keyOrderOnEveryCore_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<qint64>("minimumRange");
    // A limit of 0 threads means no limit. The small minimum range splits even a few hundred keys
    // into many pieces, giving many borders where a merge could go wrong.
    QTest::newRow("every core, small ranges") << 0 << qint64(5);
    QTest::newRow("three threads") << 3 << qint64(40);
}

// Keys sorted on several cores come in the order of one thread, the empty key and "(empty)"
// included, with the same counts.
void TestExploreKeys::keyOrderOnEveryCore()
{
    QFETCH(int, threads);
    QFETCH(qint64, minimumRange);
    // These keys sort closely around the empty key, which takes its place next to "(empty)" and
    // not at the very front.
    QStringList topKeys{"", "(empty)", "(empty", "(", "Z"};
    QStringList bottomKeys{"", "(empty)x", "a"};
    // 701 is a prime, so the 600 top keys are all different and come in scattered order: k0, k208,
    // k416, k624, k131 and so on. The bottom keys repeat: 499 different K keys, and k0 to k49
    // twelve times each. K and k merge only when case is ignored.
    for (int i = 0; i < 600; ++i) {
        topKeys << QStringLiteral("k%1").arg((i * 7919) % 701);
        bottomKeys << QStringLiteral("K%1").arg((i * 104729) % 499) << QStringLiteral("k%1").arg(i % 50);
    }
    auto top = keyNode("top", topKeys);
    auto bottom = keyNode("bottom", bottomKeys);
    const auto listed = [](const QVector<KeyComparison::Key> &keys) {
        QStringList lines;
        for (const KeyComparison::Key &key : keys)
            lines << QStringLiteral("%1|%2|%3").arg(key.key).arg(key.topCount).arg(key.bottomCount);
        return lines;
    };
    for (bool caseSensitive : {true, false}) {
        // The list made by one thread is the reference for the parallel one, so the limit must be
        // set before counting.
        Parallel::setThreadLimit(1);
        const QStringList alone =
            listed(KeyComparison::countKeys(top->dataset(), 0, bottom->dataset(), 0, caseSensitive));
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(minimumRange);
        // Makes sure the work really is split. With a single range the next comparison would pass
        // without testing the parallel path.
        QVERIFY(Parallel::rangeCount(alone.size(), Parallel::minimumRowsPerRange) > 1);
        QCOMPARE(listed(KeyComparison::countKeys(top->dataset(), 0, bottom->dataset(), 0, caseSensitive)), alone);
        // The empty key, once in each table, must come directly before the literal "(empty)". If
        // both were missing the check would still fail, as it would compare 0 with -1.
        QCOMPARE(alone.indexOf(QStringLiteral("|1|1")) + 1, alone.indexOf(QStringLiteral("(empty)|1|0")));
        QCOMPARE(alone.first(), QStringLiteral("(|1|0"));
        // Removes the override before the next pass makes its single-threaded reference.
        Parallel::setMinimumRangeOverride(0);
    }
}
