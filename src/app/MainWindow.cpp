#include "app/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include "app/ConsoleReport.h"

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(QStringList(), parent)
{
}

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
    , m_autoRunAction(new QAction(tr("Auto Run"), this))
{
    m_autoRunAction->setCheckable(true);
    readCommandLine(arguments);
    initDocumentState();
    if (!m_cliMode)
        show();
    openCommandLineDocument();
}

MainWindow::~MainWindow() = default;

bool MainWindow::isAutoRun() const
{
    return m_autoRunAction->isChecked();
}

QString MainWindow::documentPath() const
{
    return m_documentPath;
}

void MainWindow::setDocumentPath(const QString &path)
{
    m_documentPath = path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QAction *MainWindow::autoRunAction() const
{
    return m_autoRunAction;
}
