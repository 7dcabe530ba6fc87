#pragma once

#include "data/Dataset.h"
#include "io/WriteOptions.h"
#include "io/WriterBuffer.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace outputtest {

// A table from a header (empty for none) and rows of cells.
inline Dataset table(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset d;
    d.setColumnCount(!header.isEmpty() ? header.size() : rows.isEmpty() ? 0 : rows.first().size());
    if (!header.isEmpty())
        d.setHeader(header);
    for (const QStringList &row : rows)
        d.appendRow(row, true);
    return d;
}

// The options of a writer test: UTF-8 without a byte-order mark, the given line end, a header; each
// test sets what it is about.
inline WriteOptions streamOptions(LineEnding lineEnding = LineEnding::Unix)
{
    WriteOptions options;
    options.bom = false;
    options.lineEnding = lineEnding;
    return options;
}

// The options of a sheet written into a workbook: kept with its other sheets (keep) or replacing it.
inline WriteOptions sheetOptions(const QString &sheet, bool keep, bool append = false,
                                 const ExcelFormatMap &formats = {})
{
    WriteOptions options;
    options.sheet = sheet;
    options.keepWorkbook = keep;
    options.append = append;
    options.excelFormats = formats;
    return options;
}

// Runs a writer on an in-memory stream and returns the bytes written.
template <typename Write>
QByteArray written(Write write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QTextStream stream(&buffer);
        write(stream);
    }
    return buffer.data();
}

inline QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(MIROVANE_FIXTURES "/output/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing fixture ") + name.toUtf8();
    return f.readAll();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// While it lives, every sync of a file replaced whole fails with the given error number, as a
// disk that could not keep the data would make it fail.
class FailingSyncs
{
public:
    explicit FailingSyncs(int error) { WriterBuffer::setFailingSyncs(error); }
    ~FailingSyncs() { WriterBuffer::setFailingSyncs(0); }
    FailingSyncs(const FailingSyncs &) = delete;
    FailingSyncs &operator=(const FailingSyncs &) = delete;
};

} // namespace outputtest
