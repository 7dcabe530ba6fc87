/*
 * Computes Levenshtein distances and turns them into similarity percentages. The plain form fills
 * the table of prefix distances row by row; the bounded form follows only the diagonals a cheap
 * enough edit path can touch, cost by cost. The percentage functions turn a minimum percentage
 * into an allowed number of edits and ask for one more as the limit, so that a result above the
 * allowance means too different.
 */
#include "data/EditDistance.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

int editDistance(const QString &a, const QString &b)
{
    const QString &shorter = b.size() < a.size() ? b : a;
    const QString &longer = b.size() < a.size() ? a : b;
    const int n = shorter.size();
    const int m = longer.size();
    // One row of the table is enough, and it is as long as the shorter text.
    std::vector<int> row(static_cast<size_t>(n) + 1);
    for (int j = 0; j <= n; ++j)
        row[j] = j;
    const QChar *s = shorter.constData();
    const QChar *t = longer.constData();
    for (int i = 1; i <= m; ++i) {
        int diagonal = row[0];
        row[0] = i;
        const QChar ti = t[i - 1];
        for (int j = 1; j <= n; ++j) {
            // Saved before row[j] is overwritten: it is the diagonal neighbour of the next j.
            const int above = row[j];
            if (ti == s[j - 1])
                row[j] = diagonal;
            else
                row[j] = 1 + std::min({above, row[j - 1], diagonal});
            diagonal = above;
        }
    }
    return row[n];
}

int boundedEditDistance(const QChar *a, int aLength, const QChar *b, int bLength, int limit)
{
    const QChar *s = a;
    const QChar *t = b;
    int n = aLength;
    int m = bLength;
    if (m < n) {
        std::swap(s, t);
        std::swap(n, m);
    }
    // Equal ends do not change the distance: abcd and abXd shrink to c and X, n and m both 1.
    while (n > 0 && s[n - 1] == t[m - 1]) {
        --n;
        --m;
    }
    if (n > 0) {
        int prefix = 0;
        while (prefix < n && s[prefix] == t[prefix])
            ++prefix;
        s += prefix;
        t += prefix;
        n -= prefix;
        m -= prefix;
    }
    // At least d insertions are needed, so d above k settles the answer. A negative limit also
    // leaves here, before the buffers are sized.
    const int d = m - n;
    const int k = std::min(m, limit);
    if (n == 0 || d > k)
        return k;

    // Furthest row of s reached on each diagonal (offset of t's position from s's), by cost.
    const int h = std::min(n, k) / 2 + 2;
    // Diagonals -h to d + h are kept. A path that leaves them and returns to d takes at least 2 *
    // (h + 1) + d edits, more than k: with n = 4, k = 3 and d = 1, h is 3 and such a path costs 9.
    const int size = 2 * h + 2 + d;
    const int offset = h; // diagonal -h is stored at index 0
    std::vector<int> previous(static_cast<size_t>(size), -1);
    std::vector<int> current(static_cast<size_t>(size), -1);
    auto slide = [&](int row, int diagonal) {
        while (row < n && row + diagonal < m && s[row] == t[row + diagonal])
            ++row;
        return row;
    };
    for (int cost = 0; cost <= k; ++cost) {
        const int low = std::max(-cost, -h);
        const int high = std::min(d + cost, d + h);
        if (high + 1 + offset < size)
            current[high + 1 + offset] = -1;
        for (int diagonal = low; diagonal <= high; ++diagonal) {
            int row;
            if (cost == 0) {
                row = diagonal == 0 ? 0 : -1;
            } else {
                const int index = diagonal + offset;
                // Replacing a unit stays on the diagonal and advances the row, dropping one of s
                // comes from the diagonal above and advances it too, and inserting one of t comes
                // from below and keeps it.
                const int same = previous[index] >= 0 ? previous[index] + 1 : -1;
                const int fromAbove = index + 1 < size && previous[index + 1] >= 0
                                          ? previous[index + 1] + 1
                                          : -1;
                const int fromLeft = index - 1 >= 0 ? previous[index - 1] : -1;
                row = std::max({same, fromAbove, fromLeft});
                if (diagonal == 0 && row < 0)
                    row = 0;
            }
            if (row < 0) {
                current[diagonal + offset] = -1;
                continue;
            }
            row = std::min(row, n);
            if (row + diagonal > m)
                row = m - diagonal;
            if (row < 0 || row + diagonal < 0) {
                current[diagonal + offset] = -1;
                continue;
            }
            current[diagonal + offset] = slide(row, diagonal);
        }
        // Row n on diagonal d is the end of both texts, as n + d = m. Costs rise from 0, so the
        // first to arrive is the distance.
        if (current[d + offset] >= n)
            return cost;
        std::swap(previous, current);
        std::fill(current.begin(), current.end(), -1);
    }
    return k;
}

int boundedEditDistance(const QString &a, const QString &b, int limit)
{
    return boundedEditDistance(a.constData(), a.size(), b.constData(), b.size(), limit);
}

int similarityPercent(const QString &a, const QString &b, int minimumPercent)
{
    const int longest = std::max(a.size(), b.size());
    if (longest == 0)
        return 100;
    const int allowed = static_cast<int>((100.0 - minimumPercent) * longest / 100.0);
    // For a longest length of 10 and a minimum of 75, allowed is 2: distance 2 gives 80, while 3
    // or more comes back as 3 and is refused.
    const int distance = boundedEditDistance(a, b, allowed + 1);
    if (distance > allowed)
        return -1;
    return 100 - static_cast<int>(std::ceil(distance * 100.0 / longest));
}

int listSimilarityPercent(const QStringList &a, const QStringList &b, int minimumPercent)
{
    if (a.size() != b.size())
        return 0;
    qint64 totalLength = 0;
    for (int i = 0; i < a.size(); ++i)
        totalLength += std::max(a.at(i).size(), b.at(i).size());
    if (totalLength == 0)
        return 100;
    int budget = static_cast<int>((100.0 - minimumPercent) * totalLength / 100.0);
    qint64 total = 0;
    for (int i = 0; i < a.size(); ++i) {
        // Earlier pairs use up what later ones may spend: with a budget of 4, a first distance of
        // 3 leaves 1, so a second distance of 2 ends the comparison.
        const int distance = boundedEditDistance(a.at(i), b.at(i), budget + 1);
        if (distance > budget)
            return -1;
        budget -= distance;
        total += distance;
    }
    return 100 - static_cast<int>(std::ceil(total * 100.0 / totalLength));
}
