#pragma once

#include <QObject>

class MainWindow;

// Edit > Preferences and Edit > Locale of a main window: the dialogs, and what the window shows
// again after the preferences changed (tool bar icons, fonts, colours, theme, memory limit).
class PreferencesCommands : public QObject
{
    Q_OBJECT

public:
    explicit PreferencesCommands(MainWindow *window);

public slots:
    void onEditPreferences();
    void onEditLocale();

private:
    // What the main window shows of the preferences, as it was before the dialog opened.
    struct PreferencesSnapshot;
    // Applies what the accepted Preferences dialog changed, against the values before it opened.
    void applyChangedPreferences(const PreferencesSnapshot &before);

    MainWindow *m_window;
};
