/*
 * Lets the user choose where meta information goes and edit its text and column name in a modal
 * dialog. The widget holds the accepted values; the dialog works on copies in its editors, and
 * editText takes them over only after OK. Switching from "not added" to another placement opens
 * the dialog by itself, and later edits start from the small button. The dialog also offers a list
 * of variables to insert into the text, and it remembers its geometry from one use to the next.
 */
#include "widgets/MetaInfoWidget.h"

#include "settings/IoOptions.h"
#include "settings/MetaVariables.h"
#include "widgets/HelpRequest.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

MetaInfoWidget::MetaInfoWidget(QWidget *parent, int placement, const QString &text, const QString &columnName,
                               bool offerFileVariables)
    : QWidget(parent), m_text(text), m_columnName(columnName), m_offerFileVariables(offerFileVariables)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("metaInfoCombo"));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (MetaInfoPlacement entry : metaInfoPlacements())
        m_combo->addItem(metaInfoPlacementName(entry), int(entry));
    // The number is first turned into a placement and then looked up by item data, so the order of
    // the entries does not matter. If it is not found, the first entry is used.
    const int index = m_combo->findData(int(metaInfoPlacementFromInt(placement)));
    m_combo->setCurrentIndex(index < 0 ? 0 : index);
    m_combo->setToolTip(tr("Choose whether to add meta information and where to display it."));
    QSizePolicy comboPolicy(QSizePolicy::Preferred, m_combo->sizePolicy().verticalPolicy());
    comboPolicy.setHorizontalStretch(1);
    m_combo->setSizePolicy(comboPolicy);
    installWheelFilter(m_combo);
    layout->addWidget(m_combo);

    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("metaInfoEditButton"));
    m_editButton->setText(QString(QChar(0x2026)));
    m_editButton->setToolTip(tr("Edit the meta information to display."));
    // Keeps the button from making the row taller than the combo.
    m_editButton->setMaximumHeight(widgetSizeHintHeight(m_combo));
    layout->addWidget(m_editButton);
    // Asks the method, not the parameter of the same name, since the combo may have fallen back to
    // its first entry.
    m_editButton->setVisible(this->placement() != int(MetaInfoPlacement::NotAdded));

    // onShowChanged compares against this value, so it has to hold the initial placement before
    // the first change arrives.
    m_previousPlacement = this->placement();
    // Connected only after the combo is filled and set; otherwise the initial selection could open
    // the text dialog from within the constructor.
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MetaInfoWidget::onShowChanged);
    connect(m_editButton, &QToolButton::clicked, this, &MetaInfoWidget::onExpandClicked);
}

int MetaInfoWidget::placement() const
{
    return m_combo->currentData().toInt();
}

bool MetaInfoWidget::editText()
{
    // The column name is offered only when the information goes into every row, the one placement
    // for which the dialog shows that field.
    MetaInfoTextDialog dialog(this, m_text, m_columnName, m_offerFileVariables,
                              placement() == int(MetaInfoPlacement::EveryRow));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_text = dialog.text();
    // With the field hidden, the dialog still returns the name it was given, so a name entered
    // earlier survives an edit under another placement.
    m_columnName = dialog.columnName();
    return true;
}

void MetaInfoWidget::onShowChanged()
{
    const int now = placement();
    m_editButton->setVisible(now != int(MetaInfoPlacement::NotAdded));
    // Turning the information on asks for its text at once; the new placement counts even when the
    // user cancels the text.
    if (m_previousPlacement == int(MetaInfoPlacement::NotAdded) && now != int(MetaInfoPlacement::NotAdded))
        editText();
    // Remembered on every change, so going to "not added" and back asks for the text again,
    // whereas moving between two other placements does not.
    m_previousPlacement = now;
    // editText emits nothing itself, so a change of placement is reported once, whether the dialog
    // was accepted, cancelled or not shown.
    emit changed();
}

void MetaInfoWidget::onExpandClicked()
{
    // OK counts as a change even if the text is the same as before; Cancel reports nothing.
    if (editText())
        emit changed();
}

// ---- MetaInfoTextDialog

