#pragma once

#include <QApplication>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Colors;
class ProgramSeams;
class Transform;
class TransformRegistry;
class QSettings;
class Settings;

// The program's application object. It installs the program's side of every seam of the lower layers
// (ProgramSeams: the settings store, the colour table of the canvas, the prompter, the exploration
// windows, ...) for the whole run, and replaces the settings store when the user moves the
// preferences between the native store and the portable ini file.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    // The running application object, or null when it is of another class.
    static Application *instance();
    // Whether the running program is this one, not a tool or a test that builds windows without
    // this application object: only the program's windows offer the recovery copy, make the
    // start-up choice and guide a new user.
    static bool isProgramRunning() { return instance() != nullptr; }

    // The program's folder joined with "mirovane.ini", with native separators.
    static QString portableIniPath();
    static QString iniFilePath() { return portableIniPath(); }
    // Moves the preferences into the ini file: refused (false, the current store stays) when the ini
    // file is not writable.
    static bool switchToPortableSettings();
    static bool switchToPortableSettings(const QString &iniPath);
    // Moves the preferences back into the native store and deletes the ini file. The ini file is kept
    // and the current store stays (false) when the native store does not confirm the copy.
    static bool switchToNativeSettings();
    static bool switchToNativeSettings(const QString &iniPath);
    // Copies every key with its raw stored value; read caches take no part.
    static void copySettings(QSettings &from, QSettings &to);


    Colors *colors() const;


    // Emits heartBeat on the running application (the status bar animates on it), then lets Qt
    // handle every pending event. Runs call it between and during items.
    static void pumpEvents();

    // The transform registry: the application's, or one built on first use in programs without an
    // Application (tests, tools).
    static const TransformRegistry &transformRegistry();
    // The prototype with exactly this stored type name, or null.
    static const Transform *transformPrototype(const QString &typeName);




    // The exception barrier of the event loop: an exception that escapes an event handler ends the
    // program in order with exit code 1 (memory limit), 2 (standard exception) or 3 (anything else).
    bool notify(QObject *receiver, QEvent *event) override;
    // The barrier's handling of the exception being handled (call it inside a catch block); returns
    // the exit code it ended the event loop with.
    int endAfterCurrentException();
    // Ends the program after a fatal exception: frees the reserve, clears every item's data, logs the
    // warning, tells the user (through the fatal-error handler) and ends the event loop with the code.
    void endAfterException(int code, const QString &warning, const QString &message);
    // How the user is told about a fatal end; by default a critical message box. Tests and the
    // command line replace it.
    using FatalErrorHandler = std::function<void(const QString &message)>;
    static void setFatalErrorHandler(FatalErrorHandler handler);

signals:
    void heartBeat();

public:

    // Frees the memory set aside at start, so that an orderly end has room to run.
    void releaseMemoryReserve();

private:

    std::unique_ptr<char[]> m_memoryReserve;
    std::unique_ptr<ProgramSeams> m_seams;
};
