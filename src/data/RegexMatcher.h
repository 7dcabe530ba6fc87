#pragma once

#include <QRegularExpression>
#include <QString>

#include <memory>

struct pcre2_real_match_data_16;

// The engine behind QRegularExpression, called directly with the options Qt gives it, for work
// that matches one expression against many texts (the cells of a column). Qt makes match objects,
// takes the expression's lock and allocates for every match; here the pattern is compiled once and
// shared by the matcher's copies, and each copy keeps its own match data, so one copy per thread
// matches without waiting for the others. Callers send a text the engine reports an error for (an
// invalid UTF-16 sequence, a match too deep for the stack) through qtExpression(), so that its
// answer is Qt's whatever the cause.
class RegexMatcher
{
public:
    enum Result { Matched, NoMatch, Failed };

    // regex must be valid.
    explicit RegexMatcher(const QRegularExpression &regex);
    RegexMatcher(const RegexMatcher &other);
    RegexMatcher &operator=(const RegexMatcher &other);
    ~RegexMatcher();

    // A match in text from offset. checkText: the text is checked to be valid UTF-16 first, as
    // Qt checks a text before its first match; later matches in the same text need not.
    // nonEmptyHere: only a non-empty match starting at offset counts.
    Result match(const QString &text, int offset, bool checkText, bool nonEmptyHere = false);
    // The next match of a search through the whole text, after the one from previousStart to
    // previousEnd, as QRegularExpression::globalMatch steps: past an empty match, a non-empty one
    // at the same place, else the next attempt one character on (a surrogate pair, or CR LF where
    // those end lines, counting as one).
    Result matchAfter(const QString &text, int previousStart, int previousEnd);
    // After Matched: how many groups, the whole match first, the match reached (those beyond
    // were not taken), and where each begins and ends (-1 for a group not taken).
    int groupCount() const { return m_groups; }
    int start(int group) const;
    int end(int group) const;

    // The pattern's capturing groups.
    int captureCount() const;
    // Qt's own expression, made for this copy on first use (sharing one would make threads wait).
    const QRegularExpression &qtExpression();

private:
    struct Pattern;

    std::shared_ptr<const Pattern> m_pattern;
    pcre2_real_match_data_16 *m_matchData = nullptr;
    int m_groups = 0;
    QRegularExpression m_qt;
    bool m_qtMade = false;
};
