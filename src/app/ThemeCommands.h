#pragma once

#include "settings/UiOptions.h"

#include <QObject>
#include <QString>

#include "app/WindowPanes.h"

class MainActions;
class QTimer;
class QWidget;
class ViewCommands;

// The interface theme of a main window: light or dark, following the desktop when automatic.
class ThemeCommands : public QObject
{
    Q_OBJECT

public:
    // window: the window whose actions and widgets take the theme's icons. The theme is applied
    // before the window makes its panes: they are handed over once made (setThemedPanes).
    ThemeCommands(QWidget *window, MainActions *actions);

    // The panes, and the view commands' find window, that take the theme's icons.
    void setThemedPanes(const WindowPanes &panes, ViewCommands *view);
    void connectCommands();
    // Applies the effective interface theme: the dark style sheet or none, and every themed icon
    // again from the matching set.
    void applyUiTheme();
    void updateThemeIcons();
    // The theme last applied: Automatic before the first application, then Light or Dark.
    UiTheme appliedUiTheme() const { return m_uiTheme; }
    // A theme is being applied now (its style reaches every widget).
    bool isChangingUiTheme() const { return m_changingUiTheme; }
    // The clock that follows the desktop's theme.
    QTimer *uiThemeTimer() const { return m_uiThemeTimer; }

public slots:
    void onToggleUITheme();
    void onUpdateUITheme();

private:
    QWidget *m_window;
    MainActions *m_actions;
    WindowPanes m_panes;
    ViewCommands *m_view = nullptr;
    UiTheme m_uiTheme = UiTheme::Automatic;
    bool m_changingUiTheme = false;
    QTimer *m_uiThemeTimer = nullptr;
};
