/*
 * Searches a text for a needle folded once in the constructor, folding the text's units through a
 * 256-entry table as it compares them. A text with any unit outside Latin-1 is handed whole to
 * Qt's own case-insensitive search. An empty needle matches every text.
 */
#include "data/FoldedTextMatcher.h"

#include <array>

namespace {

// The case folds of the Latin-1 characters; a few fold outside Latin-1 (U+00B5 to U+03BC).
const std::array<ushort, 256> &latin1Folds()
{
    // A function's static is initialised once even when several threads arrive together, and is
    // only read afterwards.
    static const std::array<ushort, 256> folds = [] {
        std::array<ushort, 256> table{};
        for (uint c = 0; c < 256; ++c)
            table[c] = ushort(QChar::toCaseFolded(c));
        return table;
    }();
    return folds;
}

} // namespace

FoldedTextMatcher::FoldedTextMatcher(const QString &needle) : m_needle(needle)
{
    m_folded.reserve(needle.size());
    for (const QChar c : needle)
        m_folded.append(ushort(QChar::toCaseFolded(uint(c.unicode()))));
}

bool FoldedTextMatcher::matches(QStringView text) const
{
    const int m = m_folded.size();
    if (m == 0)
        return true;
    // Only read: the matcher is asked from several threads at once.
    const ushort *chars = reinterpret_cast<const ushort *>(text.data());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        // The table ends at 0xFF, so this check must cover the whole text before the search below
        // indexes by its units.
        if (chars[i] >= 0x100)
            return text.contains(m_needle, Qt::CaseInsensitive);
    }
    if (m > n)
        return false;
    const std::array<ushort, 256> &folds = latin1Folds();
    const ushort *needle = m_folded.constData();
    const ushort first = needle[0];
    for (int i = 0; i + m <= n; ++i) {
        if (folds[chars[i]] != first)
            continue;
        int j = 1;
        while (j < m && folds[chars[i + j]] == needle[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}
