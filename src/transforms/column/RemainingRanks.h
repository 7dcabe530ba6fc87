#pragma once

#include "data/Parallel.h"
#include "data/UninitialisedAllocator.h"

#include <QtAlgorithms>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// The ranks 0 to count - 1, taken out one at a time by their place among those still there: a
// draw without replacement. A bit per rank, and a Fenwick tree over the counts of each block of
// 512 ranks (eight words of bits): the tree, 8 KB for a million ranks, stays in the nearest cache,
// and its descent chooses each step without a branch, which the draws, being random, would
// mispredict half the time.
class RemainingRanks
{
public:
    explicit RemainingRanks(int count) : m_total(std::max(count, 0))
    {
        const int words = (m_total + 63) / 64;
        const int blocks = (words + wordsPerBlock - 1) / wordsPerBlock;
        m_words.assign(size_t(blocks) * wordsPerBlock, 0);
        for (int w = 0; w < words; ++w) {
            const int bits = std::min(64, m_total - w * 64);
            m_words[size_t(w)] = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
        }
        // A tree over a power of two of blocks, the blocks past the last counting none, so that
        // the descent needs no bound.
        while (m_top < blocks)
            m_top *= 2;
        m_tree.assign(size_t(m_top) + 1, 0);
        for (int b = 0; b < blocks; ++b)
            m_tree[size_t(b) + 1] = std::min(blockRanks, m_total - b * blockRanks);
        sumIntoTree(m_tree, m_top);
    }

    int total() const { return m_total; }

    // Takes out the rank at place k, counting from 0, among those still there; k < total().
    int take(int k)
    {
        const int block = takeFromTree(m_tree, m_top, k);
        quint64 *word = m_words.data() + size_t(block) * wordsPerBlock;
        for (int count = bitCount(*word); count <= k; count = bitCount(*++word))
            k -= count;
        const int bit = setBit(*word, k);
        *word &= ~(quint64(1) << bit);
        --m_total;
        return int(word - m_words.data()) * 64 + bit;
    }

    // Makes tree[b + 1], the count of block b for each of top blocks, a Fenwick tree of them.
    static void sumIntoTree(std::vector<int> &tree, int top)
    {
        for (int i = 1; i <= top; ++i) {
            const int parent = i + (i & -i);
            if (parent <= top)
                tree[size_t(parent)] += tree[size_t(i)];
        }
    }

    // In a Fenwick tree over top (a power of two) blocks' counts: the block that holds the rank
    // at place k, which becomes its place in the block, that block counting one fewer. Each step
    // is chosen by masks: the compiler makes a choice between two values a branch, which random
    // places mispredict half the time.
    static int takeFromTree(std::vector<int> &tree, int top, int &k)
    {
        int block = 0;
        for (int step = top / 2; step > 0; step /= 2) {
            const int count = tree[size_t(block + step)];
            const int after = -int(count <= k);
            block += step & after;
            k -= count & after;
        }
        for (int i = block + 1; i <= top; i += i & -i)
            --tree[size_t(i)];
        return block;
    }

    // The number of set bits, in a few instructions on any processor: a call into the compiler's
    // library, where the processor is not known to count them, costs as much again.
    static int bitCount(quint64 bits)
    {
        bits = bits - ((bits >> 1) & 0x5555555555555555ull);
        bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return int((bits * 0x0101010101010101ull) >> 56);
    }

    // The position of the set bit at place k among the word's set bits, counting from 0 at the
    // lowest; k below their number.
    static int setBit(quint64 bits, int k)
    {
        // Each byte's count of set bits, then in byte i the counts of bytes 0 to i.
        quint64 counts = bits - ((bits >> 1) & 0x5555555555555555ull);
        counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
        counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        const quint64 upTo = counts * 0x0101010101010101ull;
        int byte = 0;
        while (int((upTo >> (8 * byte)) & 0xFF) <= k)
            ++byte;
        if (byte > 0)
            k -= int((upTo >> (8 * (byte - 1))) & 0xFF);
        quint64 rest = (bits >> (8 * byte)) & 0xFF;
        for (; k > 0; --k)
            rest &= rest - 1;
        return 8 * byte + qCountTrailingZeroBits(rest);
    }

private:
    static constexpr int wordsPerBlock = 8;
    static constexpr int blockRanks = 64 * wordsPerBlock;

    std::vector<quint64> m_words;
    std::vector<int> m_tree;
    int m_total = 0;
    int m_top = 1;
};

// The same draw without replacement, its ranks found later and on the cores. take(k) only notes in
// which block of ranks the rank at place k lies, and its place there: a tree over at most 16
// blocks' counts, four steps per take on the one thread that must take them in turn. Every block
// then takes its own ranks, in the order they came, from a RemainingRanks of its own, the blocks on
// different threads: a block's takes depend only on the takes that came to it before.
class DeferredRanks
{
public:
    explicit DeferredRanks(int count) : m_total(std::max(count, 0))
    {
        while (m_blockRanks * maximumBlocks < m_total)
            m_blockRanks *= 2;
        m_blocks = (m_total + m_blockRanks - 1) / m_blockRanks;
        while (m_top < m_blocks)
            m_top *= 2;
        m_tree.assign(size_t(m_top) + 1, 0);
        m_filled.assign(size_t(m_blocks), 0);
        for (int b = 0; b < m_blocks; ++b)
            m_tree[size_t(b) + 1] = blockSize(b);
        RemainingRanks::sumIntoTree(m_tree, m_top);
        // Each block receives as many takes as it holds ranks: its notes fill its own span.
        m_notes.resize(size_t(m_total));
    }

    int total() const { return m_total - m_taken; }

    // Takes out the rank at place k, counting from 0, among those still there; k < total().
    void take(int k)
    {
        const int block = RemainingRanks::takeFromTree(m_tree, m_top, k);
        const size_t slot = size_t(block) * size_t(m_blockRanks) + size_t(m_filled[size_t(block)]++);
        m_notes[slot] = Note{m_taken++, k};
    }

    // Calls found(turn, rank) for every take so far: the turn it came in (0 for the first) and the
    // rank it took out. Ranges of blocks run on the cores, so found is called from several threads
    // at once, each call with a turn and a rank of its own.
    template <typename Found>
    void resolve(Found found) const
    {
        Parallel::forRanges(m_blocks, 1, [&](qint64 begin, qint64 end, int) {
            for (int block = int(begin); block < int(end); ++block) {
                RemainingRanks ranks(blockSize(block));
                const int first = block * m_blockRanks;
                const Note *note = m_notes.data() + first;
                const Note *const last = note + m_filled[size_t(block)];
                for (; note != last; ++note)
                    found(note->turn, first + ranks.take(note->place));
            }
        });
    }

private:
    static constexpr int maximumBlocks = 16;

    struct Note
    {
        int turn;
        int place;
    };

    int blockSize(int block) const { return std::min(m_blockRanks, m_total - block * m_blockRanks); }

    int m_total = 0;
    int m_taken = 0;
    int m_blockRanks = 512;
    int m_blocks = 0;
    int m_top = 1;
    std::vector<int> m_tree;
    std::vector<int> m_filled;
    FilledVector<Note> m_notes;
};
