#include "settings/Fonts.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

QFont defaultInterfaceFont()
{
    // The system font does not change while the program runs, so it is asked for once.
    static const QFont cached = [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (font.pointSizeF() > 0 && font.pointSizeF() < 10)
            font.setPointSizeF(font.pointSizeF() + 1);
        return font;
    }();
    return hasGuiApplication() ? cached : QFont();
}

QFont defaultMonospaceFont()
{
    QFont font = defaultInterfaceFont();
    if (!hasGuiApplication())
        return font;
    // A family that is not installed reads back unchanged from QFont, so ask the font database.
    const QString preferred = QStringLiteral("Consolas");
    if (QFontDatabase().families().contains(preferred))
        font.setFamily(preferred);
    else
        font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    font.setStyleHint(QFont::Monospace);
    return font;
}
