/*
 * Builds the text entries for the files that the graph's output items write, and gives out the
 * window's scene, mode flag and command-line document path. The entries are read from the live
 * scene at each call and nothing is kept in between, so the scene has to exist before
 * writtenFileList() is called.
 */
#include "app/MainWindow.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "graph/GraphScene.h"
#include "io/OutputNode.h"
#include "settings/IoOptions.h"

// Least versions of the document and command-line members; opening, saving, the lock and the
// console run come with their own change.

GraphScene *MainWindow::scene() const
{
    return m_scene;
}

void MainWindow::readCommandLine(const QStringList &arguments)
{
    Q_UNUSED(arguments)
}

bool MainWindow::isCommandLineMode() const
{
    return m_cliMode;
}

bool MainWindow::isNewWindowRequested() const
{
    return m_newWindow;
}

QString MainWindow::commandLineDocument() const
{
    return m_commandLineDocument;
}

void MainWindow::openCommandLineDocument()
{
    if (!m_commandLineDocument.isEmpty())
        openDocument(m_commandLineDocument);
}

bool MainWindow::openDocument(const QString &path)
{
    Q_UNUSED(path)
    return false;
}

bool MainWindow::save()
{
    return false;
}

bool MainWindow::saveAs()
{
    return false;
}

// Disabled outputs drop out first, the rest is sorted as text and cut last, so the entries kept
// are the first in sort order, not in scene order. The closing summary comes on top of the limit:
// 12 entries with maxEntries 10 give 10 of them and "...+2 more".
QStringList MainWindow::writtenFileList(int maxEntries) const
{
    QStringList entries;
    QList<OutputNode *> outputs;
    for (Node *node : m_scene->nodesOfType(Node::OutputType))
        outputs.append(static_cast<OutputNode *>(node));
    for (const OutputNode *output : outputs) {
        if (output->writeMode() == WriteMode::Disabled)
            continue;
        if (output->singleOrMulti() == OutputFilesMode::MultipleFiles)
            entries << tr("%1 (paths calculated from data)").arg(outputFilesModeName(OutputFilesMode::MultipleFiles));
        else
            entries << QStringLiteral("%1 (%2)").arg(output->displayPath(true), writeModeName(output->writeMode()));
    }
    std::sort(entries.begin(), entries.end());
    // A negative limit counts as 0, which keeps begin() + maximum inside the list.
    const int maximum = std::max(0, maxEntries);
    if (entries.size() > maximum) {
        const int removed = entries.size() - maximum;
        entries.erase(entries.begin() + maximum, entries.end());
        entries << tr("...+%1 more").arg(removed);
    }
    return entries;
}
