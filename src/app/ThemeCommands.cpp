/*
 * Switches the whole application between a dark style sheet and no style sheet, and redraws the
 * window's icons to match. A user toggle and a repeating timer both end in applyUiTheme(), which
 * sets the style, refreshes the icons and only then records the theme as applied. The timer
 * compares that record with the effective theme, so an unchanged theme costs one comparison per
 * tick. Panes arrive after construction, and null ones are passed over.
 */
#include "app/ThemeCommands.h"

#include "app/MainActions.h"
#include "app/ViewCommands.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "app/HowDoIButton.h"
#include "app/LogPane.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "data/ColorText.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"

namespace {

const int themeCheckIntervalMs = 5000;

} // namespace

ThemeCommands::ThemeCommands(QWidget *window, MainActions *actions)
    : QObject(window)
    , m_window(window)
    , m_actions(actions)
{
}

// Until this has run there is no view and so no find window to refresh; a theme applied earlier
// still reaches the style sheet and the actions' icons.
void ThemeCommands::setThemedPanes(const WindowPanes &panes, ViewCommands *view)
{
    m_panes = panes;
    m_view = view;
}

void ThemeCommands::connectCommands()
{
    connect(m_actions->toggleThemeAction(), &QAction::triggered, this, &ThemeCommands::onToggleUITheme);
    m_actions->toggleThemeAction()->setEnabled(systemSupportsDarkTheme());
    m_uiThemeTimer = new QTimer(m_window);
    m_uiThemeTimer->setObjectName(QStringLiteral("m_uiThemeTimer"));
    m_uiThemeTimer->setInterval(themeCheckIntervalMs);
    connect(m_uiThemeTimer, &QTimer::timeout, this, &ThemeCommands::onUpdateUITheme);
    m_uiThemeTimer->start();
}

// Sets the flag for the whole change, so that a timer tick arriving meanwhile does not start a
// second one.
void ThemeCommands::applyUiTheme()
{
    m_changingUiTheme = true;
    // Lives to the end of the function, so it covers the style change and the icon refresh in both
    // branches.
    const ItemPane::DeferredDrops deferredDrops(m_panes.itemPane);
    if (uiTheme() == UiTheme::Dark) {
        QFile file(QStringLiteral(":qdarkstyle/style.qss"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
        else
            qWarning("Unable to set dark stylesheet, file not found");
        updateThemeIcons();
        // Recorded even when the style file could not be opened; otherwise each timer tick would
        // try again and repeat the warning.
        m_uiTheme = UiTheme::Dark;
    } else {
        qApp->setStyleSheet(QString());
        updateThemeIcons();
        m_uiTheme = UiTheme::Light;
    }
    m_changingUiTheme = false;
}

void ThemeCommands::updateThemeIcons()
{
    UpdateBlocker blocker(m_window);
    // Every action that shows an icon carries the icon's base name.
    const QList<QAction *> actions = m_window->findChildren<QAction *>();
    for (QAction *action : actions) {
        const QString name = action->property("iconName").toString();
        if (!name.isEmpty())
            action->setIcon(themedIcon(name + QLatin1String("@2x.png")));
    }
    if (m_panes.actionPane)
        m_panes.actionPane->updateIcons();
    if (m_panes.itemPane)
        m_panes.itemPane->updateTheme();
    if (m_panes.logPane)
        m_panes.logPane->updateIcons();
    if (m_panes.statusBar)
        m_panes.statusBar->updateIcons();
    if (m_panes.howDoIButton)
        m_panes.howDoIButton->updateIcon();
    if (FindItemsDialog *find = m_view ? m_view->findItemsDialog() : nullptr)
        find->updateTheme();
    if (m_panes.graphPane)
        m_panes.graphPane->viewport()->update();
    hideBalloonTip();
}

void ThemeCommands::onToggleUITheme()
{
    // The toggle always leaves Automatic: the desktop is no longer followed until the user
    // chooses Automatic again.
    Settings::current()->setUiTheme(m_uiTheme == UiTheme::Dark ? UiTheme::Light : UiTheme::Dark);
    // Has to come before the tip below: updateThemeIcons() ends by hiding any balloon tip.
    applyUiTheme();
    showBalloonTipOnce(m_window, nullptr, QStringLiteral("top_center_pane_colors"), tr("Center pane colors"),
                       tr("You can change the Center pane colors in the 'Colors' tab of the 'Preferences' window."),
                       QString(), 20000, true, true, false);
}

void ThemeCommands::onUpdateUITheme()
{
    // A tick skipped here is not lost: the themes still differ at the next tick, which then
    // applies the change.
    if (QApplication::activeModalWidget() || m_changingUiTheme)
        return;
    if (uiTheme() != m_uiTheme)
        applyUiTheme();
}
