/*
 * Checks two scope guards by opening and closing nested blocks: WaitCursor against the
 * application's stack of override cursors, UpdateBlocker against a widget's updatesEnabled flag.
 * Both must put back the state they found, whatever it was. The cursor stack is global, so each
 * cursor test ends by checking that its depth is 0 again.
 */
#include <QGuiApplication>
#include <QWidget>
#include <QtTest>

#include "testmain.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

namespace {

// The depth of the application's override-cursor stack, found by popping and pushing back.
int overrideDepth()
{
    // The top cursor comes off first, so prepending puts the bottom one in front and the second
    // loop rebuilds the stack in its old order.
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

class TstWidgetGuards : public QObject
{
    Q_OBJECT

private slots:
    void nestedWaitCursorsSetOnce();
    void waitCursorLeavesOtherOverrideCursorsAlone();
    void updateBlocker();
};

void TstWidgetGuards::nestedWaitCursorsSetOnce()
{
    QCOMPARE(overrideDepth(), 0);
    {
        WaitCursor outer;
        QCOMPARE(topShape(), Qt::WaitCursor);
        QCOMPARE(overrideDepth(), 1);
        {
            // The second guard raises the nesting to 2 but pushes no cursor.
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

void TstWidgetGuards::waitCursorLeavesOtherOverrideCursorsAlone()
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

void TstWidgetGuards::updateBlocker()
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

    // Updates are off before the guard starts, so its end must not turn them on.
    widget.setUpdatesEnabled(false);
    {
        UpdateBlocker guard(&widget);
    }
    QVERIFY(!widget.updatesEnabled());

    UpdateBlocker onNull(nullptr);
    auto *doomed = new QWidget;
    {
        // The widget dies before the guard, whose destructor must then leave it alone.
        UpdateBlocker guard(doomed);
        delete doomed;
    }
}

MIROVANE_TEST_MAIN(TstWidgetGuards)
#include "tst_widgetguards.moc"
