#pragma once

#include <QString>

class QAbstractButton;
class QTabWidget;
class QWidget;

// Icons that follow the theme. A widget given its icon through these functions keeps the icon's
// name, so that one walk over a window (rethemeIcons) takes every icon in it again from the set of
// the theme in force: its buttons, its tabs, its search boxes and the windows it opened, whichever
// editor or dialog made them. A themed icon set with setIcon alone keeps the theme it was made in.

// The button shows themedIcon(name), now and after each rethemeIcons over it.
void setThemedIcon(QAbstractButton *button, const QString &name);
// The tab of page shows themedIcon(name); an empty name shows no icon.
void setThemedTabIcon(QTabWidget *tabs, QWidget *page, const QString &name);
// The widget carries the style sheet in the dark theme only, and the platform's look in the light one.
void setDarkThemeStyleSheet(QWidget *widget, const QString &sheet);

// The name given to the button with setThemedIcon; empty when it has none.
QString themedIconName(const QAbstractButton *button);
// The name given to the tab of page with setThemedTabIcon; empty when it has none.
QString themedTabIconName(const QWidget *page);

// Gives root and every widget under it, child windows included, its themed icons and search boxes
// anew from the set of the theme in force.
void rethemeIcons(QWidget *root);
