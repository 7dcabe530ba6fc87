/*
 * Fills a combo box with the given entries and returns the text of the current one. The entry text
 * itself is the answer, so callers have to match it against the list they passed in.
 */
#include "panels/ExcelWorksheetDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/InterfaceHelpers.h"

ExcelWorksheetDialog::ExcelWorksheetDialog(QWidget *parent, const QStringList &entries, const QString &labelSuffix,
                                           int index)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ExcelWorksheetDialog"));
    setWindowTitle(tr("Choose Excel sheets"));
    resize(234, 114);
    m_verticalLayout = new QVBoxLayout(this);
    m_label = new QLabel(tr("Select Excel sheet to input"), this);
    m_label->setObjectName(QStringLiteral("m_label"));
    // The suffix may name a sheet of the workbook: shown as it is, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("m_comboBox"));
    // Keeps a long sheet name from widening the dialog, as the size hint then no longer follows
    // the longest entry.
    m_comboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboBox->setToolTip(tr("Select an Excel sheet."));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_verticalLayout->addWidget(m_label);
    m_verticalLayout->addWidget(m_comboBox);
    m_verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (!labelSuffix.isEmpty())
        m_label->setText(m_label->text() + labelSuffix);
    installWheelFilter(m_comboBox);
    m_comboBox->addItems(entries);
    // The first added entry is already current. An index outside the list would clear the
    // selection, so it is ignored: with 3 entries, 0 to 2 are taken, while -1 and 3 leave the
    // first.
    if (index >= 0 && index < entries.size())
        m_comboBox->setCurrentIndex(index);
}

// Gives an empty string when there were no entries.
QString ExcelWorksheetDialog::selectedSheet() const
{
    return m_comboBox->currentText();
}
