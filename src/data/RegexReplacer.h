#pragma once

#include <QRegularExpression>
#include <QString>

#include <memory>
#include <vector>

struct pcre2_real_match_data_16;

// Replaces every match of a regular expression in texts, with exactly the results of
// QString::replace(const QRegularExpression &, const QString &): the same engine and options, the
// same advance past an empty match and the same "\N" back-references in the replacement. Qt's
// replace makes match objects, takes a lock and allocates several times for every text; this one
// compiles the pattern once, shares it between its copies and keeps its match data per copy, so a
// copy per thread replaces in many cells (a column) without waiting for the others. A text the
// engine reports an error for (an invalid UTF-16 sequence, a match too deep for the stack) goes
// through Qt's own replace, so that its answer is Qt's whatever the cause.
class RegexReplacer
{
public:
    // regex must be valid.
    RegexReplacer(const QRegularExpression &regex, const QString &replacement);
    RegexReplacer(const RegexReplacer &other);
    RegexReplacer &operator=(const RegexReplacer &other);
    ~RegexReplacer();

    // Every match in text replaced; text stays as it was (still shared) when nothing matches.
    void replaceIn(QString &text);

private:
    struct Pattern;
    struct BackReference
    {
        int position; // of the backslash in the replacement
        int length;   // of the backslash and its digits
        int group;
    };

    bool replaceDirectly(QString &text);
    void appendReplacement(QString &result, const QChar *subject, int groups) const;

    std::shared_ptr<const Pattern> m_pattern;
    pcre2_real_match_data_16 *m_matchData = nullptr;
    // Qt's own, made on first use by this copy: a shared one would make the threads wait for each other.
    QRegularExpression m_fallback;
    bool m_fallbackMade = false;
};
