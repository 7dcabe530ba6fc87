#include "app/Application.h"
#include "app/DocumentCommands.h"
#include "app/HelpCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "document/AutoRecovery.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "settings/UiOptions.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "widgets/HoverButton.h"
#include "widgets/LineEditWithInsertControlChars.h"

#include "ExampleWindow.h"
#include "e2e/CliRun.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// What the live Filter compares with, as stored in its options.
QString filterValue(MainWindow &window)
{
    TransformNode *filter = onlyTransform(window);
    if (!filter)
        return QStringLiteral("(no filter)");
    const FilterTerms terms = filter->transform()->parameter(QStringLiteral("Columns"))->filterTermsValue();
    return terms.terms.isEmpty() ? QStringLiteral("(no term)") : terms.terms.first().value;
}

// A click on the canvas where no item is.
void clickCanvasBackground(MainWindow &window)
{
    QWidget *viewport = window.graphPane()->viewport();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      viewport->mapTo(&window, viewport->rect().bottomRight() - QPoint(20, 20)));
}

// The value field of the first term of the shown Filter panel.
QLineEdit *valueField(MainWindow &window)
{
    QWidget *panel = window.itemPane()->panelWidget();
    if (!panel)
        return nullptr;
    for (auto *field : panel->findChildren<LineEditWithInsertControlChars *>()) {
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

// A click into the field, its cursor put at the end.
void clickInto(QLineEdit *field)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_End);
}

QString undoText(MainWindow &window)
{
    QAction *undo = window.actions()->undoAction();
    return undo->text() + (undo->isEnabled() ? QString() : QStringLiteral(" (off)"));
}

void pressUndo(MainWindow &window)
{
    QTest::keyClick(window.graphPane()->viewport(), Qt::Key_Z, Qt::ControlModifier);
}

// The Undo and Redo entries of the Edit menu as a person reads them, "(off)" after one greyed.
QStringList undoRedoEntries(MainWindow &window)
{
    QStringList entries;
    for (QAction *action : window.actions()->editMenu()->actions()) {
        if (action == window.actions()->undoAction() || action == window.actions()->redoAction())
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return entries;
}

} // namespace

// Typing in the real window: the keystrokes of one field belong to the undo step the first of them
// opened, until the field loses the focus, another edit starts or the processing delay passes.
class TstTypingUndo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Shows the window with in.csv (name, age) -> Filter (age > 30) -> out.csv, Auto Run as asked,
    // everything run and the Filter's panel shown.
    bool openFilterDocument(MainWindow &window, bool autoRun);

private slots:
    void initTestCase();
    void init();
    void typingOverAValueIsOneStep_data();
    void typingOverAValueIsOneStep();
    void typingIntoANewFilterKeepsTheStepBefore();
    void runOfTypingEnds_data();
    void runOfTypingEnds();
    void undoAfterAClickOnTheCanvasCanBeRedone_data();
    void undoAfterAClickOnTheCanvasCanBeRedone();
};

bool TstTypingUndo::openFilterDocument(MainWindow &window, bool autoRun)
{
    const QDir dir(m_dir.path());
    QFile::remove(dir.filePath(QStringLiteral("out.csv")));
    if (!writeFile(dir.filePath(QStringLiteral("in.csv")), "name,age\nada,25\nbob,40\ncy,31\n"))
        return false;
    DocumentBuilder doc;
    const int in = doc.input(QStringLiteral("in"), QStringLiteral("in.csv"));
    // Keep rows whose second column is above 30.
    const int filter =
        doc.transform(QStringLiteral("Filter"), {{QStringLiteral("Columns"), storedList({"1", "0", "2", "4", "30"})}});
    const int out = doc.output(QStringLiteral("out"), QStringLiteral("out.csv"));
    doc.chain({in, filter, out});
    QByteArray text = doc.text();
    if (!autoRun)
        text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
    const QString path = dir.filePath(QStringLiteral("filter.transform"));
    if (!writeFile(path, text))
        return false;
    window.resize(1400, 900);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window) || !window.documents()->openDocument(path))
        return false;
    // The Filter offers its terms once its input has columns: without Auto Run, F5 runs it.
    if (!autoRun)
        QTest::keyClick(&window, Qt::Key_F5);
    TransformNode *node = onlyTransform(window);
    if (!node)
        return false;
    clickItemOnCanvas(window, node);
    return window.itemPane()->shownNode() == node && valueField(window);
}

void TstTypingUndo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No first-start guidance in front of the window.
    HelpCommands::setShowsGuidance(false);
}

void TstTypingUndo::init()
{
    Settings::current()->setProcessingDelay(2.0);
    // The document opens with Auto Run as it was saved, without a question, and no copy that the
    // last case's edits left is offered for recovery.
    Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
    QFile::remove(autoRecoveryPath());
}

