#pragma once

#include <QString>
#include <QStringList>

// Path helpers for the locations that documents, inputs and outputs store. Paths are native ("/"
// separators) in memory and in the documents this program writes. None of these functions fails
// loudly: a path they cannot work on comes back as it came.

// Appends the directory separator unless the path is empty or already ends with "/" or "\".
void appendDirSeparator(QString &path);

// The file name's suffix (after the last "." of the last component), trimmed and lower-cased.
QString fileSuffixLower(const QString &path);

// The path up to and including its last separator ("/" first, else "\"); unchanged when there is none
// or when the separator is the last character.
QString pathDirectoryPart(const QString &path);

// A path read from a document: one holding "\" but no drive letter or network prefix gets "/" in place
// of every "\"; drive-letter and network paths are kept as text (they then take the "not found" route).
QString normalizeStoredPath(const QString &path);

// True for a Windows drive-letter path ("C:\x", "C:/x") or a network path ("\\server\share").
bool isWindowsShapedPath(const QString &path);

// The path made absolute against the base folder and cleaned. Absolute and Windows-shaped paths, empty
// paths and relative bases give the path unchanged.
QString resolveRelativePath(const QString &path, const QString &baseFolder);

// The path made relative to the base folder (with ".." steps where it lies outside). A relative path or
// a relative base gives the path unchanged.
QString makeRelativePath(const QString &path, const QString &baseFolder);

// The path moved from the old base folder to the new one: the same relative position from the new
// folder. An empty path gives empty; an empty base or a network path gives the path unchanged.
QString rebasePath(const QString &path, const QString &oldBaseFolder, const QString &newBaseFolder);

// Whether both paths name the same file once made absolute and cleaned (case-sensitive).
bool isSameFilePath(const QString &a, const QString &b);

// A free path in the folder: baseName, then baseName1, baseName2, ... (with "." and the suffix when the
// suffix is not empty), skipping names that exist on disk or that the taken list names. Never returns a
// taken path: counting goes on past 99.
QString uniqueFilePath(const QString &folder, const QString &baseName, const QString &suffix,
                       const QStringList &takenPaths = QStringList());

// A value that goes into a path template (a sheet name, a file stem, a user or computer name): "/",
// "\", ":" and control characters become "_" and ".." becomes "__", so that the value cannot add a
// folder level or leave the folder the template names.
QString safePathComponent(const QString &value);
