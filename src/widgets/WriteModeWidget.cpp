/*
 * Pairs each output setting with a dependent one that is hidden while it has no effect. In both
 * widgets the constructor sets the initial state before connecting signals, so building them
 * announces nothing. Later changes by the user first update the visibility and are then announced.
 * The Excel flag and the header widget's copy of the write mode come from outside through setters,
 * which emit no signal.
 */
#include "widgets/WriteModeWidget.h"

#include "settings/IoOptions.h"
#include "widgets/InterfaceHelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>

WriteModeWidget::WriteModeWidget(QWidget *parent, int writeMode, int excelOverwriteMode, bool excelOutput)
    : QWidget(parent), m_excelOutput(excelOutput)
{
    m_writeModeCombo = new WriteModeComboBox(this);
    const QList<WriteMode> modes = writeModes();
    // writeMode() returns the list position as the mode, so the order of writeModes() has to match
    // the mode numbers tested in updateVisibility().
    for (WriteMode mode : modes)
        m_writeModeCombo->addItem(writeModeName(mode));
    // A number outside the list is pulled to its nearest end: with four modes, 7 becomes 3 and -1
    // becomes 0.
    m_writeModeCombo->setCurrentIndex(std::max(0, std::min(writeMode, int(modes.size()) - 1)));
    m_writeModeCombo->setToolTip(tr("%1=Do not write to this file.\n%2=Write to file, overwriting any existing "
                                    "file/sheet.\n%3=Write to file, appending to any existing file.\n%4=Write to "
                                    "file only if it doesn't already exist.")
                                     .arg(writeModeName(WriteMode::Disabled), writeModeName(WriteMode::Overwrite),
                                          writeModeName(WriteMode::Append), writeModeName(WriteMode::New)));
    m_overwriteCombo = new QComboBox(this);
    m_overwriteCombo->addItems({tr("File"), tr("Sheet")});
    // Any value other than 1 selects the whole file.
    m_overwriteCombo->setCurrentIndex(excelOverwriteMode == 1 ? 1 : 0);
    m_overwriteCombo->setToolTip(
        tr("Choose whether to overwrite the whole Excel file or just just the named sheet.\nChoose 'Sheet' if you "
           "want to keep existing sheets (e.g. when writing more than one sheet to the same Excel file).\nChoose "
           "'File' if the file will only have 1 sheet (it is faster)."));
    installWheelFilter(m_writeModeCombo);
    installWheelFilter(m_overwriteCombo);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_writeModeCombo);
    layout->addWidget(m_overwriteCombo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    updateVisibility();
    connect(m_writeModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WriteModeWidget::onWriteModeChanged);
    connect(m_overwriteCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WriteModeWidget::excelOverwriteModeChanged);
}

int WriteModeWidget::writeMode() const
{
    return m_writeModeCombo->currentIndex();
}

// Returns the choice even while the combo box is hidden, so it survives a switch to another write
// mode and back.
int WriteModeWidget::excelOverwriteMode() const
{
    return m_overwriteCombo->currentIndex();
}

void WriteModeWidget::setExcelOutput(bool excel)
{
    m_excelOutput = excel;
    updateVisibility();
}

void WriteModeWidget::onWriteModeChanged()
{
    // Done before the signal, so that a listener finds the combo box already in its new state.
    updateVisibility();
    emit writeModeChanged();
}

void WriteModeWidget::updateVisibility()
{
    // setVisible(true) on a widget whose window is not shown yet would turn it into a window.
    m_overwriteCombo->setHidden(!(m_excelOutput && writeMode() == 1));
}

// The write mode is a copy taken at construction; whoever owns both widgets must pass later
// changes to setWriteMode().
WriteHeaderWidget::WriteHeaderWidget(QWidget *parent, int writeMode, bool writeHeader, bool firstAppendOnly)
    : QWidget(parent), m_writeMode(writeMode)
{
    m_writeHeaderBox = new QCheckBox(tr("write header"), this);
    m_writeHeaderBox->setToolTip(tr("Check to write the header to the file."));
    m_writeHeaderBox->setChecked(writeHeader);
    m_ifEmptyBox = new QCheckBox(tr("if empty"), this);
    m_ifEmptyBox->setToolTip(tr("Check to only write the header if the file (sheet for Excel) is currently empty "
                                "(and not for subsequent appends)."));
    m_ifEmptyBox->setChecked(firstAppendOnly);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_writeHeaderBox);
    layout->addSpacing(10);
    layout->addWidget(m_ifEmptyBox);
    layout->addStretch();
    updateVisibility();
    connect(m_writeHeaderBox, &QCheckBox::toggled, this, &WriteHeaderWidget::onWriteHeaderChecked);
    connect(m_ifEmptyBox, &QCheckBox::toggled, this, &WriteHeaderWidget::onFirstAppendOnlyChecked);
}

bool WriteHeaderWidget::writeHeader() const
{
    return m_writeHeaderBox->isChecked();
}

// Keeps reporting the box's state while it is hidden, so callers must weigh it together with the
// write mode and writeHeader().
bool WriteHeaderWidget::firstAppendOnly() const
{
    return m_ifEmptyBox->isChecked();
}

void WriteHeaderWidget::setWriteMode(int mode)
{
    m_writeMode = mode;
    updateVisibility();
}

void WriteHeaderWidget::onWriteHeaderChecked()
{
    updateVisibility();
    emit changed();
}

void WriteHeaderWidget::onFirstAppendOnlyChecked()
{
    emit changed();
}

void WriteHeaderWidget::updateVisibility()
{
    // The choice matters just when appending (2) with a header. In mode 2, unchecking "write
    // header" hides this box but leaves its check mark for when it returns.
    m_ifEmptyBox->setHidden(!(m_writeMode == 2 && m_writeHeaderBox->isChecked()));
}
