#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTextCodec;

namespace ReadTable {
class CompactRowsAsRead;
}

// Reads vCard text (2.1, 3.0 and 4.0): one record per card, one column per property name
// (parameters included) in order of first appearance. Names are matched without regard to case,
// a column named as its name was first written; a name's second and later values in one card go
// to columns of their own, "name 2", "name 3" and so on. Values are read as their writers meant
// them: escapes undone, quoted-printable decoded, each value in the character set it names.
// Widget-free.
//
// The reader works on the file's bytes in three steps, each its own piece below: the lines
// (line ends and folds, Lines), the properties of those lines (a quoted-printable value joined
// over its soft line breaks, Properties), and the decoding of one value (decodeValue).
namespace VCardReader {

// The lines of a vCard's bytes as its writers end and fold them. A line ends at LF, at CRs
// followed by LF (CR LF, and CR CR LF as some writers end theirs) or at a CR alone; a line end
// followed by a space or a tab is a fold: the line goes on after that one blank. A U+FEFF that
// opens a line is the mark of a file joined to the one before, not part of the line.
class Lines
{
public:
    class Line
    {
    public:
        // The line, its folds joined, its line end left off.
        std::string_view text() const { return m_folded ? std::string_view(m_joined) : m_view; }
        // The line of the file (from 1) that the line starts on, and where in the bytes.
        qint64 firstLine() const { return m_firstLine; }
        qint64 from() const { return m_from; }
        // Whether the last line of the file that a fold joined to it holds only blanks: a blank
        // line after a line, read as a fold that adds nothing.
        bool endsInBlankLine() const { return m_endsInBlankLine; }
        // Where the lines were read with their starts: the line of the file that the byte at `at`
        // of the text stands on, and where each line of the file that the line is joined from
        // starts in the text, with its number (one entry unless the line is folded).
        qint64 lineAt(qint64 at) const;
        const std::vector<std::pair<qint64, qint64>> &starts() const { return m_starts; }

    private:
        friend class Lines;
        std::string_view m_view;
        std::string m_joined;
        bool m_folded = false;
        bool m_endsInBlankLine = false;
        qint64 m_firstLine = 1;
        qint64 m_from = 0;
        std::vector<std::pair<qint64, qint64>> m_starts;
    };

    // recordsStarts keeps where each line of the file starts in a folded line: a line folded a
    // million times, as a large photo may be, is read without, and read again with them where a
    // message names the line of one of its bytes. firstLine numbers the first line.
    explicit Lines(std::string_view bytes, bool recordsStarts = false, qint64 firstLine = 1)
        : m_bytes(bytes), m_line(firstLine), m_recordsStarts(recordsStarts)
    {
    }
    // The next line, empty or not; false past the last.
    bool next(Line &line);
    // The bytes gone through.
    qint64 done() const { return m_at; }

private:
    // The length of the line end at i, 0 where none is; a run of CRs is looked at once.
    qint64 lineEndAt(qint64 i);

    std::string_view m_bytes;
    qint64 m_at = 0;
    qint64 m_line = 1;
    bool m_recordsStarts = false;
    // The next LF at or after m_at (the size where none is), and the last run of CRs seen.
    qint64 m_feed = -1;
    qint64 m_runFrom = -1;
    qint64 m_runTo = -1;
    bool m_runEndsInFeed = false;
    qint64 m_nextLook = 0;
};

// Whether a line of a quoted-printable value ends in a soft line break: "=" at its end, with
// nothing but blanks after it. cut is then where the value's part in the line ends.
bool endsInSoftBreak(std::string_view line, std::size_t &cut);
// Whether a line that follows a soft line break goes on with the value. A line that begins or ends
// a card never does. The line right after the soft break always does otherwise, whatever it
// begins with: an encoder wraps text where its width runs out, so a wrapped line may well begin
// "Note: ...". Lines empty or blank are passed over before this is asked (afterBlankLines tells
// whether there were any, a blank line read as a fold included): past them, as some phones export
// a value's last soft break before an empty line, a line that begins a property (a name of
// letters, digits and hyphens with an optional "group." before it, then ";" or ":", in a line that
// holds a colon) does not.
bool continuesValue(std::string_view line, bool afterBlankLines);

// The properties of a vCard's lines in order, with the lines that begin and end its cards.
class Properties
{
public:
    enum class Kind { Begin, End, Property };
    class Property
    {
    public:
        Kind kind = Kind::Property;
        // The name with its parameters, as written between the start of the line and its colon.
        std::string_view name() const;
        // The value: of a quoted-printable property, its lines joined over their soft breaks.
        std::string_view value() const;
        bool quotedPrintable() const { return m_quotedPrintable; }
        // The value of a parameter (CHARSET) among the name's, empty where there is none.
        std::string_view parameter(const char *key) const;
        // The line of the file that the byte at `at` of the value stands on (the property read
        // again with the starts of its lines where they were not kept), and that the name starts
        // on.
        qint64 valueLineAt(qint64 at) const;
        qint64 nameLine() const { return m_line.firstLine(); }