void TstTypingUndo::typingOverAValueIsOneStep_data()
{
    QTest::addColumn<bool>("inTheField");
    QTest::newRow("Ctrl+Z on the canvas") << false;
    QTest::newRow("Ctrl+Z in the field") << true;
}

// "100" typed over "30": one Ctrl+Z gives "30" back, in the options, in the panel and, once the
// delay has passed, in the written file. On the canvas it takes back the one step of the typing; in
// the field it is the field's own undo, whose edit ends the typing where it began, so no step is left.
void TstTypingUndo::typingOverAValueIsOneStep()
{
    QFETCH(bool, inTheField);
    // A new window, as "-new_window" opens it: no start-up choice of document.
    MainWindow window(QStringList{QStringLiteral("-new_window")});
    QVERIFY(openFilterDocument(window, true));
    const QString out = m_dir.filePath(QStringLiteral("out.csv"));
    QTRY_COMPARE(readFile(out), QByteArray("name,age\nbob,40\ncy,31\n"));
    QCOMPARE(undoText(window), QStringLiteral("&Undo (off)"));

    QLineEdit *field = valueField(window);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->selectedText(), QStringLiteral("30"));
    QTest::keyClicks(field, QStringLiteral("100"));
    QCOMPARE(field->text(), QStringLiteral("100"));
    QCOMPARE(filterValue(window), QStringLiteral("100"));
    QVERIFY(undoText(window).startsWith(QStringLiteral("&Undo '")));
    if (inTheField) {
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("30"));
    } else {
        clickCanvasBackground(window);
        QTRY_COMPARE(readFile(out), QByteArray("name,age\n"));
        pressUndo(window);
    }
    QCOMPARE(filterValue(window), QStringLiteral("30"));
    QCOMPARE(undoText(window), QStringLiteral("&Undo (off)"));
    QTRY_COMPARE(readFile(out), QByteArray("name,age\nbob,40\ncy,31\n"));
    if (!inTheField)
        clickItemOnCanvas(window, onlyTransform(window));
    QVERIFY(valueField(window));
    QCOMPARE(valueField(window)->text(), QStringLiteral("30"));
}

// Twelve characters typed into the value of a Filter just added: one Ctrl+Z takes them all back,
// and the adding of the Filter is still there to undo.
void TstTypingUndo::typingIntoANewFilterKeepsTheStepBefore()
{
    // A new window, as "-new_window" opens it: no start-up choice of document.
    MainWindow window(QStringList{QStringLiteral("-new_window")});
    QVERIFY(openFilterDocument(window, false));
    // The input selected, the left pane's Filter button adds one below it.
    for (const Node *node : window.scene()->nodes()) {
        if (node->type() == Node::InputType)
            clickItemOnCanvas(window, node);
    }
    for (TransformButton *button : window.actionPane()->widgets()->transformButtons()) {
        if (button->transform()->typeName() == QLatin1String("Filter"))
            QTest::mouseClick(button->mainButton(), Qt::LeftButton);
    }
    QCOMPARE(window.scene()->transformNodes().size(), 2);
    QCOMPARE(undoText(window), QStringLiteral("&Undo add 'Filter'"));
    auto *added = qobject_cast<TransformNode *>(window.itemPane()->shownNode());
    QVERIFY(added && added->transform()->typeName() == QLatin1String("Filter"));
    QLineEdit *field = valueField(window);
    QVERIFY(field);
    QCOMPARE(field->text(), QString());

    clickInto(field);
    QTest::keyClicks(field, QStringLiteral("twelve chars"));
    const Parameter *terms = added->transform()->parameter(QStringLiteral("Columns"));
    QCOMPARE(terms->filterTermsValue().terms.first().value, QStringLiteral("twelve chars"));
    clickCanvasBackground(window);

    pressUndo(window);
    QCOMPARE(window.scene()->transformNodes().size(), 2);
    QCOMPARE(undoText(window), QStringLiteral("&Undo add 'Filter'"));
    pressUndo(window);
    QCOMPARE(window.scene()->transformNodes().size(), 1);
    QCOMPARE(filterValue(window), QStringLiteral("30"));
}

void TstTypingUndo::runOfTypingEnds_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<QString>("afterOneUndo");

    QTest::newRow("nothing: one run") << "" << "30";
    QTest::newRow("the field left and clicked again") << "tab" << "301";
    QTest::newRow("a pause longer than the processing delay") << "pause" << "301";
}

