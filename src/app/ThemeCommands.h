#pragma once

#include "settings/UiOptions.h"

#include <QObject>
#include <QString>

class MainWindow;
class QTimer;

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
    MainWindow *m_window;
    UiTheme m_uiTheme = UiTheme::Automatic;
    bool m_changingUiTheme = false;
    QTimer *m_uiThemeTimer = nullptr;
};
