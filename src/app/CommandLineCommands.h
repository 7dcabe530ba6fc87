#pragma once

#include <QObject>
#include <QString>

class DocumentSession;
class MainActions;
class QWidget;

// File > Command Line: the command that runs the open document without the window, with its warnings.
class CommandLineCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the command's dialog.
    CommandLineCommands(QWidget *window, DocumentSession *session, MainActions *actions);
    // Connects File > Command Line to the command.
    void connectCommands();

    // The command line that runs the open document without the window, and its warnings (one a
    // line). Each argument is quoted for the shell.
    void buildCommandLine(QString *command, QString *warnings) const;
    // A command-line argument quoted for a POSIX shell.
    static QString shellQuoted(const QString &argument);

public slots:
    void onCommandLineAction();

private:
    QWidget *m_window;
    DocumentSession *m_session;
    MainActions *m_actions;
};
