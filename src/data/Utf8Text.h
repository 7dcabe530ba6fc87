#pragma once

#include <QString>

// The text of the UTF-8 bytes [p, p + n): the same characters as QString::fromUtf8 gives (invalid
// bytes replaced alike), in storage of exactly the text's size.
//
// A reader makes one such text for every value that does not repeat (ids, names, long notes):
// millions in a large table. Bytes that are all ASCII, nearly always the case, are checked and
// widened sixteen at a time into one block taken straight from the allocator, without the
// layers of Qt's general conversion around each value; anything else goes the general way.
QString textFromUtf8(const char *p, int n);

// Whether every byte of [p, p + n) is below 0x80, checked sixteen bytes at a time.
bool isAsciiUtf8(const char *p, int n);
// Writes the n ASCII bytes at p as UTF-16 at out (room for n characters), sixteen at a time.
void widenAscii(const char *p, int n, char16_t *out);

// Whether a byte continues a UTF-8 sequence.
inline bool continuesUtf8(uchar c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at s, with left bytes from s on (1 for
// ASCII): 0 where none starts there (a byte UTF-8 never uses, an overlong form, a surrogate, past
// U+10FFFF, a sequence cut short or broken by a byte that does not continue it).
inline int utf8SequenceLength(const uchar *s, qint64 left)
{
    const uchar c = *s;
    if (c < 0x80)
        return 1;
    if (c < 0xC2)
        return 0;
    if (c < 0xE0)
        return left >= 2 && continuesUtf8(s[1]) ? 2 : 0;
    if (c < 0xF0) {
        if (left < 3 || !continuesUtf8(s[1]) || !continuesUtf8(s[2]))
            return 0;
        // Overlong below U+0800; surrogates U+D800 to U+DFFF.
        return (c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0) ? 0 : 3;
    }
    if (c < 0xF5) {
        if (left < 4 || !continuesUtf8(s[1]) || !continuesUtf8(s[2]) || !continuesUtf8(s[3]))
            return 0;
        // Overlong below U+10000; past U+10FFFF.
        return (c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90) ? 0 : 4;
    }
    return 0;
}

// Whether [p, p + n) is well-formed UTF-8, as QString::fromUtf8 reads it without a replacement:
// no byte that UTF-8 never uses, no overlong form, no surrogate, nothing past U+10FFFF and no
// sequence cut short. ASCII goes sixteen bytes at a time.
bool isValidUtf8(const char *p, qint64 n);

// The bytes of a text that are not UTF-8: QString::fromUtf8 reads each of them as one U+FFFD (a
// byte that starts no well-formed sequence is one such byte, and the next is looked at afresh).
struct Utf8Faults
{
    qint64 count = 0;
    qint64 first = -1; // where the first stands, -1 without any

    // Adds those of a later part that starts at offset (its first counted from there).
    void add(const Utf8Faults &part, qint64 offset)
    {
        if (part.count == 0)
            return;
        if (count == 0)
            first = offset + part.first;
        count += part.count;
    }
};

// Those of [p, p + n), the first counted from p.
Utf8Faults utf8Faults(const char *p, qint64 n);

// The same count over bytes that come a piece at a time: a sequence cut between two pieces is
// judged whole, and the first fault is counted from the first byte added.
class Utf8Tally
{
public:
    void add(const char *p, qint64 n);
    // The bytes of a sequence still open at the end count too.
    void finish();
    const Utf8Faults &faults() const { return m_faults; }

private:
    void fault(qint64 at);

    char m_held[4] = {};
    int m_heldCount = 0;
    qint64 m_added = 0;
    Utf8Faults m_faults;
};

// Whether bytes that come a piece at a time are all UTF-8, judged as the tally counts them.
class Utf8Check
{
public:
    // The next n bytes; false once any byte so far is not UTF-8 (and from then on, looking at no
    // more bytes).
    bool add(const char *p, qint64 n);
    // Whether all the bytes added were UTF-8, none cut short at the end.
    bool finish();

private:
    Utf8Tally m_tally;
};
