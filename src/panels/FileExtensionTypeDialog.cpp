#include "panels/FileExtensionTypeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

FileExtensionTypeDialog::FileExtensionTypeDialog(QWidget *parent, const QString &extension,
                                                 const QList<FileType> &offered)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_label(new QLabel(tr("Select a default file type for extension '%1'.").arg(extension), this))
    , m_comboBox(new QComboBox(this))
    , m_label2(new QLabel(tr("You can change this later in the 'Preferences' window."), this))
{
    setWindowTitle(tr("Set Default File Type"));
    resize(281, 108);
    for (FileType type : offered)
        m_comboBox->addItem(fileTypeName(type), static_cast<int>(type));

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_comboBox);
    layout->addWidget(m_label2);
    layout->addWidget(buttonBox);
}

FileType FileExtensionTypeDialog::fileType() const
{
    return fileTypeFromInt(m_comboBox->currentData().toInt());
}
