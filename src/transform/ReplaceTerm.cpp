#include "transform/ReplaceTerm.h"

namespace {

// Match types 0 to 10 exist; anything else falls back to plain text.
int clampedMatchType(int value)
{
    return value >= 0 && value <= 10 ? value : 0;
}

} // namespace

QVariant replaceTermsToVariant(const QList<ReplaceTerm> &terms)
{
    QVariantList list;
    list.reserve(terms.size());
    for (const ReplaceTerm &term : terms)
        list.append(QVariant(QVariantList{term.matchType, term.find, term.replace}));
    return list;
}

QList<ReplaceTerm> replaceTermsFromVariant(const QVariant &variant)
{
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
            if (!term.find.isEmpty())
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}
