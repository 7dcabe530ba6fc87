#pragma once

#include "settings/AppContext.h"

class DocumentSession;

// The program's main window as the rest of the program asks it: the window itself, its document,
// whether Run > Auto Run is on, and the memory display of its status bar. The main window hands
// itself over as one when it is built (ApplicationContext::addWindow).
class ProgramWindow
{
public:
    virtual QWidget *asWidget() = 0;
    virtual DocumentSession *session() const = 0;
    virtual bool isAutoRun() const = 0;
    virtual void updateMemoryUsage() = 0;

protected:
    ~ProgramWindow() = default;
};

// The running program as the lower layers see it: the main window, its document and auto run, and
// event pumping with the status bar's heartbeat.
class ApplicationContext : public AppContext
{
public:
    QWidget *mainWindow() const override;
    QString documentPath() const override;
    bool isAutoRunOn() const override;
    void pumpEvents() override;
    bool showTipOnce(QWidget *target, const QString &tipKey, const QString &title, const QString &text,
                     int msecs) override;

    // Makes the program's context the current one (the application and every main window do so).
    static void install();
    // A main window comes with its building and goes at the start of its end; the first of those
    // still standing is the program's main window (null for none).
    static void addWindow(ProgramWindow *window);
    static void removeWindow(ProgramWindow *window);
    static ProgramWindow *programWindow();
};
