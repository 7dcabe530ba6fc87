#pragma once

#include <QWidget>

class HelpButton;
class HoverButton;

// A button of the left pane that adds an item: a wide button with the action's text and a small
// "?" button beside it for the action's help topic. The tooltip names the shortcut.
class ActionButton : public QWidget
{
    Q_OBJECT

public:
    // The tooltip text may hold "%1" for the shortcut; an empty shortcut sets none.
    ActionButton(QWidget *parent, const QString &text, const QString &toolTip, const QString &helpTopic,
                 const QString &shortcut);

    // The tooltip of both buttons; sets the main button's shortcut on the way.
    virtual QString toolTipText();
    static QString moreDetailsHint();

    QString text() const;
    // Only the main button: the help stays available.
    void setEnabled(bool enabled);
    void updateToolTip();
    // Tooltips and the "?" icon again, after a theme change.
    void updateIcons();

    HoverButton *mainButton() const { return m_button; }
    HelpButton *helpButton() const { return m_helpButton; }

signals:
    void clicked();
    void hoverStatusChange(bool on);

protected:

private:
    HoverButton *m_button = nullptr;
    HelpButton *m_helpButton = nullptr;
    QString m_toolTip;
    QString m_shortcut;
};
