#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class BatchSettings;
class GraphScene;
class Settings;
class TransformRegistry;

// Rebuilds a graph from a ".transform" document: checks the file, empties the graph, makes every
// item and connection, fills the batch settings, converts values of older format versions and moves
// file paths along with a moved document. Transform parameters get their stored text as a pending
// value, bound once the transform's inputs have columns.
class DocumentReader
{
public:
    struct Result
    {
        QString errorMessage;
        QString notes;
        bool autoRun = true;
        QString locale;
        QString transformReport;
        bool laterVersion = false;
        bool relocated = false;
        int version = 83;
        bool snapToGrid = false;
        // What was left out besides unknown transforms (connections that would break the graph),
        // one line each; also sent to the scene's log.
        QStringList messages;
        // Pairs of attributes the XML stream reader compared while the text was checked.
        qint64 attributePairsCompared = 0;
        // Very long attribute lists taken out of the text before the parser met it.
        qint64 attributeListsSetAside = 0;
        // Blanks cut out of the text in which its structure was checked (blanked long lists).
        qint64 blanksCut = 0;
        // Items visited while connections were checked for closing a cycle.
        qint64 cycleCheckVisits = 0;
        // Names looked at while inputs and outputs without an alias were given one.
        qint64 aliasCandidatesTried = 0;
    };

    // What the reader needs of the application; the registry is required.
    struct Services
    {
        const TransformRegistry *registry = nullptr;
        Settings *settings = nullptr;
        // Empties the panes, scene and batch settings; without it the reader empties scene and batch itself.
        std::function<void()> resetForNewDocument;
    };

    static bool readDocument(GraphScene *scene, const QString &path, BatchSettings *batch, const Services &services,
                             Result *result);

    // Deletes every item and connection of the scene.
    static void clearGraph(GraphScene *scene);
};
