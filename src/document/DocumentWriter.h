#pragma once

#include <QByteArray>
#include <QString>

class BatchSettings;
class DocumentHandle;
class GraphScene;

// Saves a scene and the document's batch settings as a ".transform" document. The text is built in
// memory and written in one piece: through the held document handle when there is one, else
// atomically (a sibling temporary file, synced and renamed over the path).
class DocumentWriter
{
public:
    static constexpr int FormatVersion = 83;

    // The whole document text (LF line ends).
    static QByteArray documentText(const GraphScene &scene, const QString &notes, const BatchSettings &batch,
                                   const QString &path, bool autoRun);

    static bool writeDocument(DocumentHandle *handle, const GraphScene &scene, const QString &notes,
                              const BatchSettings &batch, const QString &path, bool autoRun, QString *errorMessage);

    // "Mirovane_v1_0_0_on_<system>_<arch>_at_<date>_<time>" with blanks and punctuation as "_".
    static QString lastSavedByText();
};
