#include "io/WriterBuffer.h"

#include <QTextCodec>
#include <QIODevice>
#include <QTextStream>

WriterBuffer::WriterBuffer(QTextStream &stream, bool bom, const QString &codecName)
    : m_stream(stream)
{
    // An unknown codec name leaves the stream's codec as it is.
    if (QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1()))
        m_stream.setCodec(codec);
    m_text.reserve(FlushSize + 4096);
    if (m_stream.device() && m_stream.codec() && m_stream.codec()->mibEnum() == 106) {
        m_stream.flush();
        m_device = m_stream.device();
        if (bom)
            m_failed = m_device->write("\xEF\xBB\xBF", 3) != 3;
        return;
    }
    m_stream.setGenerateByteOrderMark(bom);
}

WriterBuffer::~WriterBuffer()
{
    finish();
}

void WriterBuffer::appendSpaces(int n)
{
    for (int i = 0; i < n; ++i)
        m_text += QLatin1Char(' ');
}

void WriterBuffer::flush()
{
    if (m_text.isEmpty())
        return;
    if (m_device) {
        const QByteArray bytes = m_text.toUtf8();
        if (m_device->write(bytes) != bytes.size())
            m_failed = true;
    }
    else
        m_stream << m_text;
    m_text.resize(0); // keeps the capacity for the next piece
}

void WriterBuffer::writeBytes(const char *data, qint64 size)
{
    flush();
    if (size > 0 && m_device->write(data, size) != size)
        m_failed = true;
}

void WriterBuffer::finish()
{
    flush();
    m_stream.flush();
    // A failed device write shows in the stream's status, as it would for the stream's own writes.
    if (m_failed)
        m_stream.setStatus(QTextStream::WriteFailed);
}

void reportWriterProgress(const WriteProgress &progress, int row, int rowCount)
{
    if (progress && row % 1000 == 0)
        progress(row, rowCount);
}
