/*
 * Makes the input, output and chart nodes a scene asks for, and detaches pasted copies from their
 * originals. New inputs and outputs take their remembered options right after construction; charts
 * get only an alias. DocumentReader builds its nodes itself from stored attributes, so remembered
 * options set here don't enter into reading a document. All scenes given the factory through
 * installOn share one const instance.
 */
#include "document/DocumentItemFactory.h"

#include "charts/ChartNode.h"
#include "graph/GraphScene.h"
#include "io/ExcelSheetChooser.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"

Node *DocumentItemFactory::newFileInput(FileType type, const QString &path, const QString &worksheet,
                                        const QString &alias) const
{
    auto *input = new InputNode(int(type), path, worksheet, alias);
    input->restoreRememberedOptions();
    return input;
}

Node *DocumentItemFactory::newClipboardInput(FileType type, const QString &text) const
{
    auto *input = new InputNode(int(type), text);
    input->restoreRememberedOptions();
    return input;
}

Node *DocumentItemFactory::newOutput(FileType type, const QString &path, const QString &worksheet,
                                     const QString &alias) const
{
    auto *output = new OutputNode(type, path, worksheet, alias);
    output->restoreRememberedOptions();
    return output;
}

Node *DocumentItemFactory::newChart(const QString &alias) const
{
    return new ChartNode(alias);
}

QStringList DocumentItemFactory::worksheetsToRead(QWidget *parent, FileType type, const QString &path) const
{
    return ExcelSheetChooser::chooseExcelSheets(parent, int(type), path, false, QString(), QString());
}

void DocumentItemFactory::makeCopyOwn(Node *copy,
                                      const std::function<QString(const QString &)> &uniqueAlias) const
{
    if (auto *input = qobject_cast<InputNode *>(copy)) {
        // A clipboard input has no path to name it by, so it keeps the alias it was copied with.
        if (input->isFile())
            copy->setAlias(uniqueAlias(input->displayPath(false)));
    } else if (auto *output = qobject_cast<OutputNode *>(copy)) {
        const bool multiFile = output->singleOrMulti() == OutputFilesMode::MultipleFiles;
        // The alias must be taken before the path is cleared below, since a single-file output is
        // named from that path.
        copy->setAlias(uniqueAlias(multiFile ? QStringLiteral("multifile") : output->displayPath(false)));
        // The copy writes nothing until the user gives it a file of its own.
        output->setPathAndSheet(QString(), QString());
        output->setWriteMode(WriteMode::Disabled);
    } else if (auto *chart = qobject_cast<ChartNode *>(copy)) {
        // Unlike the other kinds, a chart is renamed from its current alias, not its path.
        copy->setAlias(uniqueAlias(copy->alias()));
        chart->setPath(QString());
        chart->setWriteToFile(false);
    }
}

const ItemFactory *DocumentItemFactory::instance()
{
    // Built on the first call and kept until the program exits, so no scene may delete it.
    static const DocumentItemFactory factory;
    return &factory;
}

void DocumentItemFactory::installOn(GraphScene *scene)
{
    scene->setItemFactory(instance());
}
