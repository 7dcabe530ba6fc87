#pragma once

#include "data/RegexMatcher.h"

#include <QString>

#include <vector>

// Replaces every match of a regular expression in texts, with exactly the results of
// QString::replace(const QRegularExpression &, const QString &): the same advance past an empty
// match and the same "\N" back-references in the replacement, through a RegexMatcher (one copy
// per thread). A text the engine reports an error for goes through Qt's own replace.
class RegexReplacer
{
public:
    // regex must be valid.
    RegexReplacer(const QRegularExpression &regex, const QString &replacement);

    // Every match in text replaced; text stays as it was (still shared) when nothing matches.
    void replaceIn(QString &text);

private:
    struct BackReference
    {
        int position; // of the backslash in the replacement
        int length;   // of the backslash and its digits
        int group;
    };

    bool replaceDirectly(QString &text);
    void appendReplacement(QString &result, const QChar *subject) const;

    RegexMatcher m_matcher;
    QString m_replacement;
    std::vector<BackReference> m_backReferences;
};
