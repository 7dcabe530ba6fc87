/*
 * Drives showBalloonTipOnce through its refusals and its success, and checks the geometry from
 * BalloonTip::place apart from any window. A shown tip sets a named flag in Settings, and that
 * flag refuses the next request; a refusal for another reason must leave the flag alone. The flags
 * and the current balloon are shared by the whole program, so cleanup() resets both between tests.
 * Tests that expect a balloon first wait for the target's window to be up, since a hidden target
 * is itself a reason to refuse.
 */
#include "testmain.h"

#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "settings/Settings.h"
#include "widgets/BalloonTip.h"

// One-time hints: when they are refused (and stay unshown for later), and where they go.
class TstBalloonTip : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void refusalsLeaveTheFlagUnset_data();
    void refusalsLeaveTheFlagUnset();
    void shownTipSetsItsFlagOnce();
    void modalDialogAllowsItsOwnWidgets();
    void placement_data();
    void placement();
    void movedTargetIsPlacedAgain();
    void markShownSuppresses();
};

// Qt Test calls this after each test function and each data row, so no row inherits a balloon or a
// set flag from the one before.
void TstBalloonTip::cleanup()
{
    BalloonTip::hideCurrent();
    // Carries out pending deleteLater() calls now, rather than in some event loop of the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Settings::current()->setCachedValue(QStringLiteral("tip_test"), false);
    // The "prerequisite" row relies on this flag being false.
    Settings::current()->setCachedValue(QStringLiteral("tip_first"), false);
}

void TstBalloonTip::refusalsLeaveTheFlagUnset_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("balloon up") << QStringLiteral("balloon up");
    QTest::newRow("prerequisite unset") << QStringLiteral("prerequisite");
    QTest::newRow("null target") << QStringLiteral("null");
    QTest::newRow("hidden") << QStringLiteral("hidden");
    QTest::newRow("disabled") << QStringLiteral("disabled");
    QTest::newRow("zero size") << QStringLiteral("zero size");
    QTest::newRow("foreign modal") << QStringLiteral("modal");
}

// The target starts out fit for a tip, and each row then spoils one condition, so a refusal can be
// traced to that condition.
void TstBalloonTip::refusalsLeaveTheFlagUnset()
{
    QFETCH(QString, situation);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *target = new QPushButton(QStringLiteral("Target"), &window);
    auto *other = new QPushButton(QStringLiteral("Other"), &window);
    layout->addWidget(target);
    layout->addWidget(other);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString prerequisite;
    QWidget *at = target;
    // Built for each row but shown in the modal row alone; a dialog that is not shown blocks
    // nothing.
    QDialog dialog(&window);
    if (situation == QLatin1String("balloon up"))
        BalloonTip::showBalloon(other, QStringLiteral("First"), QStringLiteral("Up"), 20000, true);
    else if (situation == QLatin1String("prerequisite"))
        prerequisite = QStringLiteral("tip_first");
    else if (situation == QLatin1String("null"))
        at = nullptr;
    else if (situation == QLatin1String("hidden"))
        target->hide();
    else if (situation == QLatin1String("disabled"))
        target->setEnabled(false);
    else if (situation == QLatin1String("zero size"))
        target->setFixedSize(0, 0);
    else if (situation == QLatin1String("modal")) {
        dialog.setModal(true);
        dialog.show();
        // The target lies in the dialog's parent window, outside the dialog, so it counts as
        // foreign once Qt reports the dialog as the active modal widget.
        QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
    }
    QVERIFY(!showBalloonTipOnce(at, nullptr, QStringLiteral("tip_test"), QStringLiteral("Title"),
                                QStringLiteral("Text"), prerequisite, 20000, true, false, false));
    // Checked apart from the return value, because a refusal that set the flag would lose the tip
    // for good.
    QVERIFY(!Settings::current()->flag(QStringLiteral("tip_test")));
}

void TstBalloonTip::shownTipSetsItsFlagOnce()
{
    QPushButton target(QStringLiteral("Target"));
    target.resize(100, 30);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    QVERIFY(showBalloonTipOnce(&target, nullptr, QStringLiteral("tip_test"), QStringLiteral("Title"),
                               QStringLiteral("<b>Text</b>"), QString(), -1, true, false, false));
    QVERIFY(Settings::current()->flag(QStringLiteral("tip_test")));
    BalloonTip *balloon = BalloonTip::current();
    QVERIFY(balloon);
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->accessibleName(), QStringLiteral("Title"));
    // Takes the balloon down first, so that the refusal below is due to the flag and not to a
    // balloon still being up.
    BalloonTip::hideCurrent();
    QVERIFY(!showBalloonTipOnce(&target, nullptr, QStringLiteral("tip_test"), QStringLiteral("Title"),
                                QStringLiteral("Text"), QString(), -1, true, false, false));
}

