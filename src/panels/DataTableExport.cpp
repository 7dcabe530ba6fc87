/*
 * Checks the path, the node and the settings in that order, each with its own error text, then
 * finds the file type and hands the node's dataset to the writer.
 */
#include "panels/DataTableExport.h"

#include "graph/Node.h"
#include "io/DataTableFile.h"
#include "settings/Settings.h"

WriteResult writeDataTableToFile(QWidget *parent, const Node *node, const QString &path)
{
    // Serves the early returns alone; past them the writer's own result is returned.
    WriteResult failure;
    // The path is checked first: asking for its type may prompt the user.
    if (path.isEmpty()) {
        failure.error = QStringLiteral("No file name given");
        return failure;
    }
    if (!node) {
        failure.error = QStringLiteral("No table to write");
        return failure;
    }
    Settings *settings = Settings::current();
    if (!settings) {
        failure.error = QStringLiteral("No settings");
        return failure;
    }
    const FileType type = settings->outputFormatForExtension(parent, path, FileType::NoType, true);
    return writeDatasetToFile(node->dataset(), path, type);
}
