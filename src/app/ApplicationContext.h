#pragma once

#include "settings/AppContext.h"

class MainWindow;

// The running program as the lower layers see it: the main window among the top-level widgets, its
// document and auto run, and event pumping with the status bar's heartbeat.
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

private:
    MainWindow *window() const;
};
