#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <functional>

class ReadRows;
class TextSource;

// Splits delimited text into rows and values, with or without quote handling, and guesses the
// delimiter. Widget-free: rows go to a ReadRows, which cleans and collects them.
namespace DelimitedReader {

// The delimiters the guess weighs, in the order that breaks ties.
constexpr int candidateCount = 6;
const std::array<QChar, candidateCount> &candidates();

struct Guess
{
    int candidate = 0; // index into candidates()
    QChar delimiter = QLatin1Char(',');
    int sampleLength = 0;
    std::array<int, candidateCount> counts{};
};

// Counts each candidate in the sample; the most frequent wins, the earlier on ties, comma when
// none occurs.
Guess guessDelimiter(const QString &sample);

// Characters the guess looks at.
constexpr int sampleCharacters = 4096;

struct Options
{
    QChar delimiter = QLatin1Char(',');
    bool ignoreRepeated = false;
    qint64 ignoredRows = 0;
    // Asked once, before any value is kept, with the rows and values the start of the text
    // promises for the whole; false refuses the text (the parse then returns false, nothing read).
    std::function<bool(qint64 rows, qint64 values)> sizeAccepted;
    // Told once, after a quote-aware parse whose text ends inside a quoted value (which then
    // holds the rest of the text), the line (from 1) where that value's opening quote stands.
    std::function<void(qint64 line)> endsInOpenQuote;
};

using Progress = std::function<void(qint64 done, qint64 total)>;

// Thrown by a parse of bytes that the source checks (TextSource::checksUtf8) once they prove not
// to be UTF-8: what the parse gave counts for nothing, and the text is to be read again from a
// source switched to Windows-1252.
struct NotUtf8
{
};

// Quote-aware parser: values may be double-quoted, hold delimiters and line ends, and double a
// quote to write one. An unterminated quote takes the rest of the text. False only when
// sizeAccepted refused the text.
bool parseQuoted(TextSource &source, const Options &options, ReadRows &rows, const Progress &progress = Progress());

// Plain parser: a line end ends a row, every delimiter ends a value, quotes are kept as text.
// A delimiter of LF splits nothing: every line is one value (plain text).
bool parseUnquoted(TextSource &source, const Options &options, ReadRows &rows,
                   const Progress &progress = Progress());

// A UTF-8 text of at least four blocks of this many bytes (and no ignored rows) is cut into blocks
// of whole rows that are parsed on every core; 0 parses every text on one thread. Tests make it
// small so that block borders fall inside small texts.
void setParallelBlockBytes(int bytes);
int parallelBlockBytes();
// The bytes looked at to find where blocks end, over every read so far: about the text's length
// however long its rows are.
qint64 blockCutBytesScanned();

} // namespace DelimitedReader
