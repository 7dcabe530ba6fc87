#pragma once

#include <QDialog>
#include <QList>

#include "settings/FileType.h"

class QComboBox;
class QLabel;

// Asks which file type an extension without a type holds.
class FileExtensionTypeDialog : public QDialog
{
    Q_OBJECT

public:
    FileExtensionTypeDialog(QWidget *parent, const QString &extension, const QList<FileType> &offered);

    // The type of the selected entry.
    FileType fileType() const;

private:
    QLabel *m_label = nullptr;
    QComboBox *m_comboBox = nullptr;
    QLabel *m_label2 = nullptr;
};
