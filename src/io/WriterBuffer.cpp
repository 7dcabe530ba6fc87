#include "io/WriterBuffer.h"

#include "graph/Node.h"

#include <QTextCodec>
#include <QTextStream>

WriterBuffer::WriterBuffer(QTextStream &stream, bool bom, const QString &codecName)
    : m_stream(stream)
{
    // An unknown codec name leaves the stream's codec as it is.
    if (QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1()))
        m_stream.setCodec(codec);
    m_stream.setGenerateByteOrderMark(bom);
    m_text.reserve(FlushSize + 4096);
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
    m_stream << m_text;
    m_text.resize(0); // keeps the capacity for the next piece
}

void WriterBuffer::finish()
{
    flush();
    m_stream.flush();
}

void reportWriterProgress(Node *node, int row, int rowCount)
{
    if (node && row % 1000 == 0)
        node->reportProgress(row, rowCount, 1000, 0.0, 1.0);
}
