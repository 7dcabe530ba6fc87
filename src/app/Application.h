#pragma once

#include <QApplication>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>

class Colors;
class Prompter;
class QSettings;
class Settings;

// The program's application object. It owns the settings object for the whole run (and replaces it when
// the user moves the preferences between the native store and the portable ini file) and the colour
// table of the canvas.
//
// The settings are reachable without an Application too (tests, tools): Application::settings() then
// opens an empty scratch ini store on first use (removed at exit), and setSettings installs any other.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    // The running application object, or null when it is of another class.
    static Application *instance();

    // The settings object in use; never null. Do not keep the pointer: a switch of store replaces it.
    static Settings *settings();
    // Makes the given object the settings in use and deletes the previous one.
    static void setSettings(Settings *settings);

    // The program's folder joined with "mirovane.ini", with native separators.
    static QString portableIniPath();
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

    // The interface font: the system font, one point larger when below 10 points.
    static QFont defaultFont();
    // The interface font in a monospaced family; the default of the data font.
    static QFont monospaceFont();

    Colors *colors() const;

    // The names of the available text codecs, each codec once under the first of its names met,
    // sorted by plain text order. Collected once per process.
    static QStringList codecNames();

    // Emits heartBeat on the running application (the status bar animates on it), then lets Qt
    // handle every pending event. Runs call it between and during items.
    static void pumpEvents();

signals:
    void heartBeat();

public:

    // Frees the memory set aside at start, so that an orderly end has room to run.
    void releaseMemoryReserve();

private:
    static QFont computeDefaultFont();

    std::unique_ptr<char[]> m_memoryReserve;
    QFont m_defaultFont;
    std::unique_ptr<Colors> m_colors;
    std::unique_ptr<Prompter> m_prompter;
};
