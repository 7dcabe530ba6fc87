#pragma once

#include "graph/ItemFactory.h"

class GraphScene;

// The item kinds of a document: inputs (io), outputs (io) and charts (charts), made for the scene.
class DocumentItemFactory : public ItemFactory
{
public:
    Node *newFileInput(FileType type, const QString &path, const QString &worksheet,
                       const QString &alias) const override;
    Node *newClipboardInput(FileType type, const QString &text) const override;
    Node *newOutput(FileType type, const QString &path, const QString &worksheet,
                    const QString &alias) const override;
    Node *newChart(const QString &alias) const override;
    QStringList worksheetsToRead(QWidget *parent, FileType type, const QString &path) const override;
    void makeCopyOwn(Node *copy, const std::function<QString(const QString &)> &uniqueAlias) const override;

    // The one factory every scene of the program shares (it holds no state).
    static const ItemFactory *instance();
    // Installs that factory on the scene.
    static void installOn(GraphScene *scene);
};
