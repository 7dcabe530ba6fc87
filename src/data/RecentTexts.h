#pragma once

#include <QtGlobal>

#include <vector>

// The texts a writer of a store met last, by the hash of their characters and their column: one
// entry a place, which a text met later takes over. It starts at first entries and grows fourfold,
// up to most, each time four times its size have been met, so that a writer of a few texts costs
// the store little. value is what the writer keeps of the text (its id, or its slot); the caller
// compares the characters before it takes an entry's value for its text.
class RecentTexts
{
public:
    struct Entry
    {
        uint hash = 0;
        int column = -1;
        quint32 value = 0;

        bool holds(uint textHash, int textColumn) const { return column == textColumn && hash == textHash; }
    };

    RecentTexts(size_t first, size_t most) : m_entries(first), m_most(most) {}

    // The text's place: the entry that holds it, if any does, else the one it is to take over.
    Entry &place(uint hash, int column)
    {
        return m_entries[(hash ^ (uint(column) * 0x9E3779B9u)) & (m_entries.size() - 1)];
    }
    // Told how many texts have been met in all: grows once they reach four times its size.
    void grow(quint64 met)
    {
        if (met >= quint64(m_entries.size()) * 4 && m_entries.size() < m_most)
            m_entries.assign(m_entries.size() * 4, Entry());
    }
    size_t bytes() const { return m_entries.capacity() * sizeof(Entry); }

private:
    std::vector<Entry> m_entries;
    size_t m_most;
};
