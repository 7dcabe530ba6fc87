#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// Cuts lines of text into values at fixed character positions, and guesses those positions by
// letting groups of lines vote. Widget-free.
namespace FixedWidthReader {

// Lines of a file: split at LF (a CR before it removed), then at every remaining CR. With
// skipEmpty, empty lines are dropped and counted in skipped.
QStringList fileLines(const QString &text, bool skipEmpty, int *skipped);

// Which of the non-blank lines the guess weighs, [first, last): past 20 the first goes, then the
// last and the first in turn until at most 200 are left, and at most 9 in 10 of all the lines.
std::pair<int, int> guessWindow(int nonBlank, int lineCount);
QList<QStringList> groupLines(const QStringList &lines, int groupSize);
QList<int> fixedWidthColumnStarts(const QStringList &group, int lineLength);
QList<int> guessFixedWidths(const QStringList &lines);

struct Options
{
    QList<int> widths;
    bool automatic = true;
    int ignoredRows = 0;
    bool trim = true;
    bool simplify = true;
    bool ignoreEmptyRows = true;
};

struct Result
{
    QList<int> widths;     // the widths used (guessed or given)
    bool guessed = false;  // widths came from the guess
    QList<QStringList> rows;
    QStringList sampleLines;
};

// Samples kept for the input panel.
constexpr int maxSampleLines = 50;

using Progress = std::function<void(qint64 done, qint64 total)>;

// With no lines the result holds no widths and no rows.
Result readLines(const QStringList &lines, const Options &options, const Progress &progress = Progress());
// The same, dropping each line once its row is made.
Result readLines(QStringList &&lines, const Options &options, const Progress &progress = Progress());
// The same for the lines of a file's text as fileLines cuts them (skipped receives the count of
// empty lines dropped), read from the text itself: no line is copied but those the guess weighs.
Result readText(const QString &text, bool skipEmpty, int *skipped, const Options &options,
                const Progress &progress = Progress());
// The same for a text the read takes: a first line that is most of it keeps the text's storage as
// its sample line rather than a copy.
Result readText(QString &&text, bool skipEmpty, int *skipped, const Options &options,
                const Progress &progress = Progress());

} // namespace FixedWidthReader
