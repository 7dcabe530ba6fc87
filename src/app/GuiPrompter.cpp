#include "app/GuiPrompter.h"

#include <QInputDialog>
#include <QMessageBox>

#include "panels/FileExtensionTypeDialog.h"

bool GuiPrompter::askRaiseMemoryLimit(QWidget *parent, double usageGiB, double limitGiB, double *newLimitGiB)
{
    bool ok = false;
    const QString label = QObject::tr("You have exceed the maximum process memory set in 'Preferences'.\n\n"
                                      "Maximum memory usage=%1 GB. Current memory usage=%2 GB.\n\n"
                                      "Increase maximum memory usage to:")
                              .arg(limitGiB, 0, 'f', 1)
                              .arg(usageGiB, 0, 'f', 1);
    const double value = QInputDialog::getDouble(parent, QObject::tr("Insufficient Memory"), label, limitGiB + 0.5,
                                                 limitGiB + 0.5, 1000, 1, &ok);
    if (!ok)
        return false;
    if (newLimitGiB)
        *newLimitGiB = value;
    return true;
}

bool GuiPrompter::confirmMultipleFiles(QWidget *parent, const QString &summary)
{
    return QMessageBox::question(parent, QObject::tr("Multi file output"), summary,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

bool GuiPrompter::askFileType(QWidget *parent, const QString &extension, const QList<FileType> &offered,
                              FileType *chosen)
{
    FileExtensionTypeDialog dialog(parent, extension, offered);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (chosen)
        *chosen = dialog.fileType();
    return true;
}

QStringList GuiPrompter::chooseWorksheets(QWidget *parent, const QStringList &entries, const QString &labelSuffix,
                                          bool single, int preselected)
{
    Q_UNUSED(single)
    if (entries.isEmpty())
        return QStringList();
    bool ok = false;
    QString label = QObject::tr("Worksheet");
    if (!labelSuffix.isEmpty())
        label += labelSuffix;
    const int current = preselected >= 0 && preselected < entries.size() ? preselected : 0;
    const QString choice = QInputDialog::getItem(parent, QObject::tr("Select Worksheet"), label, entries, current,
                                                 false, &ok);
    return ok ? QStringList{choice} : QStringList();
}
