#pragma once

#include "data/CellView.h"
#include "data/HashSlots.h"
#include "data/KeyHash.h"

#include <QString>
#include <QStringView>

#include <vector>

// How TextIndex hashes a text: its characters, 8 bytes at a time. A null and an empty text hash
// alike, as they compare equal.
struct TextCharactersHash
{
    uint operator()(QStringView text) const { return KeyHash::of(text); }
};

// Distinct texts numbered from 0 in the order they were first added, found again by their
// characters: a cell, a view into a longer text or a QString finds the number of an equal text
// without a QString being made for the look-up or its count written. Texts are equal as QString
// compares them (a null text equals an empty one). Look-ups may run on several threads at once
// while nothing is added. Hash chooses the slots (a test may force every text into one).
template <typename Hash = TextCharactersHash>
class BasicTextIndex
{
public:
    BasicTextIndex() = default;

    int size() const { return int(m_texts.size()); }
    bool isEmpty() const { return m_texts.empty(); }
    // Room for this many texts without the slots growing.
    void reserve(int count)
    {
        m_slots.reserve(size_t(count));
        m_texts.reserve(size_t(count));
    }

    // The number of the text of these characters, or -1.
    int find(QStringView chars) const
    {
        return m_slots.find(Hash()(chars), [&](int number) { return QStringView(m_texts[size_t(number)]) == chars; });
    }
    int find(const QString &text) const { return find(QStringView(text)); }
    int find(const CellView &cell) const { return find(cell.chars()); }

    // The number of the text, added as the last one (a shared copy kept) where none is equal;
    // added tells which.
    int insert(const QString &text, bool *added = nullptr)
    {
        return insertChars(QStringView(text), [&] { return text; }, added);
    }
    // The cell's text is copied only where it is added.
    int insert(const CellView &cell, bool *added = nullptr)
    {
        return insertChars(cell.chars(), [&] { return cell.toString(); }, added);
    }

    // The text numbered so, as it was added.
    const QString &text(int number) const { return m_texts[size_t(number)]; }
    // Every text, in the order added.
    const std::vector<QString> &texts() const { return m_texts; }

private:
    template <typename MakeText>
    int insertChars(QStringView chars, MakeText makeText, bool *added)
    {
        const int next = size();
        const int found = m_slots.findOrInsert(Hash()(chars), next, [&](int number) {
            return QStringView(m_texts[size_t(number)]) == chars;
        });
        if (added)
            *added = found < 0;
        if (found >= 0)
            return found;
        m_texts.push_back(makeText());
        return next;
    }

    HashSlots m_slots;
    std::vector<QString> m_texts;
};

using TextIndex = BasicTextIndex<>;
