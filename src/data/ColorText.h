#pragma once

#include <QColor>
#include <QString>

#include <functional>

// The text form in which colours are stored in the settings, and whether the desktop asks for a dark
// theme (the default colour scheme and the automatic interface theme follow it).

// "r<US>g<US>b" in decimal, U+001F between the parts; alpha is not stored. Invalid colours give "".
QString colorToText(const QColor &color);
// The opaque colour of a stored text. Empty parts are dropped; fewer than three parts give an invalid
// colour, a part that is not a number reads as 0, further parts are ignored.
QColor textToColor(const QString &text);

// Whether the desktop uses a dark theme. The environment variable MIROVANE_THEME ("dark" or "light")
// decides when set; otherwise the lightness of the application palette's window colour (light when
// there is no GUI). Asked anew on every call.
bool systemUsesDarkTheme();
// Dark themes are always available here.
bool systemSupportsDarkTheme();

// Replaces the probe behind systemUsesDarkTheme (tests); an empty function restores the default.
void setDarkThemeProbe(std::function<bool()> probe);
