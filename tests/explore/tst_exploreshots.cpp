// Pictures of every exploration dialog for a person to look at: run under a real display with
// MIROVANE_SHOT_DIR set, e.g.
//   MIROVANE_SHOT_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/tst_exploreshots
// Without it the test only builds the dialogs once.
#include "explore/CharsWidget.h"
#include "explore/ColFrequenciesDialog.h"
#include "explore/CompareDatasetsDialog.h"
#include "explore/CompareHeadersDialog.h"
#include "explore/DrilldownDialog.h"
#include "explore/ExploreDuplicatesDialog.h"
#include "explore/ExploreKeysDialog.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace {

// Makes 40 rows from lists of eight, so names repeat every eight rows. The lists mix in a leading
// space, trailing spaces, a near match (Kuma and Kumar) and an empty city, which gives the dialogs
// something to show. Stepping through the cities by 3 still reaches all eight entries, but in
// another order than the names.
Dataset sample()
{
    Dataset dataset;
    dataset.setColumnCount(5);
    dataset.setHeader({"id", "first", "last", "city", "income"});
    const QStringList firsts{"Ann", "Bob", " Cy", "Dee", "Ann", "Eve", "Bob", "Ann"};
    const QStringList lasts{"Kumar", "Harris", "Smith", "Ng", "Kumar", "Smith  ", "Harris", "Kuma"};
    const QStringList cities{"Rome", "Oslo", "Lima", "Rome", "Rome", "Kyiv", "Oslo", ""};
    for (int i = 0; i < 40; ++i)
        dataset.appendRow({QString::number(i + 1), firsts.at(i % 8), lasts.at(i % 8), cities.at((i * 3) % 8),
                           QString::number(1000 + (i * 37) % 400)});
    return dataset;
}

} // namespace

// Opens one dialog after another on the sample data and passes each to save(). An empty m_shots
// means no pictures are wanted; the dialogs are then still built and shown.
class TestExploreShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shots();

private:
    void save(QWidget *widget, const QString &name);
    QTemporaryDir m_dir;
    QString m_shots;
};

void TestExploreShots::initTestCase()
{
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("shots.ini"))));
    // Read once before the tests. The directory is created with any missing parents, because
    // saving an image does not create it.
    m_shots = qEnvironmentVariable("MIROVANE_SHOT_DIR");
    if (!m_shots.isEmpty())
        QDir().mkpath(m_shots);
}

// Shows the widget, waits until it is on screen, writes name.png if pictures are wanted and hides
// it again. A failed check returns from this helper only, so shots() goes on with the next dialog.
void TestExploreShots::save(QWidget *widget, const QString &name)
{
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // Gives the widget 300 ms to finish painting before it is grabbed. Without pictures the wait
    // is 0, which keeps an ordinary run quick.
    QTest::qWait(m_shots.isEmpty() ? 0 : 300);
    if (!m_shots.isEmpty())
        QVERIFY(widget->grab().save(QDir(m_shots).filePath(name + QStringLiteral(".png"))));
    widget->hide();
}

void TestExploreShots::shots()
{
    const Dataset data = sample();
    {
        ColFrequenciesDialog dialog(nullptr, data, 1);
        dialog.findChild<QCheckBox *>(QStringLiteral("m_includeStatsCheckBox"))->setChecked(true);
        save(&dialog, QStringLiteral("column-values"));
    }
    {
        auto node = std::make_unique<FakeNode>(QStringLiteral("people"));
        node->dataset() = data;
        // The table is assigned directly and process() never runs, so the status has to be set by
        // hand.
        node->setStatus(NodeStatus::UpToDate, false);
        CharsWidget widget(nullptr, node.get());
        widget.resize(900, 500);
        save(&widget, QStringLiteral("characters"));
    }
    {
        // The row list is out of order and names row 4 twice on purpose of the picture: the dialog
        // has to cope with both.
        DrilldownDialog dialog(nullptr, data, {RowIndex(4), RowIndex(1), RowIndex(4)});
        save(&dialog, QStringLiteral("drilldown"));
    }
    {
        // The indexes agree with sample(): Ann is in rows 0, 4 and 7 and Bob in rows 1 and 6.
        QMap<QString, QList<RowIndex>> duplicates{{"Ann", {RowIndex(0), RowIndex(4), RowIndex(7)}},
                                                  {"Bob", {RowIndex(1), RowIndex(6)}}};
        DrilldownDuplicatesDialog dialog(nullptr, data, duplicates);
        dialog.treeWidget()->topLevelItem(0)->setSelected(true);
        save(&dialog, QStringLiteral("drilldown-duplicates"));
    }
    {
        auto a = std::make_unique<FakeNode>(QStringLiteral("people"));
        a->dataset() = data;
        auto b = std::make_unique<FakeNode>(QStringLiteral("customers"));
        b->dataset().setColumnCount(4);
        // Shares first, id and income with the sample, at partly different positions, while town
        // is found only here.
        b->dataset().setHeader({"first", "id", "town", "income"});
        CompareHeadersDialog dialog(nullptr, {a.get(), b.get()});
        save(&dialog, QStringLiteral("compare-headers"));

        auto c = std::make_unique<FakeNode>(QStringLiteral("people v2"));
        c->dataset() = data;
        // Gives the comparison three differences: a changed name (Ng in row 3), a changed income
        // (1340 in row 20) and a missing row. The row is removed last, and lies after the other
        // two, so their indexes are not shifted.
        c->dataset().setCell(RowIndex(3), ColumnIndex(2), QStringLiteral("Nguyen"));
        c->dataset().setCell(RowIndex(20), ColumnIndex(4), QStringLiteral("99"));
        c->dataset().removeRow(RowIndex(30));
        c->setPos(500, 0);
        Settings::current()->setCompareDataByIndex(0);
        CompareDatasetsDialog compare(nullptr, {a.get(), c.get()});
        compare.resize(1000, 600);
        save(&compare, QStringLiteral("compare-data"));

        // Compares two columns of the same table, first with last names. They have no value in
        // common, so each key is found on one side only.
        ExploreKeysDialog keys(nullptr, a.get(), 2, a.get(), 3, true);
        save(&keys, QStringLiteral("explore-keys"));
    }
    {
        ExploreDuplicatesDialog dialog(nullptr, data, {2, 3}, 80, false, false, false);
        // The search has to run before the picture is taken, or the result view would hold only
        // its placeholder.
        dialog.onRun();
        save(&dialog, QStringLiteral("explore-duplicates"));
    }
}

MIROVANE_TEST_MAIN(TestExploreShots)
#include "tst_exploreshots.moc"
