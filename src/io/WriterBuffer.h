#pragma once

#include <QString>

class Node;
class QIODevice;
class QTextStream;

// Collects the text of many rows and hands it to the stream in large pieces, so that the
// stream encodes in bulk instead of once per value. Every writer goes through one.
class WriterBuffer
{
public:
    WriterBuffer(QTextStream &stream, bool bom, const QString &codecName);
    ~WriterBuffer();

    WriterBuffer(const WriterBuffer &) = delete;
    WriterBuffer &operator=(const WriterBuffer &) = delete;

    QString &text() { return m_text; }
    void append(const QString &s) { m_text += s; }
    void append(QChar c) { m_text += c; }
    void appendSpaces(int n);
    // Hands the collected text on once it has grown large; call between rows.
    void flushIfFull()
    {
        if (m_text.size() >= FlushSize)
            flush();
    }
    // Hands everything on and flushes the stream.
    void finish();

private:
    void flush();

    static constexpr int FlushSize = 1 << 16;
    QTextStream &m_stream;
    // UTF-8 onto a device is encoded here and written straight to the device, sparing the stream's
    // own copy of every piece; other codecs go through the stream.
    QIODevice *m_device = nullptr;
    bool m_failed = false;
    QString m_text;
};

// Progress of the dataset writers: one report every 1000 rows, from 0 to 1.
void reportWriterProgress(Node *node, int row, int rowCount);
