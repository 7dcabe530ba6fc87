#include "app/ExplorePanelDialogs.h"
#include "explore/CharsWidget.h"
#include "explore/SamplingComboBox.h"
#include "explore/ExploreDuplicatesDialog.h"
#include "explore/ExploreKeysDialog.h"

#include "graph/FakeNode.h"
#include "settings/Settings.h"
#include "testmain.h"

#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

std::unique_ptr<FakeNode> table(const QString &name)
{
    auto node = std::make_unique<FakeNode>(name);
    node->dataset().setColumnCount(3);
    node->dataset().setHeader({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    node->dataset().appendRow({QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("p")});
    node->dataset().appendRow({QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("q")});
    return node;
}

// Accepts the next modal dialog of type T after reading what it was opened with. It polls, since a
// dialog may pump events while it is being built, before it runs modally.
template <typename T, typename Read>
void acceptNext(Read read)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, read] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        read(dialog);
        dialog->accept();
    });
    timer->start(10);
}

} // namespace

// The panels count columns from 0; the explore dialogs count keys from 1 (the keys dialog's 0 is
// "<None selected>"). The program's tools convert both ways.
class TstExplorePanelDialogs : public QObject
{
    Q_OBJECT

private slots:
    void keysChoiceConvertsColumns()
    {
        auto top = table(QStringLiteral("top"));
        auto bottom = table(QStringLiteral("bottom"));
        ExplorePanelDialogs dialogs;
        PanelDialogs::KeysChoice choice;
        choice.topColumn = 1;
        choice.bottomColumn = 2;
        int opened = -1;
        acceptNext<ExploreKeysDialog>([&opened](ExploreKeysDialog *dialog) { opened = dialog->topKeyColumnIndex(); });
        QVERIFY(dialogs.exploreKeys(nullptr, top.get(), bottom.get(), &choice));
        QCOMPARE(opened, 2);
        QCOMPARE(choice.topColumn, 1);
        QCOMPARE(choice.bottomColumn, 2);
    }

    void duplicatesChoiceConvertsColumns()
    {
        auto node = table(QStringLiteral("input"));
        ExplorePanelDialogs dialogs;
        PanelDialogs::DuplicatesChoice choice;
        choice.keyColumns = {0, 2};
        QList<int> opened;
        acceptNext<ExploreDuplicatesDialog>(
            [&opened](ExploreDuplicatesDialog *dialog) { opened = dialog->checkedColumns(); });
        QVERIFY(dialogs.exploreDuplicates(nullptr, node->dataset(), 100, &choice));
        QCOMPARE(opened, (QList<int>{1, 3}));
        QCOMPARE(choice.keyColumns, (QList<int>{0, 2}));
    }

    // A new data font reaches the Characters table, not its other controls. (Its icons follow the
    // theme with the rest of the panel's.)
    void charactersViewFollowsDataFont()
    {
        auto node = table(QStringLiteral("input"));
        ExplorePanelDialogs dialogs;
        QWidget parent;
        auto *chars = qobject_cast<CharsWidget *>(dialogs.createCharsWidget(&parent, node.get()));
        QVERIFY(chars);

        QFont font(QStringLiteral("Monospace"), 17);
        dialogs.setCharsWidgetFont(chars, font);
        QCOMPARE(chars->table()->font().pointSize(), 17);
        QCOMPARE(chars->samplingCombo()->font().pointSize(), QWidget().font().pointSize());
    }

    void charactersViewIsTheExploreOne()
    {
        auto node = table(QStringLiteral("input"));
        ExplorePanelDialogs dialogs;
        QWidget parent;
        QVERIFY(qobject_cast<CharsWidget *>(dialogs.createCharsWidget(&parent, node.get())));
    }
};

MIROVANE_TEST_MAIN(TstExplorePanelDialogs)
#include "tst_explorepaneldialogs.moc"
