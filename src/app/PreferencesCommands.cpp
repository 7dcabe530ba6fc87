#include "app/PreferencesCommands.h"

#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/ThemeCommands.h"
#include "document/DocumentSession.h"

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

PreferencesCommands::PreferencesCommands(MainWindow *window)
    : QObject(window)
    , m_window(window)
{
}

void PreferencesCommands::onEditLocale()
{
    if (m_window->scene()->isRunning())
        return;
    QPointer<LocaleDialog> dialog = new LocaleDialog(m_window, QLocale());
    const int result = dialog->exec();
    if (!dialog)
        return;
    const QLocale chosen = dialog->locale();
    delete dialog;
    if (result == QDialog::Accepted)
        m_window->session()->applyLocale(chosen);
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
    if (m_window->scene()->isRunning())
        return;
    const PreferencesSnapshot before = PreferencesSnapshot::take();
    QPointer<PreferencesDialog> dialog = new PreferencesDialog(m_window);
    const int result = dialog->exec();
    delete dialog;
    if (result == QDialog::Accepted)
        applyChangedPreferences(before);
}

void PreferencesCommands::applyChangedPreferences(const PreferencesSnapshot &before)
{
    // The store may have moved while the dialog was open: ask for it anew.
    const PreferencesSnapshot now = PreferencesSnapshot::take();
    if (now.iconSize != before.iconSize)
        m_window->actions()->applyToolbarIconSize();
    if (now.uiFont != before.uiFont) {
        const ItemPane::DeferredDrops deferredDrops(m_window->itemPane());
        QApplication::setFont(now.uiFont);
    }
    if (now.uiFont != before.uiFont || now.dataFont != before.dataFont || now.dataPadding != before.dataPadding) {
        m_window->itemPane()->setDataFont(now.dataFont);
        // Column widths were fitted to the old font.
        m_window->itemPane()->resizeDataColumns();
    }
    // Custom colours may have changed under an unchanged scheme.
    if (now.colorScheme != before.colorScheme || now.colorScheme == ColorScheme::Custom) {
        m_window->scene()->setBackgroundBrush(Colors::current()->color(ColorRole::Background));
        for (QGraphicsItem *item : m_window->scene()->items())
            item->update();
        m_window->graphPane()->viewport()->update();
        m_window->actionPane()->updateColors();
        m_window->itemPane()->updateItemColors();
    }
    if (now.grayLeftPaneButtons != before.grayLeftPaneButtons)
        m_window->onGraphSelectionChanged();
    if (!qFuzzyCompare(now.maxMemory, before.maxMemory))
        m_window->statusBarWidget()->updateMemoryUsage();
    if (now.uiTheme != before.uiTheme && !QApplication::activeModalWidget() && !m_window->theme()->isChangingUiTheme()
        && uiTheme() != m_window->theme()->appliedUiTheme())
        m_window->theme()->applyUiTheme();
}
