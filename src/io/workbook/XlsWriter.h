#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include "io/workbook/Worksheet.h"

class Workbook;
class WorkbookFont;
class WorkbookFormat;
namespace Biff {
class Stream;
}

// Writes a Workbook as an xls file: a BIFF8 workbook stream inside a compound file, with values,
// formulas compiled to the format's tokens, number formats, fonts, column widths, row heights,
// merged cells, hyperlinks and hidden rows and columns. A book loaded from an xls file is written
// with everything it held that the book does not model, as it was read.
class XlsWriter
{
public:
    explicit XlsWriter(Workbook *book);
    ~XlsWriter();
    bool save(const QString &path);
    // Whether the expression (without "=") can be written as a formula of that book.
    static bool canCompile(const Workbook *book, const QString &expression);
    // The FONT record body of a font, and the XF record body of a cell format of the book with
    // the given font (as the file numbers it) and number format id.
    static QByteArray fontBody(const WorkbookFont &font);
    static QByteArray xfBody(const Workbook &book, const WorkbookFormat &format, int font, int numberFormat);

private:
    QByteArray globals(const QVector<quint32> &sheetOffsets);
    QByteArray sheetStream(Worksheet *sheet, bool selected);
    void appendFonts(Biff::Stream &s);
    void appendFormats(Biff::Stream &s);
    void appendXfs(Biff::Stream &s);
    void appendExterns(Biff::Stream &s);
    void appendSharedStrings(Biff::Stream &s);
    void appendCells(Biff::Stream &s, Worksheet *sheet);
    void appendCell(Biff::Stream &s, Worksheet *sheet, int row, const Worksheet::Cell &cell);
    static int fontRecordIndex(int fontIndex);
    // The XF record body of a cell style, or of a cell format that keeps nothing of a file.
    static QByteArray plainXfBody(int font, int numberFormat, bool style);
    static int styleXfCount(const Workbook &book);
    quint16 xfIndex(quint32 format) const;
    static int sheetReference(Workbook *book, const QString &name);
    static bool compileFormula(Workbook *book, const QString &expression, QByteArray *tokens);

    Workbook *m_book;
    quint32 sstIndex(quint32 textIndex, const QByteArray &runs = QByteArray());

    QHash<QString, int> m_formatIds;
    quint32 m_textReferences = 0;
    // The string table holds only the texts cells use, in first-use order.
    QVector<qint32> m_sstIndex; // by workbook text index; -1 while unused
    QHash<QPair<quint32, QByteArray>, quint32> m_sstRichIndex; // rich texts, by text and runs
    QVector<QPair<quint32, QByteArray>> m_sstTexts; // workbook text indexes, with runs when rich
};
