/*
 * Puts a column of three tool buttons beside a text view and keeps the buttons in step with it.
 * Clicks go straight to the slots of the text view; its copyAvailable and textChanged signals come
 * back to switch the buttons on or off. Messages enter through appendMessage, and each resize
 * event is passed on as sizeChange.
 */
#include "app/LogPane.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/LogTextEdit.h"
#include "widgets/InterfaceHelpers.h"

LogPane::LogPane(QWidget *parent)
    : QWidget(parent)
    , m_clearButton(new QToolButton(this))
    , m_selectAllButton(new QToolButton(this))
    , m_copyButton(new QToolButton(this))
    , m_text(new LogTextEdit(this))
{
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    setSizePolicy(policy);

    // The texts show only while the theme's icons are missing.
    m_clearButton->setText(tr("Clear"));
    m_selectAllButton->setText(tr("Select all"));
    m_copyButton->setText(tr("Copy"));
    m_clearButton->setToolTip(tr("Clear all text in the log."));
    m_selectAllButton->setToolTip(tr("Select all text in the log"));
    m_copyButton->setToolTip(tr("Copy selected text in the log to the clipboard."));
    updateIcons();

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_selectAllButton);
    buttons->addWidget(m_copyButton);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_text);

    connect(m_clearButton, &QToolButton::clicked, m_text, &LogTextEdit::clear);
    connect(m_selectAllButton, &QToolButton::clicked, m_text, &LogTextEdit::selectAll);
    connect(m_copyButton, &QToolButton::clicked, m_text, &LogTextEdit::copy);
    connect(m_text, &LogTextEdit::copyAvailable, this, &LogPane::onUpdateCopyStatus);
    connect(m_text, &LogTextEdit::textChanged, this, &LogPane::onUpdateSelectClearStatus);

    // The signals fire only on a change, so the state for an empty view without a selection is set
    // by hand here.
    m_copyButton->setEnabled(false);
    onUpdateSelectClearStatus();
}

QSize LogPane::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // The width still comes from the layout. With the Minimum policy set in the constructor, a
    // surrounding layout treats the 200 as the least height.
    hint.setHeight(200);
    return hint;
}

void LogPane::appendMessage(const QString &message)
{
    m_text->appendAndScrollToEnd(message);
}

void LogPane::clear()
{
    // The buttons need no call here: emptying the text raises textChanged, which disables Clear
    // and Select all.
    m_text->clear();
}

void LogPane::updateIcons()
{
    m_clearButton->setIcon(themedIcon(QStringLiteral("cancel@2x.png")));
    m_selectAllButton->setIcon(themedIcon(QStringLiteral("page-text@2x.png")));
    m_copyButton->setIcon(themedIcon(QStringLiteral("clipboard-arrow-right-circle_2@2x.png")));
}

void LogPane::onUpdateCopyStatus(bool on)
{
    m_copyButton->setEnabled(on);
}

void LogPane::onUpdateSelectClearStatus()
{
    const bool hasText = !m_text->document()->isEmpty();
    m_clearButton->setEnabled(hasText);
    m_selectAllButton->setEnabled(hasText);
}

void LogPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sent after the base class has handled the event; the widget already has its new size by
    // then.
    emit sizeChange();
}
