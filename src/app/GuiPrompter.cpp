/*
 * Puts each question to the user in a dialog and turns the outcome into a plain value. The dialogs
 * live on the stack and run with exec, so a method returns only once its dialog is closed, and the
 * answer is read from the dialog afterwards. For most questions, anything but accepting counts as
 * a no: false, an empty list or an empty path. Raising the memory limit is the exception, since
 * there the chosen option decides and not the way the dialog was closed.
 */
#include "app/GuiPrompter.h"

#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include "app/DisableAutoRunDlg.h"
#include "app/InsufficientMemoryDialog.h"
#include "app/ApplicationContext.h"
#include "document/DocumentSession.h"
#include "panels/DisableOutputsDlg.h"
#include "panels/ExcelWorksheetDialog.h"
#include "panels/ExcelWorksheetsDialog.h"
#include "panels/FileExtensionTypeDialog.h"
#include "widgets/InterfaceHelpers.h"

#include <QDir>
#include <QFileDialog>
#include "widgets/TextEditDlg.h"

// Returns false to stop and true to go on. The label update is queued with the window's widget as
// its context, so it is dropped if that widget is destroyed first.
bool GuiPrompter::askRaiseMemoryLimit(QWidget *parent, double usageGiB, double limitGiB, double *newLimitGiB)
{
    // Only the radio buttons decide: OK, Escape and the close button all keep the chosen option.
    ProgramWindow *window = ApplicationContext::programWindow();
    // The last argument tells the dialog whether the document has unsaved changes; without a
    // program window it is false.
    InsufficientMemoryDialog dialog(parent ? parent : mainWindow(), usageGiB, limitGiB,
                                    window && window->session()->isModified());
    dialog.exec();
    if (dialog.shouldStop())
        return false;
    // The pointer may be null, and its target keeps its value when the user chose to stop.
    if (newLimitGiB)
        *newLimitGiB = dialog.newLimit();
    // The caller stores the new limit and then lets events through once, so the label shows it.
    if (window)
        QTimer::singleShot(0, window->asWidget(), [window] { window->updateMemoryUsage(); });
    return true;
}

bool GuiPrompter::confirmMultipleFiles(QWidget *parent, const QString &summary)
{
    TextEditDlg dialog(parent, QObject::tr("Multi file output"), summary, true);
    return dialog.exec() == QDialog::Accepted;
}

bool GuiPrompter::askFileType(QWidget *parent, const QString &extension, const QList<FileType> &offered,
                              FileType *chosen)
{
    FileExtensionTypeDialog dialog(parent, extension, offered);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only after the dialog was accepted, so a cancelled question leaves the caller's
    // value as it was.
    if (chosen)
        *chosen = dialog.fileType();
    return true;
}

QStringList GuiPrompter::chooseWorksheets(QWidget *parent, const QStringList &entries, const QString &labelSuffix,
                                          bool single, int preselected)
{
    if (entries.isEmpty())
        return QStringList();
    // The single choice is returned as a list of one, so callers handle both cases alike.
    // preselected matters only here; the dialog for several sheets does not receive it.
    if (single) {
        ExcelWorksheetDialog dialog(parent, entries, labelSuffix, preselected);
        if (dialog.exec() != QDialog::Accepted)
            return QStringList();
        return QStringList{dialog.selectedSheet()};
    }
    ExcelWorksheetsDialog dialog(parent, entries, labelSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.checkedSheets();
}

// Only the OK button gives true; every other result counts as a refusal.
bool GuiPrompter::askOpenWithoutLock(QWidget *parent, const QString &text)
{
    return showCriticalBox(parent, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool GuiPrompter::askDisableAutoRun(QWidget *parent, const QString &documentPath, const QStringList &lines)
{
    DisableAutoRunDlg dialog(parent, documentPath, lines);
    return dialog.exec() == QDialog::Accepted;
}

bool GuiPrompter::confirmDisconnect(QWidget *parent, const QString &text)
{
    return showWarningBox(parent, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool GuiPrompter::askDisableOutputs(QWidget *parent, const QString &documentPath, const QStringList &lines)
{
    DisableOutputsDlg dialog(parent, documentPath, lines);
    return dialog.exec() == QDialog::Accepted;
}

QString GuiPrompter::askSavePath(QWidget *parent, const QString &caption, const QString &proposedPath,
                                 const QString &filter)
{
    // The file dialog needs a variable for the filter shown first and writes the user's choice
    // back into it. That choice is dropped here: the caller gets the path alone.
    QString selected = fileDialogFilterFor(proposedPath, filter);
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter, &selected, fileDialogOptions());
}

QStringList GuiPrompter::askOpenFilePaths(QWidget *parent, const QString &caption, const QString &folder,
                                          const QString &filter)
{
    // No filter is preselected, hence the null pointer. Cancelling gives an empty list.
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter, nullptr, fileDialogOptions());
}

bool GuiPrompter::askWarningOkCancel(QWidget *parent, const QString &text, bool cancelDefault)
{
    // cancelDefault decides which of the two buttons is handed over as the default, for questions
    // where a quick Enter should not mean yes.
    return showWarningBox(parent, text, QMessageBox::Ok | QMessageBox::Cancel,
                          cancelDefault ? QMessageBox::Cancel : QMessageBox::Ok)
           == QMessageBox::Ok;
}

void GuiPrompter::showWarning(QWidget *parent, const QString &text)
{
    showWarningBox(parent, text);
}
