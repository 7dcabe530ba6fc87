/*
 * Drives the find dialog through its child widgets, looked up by object name, and checks the
 * results line, the button states and the selection left behind in a real scene. A test builds a
 * FindFixture, adds nodes, types terms, flips check boxes, clicks a button and reads back the
 * label and the names of the selected nodes. The dialog loads its choices from the shared Settings
 * and stores them there, so init() has to reset them before a fixture is built. The last two tests
 * look at what outlives a dialog: its stored choices, and its own destruction on closing.
 */
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "settings/Settings.h"
#include "widgets/FilterEdit.h"

#include "CanvasTestSupport.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The destructor's body runs before the members are destroyed, so the dialog goes first and never
// points to a dead scene. Tests using this fixture leave the dialog open: closing destroys it, as
// destroyedWhenClosed() shows, and the fixture still deletes it at the end.
struct FindFixture {
    GraphScene scene;
    FindItemsDialog *dialog = nullptr;

    FindFixture() { open(); }
    ~FindFixture() { delete dialog; }
    void open()
    {
        dialog = new FindItemsDialog(nullptr, &scene);
        // A child's isVisible() is true only while its ancestors are shown too, so the check on
        // the matching combo box needs a dialog that is really shown.
        dialog->show();
    }
    template<typename T> T *child(const char *name) const
    {
        // The result is null when no child has both this name and this type, and the helpers below
        // use it unchecked. Renaming a widget in the dialog means renaming it here.
        return dialog->findChild<T *>(QLatin1String(name));
    }
    void type(const QString &text) const { child<FilterEdit>("m_findLineEdit")->setText(text); }
    void check(const char *name, bool on) const { child<QCheckBox>(name)->setChecked(on); }
    QString results() const { return child<QLabel>("m_resultsLabel")->text(); }
    QPushButton *button(const char *name) const { return child<QPushButton>(name); }
    // A click passes through the button's own event handling, so a disabled button stays without
    // effect, which a direct call of its slot would not show.
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    QStringList selectedNames() const
    {
        QStringList names;
        for (Node *node : scene.nodes(true))
            names.append(node->defaultName());
        // Sorting as text makes the result independent of the scene's order. Expected lists must
        // be in that order too: "n213" comes before "n51".
        names.sort();
        return names;
    }
};

// The id is set by hand after adding, so that tests can search for it and fetch the node again
// with nodeById().
FakeNode *addNamed(GraphScene &scene, const QString &name, int id, QPointF center, int type = Node::InputType)
{
    FakeNode *node = addNodeOfType(scene, name, type, center, type == Node::InputType ? 0 : 1);
    node->setId(id);
    return node;
}

} // namespace

class TstFindItemsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void resultsLineAndButtons_data();
    void resultsLineAndButtons();
    void idsMatchAsText();
    void caseSensitivity();
    void allTermsMayMatchInDifferentFields();
    void nextAndPreviousWrap();
    void selectAllAndZoom();
    void choicesPersist();
    void destroyedWhenClosed();
};

// Qt Test calls this before each test function and each data row, so the choices stored by one
// dialog do not reach the next one.
void TstFindItemsDialog::init()
{
    // Every test starts from the defaults of the settings.
    Settings *settings = Settings::current();
    settings->setFindText(QString());
    settings->setFindAllAny(0);
    settings->setFindInNames(true);
    settings->setFindInIds(false);
    settings->setFindInComments(false);
    settings->setFindInOptions(false);
    settings->setFindInColNames(false);
    settings->setFindInData(false);
    settings->setFindOfInputs(true);
    settings->setFindOfTransforms(true);
    settings->setFindOfOutputs(true);
    settings->setFindOfCharts(true);
    settings->setFindOfNotes(true);
    settings->setFindCaseSensitive(false);
    settings->setFindZoomSelected(false);
}

