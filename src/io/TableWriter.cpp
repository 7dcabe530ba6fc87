/*
 * Writes a dataset either as an Excel sheet, whose writer gets the path itself, or as text through
 * one QTextStream into a QSaveFile or, when appending, a plain QFile. A switch on the file type
 * picks the text writer, and warnings gather in the WriteResult that is returned. For text, ok is
 * set last, once the file has taken everything.
 */
#include "io/TableWriter.h"

#include "data/Dataset.h"
#include "io/ExcelSheetWriter.h"
#include "io/JsonWriter.h"
#include "io/TextWriters.h"
#include "io/XmlWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

void writeText(QTextStream &stream, const Dataset &dataset, FileType fileType, const WriteOptions &options,
               WriteResult &result)
{
    switch (fileType) {
    case FileType::Json:
        writeJson(stream, dataset, options, &result.jsonIssueCount, &result.warnings);
        break;
    case FileType::Xml:
        writeXml(stream, dataset, options);
        break;
    case FileType::VCard:
        writeVCard(stream, dataset, options);
        break;
    case FileType::Yaml:
        writeYaml(stream, dataset, options);
        break;
    case FileType::Html:
        writeHtml(stream, dataset, options);
        break;
    case FileType::Markdown:
        writeMarkdown(stream, dataset, options);
        break;
    case FileType::PlainText:
        writePlainText(stream, dataset, options);
        break;
    default: {
        QString warning;
        writeDelimited(stream, dataset, options, &warning);
        if (!warning.isEmpty())
            result.warnings << warning;
    }
    }
}

// ok keeps its default of false, and warnings gathered before the failure are not carried over.
WriteResult failed(const QString &error)
{
    WriteResult result;
    result.error = error;
    return result;
}

} // namespace

WriteResult writeTable(const Dataset &dataset, const QString &path, FileType fileType, const WriteOptions &options)
{
    if (isExcelFileType(fileType)) {
        WriteResult result;
        result.ok = writeExcelSheet(fileType, path, dataset, options, &result.error, &result.warnings);
        return result;
    }

    // A replaced file changes only once the whole text is written; an appended one keeps its earlier
    // content when the write fails.
    QSaveFile saveFile(path);
    QFile appendFile(path);
    // Both objects exist, but only the chosen one is opened; constructing the other touches
    // nothing on disk.
    QFileDevice *file = options.append ? static_cast<QFileDevice *>(&appendFile) : &saveFile;
    if (!file->open(options.append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly))
        return failed(file->errorString());

    WriteResult result;
    {
        // The stream lives in its own block so that it is gone before the file below it is closed
        // or committed.
        QTextStream stream(file);
        writeText(stream, dataset, fileType, options, result);
        stream.flush();
        // Returning here without commit() makes QSaveFile discard its temporary file, leaving the
        // target as it was.
        if (stream.status() != QTextStream::Ok)
            return failed(file->errorString());
    }
    // A full disk or a lost folder shows only now: the text is not written until this succeeds.
    if (options.append) {
        if (!appendFile.flush() || appendFile.error() != QFileDevice::NoError)
            return failed(appendFile.errorString());
        // close() returns nothing, so error() is asked again afterwards.
        appendFile.close();
        if (appendFile.error() != QFileDevice::NoError)
            return failed(appendFile.errorString());
    } else if (!saveFile.commit()) {
        return failed(saveFile.errorString());
    }
    result.ok = true;
    return result;
}
