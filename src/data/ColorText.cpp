/*
 * Turns colours into settings text and back, and answers whether the desktop is dark through a
 * replaceable probe held in one function static.
 */
#include "data/ColorText.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

namespace {

const QChar separator(0x1F);

std::function<bool()> &darkThemeProbe()
{
    static std::function<bool()> probe;
    return probe;
}

bool defaultDarkThemeProbe()
{
    // Case and surrounding spaces do not matter; a value other than the two falls through to the
    // palette.
    const QString overrideValue = qEnvironmentVariable("MIROVANE_THEME").trimmed().toLower();
    if (overrideValue == QLatin1String("dark"))
        return true;
    if (overrideValue == QLatin1String("light"))
        return false;
    // The palette belongs to a GUI application, so without one the answer is light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

QString colorToText(const QColor &color)
{
    if (!color.isValid())
        return QString();
    return QStringLiteral("%1%2%3%4%5")
        .arg(color.red())
        .arg(separator)
        .arg(color.green())
        .arg(separator)
        .arg(color.blue());
}

QColor textToColor(const QString &text)
{
    if (text.isEmpty())
        return QColor();
    const QStringList parts = text.split(separator, Qt::SkipEmptyParts);
    // Since empty parts are dropped, a text with an empty middle part has two left and is refused
    // rather than read with shifted components.
    if (parts.size() < 3)
        return QColor();
    const int red = parts.at(0).toInt();
    const int green = parts.at(1).toInt();
    const int blue = parts.at(2).toInt();
    const auto valid = [](int c) { return c >= 0 && c <= 255; };
    // One component outside 0 to 255 makes the whole colour invalid.
    if (!valid(red) || !valid(green) || !valid(blue))
        return QColor();
    return QColor(red, green, blue, 255);
}

bool systemUsesDarkTheme()
{
    const std::function<bool()> &probe = darkThemeProbe();
    return probe ? probe() : defaultDarkThemeProbe();
}

bool systemSupportsDarkTheme()
{
    return true;
}

void setDarkThemeProbe(std::function<bool()> probe)
{
    darkThemeProbe() = std::move(probe);
}
