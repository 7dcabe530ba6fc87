#pragma once

#include "data/Dataset.h"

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

} // namespace outputtest
