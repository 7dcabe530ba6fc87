#pragma once

#include "io/WriteOptions.h"
#include "settings/FileType.h"

#include <QString>
#include <QStringList>

class Dataset;

// The outcome of a write: on failure the reason (the file system's own text where it gave one),
// and on success what the reader of the file should know.
struct WriteResult
{
    bool ok = false;
    QString error;
    // What the writer tells of the file: replaced characters, characters the encoding lacks, values
    // or names changed to fit the format.
    QStringList warnings;
    // The first JSON values that did not fit their type, and how many did (jsonIssues lists at most
    // five).
    QStringList jsonIssues;
    int jsonIssueCount = 0;

    explicit operator bool() const { return ok; }
};

// Writes the table to path as the given file type, the one place that maps a type to its writer
// (a type without a writer of its own is written as delimited text). A replaced file changes only
// once the new one was written whole.
WriteResult writeTable(const Dataset &dataset, const QString &path, FileType fileType, const WriteOptions &options);
