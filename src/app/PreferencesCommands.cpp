/*
 * Runs the Preferences and Locale dialogs and brings the main window in line with what was
 * accepted. For the preferences it takes a snapshot of the settings before the dialog opens and
 * compares it with a second one afterwards, so that unchanged groups cost no refresh. The dialog
 * writes the settings itself; the two snapshots are how this class learns what changed. A chosen
 * locale is handed to the session instead. Neither dialog opens while the scene is running.
 */
#include "app/PreferencesCommands.h"

#include "app/MainActions.h"
#include "app/ThemeCommands.h"
#include "document/DocumentSession.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsItem>
#include <QPointer>

#include "app/Application.h"
#include "app/LocaleDialog.h"
#include "app/PreferencesDialog.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/TransformNode.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

PreferencesCommands::PreferencesCommands(QWidget *window, DocumentSession *session, MainActions *actions,
                                         const WindowPanes &panes, ThemeCommands *theme)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_actions(actions)
    , m_panes(panes)
    , m_theme(theme)
{
}

void PreferencesCommands::connectCommands()
{
    connect(m_actions->preferencesAction(), &QAction::triggered, this, &PreferencesCommands::onEditPreferences);
    connect(m_actions->localeAction(), &QAction::triggered, this, &PreferencesCommands::onEditLocale);
}

void PreferencesCommands::onEditLocale()
{
    if (m_session->scene()->isRunning())
        return;
    // QPointer becomes null if the dialog is destroyed during exec(), for instance together with
    // its parent window; locale() must not be called on it then.
    QPointer<LocaleDialog> dialog = new LocaleDialog(m_window, QLocale());
    const int result = dialog->exec();
    if (!dialog)
        return;
    const QLocale chosen = dialog->locale();
    delete dialog;
    if (result == QDialog::Accepted)
        m_session->applyLocale(chosen);
}

struct PreferencesCommands::PreferencesSnapshot
{
    UiTheme uiTheme;
    IconSize iconSize;
    QFont uiFont;
    QFont dataFont;
    int dataPadding;
    ColorScheme colorScheme;
    bool grayLeftPaneButtons;
    double maxMemory;

    // The values are matched to the members by position, so this list must keep the order of the
    // declarations above.
    static PreferencesSnapshot take()
    {
        const Settings *settings = Settings::current();
        return {settings->uiTheme(),          settings->toolbarIconSize(),
                settings->uiFont(),           settings->dataFont(),
                settings->dataFontVerticalPadding(), settings->colorScheme(),
                settings->grayLeftPaneButtons(), settings->maxMemoryUsage()};
    }
};

void PreferencesCommands::onEditPreferences()
{
    if (m_session->scene()->isRunning())
        return;
    const PreferencesSnapshot before = PreferencesSnapshot::take();
    QPointer<PreferencesDialog> dialog = new PreferencesDialog(m_window);
    const int result = dialog->exec();
    // Nothing is read from the dialog after exec(), so a null pointer needs no test here: deleting
    // it does nothing.
    delete dialog;
    if (result == QDialog::Accepted)
        applyChangedPreferences(before);
}

void PreferencesCommands::applyChangedPreferences(const PreferencesSnapshot &before)
{
    // The store may have moved while the dialog was open: ask for it anew.
    const PreferencesSnapshot now = PreferencesSnapshot::take();
    if (now.iconSize != before.iconSize)
        m_actions->applyToolbarIconSize();
    if (now.uiFont != before.uiFont) {
        // The guard lives to the end of this block and so spans setFont(), which sends font change
        // events to the widgets.
        const ItemPane::DeferredDrops deferredDrops(m_panes.itemPane);
        QApplication::setFont(now.uiFont);
    }
    if (now.uiFont != before.uiFont || now.dataFont != before.dataFont || now.dataPadding != before.dataPadding) {
        m_panes.itemPane->setDataFont(now.dataFont);
        // Column widths were fitted to the old font.
        m_panes.itemPane->resizeDataColumns();
    }
    // Custom colours may have changed under an unchanged scheme.
    if (now.colorScheme != before.colorScheme || now.colorScheme == ColorScheme::Custom) {
        m_session->scene()->setBackgroundBrush(Colors::current()->color(ColorRole::Background));
        for (QGraphicsItem *item : m_session->scene()->items())
            item->update();
        m_panes.graphPane->viewport()->update();
        m_panes.actionPane->updateColors();
        m_panes.itemPane->updateItemColors();
    }
    if (now.grayLeftPaneButtons != before.grayLeftPaneButtons)
        emit leftPaneButtonsRestyled();
    if (!qFuzzyCompare(now.maxMemory, before.maxMemory))
        m_panes.statusBar->updateMemoryUsage();
    // The stored choice may change without the theme in effect changing, so it is also compared
    // with the theme last applied.
    if (now.uiTheme != before.uiTheme && !QApplication::activeModalWidget() && !m_theme->isChangingUiTheme()
        && uiTheme() != m_theme->appliedUiTheme())
        m_theme->applyUiTheme();
}
