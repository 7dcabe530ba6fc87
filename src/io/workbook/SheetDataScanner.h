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
    // Finds the start tag of the sheetData element in the first bytes of a part (all of it when
    // complete), as locate does: Found, Absent, or Unknown while the bytes so far cannot tell.
    enum class Start { Found, Absent, Unknown };
    static Start locateStart(const QByteArray &xml, bool complete, int *elementStart, int *contentStart,
                             bool *selfClosing, QByteArray *prefix);

    // Scans the element content; false with errorText() set on malformed data.
    bool scan(const char *begin, const char *end);
    QString errorText() const { return m_error; }

    // Scans the content of a part read a piece at a time, [begin, end) being what has come and is
    // not scanned yet. Ended: the end tag named endName (with its prefix) closes the cell table
    // at *stop. More: the items before *stop are read, the one there needs more of the part (or
    // is malformed, which only the whole content can tell: it is read again once more has come).
    // Failed: the part has ended (last) without such an end tag, or with a malformed item; the
    // whole part must then be read as before, which gives the same cells or the same error.
    enum class Piece { Ended, More, Failed };
    Piece scanPiece(const char *begin, const char *end, bool last, const QByteArray &endName, const char **stop);

    // What a cell of the ISO date type holds, as a cell number of the book: a date, a date and
    // time, or a time of day alone; false for any other text.
    static bool isoDateNumber(const Workbook &book, const QString &text, double *number);
    // The warnings of cells that cannot be read as they say: said once per book.
    static void warnMissingText(Workbook &book, const QString &sheet);
    static void warnNotADate(Workbook &book, const QString &sheet);

private:
    bool fail(const QString &text);
    // Reads the item whose "<" is at lt: a comment, a processing instruction, a row, a cell, an
    // element skipped, or an end tag (its name then in *endTag, when given).
    bool readItem(const char *lt, std::string_view *endTag);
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