// "1", something or nothing, "2" typed at the end of "30": one Undo takes back both keystrokes when
// they were one run of typing, else the second only.
void TstTypingUndo::runOfTypingEnds()
{
    QFETCH(QString, between);
    QFETCH(QString, afterOneUndo);
    Settings::current()->setProcessingDelay(0.3);
    // A new window, as "-new_window" opens it: no start-up choice of document.
    MainWindow window(QStringList{QStringLiteral("-new_window")});
    QVERIFY(openFilterDocument(window, false));
    QLineEdit *field = valueField(window);
    clickInto(field);
    QTest::keyClick(field, Qt::Key_1);
    if (between == QLatin1String("tab")) {
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
        clickInto(field);
    } else if (between == QLatin1String("pause")) {
        QTest::qWait(600);
    }
    QTest::keyClick(field, Qt::Key_2);
    QCOMPARE(filterValue(window), QStringLiteral("3012"));
    clickCanvasBackground(window);

    pressUndo(window);
    QCOMPARE(filterValue(window), afterOneUndo);
}

void TstTypingUndo::undoAfterAClickOnTheCanvasCanBeRedone_data()
{
    QTest::addColumn<bool>("duringTheRun");
    QTest::newRow("the click ends the typing and runs it") << false;
    // The pointer leaving the panel runs the typing at once; the click comes while it runs.
    QTest::newRow("the click comes while the typing runs") << true;
}

// "40" typed over "30", then a click on the empty canvas: the canvas takes the keyboard, so Ctrl+Z
// and Ctrl+Y are the window's Undo and Redo, and the step undone can be redone.
void TstTypingUndo::undoAfterAClickOnTheCanvasCanBeRedone()
{
    QFETCH(bool, duringTheRun);
    // A new window, as "-new_window" opens it: no start-up choice of document.
    MainWindow window(QStringList{QStringLiteral("-new_window")});
    QVERIFY(openFilterDocument(window, true));
    const QString out = m_dir.filePath(QStringLiteral("out.csv"));
    QTRY_COMPARE(readFile(out), QByteArray("name,age\nbob,40\ncy,31\n"));
    QCOMPARE(undoRedoEntries(window), QStringList({"&Undo (off)", "&Redo (off)"}));

    QPointer<QLineEdit> field = valueField(window);
    // The pointer goes to the field, as the double-click does.
    const QPoint inField = field->rect().center();
    QCursor::setPos(field->mapToGlobal(inField));
    QTest::mouseMove(window.windowHandle(), field->mapTo(&window, inField));
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(field->selectedText(), QStringLiteral("30"));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("40"));
    QCOMPARE(filterValue(window), QStringLiteral("40"));
    const QStringList edited = undoRedoEntries(window);
    QVERIFY2(edited.first().startsWith(QStringLiteral("&Undo '")) && edited.last() == QStringLiteral("&Redo (off)"),
             qPrintable(edited.join(QStringLiteral(" | "))));
    const QString step = edited.first().mid(QStringLiteral("&Undo ").size());

    if (duringTheRun) {
        bool clicked = false;
        const QMetaObject::Connection whileRunning =
            connect(window.scene(), &GraphScene::showProgress, this, [&](int percentage) {
                if (!clicked && percentage < 100) {
                    clicked = true;
                    clickCanvasBackground(window);
                }
            });
        QWidget *viewport = window.graphPane()->viewport();
        const QPoint canvas = viewport->rect().bottomRight() - QPoint(20, 20);
        QCursor::setPos(viewport->mapToGlobal(canvas));
        QTest::mouseMove(window.windowHandle(), viewport->mapTo(&window, canvas));
        disconnect(whileRunning);
        QVERIFY(clicked);
    } else {
        clickCanvasBackground(window);
    }
    QTRY_COMPARE(readFile(out), QByteArray("name,age\n"));
    QTRY_VERIFY(window.graphPane()->hasFocus());
    QVERIFY(!field || !field->hasFocus());

    pressControlKeyInWindow(window, Qt::Key_Z);
    QCOMPARE(filterValue(window), QStringLiteral("30"));
    QCOMPARE(undoRedoEntries(window), QStringList({"&Undo (off)", "&Redo " + step}));
    QTRY_COMPARE(readFile(out), QByteArray("name,age\nbob,40\ncy,31\n"));

    pressControlKeyInWindow(window, Qt::Key_Y);
    QCOMPARE(filterValue(window), QStringLiteral("40"));
    QCOMPARE(undoRedoEntries(window), QStringList({"&Undo " + step, "&Redo (off)"}));
    QTRY_COMPARE(readFile(out), QByteArray("name,age\n"));
    // The panel shows the item clicked once the swapped-in graph has settled.
    QTRY_VERIFY(!window.isUndoTimerActive());
    clickItemOnCanvas(window, onlyTransform(window));
    QVERIFY(valueField(window));
    QCOMPARE(valueField(window)->text(), QStringLiteral("40"));
}

MIROVANE_PROGRAM_TEST_MAIN(TstTypingUndo)
#include "tst_typingundo.moc"
