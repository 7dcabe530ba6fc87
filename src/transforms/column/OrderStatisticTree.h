#pragma once

#include <vector>

// Counts of the ranks 0 to size - 1 of a fixed ordered set (a Fenwick tree), so that the k-th
// present rank is found in logarithmic time: sliding windows over sorted values and draws
// without replacement take no linear list work per step.
class OrderStatisticTree
{
public:
    explicit OrderStatisticTree(int size = 0) { reset(size); }

    void reset(int size)
    {
        m_tree.assign(size_t(size) + 1, 0);
        m_top = 1;
        while (m_top * 2 <= size)
            m_top *= 2;
        m_total = 0;
    }
    // Every rank present once.
    void fill()
    {
        const int size = int(m_tree.size()) - 1;
        for (int i = 1; i <= size; ++i) {
            m_tree[size_t(i)] += 1;
            const int parent = i + (i & -i);
            if (parent <= size)
                m_tree[size_t(parent)] += m_tree[size_t(i)];
        }
        m_total = size;
    }
    void add(int rank, int delta)
    {
        m_total += delta;
        for (int i = rank + 1; i < int(m_tree.size()); i += i & -i)
            m_tree[size_t(i)] += delta;
    }
    int total() const { return m_total; }
    // The rank of the k-th present element, counting from 0; k must be below total().
    int kth(int k) const
    {
        int position = 0;
        for (int step = m_top; step > 0; step /= 2) {
            const int next = position + step;
            if (next < int(m_tree.size()) && m_tree[size_t(next)] <= k) {
                position = next;
                k -= m_tree[size_t(next)];
            }
        }
        return position;
    }

private:
    std::vector<int> m_tree;
    int m_top = 1;
    int m_total = 0;
};
