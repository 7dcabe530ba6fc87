/*
 * Drives the note panel on a note node built on the stack and checks both sides of each edit: what
 * the widgets show and what the node stores. Text typed into the panel reaches the node only after
 * a delay and then as one undo step, while arrow and colour choices reach it at once, one step
 * each. The tests share the temporary settings and the context that initTestCase() installs, so it
 * has to run before a panel is built.
 */
#include "testmain.h"

#include "PanelTestSupport.h"

#include "graph/NoteNode.h"
#include "panels/NoteItemWidget.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "widgets/ColorComboBox.h"
#include "widgets/DelayedEditPlainTextEdit.h"
#include "widgets/HeaderLabel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

class TstNoteItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutWithoutData();
    void typedCharactersMakeOneStep();
    void arrowAndColourSteps();

private:
    QTemporaryDir m_dir;
    PanelTestContext m_context;
};

void TstNoteItemWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qRegisterMetaType<Node *>("Node*");
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("note.ini"))));
    AppContext::setCurrent(&m_context);
}

void TstNoteItemWidget::layoutWithoutData()
{
    // The note is declared before the panel, so the panel, which holds a pointer to it, is
    // destroyed first.
    NoteNode note(1, QStringLiteral("remember <b>this</b>"), 7, QColor());
    NoteItemWidget panel(nullptr, &note);
    QVERIFY(!panel.tabWidget());
    QVERIFY(!panel.dataTableView());
    QCOMPARE(panel.noteEdit()->toPlainText(), QStringLiteral("remember <b>this</b>"));
    // An arrow value without an entry leaves the first entry and the note as they were.
    QCOMPARE(panel.arrowCombo()->currentText(), QStringLiteral("None"));
    QCOMPARE(note.arrow(), 7);
    const QList<QToolButton *> buttons = panel.findChildren<QToolButton *>();
    // Counts the tool buttons that are switched off: three are expected, and the full-screen
    // button must not be among them.
    int disabled = 0;
    for (QToolButton *button : buttons)
        disabled += button->isEnabled() ? 0 : 1;
    QCOMPARE(disabled, 3);
    QVERIFY(panel.fullScreenButton()->isEnabled());
    QCOMPARE(panel.optionsForm()->rowCount(), 3);
}

void TstNoteItemWidget::typedCharactersMakeOneStep()
{
    NoteNode note(1, QStringLiteral("Note"), 0, QColor());
    UndoRecorder undo;
    NoteItemWidget panel(nullptr, &note);
    panel.show();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QSignalSpy comment(&panel, &ItemWidget::nodeCommentChanged);
    QSignalSpy delayed(panel.noteEdit(), &DelayedEditPlainTextEdit::delayedEditTextChanged);
    for (QChar c : QStringLiteral("abc"))
        panel.insertTypedChar(c);
    QCOMPARE(panel.noteEdit()->toPlainText(), QStringLiteral("Noteabc"));
    QVERIFY(panel.noteEdit()->hasFocus());
    // The text is already in the editor here, but no step may exist until the editor's delay has
    // run out.
    QVERIFY(undo.steps.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(delayed.count(), 1, 3000);
    QCOMPARE(undo.steps, QStringList{QStringLiteral("comment changed")});
    QCOMPARE(note.comment(), QStringLiteral("Noteabc"));
    QCOMPARE(comment.count(), 1);
}

void TstNoteItemWidget::arrowAndColourSteps()
{
    // Starting from the first listed colour makes the later pick, index 3, a real change.
    NoteNode note(1, QStringLiteral("Note"), 0, noteColors().first().first);
    UndoRecorder undo;
    NoteItemWidget panel(nullptr, &note);
    QSignalSpy save(&panel, &ItemWidget::changeNeedsSave);
    panel.arrowCombo()->setCurrentIndex(panel.arrowCombo()->findText(QStringLiteral("Left")));
    QCOMPARE(note.arrow(), 4);
    const QColor red = noteColors().at(3).first;
    panel.colorCombo()->setCurrentColor(red);
    QCOMPARE(note.color(), red);
    QCOMPARE(panel.header()->backgroundColor(), red);
    QCOMPARE(undo.steps, (QStringList{QStringLiteral("'Arrow' change"), QStringLiteral("'Color' change")}));
    QCOMPARE(save.count(), 2);
    // Both edits ask for saving, yet neither may mark the note as needing a new run.
    QCOMPARE(note.status(), NodeStatus::UpToDate);
}

MIROVANE_TEST_MAIN(TstNoteItemWidget)
#include "tst_noteitemwidget.moc"
