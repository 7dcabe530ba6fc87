/*
 * Checks the dialog that offers to raise the memory limit or exit: its texts, the range of its
 * spin box, and the answer read from shouldStop() and newLimit(). The tests build the dialog
 * directly, except the one on unsaved changes, which goes through GuiPrompter.
 */
#include "app/GuiPrompter.h"
#include "app/InsufficientMemoryDialog.h"
#include "app/MainWindow.h"

#include "testmain.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

class TstInsufficientMemoryDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsLimitAndUsage();
    void exitTextTellsAboutChanges_data();
    void exitTextTellsAboutChanges();
    void escapeKeepsTheChoice();
    void limitNearMaximum();
};

void TstInsufficientMemoryDialog::showsLimitAndUsage()
{
    InsufficientMemoryDialog dialog(nullptr, 4.3, 4.0, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Insufficient Memory"));
    QCOMPARE(dialog.label()->text(),
             QStringLiteral("You have exceed the maximum process memory set in 'Preferences'.\n\n"
                            "Maximum memory usage=4.0 GB. Current memory usage=4.3 GB.\n\nWould you like to?:"));
    QVERIFY(dialog.increaseButton()->isChecked());
    // The proposed limit is also the lowest one allowed, and it lies above both the 4.3 GB in use
    // and the old limit of 4.0.
    QCOMPARE(dialog.spinBox()->value(), 4.5);
    QCOMPARE(dialog.spinBox()->minimum(), 4.5);
    QCOMPARE(dialog.spinBox()->suffix(), QStringLiteral(" GB"));
    // A spin box pulls a value below its minimum up to it, so 2 becomes 4.5.
    dialog.spinBox()->setValue(2);
    QCOMPARE(dialog.newLimit(), 4.5);
    dialog.spinBox()->setValue(6.5);
    QVERIFY(!dialog.shouldStop());
    QCOMPARE(dialog.newLimit(), 6.5);
    dialog.exitButton()->setChecked(true);
    QVERIFY(!dialog.increaseButton()->isChecked());
    QVERIFY(dialog.shouldStop());
}

void TstInsufficientMemoryDialog::exitTextTellsAboutChanges_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("text");
    QTest::newRow("modified") << true << "Exit now (changes not saved)";
    QTest::newRow("saved") << false << "Exit now (no changes to save)";
}

void TstInsufficientMemoryDialog::exitTextTellsAboutChanges()
{
    QFETCH(bool, modified);
    QFETCH(QString, text);
    MainWindow window;
    window.setWindowModified(modified);
    // The program's prompter asks with the dialog, telling whether the window's document has changes.
    QString shown;
    // The prompter's call blocks until the dialog is answered, so this is queued beforehand and
    // runs inside the dialog's event loop. It copies the text while the dialog exists, then
    // accepts to let the call return.
    QTimer::singleShot(0, this, [&shown] {
        auto *dialog = qobject_cast<InsufficientMemoryDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = dialog->exitButton()->text();
        dialog->accept();
    });
    GuiPrompter prompter;
    double limit = 0;
    QVERIFY(prompter.askRaiseMemoryLimit(nullptr, 5, 4, &limit));
    QCOMPARE(shown, text);
}

void TstInsufficientMemoryDialog::escapeKeepsTheChoice()
{
    InsufficientMemoryDialog dialog(nullptr, 4.3, 4.0, false);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    // Escape closes the dialog without choosing to exit: the preselected increase to 4.5 stands.
    QVERIFY(!dialog.shouldStop());
    QCOMPARE(dialog.newLimit(), 4.5);
}

void TstInsufficientMemoryDialog::limitNearMaximum()
{
    InsufficientMemoryDialog dialog(nullptr, 1200, 999.7, false);
    // With 1200 in use the range shrinks to a single value, which is then the only limit that can
    // be returned.
    QCOMPARE(dialog.spinBox()->minimum(), dialog.spinBox()->maximum());
    QCOMPARE(dialog.newLimit(), dialog.spinBox()->minimum());
}

MIROVANE_TEST_MAIN(TstInsufficientMemoryDialog)
#include "tst_insufficientmemorydialog.moc"
