#pragma once

#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "io/DelimitedReader.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>

// What the tests of runs that write, group or make rows while an input reads share: kinds added
// as a document gives them, reads in small blocks, and the files of a folder.

// The options of a kind as a document stores them.
using Options = QList<QPair<QString, QString>>;

// A run whose tables stay to be looked at, a console run and a batch run.
enum Run
{
    Shown,
    Console,
    Batch
};

// Parallel reads in blocks of the given size while it lives (0: as usual).
class BlockSize
{
public:
    explicit BlockSize(int bytes)
    {
        if (bytes > 0)
            DelimitedReader::setParallelBlockBytes(bytes);
    }
    ~BlockSize() { DelimitedReader::setParallelBlockBytes(m_usual); }
    BlockSize(const BlockSize &) = delete;
    BlockSize &operator=(const BlockSize &) = delete;

private:
    const int m_usual = DelimitedReader::parallelBlockBytes();
};

// A kind reading the inputs, placed on the scene, with these options as a document gives them:
// the kind's own defaults, then the options it stores, which wait for the inputs' columns. Null
// when the registry has no such kind.
inline TransformNode *addKindAsRead(GraphScene &scene, const TransformRegistry &registry, const QString &typeName,
                                    const QList<Node *> &inputs, const Options &options, QPointF position)
{
    std::unique_ptr<Transform> made = registry.create(typeName);
    if (!made)
        return nullptr;
    Transform *transform = made.get();
    auto *node = new TransformNode(made.release());
    scene.addNode(node);
    node->setPos(position);
    QList<DataNode *> sources;
    for (Node *input : inputs) {
        scene.addConnection(input, node);
        sources.append(input);
    }
    transform->createParameters(sources, false);
    // A new item draws its seed from the clock: two items made a second apart differ.
    if (Parameter *seed = transform->parameter(QStringLiteral("Seed")))
        seed->setPending(QStringLiteral("41"), DocumentWriter::FormatVersion);
    for (const auto &option : options) {
        if (Parameter *parameter = transform->parameter(option.first))
            parameter->setPending(option.second, DocumentWriter::FormatVersion);
    }
    return node;
}

// Reads the document at path onto the scene as the program opens it, its kinds made by the
// registry; false, with a warning saying why, where it cannot.
inline bool readDocumentInto(GraphScene &scene, const QString &path, const TransformRegistry &registry)
{
    DocumentReader::Services services;
    services.registry = &registry;
    services.settings = Settings::current();
    BatchSettings batch;
    DocumentReader::Result result;
    if (DocumentReader::readDocument(&scene, path, &batch, services, &result))
        return true;
    qWarning("%s", qPrintable(result.errorMessage));
    return false;
}

// Every file of the folder, hidden ones too, with its bytes.
inline QStringList filesOf(const QDir &dir)
{
    QStringList files;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(dir.filePath(name));
        files << name << (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString());
    }
    return files;
}

// Empties the folder and, where earlierFile, leaves a file of a line at target, as an output's
// earlier file.
inline bool clearFolder(const QDir &dir, const QString &target, bool earlierFile)
{
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    if (!earlierFile)
        return true;
    QFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write("earlier,text\n") == 13;
}
