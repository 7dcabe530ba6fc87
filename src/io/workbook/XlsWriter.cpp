#include "io/workbook/XlsWriter.h"

#include "io/workbook/Workbook.h"

XlsWriter::XlsWriter(Workbook *book)
    : m_book(book)
{
}

bool XlsWriter::save(const QString &path)
{
    m_book->setError(QStringLiteral("Writing '%1' as .xls is not available yet").arg(path));
    return false;
}
