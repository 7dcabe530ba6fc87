#pragma once

#include <QString>

class Workbook;

// Reads an xls workbook into a Workbook: sheet names, values, dates and times. The underlying
// reader cannot see hidden rows and columns, hyperlinks, merged cells or cell formats; the
// workbook's warnings say so once.
class XlsReader
{
public:
    explicit XlsReader(Workbook *book);
    bool load(const QString &path);

private:
    Workbook *m_book;
};
