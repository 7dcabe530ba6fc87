#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/RowReads.h"
#include "data/RowView.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <cstring>

// A key made of some of a row's cells, read where they are instead of copied into a list of its
// own: the row and the indexes of the key's cells. A cell past the row's end is an empty text.
struct RowCells
{
    RowView row;
    const int *cells = nullptr;
    int count = 0;

    CellView at(int i) const { return cellOrEmpty(row, ColumnIndex(cells[i])); }
    // Equal when every cell's text is, as for lists of the cells.
    bool operator==(const RowCells &other) const
    {
        if (count != other.count)
            return false;
        for (int i = 0; i < count; ++i) {
            if (at(i) != other.at(i))
                return false;
        }
        return true;
    }
};

// A key of several cells given as one whole number (each cell's text numbered in its column, the
// numbers joined): equal numbers, equal keys.
struct NumberedKey
{
    quint64 value = 0;
    bool operator==(const NumberedKey &other) const { return value == other.value; }
};

namespace KeyHash {

// Hashing of keys 8 bytes at a time, all 32 bits of the result well mixed: the high bits choose
// a thread's share of the table and the low bits the slot in it. (qHash of a text with seed 0
// reads one character at a time and leaves the top bits empty.)
inline quint64 mix(quint64 state, quint64 word)
{
    state = (state ^ word) * 0x9E3779B97F4A7C15ull;
    return state ^ (state >> 32);
}

inline quint64 addBytes(quint64 state, const void *data, size_t length)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    state = mix(state, quint64(length));
    for (; length >= 8; p += 8, length -= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        state = mix(state, word);
    }
    if (length > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, length);
        state = mix(state, word);
    }
    return state;
}

inline quint64 addText(quint64 state, QStringView text)
{
    return addBytes(state, text.data(), size_t(text.size()) * sizeof(QChar));
}

inline uint finish(quint64 state)
{
    state ^= state >> 33;
    state *= 0xFF51AFD7ED558CCDull;
    state ^= state >> 33;
    state *= 0xC4CEB9FE1A85EC53ull;
    state ^= state >> 33;
    return uint(state >> 32);
}

inline uint ofBytes(const void *data, size_t length)
{
    return finish(addBytes(0, data, length));
}

// A text's characters: a QString, a view into one and a cell of the same text hash alike.
inline uint of(QStringView key)
{
    return finish(addText(0, key));
}

inline uint of(const QString &key)
{
    return of(QStringView(key));
}

inline uint of(CellView key)
{
    return of(key.chars());
}

inline uint of(const QStringList &key)
{
    quint64 state = quint64(key.size());
    for (const QString &text : key)
        state = addText(state, text);
    return finish(state);
}

// As the list of the row's texts hashes.
inline uint of(RowView key)
{
    quint64 state = quint64(key.size());
    key.forEachChars([&state](QStringView chars) { state = addText(state, chars); });
    return finish(state);
}

// As the list of the same cells hashes.
inline uint of(const RowCells &key)
{
    quint64 state = quint64(key.count);
    for (int i = 0; i < key.count; ++i) {
        const CellView cell = key.at(i);
        state = addText(state, cell.chars());
    }
    return finish(state);
}

// A number's bits, all of them mixed into every bit of the hash.
inline uint of(NumberedKey key)
{
    return finish(mix(0, key.value));
}

} // namespace KeyHash
