/*
 * Checks that SignalsBlocker silences widgets for its scope and, on leaving it, unblocks just
 * those it blocked itself and that still exist.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "data/SignalsBlocker.h"
#include "testmain.h"

class TstGuards : public QObject
{
    Q_OBJECT

private slots:
    void signalsBlockerAddsOnce();
    void signalsBlockerLeavesPreBlockedWidgets();
    void signalsBlockerSkipsDestroyedWidgets();
};

void TstGuards::signalsBlockerAddsOnce()
{
    QLineEdit edit;
    QSignalSpy spy(&edit, &QLineEdit::textChanged);
    {
        SignalsBlocker blocker;
        blocker.add(&edit);
        // A repeated add finds the signals already blocked; it must not be taken for a block from
        // outside, or edit would stay silent after the scope.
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
        // Deleted while the blocker still lists it: the scope's end must pass over it and still
        // unblock kept.
        delete doomed;
    }
    QVERIFY(!kept.signalsBlocked());
}

MIROVANE_TEST_MAIN(TstGuards)
#include "tst_guards.moc"
