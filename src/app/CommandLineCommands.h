#pragma once

#include <QObject>
#include <QString>

class MainWindow;

// File > Command Line: the command that runs the open document without the window, with its warnings.
class CommandLineCommands : public QObject
{
    Q_OBJECT

public:
    explicit CommandLineCommands(MainWindow *window);

    // The command line that runs the open document without the window, and its warnings (one a
    // line). Each argument is quoted for the shell.
    void buildCommandLine(QString *command, QString *warnings) const;
    // A command-line argument quoted for a POSIX shell.
    static QString shellQuoted(const QString &argument);

public slots:
    void onCommandLineAction();

private:
    MainWindow *m_window;
};
