#pragma once

#include <QObject>
#include <QString>

class MainWindow;

// The interface theme of a main window (light or dark, following the desktop when automatic) and
// the Preferences and Locale commands of the Edit menu.
class ThemeCommands : public QObject
{
    Q_OBJECT

public:
    explicit ThemeCommands(MainWindow *window);

    void connectCommands();
    // Applies the effective interface theme: the dark style sheet or none, and every themed icon
    // again from the matching set.
    void applyUiTheme();
    void updateThemeIcons();

public slots:
    void onToggleUITheme();
    void onUpdateUITheme();

private:
    MainWindow *m_window;
};
