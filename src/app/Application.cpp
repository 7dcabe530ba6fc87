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
#include "app/MainWindow.h"
#include "app/Prompter.h"
#include "charts/ChartHost.h"
#include "data/InterfaceHelpers.h"
#include "data/WaitCursor.h"
#include "graph/MaxMemoryException.h"
#include "settings/Colors.h"
#include "transforms/other/UnitTables.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <cstdlib>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int memoryReserveBytes = 256 * 1024;

const char *const supportAddress = "support@mirovane.example";

// Charts learn the document and the auto-run state from the main window, when there is one.
class MainWindowChartHost : public ChartHost
{
public:
    QString documentPath() const override
    {
        const MainWindow *window = findMainWindow();
        return window ? window->documentPath() : QString();
    }
    bool isAutoRunOn() const override
    {
        const MainWindow *window = findMainWindow();
        return window && window->isAutoRun();
    }

private:
    static const MainWindow *findMainWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(widget))
                return window;
        }
        return nullptr;
    }
};

MainWindowChartHost chartHost;

struct Folders
{
    QString doc;
    QString data;
    QString output;
};

Folders &folders()
{
    static Folders value;
    return value;
}

Application::FatalErrorHandler &fatalErrorHandler()
{
    static Application::FatalErrorHandler handler;
    return handler;
}

// The folder of the path, or the Documents folder when it does not exist, with a closing separator.
QString folderToRemember(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    folder = QDir::toNativeSeparators(folder);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QDir::separator();
    return folder;
}

// The user's own temporary folder (mode 0700), under the runtime folder when there is one; other
// users cannot plant or read files there.
QString privateTempFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath();
    const QString folder = QDir(base).filePath(QStringLiteral("mirovane-%1").arg(::getuid()));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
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
    Settings::setCurrent(QFile::exists(iniPath) ? new Settings(iniPath) : new Settings());

    m_colors = std::make_unique<Colors>();
    buildUnitMap();
    m_prompter = std::make_unique<GuiPrompter>();
    Prompter::setCurrent(m_prompter.get());
    ChartHost::setCurrent(&chartHost);
}

Application::~Application()
{
    m_memoryReserve.reset();
    if (Prompter::current() == m_prompter.get())
        Prompter::setCurrent(nullptr);
    if (ChartHost::current() == &chartHost)
        ChartHost::setCurrent(nullptr);
    Settings::setCurrent(nullptr);
    m_colors.reset();
    m_transforms.reset();
    // A file that cannot be deleted is left.
    for (const QString &path : qAsConst(m_temporaryFiles))
        QFile::remove(path);
}

const TransformRegistry &Application::transformRegistry()
{
    if (Application *app = instance()) {
        if (!app->m_transforms)
            app->m_transforms = std::make_unique<TransformRegistry>(TransformRegistry::withAllKinds());
        return *app->m_transforms;
    }
    static const TransformRegistry fallback = TransformRegistry::withAllKinds();
    return fallback;
}

const Transform *Application::transformPrototype(const QString &typeName)
{
    return transformRegistry().find(typeName);
}

QString Application::programFolder()
{
    QString folder = QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

QString Application::lastDocDir()
{
    return folders().doc;
}

QString Application::lastDataDir()
{
    return folders().data;
}

QString Application::lastOutputDir()
{
    return folders().output;
}

void Application::setLastDocDir(const QString &path)
{
    folders().doc = folderToRemember(path);
}

void Application::setLastDataDir(const QString &path)
{
    folders().data = folderToRemember(path);
}

void Application::setLastOutputDir(const QString &path)
{
    folders().output = folderToRemember(path);
}

QString Application::newTempFilePath(const QString &suffix)
{
    const QDir folder(privateTempFolder());
    for (int n = 1;; ++n) {
        const QString path = QDir::toNativeSeparators(
            folder.filePath(QStringLiteral("mirovane_%1.%2").arg(n).arg(suffix)));
        if (QFileInfo::exists(path))
            continue;
        if (Application *app = instance()) {
            if (app->m_temporaryFiles.contains(path))
                continue;
            app->m_temporaryFiles.append(path);
        }
        return path;
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        endAfterCurrentException();
    }
    return true;
}

int Application::endAfterCurrentException()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        std::abort();
    } catch (const MaxMemoryException &) {
        endAfterException(1, QStringLiteral("Maximum memory exceeded"),
                          QStringLiteral("%1 has exceeded the memory allocation set in 'Preferences' and will close.")
                              .arg(QStringLiteral("Mirovane")));
        return 1;
    } catch (const std::exception &e) {
        endAfterException(2, QStringLiteral("exception: %1").arg(QString::fromLocal8Bit(e.what())),
                          QStringLiteral("%1 has to close due to an exception. Please contact support at %2.")
                              .arg(QStringLiteral("Mirovane"), QLatin1String(supportAddress)));
        return 2;
    } catch (...) {
        endAfterException(3, QStringLiteral("exception"),
                          QStringLiteral("%1 has to close. Please contact support at %2.")
                              .arg(QStringLiteral("Mirovane"), QLatin1String(supportAddress)));
        return 3;
    }
}

void Application::endAfterException(int code, const QString &warning, const QString &message)
{
    releaseMemoryReserve();
    MainWindow *window = mainWindow();
    if (window)
        window->clearAllData();
    qWarning("%s", qPrintable(warning));
    if (fatalErrorHandler())
        fatalErrorHandler()(message);
    else if (window && window->isCommandLineMode())
        window->reportError(message);
    else
        showCriticalBox(nullptr, message);
    QCoreApplication::exit(code);
}

void Application::setFatalErrorHandler(FatalErrorHandler handler)
{
    fatalErrorHandler() = std::move(handler);
}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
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
    copySettings(*Settings::current(), *portable);
    Settings::setCurrent(portable.release());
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
    copySettings(*Settings::current(), *native);
    // The ini file is the only copy until the native store has the keys for certain.
    native->sync();
    if (native->status() != QSettings::NoError)
        return false;
    Settings::setCurrent(native.release());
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
