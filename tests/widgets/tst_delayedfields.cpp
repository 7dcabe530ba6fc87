/*
 * Drives line, filter and text edits that report changes after a pause, and widgets that show a
 * warning colour when their value needs attention. The delay tests attach a signal spy, type or
 * set text, and compare the number of reports at chosen moments, to catch both early and repeated
 * ones. The frame tests render a widget into an image and sample two pixels. The last test
 * operates a popup menu from a timer, because the event that opens it does not return until the
 * menu closes.
 */
#include "testmain.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "widgets/DelayedEditLineEdit.h"
#include "widgets/DelayedEditPlainTextEdit.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/FocusPair.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/HighlightFirstItemCombo.h"
#include "widgets/HighlightNotLastItemCombo.h"
#include "widgets/HighlightUncheckedCheckBox.h"
#include "widgets/LineEditWithInsertControlChars.h"

namespace {

const QColor warning(0xfc, 0x33, 0x00);

// The warning frame runs 2 pixels inside the edge: its left side is the column x = 2.
bool hasWarningFrame(QWidget *widget)
{
    // Grabbing renders the widget without showing it on screen, so the callers need no exposed
    // window.
    const QImage image = widget->grab().toImage();
    return image.pixelColor(2, image.height() / 2) == warning && image.pixelColor(image.width() / 2, 2) == warning;
}


} // namespace

class TstDelayedFields : public QObject
{
    Q_OBJECT

private slots:
    void lineEditReportsOnceAfterThePause();
    void lineEditIgnoresTextSetByCode();
    void lineEditFlushesOnFocusOutOnce();
    void lineEditEscape();
    void filterEditReportsTextSetByCode();
    void filterEditTabFlushesOnce();
    void plainTextEditSkipsItsInitialText();
    void warningFrames_data();
    void warningFrames();
    void uncheckedBoxIsColoured();
    void selectAllOnKeyPress();
    void insertCharacterMenu_data();
    void insertCharacterMenu();
};

void TstDelayedFields::lineEditReportsOnceAfterThePause()
{
    auto *edit = new DelayedEditLineEdit;
    FocusPair pair(edit);
    QSignalSpy spy(edit, &DelayedEditLineEdit::delayedEditTextChanged);
    // Each gap of 300 ms is shorter than the pause, so a new key has to restart it. By the check
    // below about 900 ms have passed since the first key; a timer that simply ran on from there
    // could already have fired.
    for (const char key : {'a', 'b', 'c'}) {
        QTest::keyClick(edit, key);
        QTest::qWait(300);
    }
    // 300 ms after the last key nothing has been said yet.
    QCOMPARE(spy.count(), 0);
    QVERIFY(edit->isEditPending());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("abc"));
    // Waits on after the first report, so that a leftover timer would show up as a second one.
    QTest::qWait(1200);
    QCOMPARE(spy.count(), 1);
}

void TstDelayedFields::lineEditIgnoresTextSetByCode()
{
    DelayedEditLineEdit edit;
    QSignalSpy spy(&edit, &DelayedEditLineEdit::delayedEditTextChanged);
    edit.setText(QStringLiteral("set by code"));
    // Text set by code leaves nothing pending here, in contrast to the filter edit tested below,
    // where the same call starts the pause.
    QVERIFY(!edit.isEditPending());
    QTest::qWait(1200);
    QCOMPARE(spy.count(), 0);
}

void TstDelayedFields::lineEditFlushesOnFocusOutOnce()
{
    auto *edit = new DelayedEditLineEdit;
    FocusPair pair(edit);
    QSignalSpy spy(edit, &DelayedEditLineEdit::delayedEditTextChanged);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    pair.other->setFocus();
    // Compared without a wait, so the report has to come from losing focus and not from the timer.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("xy"));
    // The flush must also cancel the pause begun by typing, or the same text would be reported
    // again.
    QTest::qWait(1200);
    QCOMPARE(spy.count(), 1);
    // Leaving again without an edit says nothing.
    edit->setFocus();
    pair.other->setFocus();
    QCOMPARE(spy.count(), 1);
}

void TstDelayedFields::lineEditEscape()
{
    DelayedEditLineEdit edit;
    QSignalSpy spy(&edit, &DelayedEditLineEdit::escapePressed);
    QTest::keyClick(&edit, Qt::Key_Escape);
    QCOMPARE(spy.count(), 1);
}

void TstDelayedFields::filterEditReportsTextSetByCode()
{
    DelayedFilterEdit edit(nullptr, QStringLiteral("Filter"), false);
    QSignalSpy spy(&edit, &DelayedFilterEdit::delayedEditTextChanged);
    edit.setText(QStringLiteral("abc"));
    QCOMPARE(spy.count(), 0);
    QVERIFY(edit.isEditPending());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QTest::qWait(600);
    QCOMPARE(spy.count(), 1);
}

void TstDelayedFields::filterEditTabFlushesOnce()
{
    auto *edit = new DelayedFilterEdit(nullptr, QStringLiteral("Filter"), true);
    FocusPair pair(edit);
    QSignalSpy spy(edit, &DelayedFilterEdit::delayedEditTextChanged);
    QTest::keyClick(edit, 'q');
    // 100 ms keeps the test inside the pause, so the report counted after Tab is the flush.
    QTest::qWait(100);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(spy.count(), 1);
    QTest::qWait(600);
    QCOMPARE(spy.count(), 1);
}

