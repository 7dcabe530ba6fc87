/*
 * Puts a wide text button and a help button side by side and passes the wide one's clicks and
 * hover changes on as its own signals. updateIcons leads through updateToolTip to toolTipText,
 * which also sets the shortcut, so the shortcut takes effect only once that chain has run; the
 * constructor runs it last.
 */
#include "widgets/ActionButton.h"

#include <QHBoxLayout>
#include <QKeySequence>

#include "widgets/InterfaceHelpers.h"
#include "widgets/HelpButton.h"
#include "widgets/HoverButton.h"

ActionButton::ActionButton(QWidget *parent, const QString &text, const QString &toolTip, const QString &helpTopic,
                           const QString &shortcut)
    : QWidget(parent), m_toolTip(toolTip), m_shortcut(shortcut)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new HoverButton(text, this);
    m_helpButton = new HelpButton(this, helpTopic);
    layout->addWidget(m_button);
    layout->addWidget(m_helpButton);
    connect(m_button, &HoverButton::hoverStatusChange, this, &ActionButton::hoverStatusChange);
    connect(m_button, &HoverButton::clicked, this, &ActionButton::clicked);
    // During construction the virtual toolTipText resolves to this class's version; a subclass's
    // override is used from the next updateToolTip on.
    updateIcons();
}

QString ActionButton::moreDetailsHint()
{
    return tr("\nClick the ? button for more details.");
}

QString ActionButton::toolTipText()
{
    QString text = m_toolTip;
    if (!m_shortcut.isEmpty()) {
        const QKeySequence sequence(m_shortcut);
        m_button->setShortcut(sequence);
        // A plain replace leaves a text without "%1" unchanged.
        text.replace(QLatin1String("%1"), sequence.toString(QKeySequence::NativeText));
    }
    return text + moreDetailsHint();
}

QString ActionButton::text() const
{
    return m_button->text();
}

void ActionButton::setEnabled(bool enabled)
{
    m_button->setEnabled(enabled);
}

void ActionButton::updateToolTip()
{
    const QString text = toolTipText();
    m_button->setToolTip(text);
    m_helpButton->setToolTip(text);
}

void ActionButton::updateIcons()
{
    updateToolTip();
    m_helpButton->setIcon(themedIcon(QStringLiteral("question-mark-button@2x.png")));
}
