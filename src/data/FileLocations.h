#pragma once

#include <QString>

// Where the program finds and keeps files: its own folder, the folders the user last used for
// documents, input files and output files, and its private temporary files.

// The program's folder, absolute with native separators and a closing separator.
QString programFolder();

// Folders of the last document, input file and output file, with native separators and a closing
// separator; empty until set. The setters take a file path and keep its folder (the Documents folder
// when that folder does not exist).
QString lastDocDir();
QString lastDataDir();
QString lastOutputDir();
void setLastDocDir(const QString &path);
void setLastDataDir(const QString &path);
void setLastOutputDir(const QString &path);

// The user's own temporary folder (mode 0700), under the runtime folder when there is one.
QString privateTempFolder();
// A new path "mirovane_<n>.<suffix>" in the private temporary folder, not in use yet and deleted at
// exit. The caller creates the file.
QString newTempFilePath(const QString &suffix);