MetaInfoTextDialog::MetaInfoTextDialog(QWidget *parent, const QString &text, const QString &columnName,
                                       bool offerFileVariables, bool showColumnName)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MetaInfoTextDialog"));
    setWindowTitle(tr("Meta Information"));
    // The size for a first opening; a stored geometry, restored at the end of the constructor,
    // replaces it.
    resize(435, 122);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));

    auto *textRow = new QHBoxLayout;
    textRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_textEdit = new HighlightEmptyLineEdit(this);
    m_textEdit->setObjectName(QStringLiteral("m_textEdit"));
    QSizePolicy textPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    textPolicy.setHorizontalStretch(1);
    m_textEdit->setSizePolicy(textPolicy);
    m_textEdit->setToolTip(tr("Meta information to display. Select from the 'Insert' list to add variables which will "
                              "be substituted with the appropriate values. Click 'Help' for details."));
    m_clearPushButton = new QPushButton(tr("Clear"), this);
    m_clearPushButton->setObjectName(QStringLiteral("m_cleaPushButton"));
    m_clearPushButton->setToolTip(tr("Clear the text."));
    // Push buttons in a dialog are auto-default, so without this Enter could clear the text while
    // the button has the focus.
    m_clearPushButton->setAutoDefault(false);
    textRow->addWidget(m_textEdit);
    textRow->addWidget(m_clearPushButton);
    form->addRow(textRow);

    auto *insertLabel = new QLabel(tr("Insert:"), this);
    insertLabel->setObjectName(QStringLiteral("label"));
    m_metaInfoComboBox = new QComboBox(this);
    m_metaInfoComboBox->setObjectName(QStringLiteral("m_metaInfoComboBox"));
    QSizePolicy comboPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    comboPolicy.setHorizontalStretch(1);
    m_metaInfoComboBox->setSizePolicy(comboPolicy);
    m_metaInfoComboBox->setToolTip(tr("Select an item of meta information to add."));
    form->addRow(insertLabel, m_metaInfoComboBox);

    m_newColNameLabel = new QLabel(tr("New column name:"), this);
    m_newColNameLabel->setObjectName(QStringLiteral("m_newColNameLabel"));
    m_newColNameLineEdit = new HighlightEmptyLineEdit(this);
    m_newColNameLineEdit->setObjectName(QStringLiteral("m_newColNameLineEdit"));
    m_newColNameLineEdit->setToolTip(tr("The name for the new column."));
    form->addRow(m_newColNameLabel, m_newColNameLineEdit);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                       Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setFocusPolicy(Qt::StrongFocus);
    form->addRow(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(m_textEdit, m_clearPushButton);
    setTabOrder(m_clearPushButton, m_metaInfoComboBox);
    setTabOrder(m_metaInfoComboBox, m_newColNameLineEdit);
    setTabOrder(m_newColNameLineEdit, m_buttonBox);

    installWheelFilter(m_metaInfoComboBox);
    m_textEdit->setText(text);
    m_newColNameLineEdit->setText(columnName);
    // Entry 0 is only a prompt. onVariableSelected ignores it and returns to it after an
    // insertion.
    m_metaInfoComboBox->addItem(tr("<select>"));
    // The list is a menu of texts: the entries are shown and inserted as they stand.
    m_metaInfoComboBox->addItems(metaVariables(offerFileVariables));
    // The field is hidden but keeps its text, so columnName() hands back the name passed in.
    if (!showColumnName) {
        m_newColNameLabel->hide();
        m_newColNameLineEdit->hide();
    }
    connect(m_clearPushButton, &QPushButton::clicked, this, &MetaInfoTextDialog::onClearClicked);
    // Connected after the list is filled, so that the entries added above do not run the slot.
    connect(m_metaInfoComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MetaInfoTextDialog::onVariableSelected);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &MetaInfoTextDialog::onHelpRequested);
    restoreWidgetGeometry(this, QStringLiteral("meta_info_window_geometry"));
}

MetaInfoTextDialog::~MetaInfoTextDialog()
{
    // Runs however the dialog was closed, so the geometry is kept after Cancel too. The window and
    // its children still exist at this point.
    saveWidgetGeometry(this, QStringLiteral("meta_info_window_geometry"));
}

QString MetaInfoTextDialog::text() const
{
    return m_textEdit->text();
}

QString MetaInfoTextDialog::columnName() const
{
    return m_newColNameLineEdit->text();
}

void MetaInfoTextDialog::onVariableSelected()
{
    // Skips the prompt at 0 and the -1 of a combo without a selection.
    if (m_metaInfoComboBox->currentIndex() <= 0)
        return;
    {
        const QSignalBlocker blocker(m_textEdit);
        m_textEdit->insert(m_metaInfoComboBox->currentText());
    }
    // QLineEdit selects its whole text when focus comes by Tab or a shortcut. This reason leaves
    // the cursor behind the inserted variable, so the user can type on without overwriting the
    // text.
    m_textEdit->setFocus(Qt::OtherFocusReason);
    const QSignalBlocker blocker(m_metaInfoComboBox);
    // Back to the prompt, so that picking the same variable again is a change of index and inserts
    // it a second time. The blocker spares a needless second call of this slot.
    m_metaInfoComboBox->setCurrentIndex(0);
}

void MetaInfoTextDialog::onClearClicked()
{
    // Only the text is emptied; the column name stays, and the widget's own copy changes only
    // after OK.
    m_textEdit->clear();
}

void MetaInfoTextDialog::onHelpRequested()
{
    requestHelpTopic(this, QStringLiteral("Meta_info"));
}
