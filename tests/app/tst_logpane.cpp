/*
 * Feeds messages to a log pane and reads back its text document, scroll position, button states
 * and the clipboard. The test slots build their own LogPane, so no text carries over from one to
 * the next. Buttons are covered from two sides: whether they follow the text and the selection,
 * and what a click on them does.
 */
#include "app/LogPane.h"
#include "app/LogTextEdit.h"

#include "testmain.h"

#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>

class TstLogPane : public QObject
{
    Q_OBJECT

private slots:
    void keepsNewestLines();
    void messagesSplitIntoLines();
    void buttonsFollowText();
    void buttonsAct();
};

void TstLogPane::keepsNewestLines()
{
    LogPane pane;
    pane.resize(400, 200);
    pane.show();
    for (int i = 1; i <= 5000; ++i)
        pane.appendMessage(QStringLiteral("line %1").arg(i));
    QTextDocument *document = pane.textEdit()->document();
    QCOMPARE(document->blockCount(), 5000);
    QCOMPARE(document->firstBlock().text(), QStringLiteral("line 1"));

    pane.appendMessage(QStringLiteral("line 5001"));
    QCOMPARE(document->blockCount(), 5000);
    QCOMPARE(document->firstBlock().text(), QStringLiteral("line 2"));
    QCOMPARE(document->lastBlock().text(), QStringLiteral("line 5001"));
    // A value equal to the maximum means the view has scrolled to the end, where the newest line
    // is.
    QScrollBar *scroll = pane.textEdit()->verticalScrollBar();
    QCOMPARE(scroll->value(), scroll->maximum());
}

void TstLogPane::messagesSplitIntoLines()
{
    LogPane pane;
    pane.appendMessage(QStringLiteral("Up to date: 1, Needs updating: 0, Error: 0"));
    // The newline at the end of this message adds an empty line after it, so three messages give 4
    // blocks.
    pane.appendMessage(QStringLiteral("0 item(s) with warnings\n"));
    pane.appendMessage(QStringLiteral("Started run at: now"));
    QCOMPARE(pane.textEdit()->toPlainText(),
             QStringLiteral("Up to date: 1, Needs updating: 0, Error: 0\n0 item(s) with warnings\n\nStarted run at: now"));
    QCOMPARE(pane.textEdit()->blockCount(), 4);
    QVERIFY(pane.textEdit()->isReadOnly());
}

void TstLogPane::buttonsFollowText()
{
    LogPane pane;
    QVERIFY(!pane.clearButton()->isEnabled());
    QVERIFY(!pane.selectAllButton()->isEnabled());
    QVERIFY(!pane.copyButton()->isEnabled());
    QCOMPARE(pane.sizeHint().height(), 200);

    pane.appendMessage(QStringLiteral("hello"));
    QVERIFY(pane.clearButton()->isEnabled());
    QVERIFY(pane.selectAllButton()->isEnabled());
    QVERIFY(!pane.copyButton()->isEnabled());

    pane.textEdit()->selectAll();
    QVERIFY(pane.copyButton()->isEnabled());
    // textCursor() returns a copy, so clearing its selection reaches the editor only through
    // setTextCursor().
    QTextCursor cursor = pane.textEdit()->textCursor();
    cursor.clearSelection();
    pane.textEdit()->setTextCursor(cursor);
    QVERIFY(!pane.copyButton()->isEnabled());

    pane.clear();
    QVERIFY(!pane.clearButton()->isEnabled());
    QVERIFY(!pane.selectAllButton()->isEnabled());
}

void TstLogPane::buttonsAct()
{
    LogPane pane;
    pane.appendMessage(QStringLiteral("first"));
    pane.appendMessage(QStringLiteral("second"));
    pane.selectAllButton()->click();
    // QTextCursor puts U+2029 between blocks, while the copied text has a plain newline there.
    QCOMPARE(pane.textEdit()->textCursor().selectedText(), QStringLiteral("first\u2029second"));
    pane.copyButton()->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first\nsecond"));
    pane.clearButton()->click();
    QVERIFY(pane.textEdit()->document()->isEmpty());
}

MIROVANE_TEST_MAIN(TstLogPane)
#include "tst_logpane.moc"
