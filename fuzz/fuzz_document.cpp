// The ".transform" document: read into a scene, then run as far as it can be without touching
// anything outside (inputs that read files, outputs, charts and scripts are taken out first), then
// written out again. Stored numbers of every item and transform option reach their code here.
#include "FuzzSupport.h"

#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "transform/Transform.h"

#include <QElapsedTimer>

#include <cstdio>
#include <exception>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzSupport::startInput();
    const QByteArray text(reinterpret_cast<const char *>(bytes), int(size));
    const QString path = FuzzSupport::writeInput(text, QStringLiteral(".transform"));
    GraphScene scene;
    BatchSettings batch;
    DocumentReader::Services services;
    services.registry = &FuzzSupport::registry();
    DocumentReader::Result result;
    static const bool verbose = qEnvironmentVariableIsSet("FUZZ_VERBOSE");
    QElapsedTimer timer;
    timer.start();
    if (!DocumentReader::readDocument(&scene, path, &batch, services, &result))
        return 0;
    if (verbose)
        std::fprintf(stderr, "read: %lld ms\n", timer.restart());

    const QList<Node *> nodes = scene.nodes();
    for (Node *node : nodes) {
        bool keep = node->type() == Node::TransformType || node->type() == Node::NoteType;
        if (auto *input = qobject_cast<InputNode *>(node))
            keep = input->isClipboard();
        if (auto *transform = qobject_cast<TransformNode *>(node))
            keep = transform->transform() && transform->transform()->typeName() != QLatin1String("Javascript");
        if (!keep)
            node->disconnectAndDelete();
    }
    stopRequested = false;
    try {
        scene.run(RunEverything, true);
    } catch (const std::exception &) {
        // The memory limit ends a run the way it ends the program's.
    }
    if (verbose)
        std::fprintf(stderr, "run: %lld ms\n", timer.restart());
    DocumentWriter::documentText(scene, result.notes, batch, path, result.autoRun);
    if (verbose)
        std::fprintf(stderr, "write: %lld ms\n", timer.restart());
    return 0;
}
