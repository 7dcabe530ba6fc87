/*
 * Runs the program around Qt's event loop: it sets the look, holds the seams and a memory reserve,
 * guards the events and moves the preferences between stores. Events pass through notify, which
 * marks keystrokes in text fields as typing for undo and catches what escapes a handler. A caught
 * exception goes to endAfterCurrentException, which either aborts or picks an exit code and a
 * message for endAfterException. The two store switches share one order: fill the new store from
 * the current one, sync it, and make it current only when it reports no error.
 */
#include "app/Application.h"

#include "app/ProgramSeams.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSet>
#include <algorithm>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextCodec>

#include "app/ApplicationContext.h"
#include "document/DocumentSession.h"
#include "graph/MaxMemoryException.h"
#include "graph/UndoScope.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"
#include "transforms/other/UnitTables.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QAbstractSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextEdit>
#include <QtGlobal>

#include <cstdlib>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 262144 bytes, allocated by the constructor and held unused until releaseMemoryReserve or the
// destructor frees them.
const int memoryReserveBytes = 256 * 1024;

const char *const supportAddress = "support@mirovane.example";



// Returned by reference, so setFatalErrorHandler writes to the same object that endAfterException
// calls. It starts empty, and an empty handler means the message box.
Application::FatalErrorHandler &fatalErrorHandler()
{
    static Application::FatalErrorHandler handler;
    return handler;
}

// A key or an input method's text for a field a person types into.
bool isTextFieldKeystroke(const QObject *receiver, const QEvent *event)
{
    // Key releases and other events don't count. QPlainTextEdit is tested beside QTextEdit because
    // neither derives from the other.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod)
        return false;
    return qobject_cast<const QLineEdit *>(receiver) || qobject_cast<const QAbstractSpinBox *>(receiver)
           || qobject_cast<const QPlainTextEdit *>(receiver) || qobject_cast<const QTextEdit *>(receiver);
}



} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_memoryReserve(new char[memoryReserveBytes])
{
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setAttribute(Qt::AA_UseHighDpiPixmaps);
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    m_seams = std::make_unique<ProgramSeams>();
    buildUnitMap();
    // A field left ends its run of typing: typing there again is an undo step of its own.
    connect(this, &QApplication::focusChanged, this,
            [](QWidget *old, QWidget *) { UndoScope::endTyping(old); });
}

Application::~Application()
{
    // The seams go while the QApplication base is still whole. From then on colors() returns null.
    m_memoryReserve.reset();
    m_seams.reset();
}

const TransformRegistry &Application::transformRegistry()
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::transformRegistry();
}

const Transform *Application::transformPrototype(const QString &typeName)
{
    return transformRegistry().find(typeName);
}









bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        // What a keystroke in a text field changes is typing in that field, which Undo takes back
        // as one step with the keystrokes around it.
        if (isTextFieldKeystroke(receiver, event)) {
            // A local of the try block, so the typing scope has already ended when the catch below
            // runs.
            const UndoScope::Typing typing(receiver);
            return QApplication::notify(receiver, event);
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        endAfterCurrentException();
    }
    return true;
}

int Application::endAfterCurrentException()
{
    try {
        // Throws the current exception again so that the handlers can sort it by type; with none
        // being handled this would terminate the program. The first handler that fits is taken, so
        // bad_alloc stands before std::exception, its base. It aborts at once, without the
        // message, the recovery copy or an exit code.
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
    // Comes first so that the steps below have the reserve to work with; clearing the items' data
    // follows before the recovery copy is written. Without a program window only the log, the
    // message and the exit remain.
    releaseMemoryReserve();
    ProgramWindow *window = ApplicationContext::programWindow();
    if (window)
        window->session()->clearAllData();
    qWarning("%s", qPrintable(warning));
    // Saved before the box: a user who kills the program at the box still finds the copy.
    if (window)
        window->session()->saveRecoveryCopyNow();
    if (fatalErrorHandler())
        fatalErrorHandler()(message);
    else
        showCriticalBox(nullptr, message);
    // Only asks the event loop to return with this code. Control still goes back to the caller,
    // and through notify to Qt.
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
    // Held by the unique_ptr until it has proved itself: each early return destroys the new store
    // and leaves the current one in place.
    auto portable = std::make_unique<Settings>(iniPath);
    if (!portable->isWritable())
        return false;
    copySettings(*Settings::current(), *portable);
    // The file appears at once, and a store that cannot really be written is found out now.
    portable->sync();
    if (portable->status() != QSettings::NoError)
        return false;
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
    // Has to run before setCurrent, since it reads from the store that is about to be replaced.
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
    // Keys that only the target has stay as they are: this merges into it and doesn't empty it
    // first.
    const QStringList keys = from.allKeys();
    for (const QString &key : keys)
        to.setValue(key, from.value(key, QVariant()));
}


Colors *Application::colors() const
{
    return m_seams ? m_seams->colors() : nullptr;
}

void Application::releaseMemoryReserve()
{
    m_memoryReserve.reset();
}