// The columns "uncheck" and "check" hold object names of check boxes to change from the state
// init() leaves, where only names are searched and all five kinds are included.
void TstFindItemsDialog::resultsLineAndButtons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("any");
    QTest::addColumn<QStringList>("uncheck");
    QTest::addColumn<QStringList>("check");
    QTest::addColumn<QString>("results");
    QTest::addColumn<bool>("comboShown");
    QTest::newRow("only spaces") << "   " << false << QStringList() << QStringList()
                                 << "Type one or more search terms" << false;
    // The spaces around the term are dropped. "any" is set here, but a single term needs neither
    // OR nor the combo box.
    QTest::newRow("one term") << " a " << true << QStringList() << QStringList()
                              << "Find items matching \"a\" IN names" << false;
    // Two spaces between the letters still give two terms, not an empty third one.
    QTest::newRow("all of two terms") << "a  b" << false << QStringList() << QStringList{"m_inCommentsCheckBox"}
                                      << "Find items matching \"a\" AND \"b\" IN names OR comments" << true;
    QTest::newRow("any of two terms") << "a b" << true << QStringList() << QStringList{"m_inDataCheckBox"}
                                      << "Find items matching \"a\" OR \"b\" IN names OR data values (slow)" << true;
    QTest::newRow("nowhere to search") << "a" << false << QStringList{"m_inNamesCheckBox"} << QStringList()
                                       << "Choose what to search in" << false;
    QTest::newRow("no kinds") << "a" << false
                              << QStringList{"m_inputsCheckBox", "m_transformsCheckBox", "m_outputsCheckBox",
                                             "m_chartsCheckBox", "m_notesCheckBox"}
                              << QStringList() << "Choose type(s) of item to search" << false;
}

void TstFindItemsDialog::resultsLineAndButtons()
{
    QFETCH(QString, text);
    QFETCH(bool, any);
    QFETCH(QStringList, uncheck);
    QFETCH(QStringList, check);
    QFETCH(QString, results);
    QFETCH(bool, comboShown);
    FindFixture f;
    // The matching choice decides the description even while it is hidden.
    f.child<QComboBox>("m_matchingComboBox")->setCurrentIndex(any ? 1 : 0);
    // qPrintable() points into a temporary that lives to the end of the statement, which is long
    // enough for the lookup by name.
    for (const QString &name : uncheck)
        f.check(qPrintable(name), false);
    for (const QString &name : check)
        f.check(qPrintable(name), true);
    f.type(text);
    QCOMPARE(f.results(), results);
    QCOMPARE(f.child<QComboBox>("m_matchingComboBox")->isVisible(), comboShown);
    // The expected text also tells the button state: the three rows starting with "Find items"
    // have a complete search and enable all three buttons, the other three rows disable them.
    const bool ready = results.startsWith(QLatin1String("Find items"));
    for (const char *name : {"m_selectAllButton", "m_selectNextButton", "m_selectPrevButton"})
        QCOMPARE(f.button(name)->isEnabled(), ready);
}

void TstFindItemsDialog::idsMatchAsText()
{
    FindFixture f;
    // The names are built from three times the id, so id 7 becomes "n21" and id 1007 "n3021". A
    // hit therefore shows that the id was searched and not the name. Id 8, "n24", is the one that
    // must stay out.
    for (int id : {7, 17, 71, 8, 1007})
        addNamed(f.scene, QStringLiteral("n%1").arg(id * 3), id, QPointF(0, id * 10));
    f.check("m_inNamesCheckBox", false);
    f.check("m_inIdsCheckBox", true);
    f.type(QStringLiteral("7"));
    f.click("m_selectAllButton");
    QCOMPARE(f.selectedNames(), (QStringList{"n21", "n213", "n3021", "n51"}));
    QCOMPARE(f.results(), QStringLiteral("Selected 4 item(s) matching \"7\" IN ids"));
    // An id never has group separators: 1007 is found by "100".
    f.type(QStringLiteral("100"));
    f.click("m_selectAllButton");
    QCOMPARE(f.selectedNames(), QStringList{"n3021"});
}

