#pragma once

#include <QByteArray>
#include <QString>

class Workbook;
class Worksheet;

// Reads the cell data of an xlsx sheet straight from its UTF-8 bytes. The cell table is by far
// the largest part of a workbook and has a small, fixed shape, so a dedicated scanner reads it
// several times faster than a general XML reader. It knows the predefined entities and character
// references only; anything else is an error, so no entity is ever expanded.
class SheetDataScanner
{
public:
    SheetDataScanner(Workbook *book, Worksheet *sheet, int textCount);

    // Finds the sheetData element; false when there is none. Offsets are bytes into the part:
    // the element's start, its content's start and end, and its end.
    static bool locate(const QByteArray &xml, int *elementStart, int *contentStart, int *contentEnd,
                       int *elementEnd, QByteArray *prefix);

    // Scans the element content; false with errorText() set on malformed data.
    bool scan(const char *begin, const char *end);
    QString errorText() const { return m_error; }

private:
    bool fail(const QString &text);
    bool readTag(QByteArray *name, bool *closing, bool *selfClosing);
    bool readText(QByteArray *out);
    bool skipElement(const QByteArray &name);
    bool readRow();
    bool readCell(bool selfClosing);
    bool readInlineText(QByteArray *out);
    static void decodeEntities(const char *from, const char *to, QByteArray *out, bool *ok);

    Workbook *m_book;
    Worksheet *m_sheet;
    int m_textCount;
    const char *m_p = nullptr;
    const char *m_end = nullptr;
    int m_row = -1;
    int m_column = -1;
    QString m_error;
    // Attributes of the last tag read, as byte ranges into the data.
    struct Attr
    {
        const char *name;
        int nameSize;
        const char *value;
        int valueSize;
    };
    Attr m_attrs[16];
    int m_attrCount = 0;
    QByteArray attr(const char *localName) const;
};
