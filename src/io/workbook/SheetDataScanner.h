#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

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
    bool readTag(std::string_view *name, bool *closing, bool *selfClosing);
    bool readText(std::string_view *out, std::string &buffer);
    bool skipElement();
    bool readRow();
    bool readCell(bool selfClosing);
    bool readInlineText(std::string *out);
    static void decodeEntities(const char *from, const char *to, std::string *out, bool *ok);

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
    // An attribute's value: a view of the data, or of its own buffer when it holds references.
    std::string_view attr(const char *localName);
    std::string m_decodedAttrs[16];
    // Buffers of decoded texts, kept from cell to cell.
    std::string m_valueText;
    std::string m_formulaText;
    std::string m_inlineText;
    std::string m_scratch;
};