void TstFindItemsDialog::caseSensitivity()
{
    FindFixture f;
    addNamed(f.scene, QStringLiteral("ABC"), 1, QPointF(0, 0));
    f.type(QStringLiteral("abc"));
    f.click("m_selectAllButton");
    QCOMPARE(f.selectedNames(), QStringList{"ABC"});
    // Toggling the case leaves the results line as it was; the next search reports anew.
    f.check("m_caseSensitiveCheckBox", true);
    QCOMPARE(f.results(), QStringLiteral("Selected 1 item(s) matching \"abc\" IN names"));
    // The search without a hit also has to clear the selection left by the first one.
    f.click("m_selectAllButton");
    QVERIFY(f.selectedNames().isEmpty());
    QCOMPARE(f.results(), QStringLiteral("No items matching \"abc\" IN names"));
}

void TstFindItemsDialog::allTermsMayMatchInDifferentFields()
{
    FindFixture f;
    FakeNode *node = addNamed(f.scene, QStringLiteral("alpha"), 1, QPointF(0, 0));
    node->setComment(QStringLiteral("beta"));
    // Each term has to match somewhere, but not in the same field: "alp" is in the name and "bet"
    // only in the comment. With names alone the second term fails, and so does the node.
    f.type(QStringLiteral("alp bet"));
    f.click("m_selectAllButton");
    QVERIFY(f.selectedNames().isEmpty());
    f.check("m_inCommentsCheckBox", true);
    f.click("m_selectAllButton");
    QCOMPARE(f.selectedNames(), QStringList{"alpha"});
}

void TstFindItemsDialog::nextAndPreviousWrap()
{
    FindFixture f;
    addNamed(f.scene, QStringLiteral("match top"), 1, QPointF(0, 0));
    // This node stands between the first two matches, so stepping has to pass over it.
    addNamed(f.scene, QStringLiteral("other"), 2, QPointF(0, 150));
    addNamed(f.scene, QStringLiteral("match middle"), 3, QPointF(0, 300));
    addNamed(f.scene, QStringLiteral("match bottom"), 4, QPointF(0, 600));
    f.type(QStringLiteral("match"));

    // Nothing is selected yet, so the first step takes the topmost match. Two more steps reach the
    // bottom one, the next wraps to the top, and Previous wraps back to item 3 of 3.
    f.click("m_selectNextButton");
    QCOMPARE(f.selectedNames(), QStringList{"match top"});
    QCOMPARE(f.results(), QStringLiteral("Selected item 1 of 3 item(s) matching \"match\" IN names"));
    f.click("m_selectNextButton");
    f.click("m_selectNextButton");
    QCOMPARE(f.selectedNames(), QStringList{"match bottom"});
    f.click("m_selectNextButton");
    QCOMPARE(f.selectedNames(), QStringList{"match top"});
    f.click("m_selectPrevButton");
    QCOMPARE(f.selectedNames(), QStringList{"match bottom"});
    QCOMPARE(f.results(), QStringLiteral("Selected item 3 of 3 item(s) matching \"match\" IN names"));

    // A selection that is no match, or of two items, starts from the first (or, backwards, the last).
    selectOnly(f.scene, {f.scene.nodeById(2)});
    // The selected "other" lies at y 150, yet the result is the match at y 0 and not the one below
    // at y 300: the position of a node that does not match is not used.
    f.click("m_selectNextButton");
    QCOMPARE(f.selectedNames(), QStringList{"match top"});
    // Both nodes are matches here, so it is their number that sends Previous to the last match.
    selectOnly(f.scene, {f.scene.nodeById(1), f.scene.nodeById(3)});
    f.click("m_selectPrevButton");
    QCOMPARE(f.selectedNames(), QStringList{"match bottom"});

    // One match: both buttons keep it, as item 1 of 1.
    f.type(QStringLiteral("middle"));
    f.click("m_selectNextButton");
    f.click("m_selectPrevButton");
    QCOMPARE(f.selectedNames(), QStringList{"match middle"});
    QCOMPARE(f.results(), QStringLiteral("Selected item 1 of 1 item(s) matching \"middle\" IN names"));

    // No match still clears the selection.
    f.type(QStringLiteral("nothing"));
    f.click("m_selectNextButton");
    QVERIFY(f.selectedNames().isEmpty());
    QCOMPARE(f.results(), QStringLiteral("No items matching \"nothing\" IN names"));
}

