// File > Batch Process: the checks that a document can run in batch, then the batch dialog.

#include "app/MainWindow.h"
#include "document/DocumentSession.h"

#include "app/BatchProcessDialog.h"
#include "charts/ChartNode.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "widgets/InterfaceHelpers.h"

#include <QSet>

namespace {

// The first reason why the scene cannot run in batch; empty when it can.
QString batchProblem(const GraphScene *scene)
{
    // Only inputs that read a file take part in the checks; the others are left out here, so a
    // missing alias on one of them is no obstacle.
    QList<InputNode *> fileInputs;
    for (InputNode *input : InputNode::inScene(scene)) {
        if (input->isFile())
            fileInputs.append(input);
    }
    QList<OutputNode *> outputs;
    for (Node *node : scene->nodesOfType(Node::OutputType)) {
        if (auto *output = qobject_cast<OutputNode *>(node))
            outputs.append(output);
    }
    QList<ChartNode *> charts;
    for (Node *node : scene->nodesOfType(Node::ChartType)) {
        if (auto *chart = qobject_cast<ChartNode *>(node))
            charts.append(chart);
    }

    // With no file input this loop does nothing and the check after it reports the problem, so
    // from there on the list has at least one entry and each alias in it is non-empty.
    for (InputNode *input : qAsConst(fileInputs)) {
        if (input->alias().isEmpty())
            return QObject::tr("All Input items must have an alias for batch processing.");
    }
    if (fileInputs.isEmpty())
        return QObject::tr("There must be at least 1 file input for batch processing.");
    // Shared by outputs and charts, so a chart clashes with an output of the same alias as well as
    // with another chart. The comparison is case-sensitive: "Sales" and "sales" can stand side by
    // side.
    QSet<QString> writerAliases;
    int writers = 0;
    for (OutputNode *output : qAsConst(outputs)) {
        if (output->writeMode() != WriteMode::Disabled && output->alias().isEmpty())
            return QObject::tr("All Output items must have an alias for batch processing.");
    }
    // A separate pass, so a missing alias on any enabled output is reported before a duplicate.
    // Disabled outputs neither reserve an alias nor count as writers.
    for (OutputNode *output : qAsConst(outputs)) {
        if (output->writeMode() == WriteMode::Disabled)
            continue;
        if (writerAliases.contains(output->alias()))
            return QObject::tr("Cannot have more than 1 Output item with the same alias ('%1').").arg(output->alias());
        writerAliases.insert(output->alias());
        ++writers;
    }
    for (ChartNode *chart : qAsConst(charts)) {
        if (chart->isWritingToFile() && chart->alias().isEmpty())
            return QObject::tr("All Chart items written to file must have an alias for batch processing.");
    }
    for (ChartNode *chart : qAsConst(charts)) {
        if (!chart->isWritingToFile())
            continue;
        if (writerAliases.contains(chart->alias()))
            return QObject::tr("Cannot have more than 1 Chart or Output item with the same alias ('%1').").arg(chart->alias());
        writerAliases.insert(chart->alias());
        ++writers;
    }
    // Outputs and charts count together: one writing chart and no enabled output gives 1, which is
    // enough.
    if (writers == 0)
        return QObject::tr("There must be at least 1 %1 item that is writing to a file.").arg(QObject::tr("Output/Chart"));
    // Disabled outputs are compared too, but one without an alias cannot match, since the aliases
    // of the inputs are known to be non-empty by now.
    for (InputNode *input : qAsConst(fileInputs)) {
        for (OutputNode *output : qAsConst(outputs)) {
            if (output->alias() == input->alias())
                return QObject::tr("Input and Output items cannot have the same alias for batch processing ('%1').")
                    .arg(input->alias());
        }
    }
    for (InputNode *input : qAsConst(fileInputs)) {
        for (ChartNode *chart : qAsConst(charts)) {
            if (chart->alias() == input->alias())
                return QObject::tr("Input and Chart items cannot have the same alias for batch processing ('%1').")
                    .arg(input->alias());
        }
    }
    // Success is returned from inside this loop: one file input that leads to one writing item is
    // enough. With inputs A and B, where only B reaches a writing chart, A finds nothing and B
    // ends the search.
    for (InputNode *input : qAsConst(fileInputs)) {
        for (Node *node : input->downstreamNodesOfType(Node::OutputType, false)) {
            auto *output = qobject_cast<OutputNode *>(node);
            if (output && output->writeMode() != WriteMode::Disabled)
                return QString();
        }
        for (Node *node : input->downstreamNodesOfType(Node::ChartType, false)) {
            auto *chart = qobject_cast<ChartNode *>(node);
            if (chart && chart->isWritingToFile())
                return QString();
        }
    }
    return QObject::tr("At least 1 file input must be connected to a %1 writing to a file.").arg(QObject::tr("Output/Chart"));
}

} // namespace

void MainWindow::onBatchProcessAction()
{
    // A request during a run is dropped without a message.
    if (m_scene->isRunning())
        return;
    const QString problem = batchProblem(m_scene);
    if (!problem.isEmpty()) {
        showCriticalBox(this, problem);
        return;
    }
    // Kept outside the block because the dialog is destroyed at its end. The result of exec() is
    // not used: the dialog's modified flag alone decides, however it was closed.
    bool modified = false;
    {
        BatchProcessDialog dialog(this, m_scene, &m_session->batchSettings(), m_session->path());
        dialog.exec();
        modified = dialog.isWindowModified();
    }
    // Only ever sets the mark, so changes already unsaved before the dialog opened stay marked.
    if (modified)
        setWindowModified(true);
}
