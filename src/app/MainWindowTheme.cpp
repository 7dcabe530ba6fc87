/*
 * Keeps the window's look in step with the chosen theme. A toggle by the user and a repeating
 * timer both lead to applyUiTheme, which sets the application's style sheet, has the icons
 * reloaded and records the result in m_uiTheme. The timer compares that record with the theme
 * wanted now and applies only a difference. A flag keeps the timer's check out while a change is
 * under way.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>

#include "app/HowDoIButton.h"
#include "app/LogPane.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "graph/GraphScene.h"
#include "canvas/ItemPane.h"
#include "data/ColorText.h"
#include "data/UpdateBlocker.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"

namespace {

const int themeCheckIntervalMs = 5000;

} // namespace

// Meant to run once per window, as a second call would connect the commands twice and start
// another timer. The toggle is enabled only where a dark theme is supported.
void MainWindow::connectPreferencesCommands()
{
    connect(m_editPreferencesAction, &QAction::triggered, this, &MainWindow::onEditPreferences);
    connect(m_editLocaleAction, &QAction::triggered, this, &MainWindow::onEditLocale);
    connect(m_viewToggleThemeAction, &QAction::triggered, this, &MainWindow::onToggleUITheme);
    m_viewToggleThemeAction->setEnabled(systemSupportsDarkTheme());
    m_uiThemeTimer = new QTimer(this);
    m_uiThemeTimer->setObjectName(QStringLiteral("m_uiThemeTimer"));
    m_uiThemeTimer->setInterval(themeCheckIntervalMs);
    connect(m_uiThemeTimer, &QTimer::timeout, this, &MainWindow::onUpdateUITheme);
    m_uiThemeTimer->start();
}

void MainWindow::applyUiTheme()
{
    // Stays set until the end, so a timer tick handled in the middle of the change does not start
    // a second one.
    m_changingUiTheme = true;
    const ItemPane::DeferredDrops deferredDrops(m_itemPane);
    if (uiTheme() == UiTheme::Dark) {
        QFile file(QStringLiteral(":qdarkstyle/style.qss"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
        else
            qWarning("Unable to set dark stylesheet, file not found");
        updateThemeIcons();
        m_uiTheme = UiTheme::Dark;
    } else {
        qApp->setStyleSheet(QString());
        updateThemeIcons();
        m_uiTheme = UiTheme::Light;
    }
    m_changingUiTheme = false;
}

// The parts of the window are tested one by one, so the method also works while some of them do
// not exist.
void MainWindow::updateThemeIcons()
{
    UpdateBlocker blocker(this);
    // Every action that shows an icon carries the icon's base name.
    const QList<QAction *> actions = findChildren<QAction *>();
    for (QAction *action : actions) {
        const QString name = action->property("iconName").toString();
        if (!name.isEmpty())
            action->setIcon(themedIcon(name + QLatin1String("@2x.png")));
    }
    if (m_actionPane)
        m_actionPane->updateIcons();
    if (m_itemPane)
        m_itemPane->updateTheme();
    if (m_logPane)
        m_logPane->updateIcons();
    if (m_howDoIButton)
        m_howDoIButton->updateIcon();
    if (m_statusBar)
        m_statusBar->updateIcons();
    if (m_howDoIButton)
        m_howDoIButton->updateIcon();
    if (m_findItemsDialog)
        m_findItemsDialog->updateTheme();
    if (m_graphPane)
        m_graphPane->viewport()->update();
    hideBalloonTip();
}

void MainWindow::onToggleUITheme()
{
    // The toggle always leaves Automatic: the desktop is no longer followed until the user
    // chooses Automatic again.
    Settings::current()->setUiTheme(m_uiTheme == UiTheme::Dark ? UiTheme::Light : UiTheme::Dark);
    applyUiTheme();
    showBalloonTipOnce(this, nullptr, QStringLiteral("top_center_pane_colors"), tr("Center pane colors"),
                       tr("You can change the Center pane colors in the 'Colors' tab of the 'Preferences' window."),
                       QString(), 20000, true, true, false);
}

// While a modal dialog is open the check is skipped, not lost: a later tick finds the same
// difference and applies it.
void MainWindow::onUpdateUITheme()
{
    if (QApplication::activeModalWidget() || m_changingUiTheme)
        return;
    if (uiTheme() != m_uiTheme)
        applyUiTheme();
}
