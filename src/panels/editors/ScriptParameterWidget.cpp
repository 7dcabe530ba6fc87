/*
 * Builds a script field with a column chooser and an Evaluate button, and ties it to an option.
 * Typing, or picking a column that is inserted at the cursor, changes the text; each change is
 * committed and sets a pending flag. Evaluate clears the flag, commits once more and emits
 * processNow; hiding the editor does the same if the flag is still set. Refills from the option
 * run with signals blocked, so they neither commit nor set the flag.
 */
#include "panels/editors/ScriptParameterWidget.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "transform/Parameter.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"
#include "widgets/SingleColumnFilteredWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

ScriptWidget::ScriptWidget(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(1, 1, 1, 1);
    auto *top = new QHBoxLayout;
    m_label = new QLabel(tr("Script:"), this);
    m_expandToolButton = new QToolButton(this);
    m_expandToolButton->setText(QStringLiteral("..."));
    m_expandToolButton->setCheckable(true);
    setThemedIcon(m_expandToolButton, QStringLiteral("expand@2x.png"));
    m_expandToolButton->setToolTip(tr("Expand scripting area."));
    top->addWidget(m_label);
    top->addStretch();
    top->addWidget(m_expandToolButton);
    layout->addLayout(top);
    m_scriptEdit = new QPlainTextEdit(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_scriptEdit->setSizePolicy(policy);
    m_scriptEdit->setMinimumHeight(100);
    // Tab moves on to the next control and does not insert a tab character into the script.
    m_scriptEdit->setTabChangesFocus(true);
    m_scriptEdit->setToolTip(tr("Enter your script here. Use 'Insert variable' to add values from columns. Click "
                                "'Evaluate' to see results. See help for details."));
    layout->addWidget(m_scriptEdit);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Insert variable:"), this));
    m_columnValueComboBox = new SingleColumnFilteredWidget(this, false);
    QSizePolicy chooserPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    chooserPolicy.setHorizontalStretch(1);
    m_columnValueComboBox->setSizePolicy(chooserPolicy);
    m_columnValueComboBox->setComboToolTip(tr("The column selected will be added as a variable at the cursor."));
    bottom->addWidget(m_columnValueComboBox);
    m_evalButton = new QPushButton(tr("Evaluate"), this);
    m_evalButton->setToolTip(tr("Evaluate the above for all rows."));
    bottom->addWidget(m_evalButton);
    layout->addLayout(bottom);
    setTabOrder(m_expandToolButton, m_scriptEdit);
    setTabOrder(m_scriptEdit, m_evalButton);
    connect(m_expandToolButton, &QToolButton::toggled, this, &ScriptWidget::onExpandChanged);
}

// While the expand button is checked, the preferred height becomes the available screen height;
// the width stays what the layout asks for.
QSize ScriptWidget::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    if (m_expandToolButton->isChecked())
        size.setHeight(screenAvailableHeight(this));
    return size;
}

void ScriptWidget::onExpandChanged()
{
    // Tells the surrounding layout that sizeHint has changed; without it the button would have no
    // effect until some other relayout.
    updateGeometry();
}

ScriptParameterWidget::ScriptParameterWidget(QWidget *parent, Parameter *parameter)
    : ScriptWidget(parent), ParameterWidget(parameter)
{
    // The chooser returns to its first entry after every insertion, so having no column selected
    // is its normal state and no cause for a warning.
    m_columnValueComboBox->setHighlightNoneSelected(false);
    updateFromParameter();
    connect(m_scriptEdit, &QPlainTextEdit::textChanged, this, &ScriptParameterWidget::onScriptChange);
    connect(m_evalButton, &QPushButton::clicked, this, &ScriptParameterWidget::onEval);
    connect(m_columnValueComboBox, &SingleColumnFilteredWidget::currentIndexChanged, this,
            &ScriptParameterWidget::onColumnValueChanged);
}

