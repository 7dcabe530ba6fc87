#include "app/Application.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <algorithm>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextCodec>

#include "app/GuiPrompter.h"
#include "app/Prompter.h"
#include "data/WaitCursor.h"
#include "settings/Colors.h"
#include "transforms/other/UnitTables.h"
#include "settings/Settings.h"

namespace {

const int memoryReserveBytes = 256 * 1024;

Settings *s_settings = nullptr;
bool s_cleanupRegistered = false;
QTemporaryDir *s_scratchDir = nullptr;

void deleteSettings()
{
    delete s_settings;
    s_settings = nullptr;
    delete s_scratchDir;
    s_scratchDir = nullptr;
}

void registerCleanup()
{
    if (s_cleanupRegistered)
        return;
    s_cleanupRegistered = true;
    qAddPostRoutine(deleteSettings);
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_memoryReserve(new char[memoryReserveBytes])
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_defaultFont = computeDefaultFont();
    setAttribute(Qt::AA_UseHighDpiPixmaps);
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Portable mode is chosen by placing the ini file beside the program; it is never created here.
    const QString iniPath = portableIniPath();
    setSettings(QFile::exists(iniPath) ? new Settings(iniPath) : new Settings());

    m_colors = std::make_unique<Colors>();
    buildUnitMap();
    m_prompter = std::make_unique<GuiPrompter>();
    Prompter::setCurrent(m_prompter.get());
}

Application::~Application()
{
    if (Prompter::current() == m_prompter.get())
        Prompter::setCurrent(nullptr);
    deleteSettings();
}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

Settings *Application::settings()
{
    if (!s_settings) {
        // Only programs without an Application get here (tests, benchmarks): they work on a scratch
        // store of their own, empty at start and removed at exit, so that no run sees another's flags.
        // The folder is private to the user (created 0700 with a unique name).
        if (!s_scratchDir)
            s_scratchDir = new QTemporaryDir;
        s_settings = new Settings(s_scratchDir->filePath(QStringLiteral("mirovane.ini")));
        registerCleanup();
    }
    return s_settings;
}

void Application::setSettings(Settings *settings)
{
    if (settings == s_settings)
        return;
    Settings *old = s_settings;
    s_settings = settings;
    delete old;
    registerCleanup();
}

QString Application::portableIniPath()
{
    return QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("mirovane.ini")));
}

bool Application::switchToPortableSettings()
{
    return switchToPortableSettings(portableIniPath());
}

bool Application::switchToPortableSettings(const QString &iniPath)
{
    WaitCursor waitCursor;
    auto portable = std::make_unique<Settings>(iniPath);
    if (!portable->isWritable())
        return false;
    copySettings(*settings(), *portable);
    setSettings(portable.release());
    return true;
}

bool Application::switchToNativeSettings()
{
    return switchToNativeSettings(portableIniPath());
}

bool Application::switchToNativeSettings(const QString &iniPath)
{
    WaitCursor waitCursor;
    auto native = std::make_unique<Settings>();
    copySettings(*settings(), *native);
    // The ini file is the only copy until the native store has the keys for certain.
    native->sync();
    if (native->status() != QSettings::NoError)
        return false;
    setSettings(native.release());
    QFile::remove(iniPath);
    return true;
}

void Application::copySettings(QSettings &from, QSettings &to)
{
    const QStringList keys = from.allKeys();
    for (const QString &key : keys)
        to.setValue(key, from.value(key, QVariant()));
}

QFont Application::computeDefaultFont()
{
    QFont font = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
        : QFont();
    if (font.pointSizeF() > 0 && font.pointSizeF() < 10)
        font.setPointSizeF(font.pointSizeF() + 1);
    return font;
}

QFont Application::defaultFont()
{
    if (Application *app = instance())
        return app->m_defaultFont;
    return computeDefaultFont();
}

QFont Application::monospaceFont()
{
    QFont font = defaultFont();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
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

Colors *Application::colors() const
{
    return m_colors.get();
}

void Application::releaseMemoryReserve()
{
    m_memoryReserve.reset();
}

QStringList Application::codecNames()
{
    static const QStringList names = [] {
        QStringList list;
        QSet<QByteArray> covered;
        const QList<QByteArray> available = QTextCodec::availableCodecs();
        for (const QByteArray &name : available) {
            if (covered.contains(name))
                continue;
            list.append(QString::fromLatin1(name));
            covered.insert(name);
            if (QTextCodec *codec = QTextCodec::codecForName(name)) {
                covered.insert(codec->name());
                const QList<QByteArray> aliases = codec->aliases();
                for (const QByteArray &alias : aliases)
                    covered.insert(alias);
            }
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}
