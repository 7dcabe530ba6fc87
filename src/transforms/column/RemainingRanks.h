#pragma once

#include <QtAlgorithms>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// The ranks 0 to count - 1, taken out one at a time by their place among those still there: a
// draw without replacement. A bit per rank, and a Fenwick tree over the counts of each 64 ranks,
// small enough to stay in the caches where a tree over every rank would not.
class RemainingRanks
{
public:
    explicit RemainingRanks(int count)
        : m_words(size_t((std::max(count, 0) + 63) / 64), 0), m_tree(m_words.size() + 1, 0), m_total(std::max(count, 0))
    {
        for (int rank = 0; rank < m_total; ++rank)
            m_words[size_t(rank / 64)] |= quint64(1) << (rank % 64);
        const int size = int(m_words.size());
        for (int i = 1; i <= size; ++i) {
            m_tree[size_t(i)] += qPopulationCount(m_words[size_t(i) - 1]);
            const int parent = i + (i & -i);
            if (parent <= size)
                m_tree[size_t(parent)] += m_tree[size_t(i)];
        }
        while (m_top * 2 <= size)
            m_top *= 2;
    }

    int total() const { return m_total; }

    // Takes out the rank at place k, counting from 0, among those still there; k < total().
    int take(int k)
    {
        // The nodes the descent stops short of are those that count the rank's word.
        int word = 0;
        for (int step = m_top; step > 0; step /= 2) {
            const int next = word + step;
            if (next >= int(m_tree.size()))
                continue;
            int &count = m_tree[size_t(next)];
            if (count <= k) {
                word = next;
                k -= count;
            } else {
                --count;
            }
        }
        quint64 &bits = m_words[size_t(word)];
        quint64 rest = bits;
        for (; k > 0; --k)
            rest &= rest - 1;
        const int bit = qCountTrailingZeroBits(rest);
        bits &= ~(quint64(1) << bit);
        --m_total;
        return word * 64 + bit;
    }

private:
    std::vector<quint64> m_words;
    std::vector<int> m_tree;
    int m_total = 0;
    int m_top = 1;
};