void TstDelayedFields::plainTextEditSkipsItsInitialText()
{
    DelayedEditPlainTextEdit edit(nullptr, QStringLiteral("initial"));
    QSignalSpy spy(&edit, &DelayedEditPlainTextEdit::delayedEditTextChanged);
    QCOMPARE(edit.toPlainText(), QStringLiteral("initial"));
    QVERIFY(!edit.isEditPending());
    // Text set by code later is a change like any other.
    edit.setPlainText(QStringLiteral("later"));
    QVERIFY(edit.isEditPending());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
}

void TstDelayedFields::warningFrames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("framed");
    // state: text length for line edits, current index for combos (3 entries).
    QTest::newRow("empty line edit") << "line" << 0 << true << true;
    QTest::newRow("line edit with text") << "line" << 1 << true << false;
    QTest::newRow("disabled empty line edit") << "line" << 0 << false << false;
    QTest::newRow("empty line edit, flag off") << "line-off" << 0 << true << false;
    // Of three entries, index 2 is the last, so 0 and 1 are framed and 2 is not.
    QTest::newRow("not-last combo at 0") << "notlast" << 0 << true << true;
    QTest::newRow("not-last combo at 1") << "notlast" << 1 << true << true;
    QTest::newRow("not-last combo at 2") << "notlast" << 2 << true << false;
    // With no entries there is no last one to miss, so index -1 gives no frame.
    QTest::newRow("empty not-last combo") << "notlast-empty" << -1 << true << false;
    QTest::newRow("first-item combo at 0") << "first" << 0 << true << true;
    QTest::newRow("first-item combo at 1") << "first" << 1 << true << false;
    QTest::newRow("disabled first-item combo") << "first" << 0 << false << false;
}

void TstDelayedFields::warningFrames()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(bool, framed);
    std::unique_ptr<QWidget> widget;
    if (kind.startsWith(QLatin1String("line"))) {
        auto *edit = new HighlightEmptyLineEdit;
        edit->setText(QString(state, QLatin1Char('x')));
        edit->setHighlightEmpty(kind == QLatin1String("line"));
        widget.reset(edit);
    } else {
        // The cast gives both branches a common type; pointers to two sibling classes would not
        // compile in one conditional.
        QComboBox *combo = kind == QLatin1String("first") ? static_cast<QComboBox *>(new HighlightFirstItemCombo)
                                                          : new HighlightNotLastItemCombo;
        if (kind != QLatin1String("notlast-empty"))
            combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        combo->setCurrentIndex(state);
        widget.reset(combo);
    }
    widget->resize(160, 30);
    widget->setEnabled(enabled);
    QCOMPARE(hasWarningFrame(widget.get()), framed);
}

void TstDelayedFields::uncheckedBoxIsColoured()
{
    HighlightUncheckedCheckBox box(QStringLiteral("show advanced"));
    // Each check follows a grab, so the box has handled a paint in its current state before its
    // style sheet is read. The colour #fc3300 equals the warning constant above (0xfc, 0x33,
    // 0x00).
    box.grab();
    QCOMPARE(box.styleSheet(), QStringLiteral("QCheckBox{ color: #fc3300; }"));
    box.setChecked(true);
    box.grab();
    QCOMPARE(box.styleSheet(), QString());
    box.setChecked(false);
    box.setEnabled(false);
    box.grab();
    QCOMPARE(box.styleSheet(), QString());
}

void TstDelayedFields::selectAllOnKeyPress()
{
    HighlightEmptyLineEdit edit;
    edit.setText(QStringLiteral("a"));
    edit.setSelectAllOnKeyPress(true);
    // With the option on, the key replaces the selected "a" with "b"; with it off, "c" is added at
    // the cursor and gives "bc".
    QTest::keyClick(&edit, 'b');
    QCOMPARE(edit.text(), QStringLiteral("b"));
    edit.setSelectAllOnKeyPress(false);
    QTest::keyClick(&edit, 'c');
    QCOMPARE(edit.text(), QStringLiteral("bc"));
}

void TstDelayedFields::insertCharacterMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("carriage return") << "&Carriage Return" << "\r";
    QTest::newRow("line feed") << "&Line Feed" << "\n";
    QTest::newRow("tab") << "&Tab" << "\t";
    // Built from a QChar because a "\0" literal would end at once and convert to an empty string.
    QTest::newRow("null") << "&Null" << QString(QChar(0));
}

void TstDelayedFields::insertCharacterMenu()
{
    QFETCH(QString, entry);
    QFETCH(QString, inserted);
    QWidget window;
    auto *edit = new LineEditWithInsertControlChars(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setText(QStringLiteral("ab"));
    edit->setCursorPosition(1);

    QStringList entries;
    // Queued before the event is sent: the menu runs its own event loop, which calls this lambda
    // while sendEvent() below is still waiting. It collects the entry texts, triggers the one
    // under test and closes the menu so that sendEvent() can return.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QMenu *insertMenu = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("&Insert Character"))
                insertMenu = action->menu();
        }
        QVERIFY(insertMenu);
        for (QAction *action : insertMenu->actions()) {
            entries << action->text();
            if (action->text() == entry)
                action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);

    QCOMPARE(entries, QStringList({"&Carriage Return", "&Line Feed", "&Tab", "&Null"}));
    // The cursor stood at 1, so the character lands between "a" and "b".
    QCOMPARE(edit->text(), QStringLiteral("a") + inserted + QStringLiteral("b"));
    // The length shows that exactly one character went in, which matters for the null character.
    QCOMPARE(edit->text().size(), 3);
}

MIROVANE_TEST_MAIN(TstDelayedFields)
#include "tst_delayedfields.moc"