// The counterpart of the "foreign modal" row: the same kind of dialog is up, but the target is
// inside it, so the tip must appear.
void TstBalloonTip::modalDialogAllowsItsOwnWidgets()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    QDialog dialog(&window);
    auto *inside = new QPushButton(QStringLiteral("Inside"), &dialog);
    inside->resize(100, 30);
    dialog.setModal(true);
    dialog.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
    QVERIFY(showBalloonTipOnce(inside, nullptr, QStringLiteral("tip_test"), QStringLiteral("Title"),
                               QStringLiteral("Text"), QString(), 20000, true, false, false));
}

// The arrow's tip sits 18 pixels in from the balloon's side. For x = 100 with the arrow at the
// left, the balloon starts at 100 - 18 = 82. For x = 5 that would be -13, so it is held at 2
// instead.
void TstBalloonTip::placement_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("arrowAtTop");
    QTest::addColumn<bool>("arrowAtLeft");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<bool>("tipAtTarget");
    // A 200 x 100 balloon (136 with the arrow's room) on a 1000 x 800 screen.
    QTest::newRow("top left") << QPoint(100, 100) << true << true << QPoint(82, 100) << true;
    // With the arrow at the bottom right, the left edge is 950 - 200 + 18 = 768 and the top 750 -
    // 136 = 614, which puts the balloon's lower end at the target's y.
    QTest::newRow("bottom right") << QPoint(950, 750) << false << false << QPoint(950 - 200 + 18, 750 - 136)
                                  << true;
    // Kept on the screen, the balloon no longer points exactly at the target.
    QTest::newRow("near the left edge") << QPoint(5, 100) << true << true << QPoint(2, 100) << false;
    // Unclamped, the left edge would be 995 - 200 + 18 = 813 and the balloon would run off the
    // screen. The last column is 999, and two pixels are kept free, which gives 797.
    QTest::newRow("near the right edge") << QPoint(995, 100) << true << false << QPoint(1000 - 1 - 200 - 2, 100)
                                         << false;
}

void TstBalloonTip::placement()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, arrowAtTop);
    QFETCH(bool, arrowAtLeft);
    QFETCH(QPoint, topLeft);
    QFETCH(bool, tipAtTarget);
    // The two sizes are the balloon without and with the arrow's room; place() works from numbers
    // alone, so no widget or real screen affects the result.
    const BalloonTip::Placement placement =
        BalloonTip::place(pos, QSize(200, 100), QSize(200, 136), QRect(0, 0, 1000, 800), true);
    QCOMPARE(placement.arrowAtTop, arrowAtTop);
    QCOMPARE(placement.arrowAtLeft, arrowAtLeft);
    QCOMPARE(placement.topLeft, topLeft);
    if (!tipAtTarget)
        return;
    // The arrow's tip is the outline point that touches the target's centre (within the pixel of the
    // outline's edge).
    const QPointF tip = QPointF(pos - placement.topLeft);
    bool touches = false;
    // The outline is in the balloon's own coordinates, so the target's point was shifted by
    // topLeft: (18, 0) in the "top left" row and (182, 136) in "bottom right". One path element
    // within a pixel on both axes is enough.
    for (int i = 0; i < placement.outline.elementCount(); ++i) {
        const QPainterPath::Element e = placement.outline.elementAt(i);
        if (qAbs(e.x - tip.x()) <= 1 && qAbs(e.y - tip.y()) <= 1)
            touches = true;
    }
    QVERIFY2(touches, qPrintable(QStringLiteral("no outline point at %1,%2").arg(tip.x()).arg(tip.y())));
}

void TstBalloonTip::movedTargetIsPlacedAgain()
{
    QPushButton target(QStringLiteral("Target"));
    target.resize(100, 30);
    target.move(200, 200);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    BalloonTip::showBalloon(&target, QStringLiteral("Title"), QStringLiteral("Text"), 20000, true);
    BalloonTip *balloon = BalloonTip::current();
    QVERIFY(balloon);
    // The offset from the target's centre to the balloon, in screen coordinates. It stays the same
    // only if the balloon makes the same move as the target, here 60 right and 40 down.
    const QPoint before = balloon->pos() - target.mapToGlobal(target.rect().center());
    target.move(260, 240);
    // Read through the pointer taken before the move, so that same balloon has to follow. The wait
    // gives the move time to be handled.
    QTRY_VERIFY(balloon->pos() - target.mapToGlobal(target.rect().center()) == before);
}

void TstBalloonTip::markShownSuppresses()
{
    QPushButton target(QStringLiteral("Target"));
    target.resize(100, 30);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    // Sets the flag without showing anything, so the refusal below cannot come from a balloon that
    // is up.
    markBalloonTipShown(QStringLiteral("tip_test"));
    QVERIFY(!showBalloonTipOnce(&target, nullptr, QStringLiteral("tip_test"), QStringLiteral("Title"),
                                QStringLiteral("Text"), QString(), 20000, true, false, false));
    QVERIFY(!BalloonTip::isShowing());
}

MIROVANE_TEST_MAIN(TstBalloonTip)
#include "tst_balloontip.moc"
