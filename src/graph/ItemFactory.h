#pragma once

#include "settings/FileType.h"

#include <QString>
#include <QStringList>

#include <functional>

class Node;
class QWidget;

// Makes the item kinds that live above the scene (inputs, outputs, charts) and answers the few
// questions about them that the scene's commands ask. The scene only knows items as Node; the
// layer that reads and writes documents knows every kind, implements this and installs it on the
// scenes it sets up. Without one a scene adds no inputs, outputs or charts.
class ItemFactory
{
public:
    virtual ~ItemFactory();

    // An input reading the file (the worksheet for a workbook), with the options last used for its type.
    virtual Node *newFileInput(FileType type, const QString &path, const QString &worksheet,
                               const QString &alias) const = 0;
    // An input holding pasted text, read as the type.
    virtual Node *newClipboardInput(FileType type, const QString &text) const = 0;
    // An output writing the file (the worksheet for a workbook), with the options last used for its type.
    virtual Node *newOutput(FileType type, const QString &path, const QString &worksheet,
                            const QString &alias) const = 0;
    virtual Node *newChart(const QString &alias) const = 0;

    // The worksheets of a workbook to add as inputs; asks the user when there is a choice.
    virtual QStringList worksheetsToRead(QWidget *parent, FileType type, const QString &path) const = 0;

    // Makes a fresh copy of an item its own: a new alias from uniqueAlias, and nothing written
    // until the user gives a copy that writes a target of its own.
    virtual void makeCopyOwn(Node *copy,
                             const std::function<QString(const QString &)> &uniqueAlias) const = 0;
};
