#pragma once

#include <QDialog>
#include <QList>

#include "settings/FileType.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

// Asks which file type an extension without a type holds.
class FileExtensionTypeDialog : public QDialog
{
    Q_OBJECT

public:
    FileExtensionTypeDialog(QWidget *parent, const QString &extension, const QList<FileType> &offered);

    // The type of the selected entry.
    FileType fileType() const;

public slots:
    void onHelpRequested();

private:
    QVBoxLayout *m_verticalLayout = nullptr;
    QLabel *m_label = nullptr;
    QComboBox *m_comboBox = nullptr;
    QLabel *m_label2 = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
