#pragma once

#include <QString>

class Workbook;

// Reads an xls workbook into a Workbook: the BIFF8 workbook stream of an Excel 97 and later file,
// with values, formulas (their text and last computed values), number formats, fonts, column
// widths, row heights, hidden rows and columns, merged cells and hyperlinks. What the book does
// not model is kept so that saving writes it back. The BIFF5 stream of an Excel 5 and 95 file is
// read alike (its formulas as their last computed values), and kept for nothing: saving writes
// the book anew. Files of Excel 4.0 and older are refused.
class XlsReader
{
public:
    explicit XlsReader(Workbook *book);
    bool load(const QString &path);

private:
    Workbook *m_book;
};
