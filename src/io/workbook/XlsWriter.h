#pragma once

#include <QByteArray>
#include <QString>

class Workbook;

// Writes a Workbook as an xls file: a BIFF8 workbook stream inside a compound file, with values,
// number formats, fonts, column widths, row heights, merged cells, hyperlinks and hidden rows and
// columns.
class XlsWriter
{
public:
    explicit XlsWriter(Workbook *book);
    bool save(const QString &path);

private:
    Workbook *m_book;
};
