/*
 * Keeps lists of find-and-replace terms in variants and tells whether a list could have an effect.
 * Match types are brought into range when a list is stored, when the nested list form is read and
 * again in the effect check, so an unknown code counts as plain text there. A list already held
 * under its own type is returned as it is.
 */
#include "transform/ReplaceTerm.h"

#include "transform/ParameterValues.h"

#include <algorithm>

namespace {

// Match types 0 to 10 exist; anything else falls back to plain text.
int clampedMatchType(int value)
{
    return value >= 0 && value <= 10 ? value : 0;
}

int replaceTermsTypeId()
{
    return keptValueTypeId<QList<ReplaceTerm>>();
}

} // namespace

QVariant replaceTermsToVariant(const QList<ReplaceTerm> &terms)
{
    // Registers the equality before a variant holds the list; without it, two variants with equal
    // terms might not compare as equal.
    replaceTermsTypeId();
    // Kept as they read back: terms already in range are shared, not copied.
    const bool inRange = std::all_of(terms.cbegin(), terms.cend(), [](const ReplaceTerm &term) {
        return clampedMatchType(term.matchType) == term.matchType;
    });
    if (inRange)
        return QVariant::fromValue(terms);
    QList<ReplaceTerm> clamped;
    clamped.reserve(terms.size());
    for (const ReplaceTerm &term : terms)
        clamped.append(ReplaceTerm(clampedMatchType(term.matchType), term.find, term.replace));
    return QVariant::fromValue(clamped);
}

QList<ReplaceTerm> replaceTermsFromVariant(const QVariant &variant)
{
    if (variant.userType() == replaceTermsTypeId())
        return variant.value<QList<ReplaceTerm>>();
    QList<ReplaceTerm> terms;
    const QVariantList list = variant.toList();
    for (const QVariant &element : list) {
        const QVariantList entry = element.toList();
        if (entry.size() < 3)
            continue;
        terms.append(ReplaceTerm(clampedMatchType(entry.at(0).toInt()), entry.at(1).toString(),
                                 entry.at(2).toString()));
    }
    return terms;
}

QList<ReplaceTerm> defaultReplaceTerms()
{
    return {ReplaceTerm()};
}

bool replaceTermsChangeNothing(const QList<ReplaceTerm> &terms)
{
    for (const ReplaceTerm &term : terms) {
        switch (clampedMatchType(term.matchType)) {
        case 0: // Text
        case 1: // Exact text
            if (!term.find.isEmpty() && term.find != term.replace)
                return false;
            break;
        case 2: // Regex
            // A replacement equal to the pattern is no exemption here, since a pattern can match
            // other text: "a." replaced by "a." turns "ab" into "a.".
            if (!term.find.isEmpty())
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}
