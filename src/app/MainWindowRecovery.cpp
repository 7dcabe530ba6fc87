// The auto-recovery copy of the open document: written before edits and when the program has to
// end, offered at the next start.

#include "app/MainWindow.h"

#include "app/Application.h"
#include "app/AutoRecovery.h"
#include "data/WaitCursor.h"
#include "graph/GraphScene.h"
#include "widgets/InterfaceHelpers.h"

#include <QStatusBar>

namespace {

const int savingMessageMs = 2000;
// The copy is rewritten at most this often while the user edits.
const qint64 minimumSecondsBetweenSaves = 60;

} // namespace

void MainWindow::saveAutoRecovery()
{
    if (!m_scene || m_scene->nodes().isEmpty() || !isWindowModified())
        return;
    const qint64 age = secondsSinceAutoRecoverySave();
    if (age >= 0 && age <= minimumSecondsBetweenSaves)
        return;
    WaitCursor waitCursor;
    if (m_statusBar)
        statusBar()->showMessage(tr("Saving auto recovery file"), savingMessageMs);
    QString error;
    if (!writeAutoRecoveryFile(*m_scene, m_notes, m_batchSettings, isAutoRun(), &error))
        qWarning("%s", qPrintable(QStringLiteral("Error saving auto recovery file %1 : %2").arg(autoRecoveryPath(), error)));
}

bool MainWindow::saveAutoRecoveryNow()
{
    if (!m_scene || m_scene->nodes().isEmpty() || !isWindowModified())
        return false;
    // A copy written during this same second is kept as it is.
    const qint64 age = secondsSinceAutoRecoverySave();
    if (age >= 0 && age <= 0)
        return false;
    QString error;
    // Auto run off: the document that made the program end must not run again by itself on opening.
    if (!writeAutoRecoveryFile(*m_scene, m_notes, m_batchSettings, false, &error)) {
        qWarning("%s", qPrintable(QStringLiteral("Error saving auto recovery file %1 : %2").arg(autoRecoveryPath(), error)));
        return false;
    }
    return true;
}

QString MainWindow::offerAutoRecovery()
{
    if (!isProgramWindow() || !autoRecoveryFileUsable())
        return QString();
    // Another window of the program may be editing the document the copy holds.
    if (runningInstanceCount() != 1)
        return QString();
    const QString text = tr("An automatic recovery file was created %1 ago. Do you wish to open it?")
                             .arg(durationText(qMax<qint64>(0, secondsSinceAutoRecoverySave())));
    if (showWarningBox(this, text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return QString();
    return autoRecoveryPath();
}

bool MainWindow::isProgramWindow()
{
    return Application::instance() != nullptr;
}
