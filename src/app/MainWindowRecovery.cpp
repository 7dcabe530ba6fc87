// The auto-recovery copy left by an earlier run, offered at the start (the session writes it).

#include "app/MainWindow.h"

#include "app/Application.h"
#include "document/AutoRecovery.h"
#include "graph/GraphScene.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QStatusBar>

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
    return Application::isProgramRunning();
}