QStringList ScriptParameterWidget::columnVariables(const QStringList &names)
{
    QStringList entries;
    QSet<QString> used;
    // All names are collected before the loop, so a number is also checked against columns that
    // come later in the list.
    QSet<QString> namesSet;
    for (const QString &name : names)
        namesSet.insert(name);
    entries.reserve(names.size());
    // Yields one entry per column, so positions stay in step with the names. A reference already
    // used is replaced by one made from the column's position, counted from 1: A, B, A gives
    // references to A, B and 3. If some column is itself called 3, the third entry becomes the
    // ambiguous marker.
    for (int i = 0; i < names.size(); ++i) {
        QString entry = Dataset::columnReferenceByName(names.at(i));
        if (used.contains(entry)) {
            const QString number = QString::number(i + 1);
            // "$(3)" would name the column called 3, not the third column.
            entry = namesSet.contains(number) ? Dataset::columnReferenceByName(QStringLiteral("<ambiguous column name>"))
                                              : Dataset::columnReferenceByName(number);
        }
        used.insert(entry);
        entries.append(entry);
    }
    return entries;
}

void ScriptParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    // Comes before the option is read, so that the label, the text and the hasPending test below
    // see its result.
    applyPendingValue();
    SignalsBlocker blocker;
    blocker.add(this);
    blocker.add(m_columnValueComboBox);
    m_label->setText(tr("%1:").arg(p->label()));
    QStringList names;
    QStringList samples;
    if (sourceColumns(&names, &samples)) {
        QStringList entries = columnVariables(names);
        entries.prepend(tr("<select>"));
        m_columnValueComboBox->setItems(entries, samples, 0);
    } else {
        // Without source columns the chooser is emptied, so no variable of an earlier source can
        // be inserted.
        m_columnValueComboBox->setItems({}, {}, 0);
    }
    {
        // setPlainText sends textChanged, which would run onScriptChange: the script would be
        // committed again and Evaluate would turn red without an edit.
        SignalsBlocker textBlocker;
        textBlocker.add(m_scriptEdit);
        m_scriptEdit->setPlainText(p->stringValue());
    }
    // A script waiting in a document for its input is kept as it is until it can be shown.
    m_scriptEdit->setEnabled(!p->hasPending());
}

bool ScriptParameterWidget::isPopupOpen() const
{
    return m_columnValueComboBox->isPopupOpen();
}

QVariant ScriptParameterWidget::value() const
{
    return m_scriptEdit->toPlainText();
}

// Only records the state and colours the button; committing and running are left to the callers.
void ScriptParameterWidget::setPending(bool pending)
{
    m_pending = pending;
    m_evalButton->setStyleSheet(pending ? QStringLiteral("QPushButton{ color: %1; }").arg(QColor(0xfc, 0x33, 0x00).name())
                                        : QString());
}

void ScriptParameterWidget::setEvalButtonVisible(bool visible)
{
    m_evalButton->setHidden(!visible);
}

void ScriptParameterWidget::onScriptChange()
{
    setPending(true);
    commitValue();
}

void ScriptParameterWidget::onEval()
{
    // Cleared before the run starts, so hiding the editor afterwards does not evaluate a second
    // time.
    setPending(false);
    // Eval runs the item even when the script is unchanged: the write marks it for that run.
    commitValue(Commit::Always);
    emit processNow();
}

// A change that was never evaluated is run when the editor disappears, so it is not left
// unprocessed.
void ScriptParameterWidget::hideEvent(QHideEvent *event)
{
    ScriptWidget::hideEvent(event);
    if (m_pending)
        onEval();
}

void ScriptParameterWidget::onColumnValueChanged()
{
    const int index = m_columnValueComboBox->currentIndex();
    // Index 0 is the select prompt and -1 an empty chooser; neither names a column.
    if (index < 1)
        return;
    // The insertion sends textChanged, so onScriptChange commits it and marks it pending just like
    // typed text.
    m_scriptEdit->insertPlainText(m_columnValueComboBox->itemText(index));
    m_scriptEdit->setFocus();
    SignalsBlocker blocker;
    blocker.add(m_columnValueComboBox);
    // Back on the prompt, the same column can be picked again and counts as a change.
    m_columnValueComboBox->setCurrentIndexOrFirst(0);
}
