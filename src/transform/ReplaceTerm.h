#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// One find-and-replace pair of the Replace transform; matchType is a MatchType code (0 Text).
class ReplaceTerm
{
public:
    ReplaceTerm() = default;
    ReplaceTerm(int matchType, const QString &find, const QString &replace)
        : matchType(matchType), find(find), replace(replace)
    {
    }

    bool operator==(const ReplaceTerm &other) const
    {
        return matchType == other.matchType && find == other.find && replace == other.replace;
    }
    bool operator!=(const ReplaceTerm &other) const { return !(*this == other); }

    int matchType = 0;
    QString find;
    QString replace;
};

Q_DECLARE_METATYPE(ReplaceTerm)

// The terms themselves, which compare by their texts and types; match types outside 0 to 10 read
// as 0. Reading also takes the list form [[int match type, text find, text replace], ...], whose
// entries with fewer than three elements are skipped.
QVariant replaceTermsToVariant(const QList<ReplaceTerm> &terms);
QList<ReplaceTerm> replaceTermsFromVariant(const QVariant &variant);

// The value of a new terms table: one Text term with both texts empty.
QList<ReplaceTerm> defaultReplaceTerms();

// True when no term can change a value: every term is Text or Exact text with an empty find text
// or a find text equal to its replacement (exact comparison), or Regex with an empty find text.
// A term of the character-class types (3 to 10) makes it false; an empty list gives true.
bool replaceTermsChangeNothing(const QList<ReplaceTerm> &terms);
