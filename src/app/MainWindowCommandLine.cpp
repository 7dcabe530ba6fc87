// What the window takes from the command line: the document to open first and "-new_window" (the
// "-file" arguments go to the document commands). The console run has no window (ConsoleRun).

#include "app/DocumentCommands.h"
#include "app/MainWindow.h"

#include "app/CommandLine.h"
#include "document/DocumentSession.h"

void MainWindow::takeCommandLine(const CommandLineArgs &args)
{
    m_newWindow = args.newWindow;
    m_commandLineDocument = args.document;
}

QString MainWindow::commandLineDocument() const
{
    return m_commandLineDocument;
}

void MainWindow::openCommandLineDocument()
{
    if (!m_commandLineDocument.isEmpty() && m_commandLineDocument != m_session->path())
        m_documents->openDocument(m_commandLineDocument);
}