    private:
        friend class Properties;
        Lines::Line m_line;
        std::size_t m_colon = 0;
        bool m_quotedPrintable = false;
        bool m_joined = false;
        std::string m_value;
        std::string_view m_bytes;
        bool m_recorded = false;
        // Where each line of the file that the value is made of starts in it, and its number.
        std::vector<std::pair<qint64, qint64>> m_starts;
    };

    explicit Properties(std::string_view bytes, bool recordsStarts = false, qint64 firstLine = 1)
        : m_lines(bytes, recordsStarts, firstLine), m_bytes(bytes), m_recordsStarts(recordsStarts)
    {
    }
    // The next property, begin or end; lines empty, without a colon, or holding nothing else are
    // passed over. False past the last.
    bool next(Property &property);
    qint64 done() const { return m_lines.done(); }

private:
    // The next line that is not empty nor blank; passedOver tells whether any were.
    bool nextLine(Lines::Line &line, bool &passedOver);

    Lines m_lines;
    std::string_view m_bytes;
    bool m_recordsStarts = false;
    Lines::Line m_ahead;
    bool m_hasAhead = false;
};

// How a file's bytes are read where a value names no character set of its own.
struct FileEncoding
{
    enum class By {
        // Encoding Automatic with no byte-order mark: UTF-8, or Windows-1252 where the file's
        // bytes are not UTF-8 (isUtf8); a quoted-printable value is UTF-8 where its own bytes are.
        Guess,
        // A byte-order mark: the bytes it does not hold are told.
        Mark,
        // The encoding the input names: quoted-printable values too are read in it.
        Name,
        // Text already decoded (pasted, or a file in an encoding that does not write ASCII as
        // bytes), handed over as UTF-8: a value's character set applies to quoted-printable
        // bytes alone.
        Text,
    };
    const QTextCodec *codec = nullptr; // null: UTF-8
    By by = By::Text;
};

// Bytes of values read in one way: how many (bytes that their character set does not hold, or
// values read as Windows-1252), and the line of the file (from 1) of the first.
struct Tally
{
    QString encoding;
    qint64 count = 0;
    qint64 line = 0;
};

// A value read: its text, and how its bytes were read.
struct Decoded
{
    QString text;
    // The bytes its character set does not hold (each read as U+FFFD), and that set's name.
    qint64 faults = 0;
    QString encoding;
    // A quoted-printable value that names no character set and whose bytes are not UTF-8: read
    // as Windows-1252, as a file is.
    bool windows1252 = false;
    // Where the first byte that made it so stands in the value as written.
    qint64 firstAt = -1;
};

// One value decoded: a quoted-printable value's "=" and two hexadecimal digits are a byte each;
// the bytes are read in the character set the property names (charset) where a codec reads it,
// else as the file's are (file). A value whose bytes are not the text's own (FileEncoding::Text)
// takes the character set it names for quoted-printable bytes only.
Decoded decodeValue(std::string_view value, bool quotedPrintable, std::string_view charset,
                    const FileEncoding &file);

// Whether a file's bytes are UTF-8 where they are read as the file's: the names, and the values
// that are not quoted-printable and name no character set a codec reads. A value in a character
// set of its own does not make the file Windows-1252.
bool isUtf8(const QByteArray &bytes);

struct Result
{
    QStringList columns;
    QList<QStringList> records; // padded to the number of columns
    int begins = 0;
    int ends = 0;
    // Bytes that the character set they are read in does not hold, each read as U+FFFD, by
    // character set in the order met.
    QList<Tally> replaced;
    // Quoted-printable values that name no character set and whose bytes are not UTF-8: read as
    // Windows-1252, as a file is.
    Tally readAsWindows1252;
};

// Told before every 100th line: the bytes read so far, in whole hundreds, of the text's.
using Progress = std::function<void(qint64 done, qint64 total)>;

// rowsAsRead, when given, takes each card's record as the card ends (the records of the result
// stay empty): the table's compact rows, made as the read goes.
Result read(const QByteArray &bytes, const FileEncoding &file, bool trim, bool simplify,
            const Progress &progress = Progress(), ReadTable::CompactRowsAsRead *rowsAsRead = nullptr);
// Text already decoded (pasted, or decoded from a file): read as its UTF-8, the text let go first.
Result read(QString text, bool trim, bool simplify, const Progress &progress = Progress(),
            ReadTable::CompactRowsAsRead *rowsAsRead = nullptr);

} // namespace VCardReader