void TstFindItemsDialog::selectAllAndZoom()
{
    FindFixture f;
    GraphPane pane;
    // The dialog was given only the scene, so the pane has to show that same scene for the zoom to
    // reach it.
    pane.setScene(&f.scene);
    pane.resize(800, 600);
    pane.show();
    addNamed(f.scene, QStringLiteral("near"), 1, QPointF(0, 0));
    // The nodes lie so far apart that a view fitted to one cannot show the other.
    addNamed(f.scene, QStringLiteral("far"), 2, QPointF(5000, 3000));
    f.scene.setSceneRect(-500, -500, 6000, 4000);
    pane.onZoomToFit();
    f.type(QStringLiteral("near"));
    f.click("m_selectAllButton");
    // With zooming to the selection switched off, selecting leaves the automatic zoom from
    // onZoomToFit() in force.
    QVERIFY(pane.isAutoZoom());
    f.check("m_zoomSelectedCheckBox", true);
    f.click("m_selectAllButton");
    QVERIFY(!pane.isAutoZoom());
    QVERIFY(pane.visibleSceneRect().contains(f.scene.nodeById(1)->sceneBoundingRect()));
    QVERIFY(!pane.visibleSceneRect().intersects(f.scene.nodeById(2)->sceneBoundingRect()));
}

void TstFindItemsDialog::choicesPersist()
{
    {
        // The end of this block deletes the dialog, so the settings below are read when only
        // stored values are left.
        FindFixture f;
        f.type(QStringLiteral(" spaced  text "));
        f.child<QComboBox>("m_matchingComboBox")->setCurrentIndex(1);
        f.check("m_inNamesCheckBox", false);
        f.check("m_inDataCheckBox", true);
        f.check("m_notesCheckBox", false);
        f.check("m_caseSensitiveCheckBox", true);
        f.check("m_zoomSelectedCheckBox", true);
    }
    const Settings *settings = Settings::current();
    // The text is stored as typed, with its spaces. Only the description further down works with
    // the separated terms.
    QCOMPARE(settings->findText(), QStringLiteral(" spaced  text "));
    QCOMPARE(settings->findAllAny(), 1);
    QVERIFY(!settings->findInNames());
    QVERIFY(settings->findInData());
    QVERIFY(!settings->findOfNotes());
    QVERIFY(settings->findCaseSensitive());
    QVERIFY(settings->findZoomSelected());
    QVERIFY(settings->hasKey(QStringLiteral("find_items_window_geometry")));

    // This fixture has a new scene and a new dialog, so whatever it shows can only come from the
    // settings.
    FindFixture again;
    QCOMPARE(again.child<FilterEdit>("m_findLineEdit")->text(), QStringLiteral(" spaced  text "));
    QVERIFY(again.child<QCheckBox>("m_inDataCheckBox")->isChecked());
    QVERIFY(!again.child<QCheckBox>("m_notesCheckBox")->isChecked());
    QCOMPARE(again.results(), QStringLiteral("Find items matching \"spaced\" OR \"text\" IN data values (slow)"));
}

void TstFindItemsDialog::destroyedWhenClosed()
{
    GraphScene scene;
    // The test builds the dialog itself because closing deletes it. QPointer turns null at that
    // moment, which makes the destruction visible without touching freed memory.
    QPointer<FindItemsDialog> dialog = new FindItemsDialog(nullptr, &scene);
    dialog->show();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Find Items"));
    QVERIFY(dialog->windowFlags() & Qt::Tool);
    QPushButton *close = dialog->findChild<QDialogButtonBox *>(QStringLiteral("m_buttonBox"))
                             ->button(QDialogButtonBox::Close);
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The deletion may wait for the event loop, so the condition is polled and not checked once.
    QTRY_VERIFY(dialog.isNull());
}

MIROVANE_TEST_MAIN(TstFindItemsDialog)
#include "tst_finditemsdialog.moc"
