/*
 * Builds inputs that strain readers, made to a requested size: text as byte arrays, workbooks as
 * saved files, and Verify rules as an option's stored text. The helpers repeated, numbered and
 * transformChain sit inside the lambdas of textShapes, so listing the shapes is cheap and a text
 * is built only when make is called with a byte count. Workbook shapes take a count of pieces
 * instead, and writeWorkbook turns a byte target into that count by saving a small trial first.
 * Sizes are targets and not limits: a result can fall a little short or run over.
 */
#pragma once

// Hostile shapes of every reader's input, made to a size rather than stored: the benchmark of
// shapes times them, and the fuzz targets start their large-input runs from them.

#include "data/Dataset.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"
#include "transform/Parameter.h"
#include "transform/VerifyRules.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>

namespace shapes {

// Repeats piece until the text holds about bytes bytes, between head and tail.
inline QByteArray repeated(const QByteArray &head, const QByteArray &piece, const QByteArray &tail, qint64 bytes)
{
    // Division rounds down, so the text stays within bytes unless one piece is already too much:
    // at least one is written even for a tiny target. With a head of 5, a piece of 2 and a tail of
    // 4, 100 bytes give 91 / 2 = 45 pieces and a text of 99. The inner max keeps an empty piece
    // from dividing by zero.
    const qint64 count = std::max<qint64>(1, (bytes - head.size() - tail.size()) / std::max(1, piece.size()));
    // QByteArray counts in int, so bytes has to stay below 2 GiB.
    return head + piece.repeated(int(count)) + tail;
}

// Pieces numbered from 0 (the number replaces every "#"), until about bytes bytes.
inline QByteArray numbered(const QByteArray &head, const QByteArray &piece, const QByteArray &tail, qint64 bytes,
                           const QByteArray &separator = QByteArray())
{
    QByteArray text = head;
    // The size is tested before a piece is added, so the last one may pass bytes; the spare 64
    // leave room for that without moving the whole text.
    text.reserve(int(bytes + 64));
    // The tail counts from the start: piece "#", separator "," and a one-byte tail with bytes = 10
    // stop after "0,1,2,3,4", which makes 10 with the tail. When head and tail alone reach bytes,
    // no piece is written at all, unlike in repeated.
    for (qint64 i = 0; text.size() + tail.size() < bytes; ++i) {
        // The separator goes before each piece but the first, so none trails before the tail and a
        // JSON array or object stays well formed.
        if (i && !separator.isEmpty())
            text += separator;
        // replace changes the array it is called on, so it works on a copy and the pattern keeps
        // its "#". Each "#" in a piece gets the same number, which makes "<c#>#</c#>" into
        // "<c7>7</c7>" with matching tags.
        QByteArray copy = piece;
        text += copy.replace('#', QByteArray::number(i));
    }
    return text + tail;
}

// A document of transforms each connected to the next, laid out in rows of 100, until about
// bytes bytes.
inline QByteArray transformChain(const QByteArray &head, qint64 bytes)
{
    // The format lists the transforms before the connections, so the two parts grow side by side
    // in one loop and are joined at the end.
    QByteArray items = head + "<transforms>";
    QByteArray links = "</transforms><connections>";
    const QByteArray tail = "</connections></root>";
    // The test i < 3 forces two transforms, and so one connection, however small bytes is.
    for (qint64 i = 1; i < 3 || items.size() + links.size() + tail.size() < bytes; ++i) {
        const QByteArray id = QByteArray::number(i);
        // The two coordinates are joined by U+001F. Item 205 lands at x = 5 * 250 = 1250 and y = 2
        // * 150 = 300.
        items += "<transform id=\"" + id + "\" name=\"Sort\" pos_v12=\"" + QByteArray::number(i % 100 * 250) + "\x1f"
                 + QByteArray::number(i / 100 * 150) + "\"/>";
        // The first transform has nothing before it to connect from.
        if (i > 1)
            links += "<connection start_id=\"" + QByteArray::number(i - 1) + "\" end_id=\"" + id + "\"/>";
    }
    return items + links + tail;
}

// A shape of a reader that reads text: reader is "delimited", "fixedwidth", "json", "xml",
// "vcard", "plaintext", "document" or "parameter" (an option's stored text).
struct TextShape
{
    QString reader;
    QString name;
    // Takes the wanted size in bytes and builds the text anew at each call, so the caller decides
    // how long a large one is kept.
    std::function<QByteArray(qint64 bytes)> make;
};

// Shapes made of two halves, such as deep nesting, give n / 2 to each half so that the sum is
// about n. Lambdas that use head capture it by value, because they are called after this function
// has returned.
inline QList<TextShape> textShapes()
{
    const QString delimited = QStringLiteral("delimited");
    const QString json = QStringLiteral("json");
    const QString xml = QStringLiteral("xml");
    const QString vcard = QStringLiteral("vcard");
    const QString document = QStringLiteral("document");
    // Leaves root open, so the tail of each document shape has to end with the closing root tag.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Mirovane>\n<root version=\"83\">";
    return {
        {delimited, QStringLiteral("many short records"), [](qint64 n) { return numbered("a,b\n", "#,x\n", "", n); }},
        {delimited, QStringLiteral("one very long line"), [](qint64 n) { return repeated("", "x", "\n", n); }},
        {delimited, QStringLiteral("very many columns"),
         [](qint64 n) { return numbered("", "c#", "\n", n / 2, ",") + numbered("", "#", "\n", n / 2, ","); }},
        {delimited, QStringLiteral("long run of quotes"), [](qint64 n) { return repeated("a,b\n\"", "\"\"", "\",x\n", n); }},
        {delimited, QStringLiteral("quoted field of many lines"),
         [](qint64 n) { return repeated("a,b\n\"", "line\n", "\",x\n", n); }},
        {delimited, QStringLiteral("unclosed quote"), [](qint64 n) { return repeated("a,b\n\"", "x,", "\n", n); }},
        {QStringLiteral("fixedwidth"), QStringLiteral("many short records"),
         [](qint64 n) { return numbered("", "ab  #  \n", "", n); }},
        {QStringLiteral("fixedwidth"), QStringLiteral("one very long line"),
         [](qint64 n) { return repeated("", "abcd    ", "\n", n); }},
        {json, QStringLiteral("many elements"), [](qint64 n) { return numbered("[", "{\"a\":#,\"b\":\"x\"}", "]", n, ","); }},
        {json, QStringLiteral("very many keys"), [](qint64 n) { return numbered("{", "\"k#\":#", "}", n, ","); }},
        {json, QStringLiteral("repeated keys in an object"), [](qint64 n) { return numbered("[{", "\"k\":#", "}]", n, ","); }},
        {json, QStringLiteral("deep nesting"),
         [](qint64 n) { return QByteArray(int(n / 2), '[') + QByteArray(int(n / 2), ']'); }},
        {json, QStringLiteral("one very long value"), [](qint64 n) { return repeated("[{\"a\":\"", "x", "\"}]", n); }},
        {json, QStringLiteral("long run of escapes"),
         [](qint64 n) { return repeated("[{\"a\":\"", "\\\"\\u00e9", "\"}]", n); }},
        {json, QStringLiteral("many lines (JSON lines)"),
         [](qint64 n) { return numbered("", "{\"a\":#,\"b\":\"x\"}\n", "", n); }},
        {json, QStringLiteral("long array in a record"), [](qint64 n) { return numbered("[{\"a\":[", "#", "]}]", n, ","); }},
        {xml, QStringLiteral("many attributes on one element"),
         [](qint64 n) { return numbered("<r><e", " a#=\"v\"", "/></r>", n); }},
        {xml, QStringLiteral("many elements"),
         [](qint64 n) { return numbered("<r>", "<e><a>#</a><b>x</b></e>", "</r>", n); }},
        {xml, QStringLiteral("deep nesting"),
         [](qint64 n) { return repeated("<r>", "<a>", "", n / 2) + repeated("", "</a>", "</r>", n / 2); }},
        {xml, QStringLiteral("very many children"), [](qint64 n) { return numbered("<r><e>", "<c#>#</c#>", "</e></r>", n); }},
        {xml, QStringLiteral("many repeated children"), [](qint64 n) { return numbered("<r><e>", "<c>#</c>", "</e></r>", n); }},
        {xml, QStringLiteral("one very long value"), [](qint64 n) { return repeated("<r><e>", "x", "</e></r>", n); }},
        {xml, QStringLiteral("long run of references"),
         [](qint64 n) { return repeated("<r><e>", "&amp;&#233;", "</e></r>", n); }},
        {xml, QStringLiteral("long attribute value"),
         [](qint64 n) { return repeated("<r><e a=\"", "x&quot;", "\"/></r>", n); }},
        {vcard, QStringLiteral("many short cards"),
         [](qint64 n) { return numbered("", "BEGIN:VCARD\nVERSION:3.0\nFN:n#\nEND:VCARD\n", "", n); }},
        {vcard, QStringLiteral("many properties in a card"),
         [](qint64 n) { return numbered("BEGIN:VCARD\nVERSION:3.0\n", "X-P#:v#\n", "END:VCARD\n", n); }},
        {vcard, QStringLiteral("many folded lines"),
         [](qint64 n) { return repeated("BEGIN:VCARD\nVERSION:3.0\nNOTE:a", "\n b", "\nEND:VCARD\n", n); }},
        {vcard, QStringLiteral("one very long line"),
         [](qint64 n) { return repeated("BEGIN:VCARD\nVERSION:3.0\nNOTE:", "x;", "\nEND:VCARD\n", n); }},
        {QStringLiteral("plaintext"), QStringLiteral("many short lines"), [](qint64 n) { return numbered("", "line #\n", "", n); }},
        {QStringLiteral("plaintext"), QStringLiteral("one very long line"), [](qint64 n) { return repeated("", "x ", "\n", n); }},
        {document, QStringLiteral("many attributes on one element"),
         [head](qint64 n) { return numbered(head + "<notes><note", " a#=\"v\"", "/></notes></root>", n); }},
        {document, QStringLiteral("many elements"),
         [head](qint64 n) {
             // Both "#" take the number of the piece, so no two notes share an id or an x.
             return numbered(head + "<notes>", "<note id=\"#\" x=\"#\" y=\"0\"><text>n</text></note>", "</notes></root>", n);
         }},
        {document, QStringLiteral("deep nesting"),
         [head](qint64 n) { return repeated(head, "<a>", "", n / 2) + repeated("", "</a>", "</root>", n / 2); }},
        {document, QStringLiteral("one very long value"),
         [head](qint64 n) {
             // Six stored bytes decode to two characters, so the value in memory has about a third
             // as many characters as the document has bytes.
             return repeated(head + "<notes><note id=\"1\"><text>", "x&amp;", "</text></note></notes></root>", n);
         }},
        {document, QStringLiteral("chain of connected transforms"), [head](qint64 n) { return transformChain(head, n); }},
        // Options as documents store them: elements joined by U+001F, each percent-encoded.
        {QStringLiteral("parameter"), QStringLiteral("many elements"), [](qint64 n) { return numbered("", "#", "", n, "\x1f"); }},
        {QStringLiteral("parameter"), QStringLiteral("long run of escapes"),
         [](qint64 n) { return repeated("1\x1f", "%25%1F", "", n); }},
    };
}

// Fills a workbook with count pieces of one shape.
using SheetFiller = std::function<void(Workbook &book, qint64 count)>;

struct WorkbookShape
{
    QString name;
    // The count is a measure of work and not of one fixed thing: some fillers write one cell for
    // each, others a sheet for every 20 or a long value for every 200. writeWorkbook needs only
    // that the file grows with it.
    SheetFiller fill;
};

// The number makes each text different, so a shared-string table gets a new entry for each cell
// instead of reusing one.
inline QString cellText(qint64 i)
{
    return QStringLiteral("text %1 of the sheet").arg(i);
}

inline QList<WorkbookShape> workbookShapes(bool xlsx)
{
    // BIFF8 sheets end at 65,536 rows and 256 columns.
    const int maxRows = xlsx ? 1048576 : 65536;
    // XLSX sheets end at 1,048,576 rows and 16,384 columns. The fillers capture both limits by
    // value and wrap or stop by them.
    const int maxColumns = xlsx ? 16384 : 256;
    return {
        {QStringLiteral("many short records"),
         [=](Workbook &book, qint64 n) {
             Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
             // Four cells to a row; when the rows run out, filling goes on at the top, four
             // columns further right. In an XLS sheet i = 262144 gives i / 4 = 65536, so row 0 and
             // column 0 + 4 * 1 = 4.
             for (qint64 i = 0; i < n; ++i)
                 sheet->writeNumber(int(i / 4) % maxRows, int(i % 4) + 4 * int(i / 4 / maxRows), double(i));
         }},
        {QStringLiteral("very many columns"),
         [=](Workbook &book, qint64 n) {
             Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
             // Each row is filled to the format's full width before the next begins: in XLSX, i =
             // 16385 is row 1, column 1.
             for (qint64 i = 0; i < n; ++i)
                 sheet->writeNumber(int(i / maxColumns), int(i % maxColumns), double(i));
         }},
        {QStringLiteral("huge shared-string table"),
         [=](Workbook &book, qint64 n) {
             Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
             for (qint64 i = 0; i < n; ++i)
                 sheet->writeText(int(i / 4) % maxRows, int(i % 4) + 4 * int(i / 4 / maxRows), cellText(i));
         }},
        {QStringLiteral("many sheets"),
         [=](Workbook &book, qint64 n) {
             // With 20 cells on each sheet, n still counts cells: 2000 make 100 sheets. A count
             // below 20 makes one sheet.
             for (qint64 i = 0; i < std::max<qint64>(1, n / 20); ++i) {
                 Worksheet *sheet = book.appendSheet(QStringLiteral("S%1").arg(i));
                 // A null sheet ends the filling, and the book keeps the sheets it already has.
                 if (!sheet)
                     break;
                 for (int c = 0; c < 20; ++c)
                     sheet->writeNumber(0, c, double(c));
             }
         }},
        {QStringLiteral("one very long value"),
         [=](Workbook &book, qint64 n) {
             // A cell holds at most 32,767 characters: the longest values, many times, of letters
             // that do not repeat, so that a compressed package grows with them.
             Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
             // A fixed start gives the same letters in each run, so file sizes can be compared. x
             // carries on from row to row, so each value differs from the one before.
             quint32 x = 1;
             QString value(32767, QLatin1Char('a'));
             for (qint64 i = 0; i < std::max<qint64>(1, n / 200) && i < maxRows; ++i) {
                 for (QChar &c : value) {
                     // The unsigned product wraps at 32 bits, which this kind of generator relies
                     // on. The letter comes from the top byte, since the low bits repeat after
                     // short periods. The first step gives 1015568748, whose top byte is 60, and
                     // 60 % 26 = 8 makes an "i".
                     x = x * 1664525u + 1013904223u;
                     c = QLatin1Char(char('a' + (x >> 24) % 26));
                 }
                 sheet->writeText(int(i), 0, value);
             }
         }},
        {QStringLiteral("many merged ranges"),
         [=](Workbook &book, qint64 n) {
             Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
             for (qint64 i = 0; i < n; ++i) {
                 // Each range covers two rows and two columns, two ranges side by side: i = 5
                 // takes rows 4 and 5, columns 2 and 3. The row is always even and so is maxRows,
                 // so row + 1 stays on the sheet and ranges do not overlap.
                 const int row = int(i / 2) * 2 % maxRows;
                 const int column = int(i % 2) * 2 + 4 * int(i / 2 * 2 / maxRows);
                 // A range needs the column to its right as well, so filling stops when that one
                 // would be off the sheet.
                 if (column + 1 >= maxColumns)
                     break;
                 sheet->writeNumber(row, column, double(i));
                 sheet->addMergedRange({row, row + 1, column, column + 1});
             }
         }},
        {QStringLiteral("many hyperlinks"),
         [=](Workbook &book, qint64 n) {
             Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
             for (qint64 i = 0; i < n; ++i) {
                 // Two links to a row, then two columns further right once the rows are used up:
                 // in an XLS sheet i = 131072 is row 0, column 2.
                 const int row = int(i / 2) % maxRows, column = int(i % 2) + 2 * int(i / 2 / maxRows);
                 sheet->writeText(row, column, QStringLiteral("link %1").arg(i));
                 sheet->addHyperlink(QStringLiteral("https://example.org/%1").arg(i), {row, row, column, column});
             }
         }},
    };
}

// Writes a workbook of the shape to path, its piece count fitted so that the file is about bytes
// long; false when it could not be written.
inline bool writeWorkbook(bool xlsx, const SheetFiller &fill, const QString &path, qint64 bytes)
{
    // Each call fills a new book, so nothing of the trial is left in the final one, and saves to
    // the same path. A failed save gives -1.
    auto write = [&](qint64 count) {
        std::unique_ptr<Workbook> book = xlsx ? xlCreateXMLBookW() : xlCreateBookW();
        fill(*book, count);
        return book->save(path) ? QFileInfo(path).size() : -1;
    };
    const qint64 trial = 2000;
    const qint64 size = write(trial);
    // Covers a failed save and also an empty file, by which the next step would divide.
    if (size <= 0)
        return false;
    // Assumes the size grows in proportion to the count: if 2000 pieces made 50,000 bytes, a
    // target of 1,000,000 gives 40,000. Multiplying first keeps the fraction that dividing first
    // would lose.
    return write(std::max<qint64>(1, trial * bytes / size)) > 0;
}

// The stored text of Verify rules of about bytes bytes for the Rules option of a Verify item
// reading table: one column with many rules, or rules on every column in turn.
inline QString verifyRulesText(Parameter *rules, const Dataset &table, bool manyColumns, qint64 bytes)
{
    QString stored;
    // The length of the stored text is known only after it is made, so the count doubles until the
    // text is long enough. The result can therefore be well over bytes, up to about twice.
    for (int count = 1000;; count *= 2) {
        VerifyRules value;
        for (int i = 0; i < count; ++i) {
            // Cycles through the columns, or stays on the first. In a table of nine columns, i =
            // 45 falls on column 0 again. The table needs at least one column, as the count is a
            // divisor here.
            const ColumnId column = table.columnId(manyColumns ? i % table.columnCount() : 0);
            value.setColumnRule(column, 1 + i % 40, QStringLiteral("v%1").arg(i), 1, true);
        }
        // Going through the parameter gives the text in its own stored form. The caller's
        // parameter is left holding the last rules tried.
        rules->setValue(verifyRulesToVariant(value));
        stored = rules->toString();
        // The second test ends the doubling even if bytes is never reached: 16,384,000 rules are
        // still under the limit, so 32,768,000 is the last try.
        if (stored.size() >= bytes || count > (1 << 24))
            return stored;
    }
}

} // namespace shapes
