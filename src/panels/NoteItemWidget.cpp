/*
 * Builds the note's three option rows and turns edits in them into undoable changes of the node.
 * The constructor fills each control from the node before connecting it, so opening the panel
 * changes nothing. Each handler then opens an undo scope, stores the value in the node and ends in
 * optionsChanged, which signals the repaint and the need to save. No run is asked for at any
 * point. A null node gives an empty panel whose handlers return at once.
 */
#include "panels/NoteItemWidget.h"

#include "graph/NoteNode.h"
#include "graph/UndoScope.h"
#include "settings/Colors.h"
#include "settings/UiOptions.h"
#include "widgets/ColorComboBox.h"
#include "widgets/DelayedEditPlainTextEdit.h"
#include "widgets/HeaderLabel.h"
#include "widgets/InterfaceHelpers.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QToolButton>

NoteItemWidget::NoteItemWidget(QWidget *parent, NoteNode *node) : ItemWidget(parent, node), m_noteNode(node)
{
    m_showOptionsAndDataButton->setEnabled(false);
    m_showOptionsButton->setEnabled(false);
    m_showDataButton->setEnabled(false);

    m_noteEdit = new DelayedEditPlainTextEdit(this, node ? node->comment() : QString());
    m_noteEdit->setObjectName(QStringLiteral("noteEdit"));
    m_noteEdit->setMinimumHeight(200);
    // The same stretching policy is given to the text field and, at the end, to the options area,
    // so that the field can grow with the pane.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_noteEdit->setSizePolicy(policy);
    m_noteEdit->setTabChangesFocus(true);
    m_noteEdit->setToolTip(tr("Add a useful comment for a colleague or your future self."));
    addOptionRow(QString(), m_noteEdit);
    connect(m_noteEdit, &DelayedEditPlainTextEdit::delayedEditTextChanged, this, &NoteItemWidget::onNoteChanged);

    m_arrowCombo = new QComboBox(this);
    m_arrowCombo->setObjectName(QStringLiteral("arrowCombo"));
    m_arrowCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (NoteArrowType arrow : noteArrowTypes())
        m_arrowCombo->addItem(noteArrowTypeName(arrow), int(arrow));
    setCurrentArrow(node ? node->arrow() : 0);
    m_arrowCombo->setToolTip(tr("Set arrow status and direction."));
    m_arrowCombo->setFocusPolicy(Qt::StrongFocus);
    installWheelFilter(m_arrowCombo);
    addOptionRow(tr("Arrow:"), m_arrowCombo);
    connect(m_arrowCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NoteItemWidget::onArrowChanged);

    m_colorCombo = new ColorComboBox(this, noteColors());
    m_colorCombo->setObjectName(QStringLiteral("colorCombo"));
    m_colorCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (node) {
        const QSignalBlocker blocker(m_colorCombo);
        m_colorCombo->setCurrentColor(node->color());
    }
    m_colorCombo->setToolTip(tr("Set background color. Set the text and border color in 'Preferences>Colors'."));
    addOptionRow(tr("Color:"), m_colorCombo);
    connect(m_colorCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NoteItemWidget::onColorChanged);

    m_optionsArea->setSizePolicy(policy);
    layoutOptions(true);
    updateTheme();
}

void NoteItemWidget::setCurrentArrow(int arrow)
{
    // Looks the value up in the item data, so the entries may stand in any order.
    const int index = m_arrowCombo->findData(arrow);
    if (index < 0)
        return;
    const QSignalBlocker blocker(m_arrowCombo);
    m_arrowCombo->setCurrentIndex(index);
}

void NoteItemWidget::insertTypedChar(QChar c)
{
    // Moving the cursor to the end also drops a selection, so the typed character is appended and
    // cannot replace text. Focus follows, so that the next keys go straight into the field.
    QTextCursor cursor = m_noteEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_noteEdit->setTextCursor(cursor);
    m_noteEdit->insertPlainText(QString(c));
    m_noteEdit->setFocus(Qt::OtherFocusReason);
}

void NoteItemWidget::onNoteChanged()
{
    if (!m_noteNode)
        return;
    // The step is named here because the note's row has no label, for which changeText gives an
    // empty text.
    UndoScope scope(tr("comment changed"));
    m_noteNode->setComment(m_noteEdit->toPlainText());
    optionsChanged();
}

void NoteItemWidget::onArrowChanged()
{
    if (!m_noteNode)
        return;
    UndoScope scope(changeText(m_arrowCombo));
    m_noteNode->setArrow(m_arrowCombo->currentData().toInt());
    optionsChanged();
}

void NoteItemWidget::onColorChanged()
{
    if (!m_noteNode)
        return;
    UndoScope scope(changeText(m_colorCombo));
    const QColor color = m_colorCombo->currentColor();
    // The header takes the new background at once; its text and border come from the colours in
    // force, not from the note.
    m_header->setColors(color, Colors::current()->color(ColorRole::NoteText),
                        Colors::current()->color(ColorRole::NoteBorder));
    m_noteNode->setColor(color);
    optionsChanged();
}

void NoteItemWidget::optionsChanged()
{
    emit nodeCommentChanged(m_noteNode);
    emit changeNeedsSave();
}
