#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// The documents of examples/ with their data, copied into a folder of the test's own: their items
// name files beside the document, so runs read the copies and write their outputs there, never into
// the sources.
inline QDir examplesFolder()
{
    return QDir(QStringLiteral(MIROVANE_FIXTURES "/../../examples"));
}

inline QStringList exampleDocuments()
{
    return examplesFolder().entryList({QStringLiteral("*.transform")}, QDir::Files, QDir::Name);
}

inline bool copyExamples(const QString &folder)
{
    const QDir examples = examplesFolder();
    const QStringList files = examples.entryList(QDir::Files);
    for (const QString &name : files) {
        const QString target = QDir(folder).filePath(name);
        QFile::remove(target);
        if (!QFile::copy(examples.filePath(name), target))
            return false;
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    return !files.isEmpty();
}
