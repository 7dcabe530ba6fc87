/*
 * Offers the given file types in a combo box and hands back the one chosen. Each entry shows the
 * type's name but carries its number as item data, so the answer depends neither on the position
 * nor on the wording of the entry. The Help button opens a topic and leaves the dialog open.
 */
#include "panels/FileExtensionTypeDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"

FileExtensionTypeDialog::FileExtensionTypeDialog(QWidget *parent, const QString &extension,
                                                 const QList<FileType> &offered)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FileExtensionTypeDialog"));
    setWindowTitle(tr("Set Default File Type"));
    resize(281, 108);
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(tr("Select a default file type for extension '%1'.").arg(extension), this);
    m_label->setObjectName(QStringLiteral("m_label"));
    // The extension comes from a file name: shown as it is, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("m_comboBox"));
    m_comboBox->setToolTip(tr("Choose the file type to use for this extension. You can change it later in the "
                              "'Preferences' window."));
    // Applied as in the worksheet dialog, before the entries are added; the filter concerns the
    // combo box and not its contents.
    installWheelFilter(m_comboBox);
    m_label2 = new QLabel(tr("You can change this later in the 'Preferences' window."), this);
    m_label2->setObjectName(QStringLiteral("m_label2"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_verticalLayout->addWidget(m_label);
    m_verticalLayout->addWidget(m_comboBox);
    m_verticalLayout->addWidget(m_label2);
    m_verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help has a role of its own in the button box: it emits helpRequested and neither accepted
    // nor rejected, so the question stays unanswered until OK or Cancel.
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &FileExtensionTypeDialog::onHelpRequested);

    // The order of the offered list is kept, and its first type is the one selected when the
    // dialog opens.
    for (FileType type : offered)
        m_comboBox->addItem(fileTypeName(type), static_cast<int>(type));
}

// With nothing offered there is no current data, and toInt() then yields 0, which is what
// fileTypeFromInt() gets.
FileType FileExtensionTypeDialog::fileType() const
{
    return fileTypeFromInt(m_comboBox->currentData().toInt());
}

void FileExtensionTypeDialog::onHelpRequested()
{
    requestHelpTopic(this, QStringLiteral("File_formats"));
}
