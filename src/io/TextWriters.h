#pragma once

#include "data/DelimitedText.h"
#include "data/RowView.h"
#include "io/WriteOptions.h"
#include "settings/IoOptions.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

class Dataset;
class QTextStream;

// Writers of a dataset to an open text stream, one format each, with the options of that format
// from the WriteOptions (and its progress callback, which may be empty). Each sets the stream's
// codec (an unknown codec name leaves it alone), asks for a byte-order mark when bom is set (only
// Unicode codecs write one), ends every line, the last one too, with the chosen line end and
// flushes the stream. The caller opens the file and judges the outcome of the write.
// warnings, when given, receives what the reader of the file should know, once per write: values
// whose characters were replaced (delimited text, quoting Never), characters the encoding lacks
// (written as "?"; HTML writes them as character references) and lone surrogates (written as
// U+FFFD), characters HTML cannot hold, left out, and column names changed into vCard property
// names.
void writeDelimited(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
                    QStringList *warnings = nullptr);
void writeHtml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
               QStringList *warnings = nullptr);
void writeMarkdown(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
                   QStringList *warnings = nullptr);
void writePlainText(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
                    QStringList *warnings = nullptr);
void writeYaml(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
               QStringList *warnings = nullptr);
void writeVCard(QTextStream &stream, const Dataset &dataset, const WriteOptions &options,
                QStringList *warnings = nullptr);

// The same with the quoting as its stored integer (0 as needed, 1 always, 2 never).
QString formatDelimitedRow(const QStringList &values, QChar delimiterCharacter, int quoting,
                           int *replacedCount = nullptr);
// Column names, with "value1", "value2" ... for a dataset without header.
QStringList defaultColumnNames(const Dataset &dataset);
bool isUtfCodec(const QString &codecName);

// Delimited rows encoded one at a time, byte for byte as writeDelimited writes them to a UTF-8
// file, into bytes of their own: for rows written while they are still being read rather than
// from a table. One per thread. The bytes of texts met again are kept by the texts' addresses:
// no text appended may go while more rows are appended.
class DelimitedUtf8Rows
{
public:
    explicit DelimitedUtf8Rows(const WriteOptions &options);
    ~DelimitedUtf8Rows();
    DelimitedUtf8Rows(const DelimitedUtf8Rows &) = delete;
    DelimitedUtf8Rows &operator=(const DelimitedUtf8Rows &) = delete;

    // Whether writeDelimited writes a file with these options this way: UTF-8 straight onto the
    // file, with a delimiter that is no surrogate.
    static bool writes(const WriteOptions &options);

    // Appends the row's line; replaced counts the characters replaced in it (quoting Never).
    void append(const QStringList &values, int *replaced);
    // The same with bytes made by cells placed after the values, as if the cells ended the row.
    void append(const QStringList &values, int *replaced, const QByteArray &cellsAfter);
    // The same for a row seen through its view (a compact row read, written as a table's are).
    void append(RowView values, int *replaced);
    void append(RowView values, int *replaced, const QByteArray &cellsAfter);
    // The bytes of cells that end rows, as append writes them after the other values; replaced
    // counts the characters replaced in them and lone the lone surrogates written as U+FFFD (once:
    // each row they end replaces them again).
    QByteArray cells(const QStringList &cells, int *replaced, qint64 *lone) const;
    // The surrogates that were not half of a pair, written as U+FFFD, in the rows appended so far
    // (and those noted for cells that end them).
    qint64 loneSurrogates() const;
    void noteLoneSurrogates(qint64 count);
    const char *data() const;
    qint64 size() const;
    void clear();
    // Empties the bytes, handing their memory over (to be used again without fresh pages) and
    // taking that given.
    void swapMemory(QByteArray &memory);
    // Room for this many bytes in all, made at once where the memory held is smaller: rows of a
    // size known beforehand then take no copies of the bytes as they grow.
    void reserve(qint64 bytes);
    // What writeDelimited warns of for this many replaced characters.
    QString replacedWarning(int replaced) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
