// Themed icons: the name of each icon is kept on the widget that shows it, as a dynamic property,
// so that the walk of rethemeIcons finds every one under a window without a list kept beside it.
#include "widgets/ThemedIcons.h"

#include "widgets/FilterEdit.h"
#include "widgets/InterfaceHelpers.h"

#include <QAbstractButton>
#include <QIcon>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace {

const char iconProperty[] = "themedIconName";
const char tabIconProperty[] = "themedTabIconName";
const char darkSheetProperty[] = "darkThemeStyleSheet";

QIcon iconOrNone(const QString &name)
{
    return name.isEmpty() ? QIcon() : themedIcon(name);
}

void applyDarkThemeStyleSheet(QWidget *widget, const QString &sheet)
{
    const QString wanted = uiTheme() == UiTheme::Dark ? sheet : QString();
    // Setting a sheet polishes the widget and all its children again.
    if (widget->styleSheet() != wanted)
        widget->setStyleSheet(wanted);
}

void rethemeTabs(QTabWidget *tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        if (page && page->property(tabIconProperty).isValid())
            tabs->setTabIcon(i, iconOrNone(themedTabIconName(page)));
    }
}

} // namespace

void setThemedIcon(QAbstractButton *button, const QString &name)
{
    button->setProperty(iconProperty, name);
    button->setIcon(iconOrNone(name));
}

void setThemedTabIcon(QTabWidget *tabs, QWidget *page, const QString &name)
{
    page->setProperty(tabIconProperty, name);
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabIcon(index, iconOrNone(name));
}

void setDarkThemeStyleSheet(QWidget *widget, const QString &sheet)
{
    widget->setProperty(darkSheetProperty, sheet);
    applyDarkThemeStyleSheet(widget, sheet);
}

QString themedIconName(const QAbstractButton *button)
{
    return button->property(iconProperty).toString();
}

QString themedTabIconName(const QWidget *page)
{
    return page->property(tabIconProperty).toString();
}

void rethemeIcons(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (button->property(iconProperty).isValid())
                button->setIcon(iconOrNone(themedIconName(button)));
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            rethemeTabs(tabs);
        // Every search box is styled when it is made.
        if (auto *search = qobject_cast<FilterEdit *>(widget))
            styleSearchLineEdit(search);
        const QVariant sheet = widget->property(darkSheetProperty);
        if (sheet.isValid())
            applyDarkThemeStyleSheet(widget, sheet.toString());
    }
}
