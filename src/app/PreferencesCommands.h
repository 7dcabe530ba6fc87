#pragma once

#include <QObject>

#include "app/WindowPanes.h"

class DocumentSession;
class MainActions;
class QWidget;
class ThemeCommands;

// Edit > Preferences and Edit > Locale of a main window: the dialogs, and what the window shows
// again after the preferences changed (tool bar icons, fonts, colours, theme, memory limit).
class PreferencesCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the dialogs. theme applies a theme the preferences changed.
    PreferencesCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes,
                        ThemeCommands *theme);
    // Connects Edit > Preferences and Edit > Locale to the commands.
    void connectCommands();

public slots:
    void onEditPreferences();
    void onEditLocale();

signals:
    // The left pane's buttons changed colour: they are drawn again for the selection.
    void leftPaneButtonsRestyled();

private:
    // What the main window shows of the preferences, as it was before the dialog opened.
    struct PreferencesSnapshot;
    // Applies what the accepted Preferences dialog changed, against the values before it opened.
    void applyChangedPreferences(const PreferencesSnapshot &before);

    QWidget *m_window;
    DocumentSession *m_session;
    MainActions *m_actions;
    WindowPanes m_panes;
    ThemeCommands *m_theme;
};
