#pragma once

#include <QByteArray>
#include <QString>

// Where the program finds and keeps files: its own folder, the folders the user last used for
// documents, input files and output files, and its private temporary files.

// The program's folder, absolute with native separators and a closing separator.
QString programFolder();

// The user's Documents folder, or the home folder when there is no Documents folder; native
// separators and a closing separator.
QString userFolder();

// Folders of the last document, input file and output file, with native separators and a closing
// separator; empty until set. The setters take a file path and keep its folder (userFolder() when
// that folder does not exist).
QString lastDocDir();
QString lastDataDir();
QString lastOutputDir();
void setLastDocDir(const QString &path);
void setLastDataDir(const QString &path);
void setLastOutputDir(const QString &path);

// The user's own temporary folder (mode 0700), under the runtime folder when there is one. A folder
// found there that is not the user's own real directory with mode 0700 is never used: a fresh one
// is made beside it instead.
QString privateTempFolder();

// Whether the path is a real directory (not a symbolic link) owned by the user, with mode 0700.
bool isPrivateFolder(const QString &path);
// Makes the folder with mode 0700 (its missing parents with the usual mode) when it does not exist.
// True when the folder then passes isPrivateFolder.
bool ensurePrivateFolder(const QString &path);
// A new path "mirovane_<n>.<suffix>" in the private temporary folder, not in use yet and deleted at
// exit. The caller creates the file.
QString newTempFilePath(const QString &suffix);

// Writes every byte to the open file descriptor, going on after interrupted writes. False on an error
// (errno tells which).
bool writeFully(int fd, const QByteArray &bytes);
