#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "data/SignalsBlocker.h"
#include "data/UpdateBlocker.h"
#include "data/WaitCursor.h"
#include "testmain.h"

namespace {

// The depth of the application's override-cursor stack, found by popping and pushing back.
int overrideDepth()
{
    QList<Qt::CursorShape> shapes;
    while (QGuiApplication::overrideCursor()) {
        shapes.prepend(QGuiApplication::overrideCursor()->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (Qt::CursorShape shape : shapes)
        QGuiApplication::setOverrideCursor(QCursor(shape));
    return shapes.size();
}

Qt::CursorShape topShape()
{
    return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

} // namespace

class TstGuards : public QObject
{
    Q_OBJECT

private slots:
    void nestedWaitCursorsSetOnce();
    void waitCursorLeavesOtherOverrideCursorsAlone();
    void updateBlocker();
    void signalsBlockerAddsOnce();
    void signalsBlockerLeavesPreBlockedWidgets();
    void signalsBlockerSkipsDestroyedWidgets();
};

void TstGuards::nestedWaitCursorsSetOnce()
{
    QCOMPARE(overrideDepth(), 0);
    {
        WaitCursor outer;
        QCOMPARE(topShape(), Qt::WaitCursor);
        QCOMPARE(overrideDepth(), 1);
        {
            WaitCursor inner;
            QCOMPARE(overrideDepth(), 1);
            QCOMPARE(WaitCursor::nesting(), 2);
        }
        QCOMPARE(topShape(), Qt::WaitCursor);
        QCOMPARE(overrideDepth(), 1);
    }
    QCOMPARE(overrideDepth(), 0);
    QCOMPARE(WaitCursor::nesting(), 0);
}

void TstGuards::waitCursorLeavesOtherOverrideCursorsAlone()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        WaitCursor guard;
        QCOMPARE(topShape(), Qt::CrossCursor);
    }
    // The cursor that someone else set is still there.
    QCOMPARE(overrideDepth(), 1);
    QCOMPARE(topShape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    QCOMPARE(overrideDepth(), 0);
}

void TstGuards::updateBlocker()
{
    QWidget widget;
    {
        UpdateBlocker outer(&widget);
        QVERIFY(!widget.updatesEnabled());
        {
            UpdateBlocker inner(&widget);
        }
        QVERIFY(!widget.updatesEnabled());
    }
    QVERIFY(widget.updatesEnabled());

    widget.setUpdatesEnabled(false);
    {
        UpdateBlocker guard(&widget);
    }
    QVERIFY(!widget.updatesEnabled());

    UpdateBlocker onNull(nullptr);
    auto *doomed = new QWidget;
    {
        UpdateBlocker guard(doomed);
        delete doomed;
    }
}

void TstGuards::signalsBlockerAddsOnce()
{
    QLineEdit edit;
    QSignalSpy spy(&edit, &QLineEdit::textChanged);
    {
        SignalsBlocker blocker;
        blocker.add(&edit);
        blocker.add(&edit);
        blocker.add(nullptr);
        edit.setText(QStringLiteral("quiet"));
        QCOMPARE(spy.count(), 0);
    }
    QVERIFY(!edit.signalsBlocked());
    edit.setText(QStringLiteral("heard"));
    QCOMPARE(spy.count(), 1);
}

void TstGuards::signalsBlockerLeavesPreBlockedWidgets()
{
    QLineEdit edit;
    edit.blockSignals(true);
    {
        SignalsBlocker blocker;
        blocker.add(&edit);
    }
    QVERIFY(edit.signalsBlocked());
}

void TstGuards::signalsBlockerSkipsDestroyedWidgets()
{
    QLineEdit kept;
    {
        SignalsBlocker blocker;
        auto *doomed = new QLineEdit;
        blocker.add(doomed);
        blocker.add(&kept);
        delete doomed;
    }
    QVERIFY(!kept.signalsBlocked());
}

MIROVANE_TEST_MAIN(TstGuards)
#include "tst_guards.moc"
