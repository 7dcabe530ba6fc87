#pragma once

#include <QChar>
#include <QStringView>
#include <QtGlobal>

#include <type_traits>

// How a compact row holds one cell: four bytes, the low two bits telling which of three forms.
//
//   ..00  a short text inline: up to four characters of 1 to 127, seven bits each from bit 2,
//         the first zero ending it. All bits zero is the empty cell, so a block of zeros is a row
//         of empty cells.
//   ..01  a whole number, the upper 30 bits as a signed value: -536870912 to 536870911.
//   ..10  a reference: the upper 30 bits number a text in the table's store (TableTexts).
//
// Every text has exactly one form (ofText decides it and every writer goes through it), so two
// slots that hold no reference are equal exactly when their texts are, and a referenced text is
// never equal to a text held any other way. A number is held as a value only when its text is
// the text the value writes back: digits with no leading zero, a minus before a non-zero value,
// nothing else ("0123", "+5", "-0", "1e3", " 7" and "1.50" stay texts).
namespace CompactSlot {

enum Form : quint32 { Inline = 0, Number = 1, Reference = 2 };

constexpr quint32 Empty = 0;
constexpr qint32 numberMinimum = -(qint32(1) << 29);
constexpr qint32 numberMaximum = (qint32(1) << 29) - 1;
// The most characters a slot that is not a reference writes: "-536870912".
constexpr int charactersMaximum = 10;
constexpr int inlineMaximum = 4;
// The texts one table's store (its layers together) can number.
constexpr quint32 idLimit = quint32(1) << 30;

inline Form form(quint32 slot) { return Form(slot & 3); }
inline bool isReference(quint32 slot) { return (slot & 3) == Reference; }
inline bool isNumber(quint32 slot) { return (slot & 3) == Number; }
inline quint32 id(quint32 slot) { return slot >> 2; }
inline quint32 ofId(quint32 id) { return (id << 2) | Reference; }
// The arithmetic shift brings back the sign.
inline qint32 number(quint32 slot) { return qint32(slot) >> 2; }
inline quint32 ofNumber(qint32 value) { return (quint32(value) << 2) | Number; }

// The storage key of a cell held in its slot (not a reference): the slot itself, made odd, so that
// it is never the address a text is held at, and equal exactly when the texts are.
inline const void *storageKey(quint32 slot)
{
    return reinterpret_cast<const void *>((quintptr(slot) << 1) | 1);
}
// The slot a storage key of a cell held in its slot stands for; false for any other key (an
// address: a text's place in a store, a QString's data).
inline bool ofStorageKey(const void *key, quint32 &slot)
{
    const quintptr k = quintptr(key);
    if ((k & 1) == 0)
        return false;
    slot = quint32(k >> 1);
    return true;
}

// The value of a whole number written as its value writes it back, within the slot's range: of
// characters, or of the bytes of a value still as read (one byte a character).
template <typename Char>
inline bool plainNumberOf(const Char *p, qsizetype n, qint32 &value)
{
    if (n == 0 || n > charactersMaximum)
        return false;
    qsizetype i = 0;
    const bool negative = p[0] == Char('-');
    if (negative && n == 1)
        return false;
    if (negative)
        i = 1;
    if (p[i] == Char('0'))
        return n == 1; // "0" alone: "-0" and leading zeros stay texts
    qint64 v = 0;
    for (; i < n; ++i) {
        const unsigned c = unsigned(std::make_unsigned_t<Char>(p[i]));
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < numberMinimum || v > numberMaximum)
        return false;
    value = qint32(v);
    return true;
}

inline bool plainNumber(QStringView text, qint32 &value)
{
    return plainNumberOf(reinterpret_cast<const char16_t *>(text.data()), text.size(), value);
}

// The slot of a text held without a store (empty, a number, a short text of 1 to 127), or false
// when the text needs a reference: of its characters, or of the bytes of a value as read where
// each byte is a character (a byte of 128 or more, part of a longer character, is never held in
// a slot, as the character it is part of is not).
template <typename Char>
inline bool ofChars(const Char *p, qsizetype n, quint32 &slot)
{
    if (n == 0) {
        slot = Empty;
        return true;
    }
    qint32 value = 0;
    if (plainNumberOf(p, n, value)) {
        slot = ofNumber(value);
        return true;
    }
    if (n > inlineMaximum)
        return false;
    quint32 packed = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned c = unsigned(std::make_unsigned_t<Char>(p[i]));
        if (c == 0 || c > 127)
            return false;
        packed |= quint32(c) << (2 + 7 * i);
    }
    slot = packed | Inline;
    return true;
}

inline bool ofText(QStringView text, quint32 &slot)
{
    return ofChars(reinterpret_cast<const char16_t *>(text.data()), text.size(), slot);
}

// Writes the characters of a slot that is not a reference; gives their count. Two digits at a
// time, and an inline text's four characters at once (those after its end are zero).
inline int write(quint32 slot, char16_t *out)
{
    if (isNumber(slot)) {
        static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                        "8081828384858687888990919293949596979899";
        const qint32 value = number(slot);
        quint32 magnitude = value < 0 ? quint32(0) - quint32(value) : quint32(value);
        char16_t digits[charactersMaximum];
        int at = charactersMaximum;
        while (magnitude >= 100) {
            const quint32 pair = (magnitude % 100) * 2;
            magnitude /= 100;
            digits[--at] = char16_t(pairs[pair + 1]);
            digits[--at] = char16_t(pairs[pair]);
        }
        if (magnitude >= 10) {
            digits[--at] = char16_t(pairs[magnitude * 2 + 1]);
            digits[--at] = char16_t(pairs[magnitude * 2]);
        } else {
            digits[--at] = char16_t(u'0' + magnitude);
        }
        int length = 0;
        if (value < 0)
            out[length++] = u'-';
        while (at < charactersMaximum)
            out[length++] = digits[at++];
        return length;
    }
    const quint32 packed = slot >> 2;
    const char16_t c0 = char16_t(packed & 127), c1 = char16_t((packed >> 7) & 127),
                   c2 = char16_t((packed >> 14) & 127), c3 = char16_t((packed >> 21) & 127);
    out[0] = c0;
    out[1] = c1;
    out[2] = c2;
    out[3] = c3;
    return int(c0 != 0) + int(c1 != 0) + int(c2 != 0) + int(c3 != 0);
}

} // namespace CompactSlot
