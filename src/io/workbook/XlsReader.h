#pragma once

#include <QString>

class Workbook;

// Reads an xls workbook into a Workbook: the BIFF8 workbook stream of an Excel 97 and later file,
// with values, formulas (their text and last computed values), number formats, fonts, column
// widths, row heights, hidden rows and columns, merged cells and hyperlinks. What the book does
// not model is kept so that saving writes it back. Files of the older Excel 5 and 95 formats are
// read through libfreexl, for their values only; the workbook's warnings say so.
class XlsReader
{
public:
    explicit XlsReader(Workbook *book);
    bool load(const QString &path);

private:
    bool loadOlderFormat(const QString &path);

    Workbook *m_book;
};
