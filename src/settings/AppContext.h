#pragma once

#include <QString>

class QWidget;

// What the layers below the application ask of the running program: its main window, the open
// document, whether Run > Auto Run is on, and how to let the event loop run during long work. The
// application installs its own at start; without one there is no window and no document, auto run is
// off and events are simply processed. Tests install their own.
class AppContext
{
public:
    virtual ~AppContext();

    // The program's main window; null when there is none.
    virtual QWidget *mainWindow() const;
    // The path of the document open in the main window; empty when none.
    virtual QString documentPath() const;
    virtual bool isAutoRunOn() const;
    virtual bool isCommandLineMode() const;
    // Lets the event loop handle every pending event (the status bar animates on each call).
    virtual void pumpEvents();
    // Points the user at a feature once per settings store with a balloon at the target (with an
    // arrow). Returns whether it was shown; without a window nothing is.
    virtual bool showTipOnce(QWidget *target, const QString &tipKey, const QString &title, const QString &text,
                             int msecs);

    // The context in use; never null.
    static AppContext *current();
    // Installs a context (not owned; null restores the default). The caller keeps it alive until it
    // is replaced.
    static void setCurrent(AppContext *context);
};
