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

// Whether [p, p + n) is well-formed UTF-8, as QString::fromUtf8 reads it without a replacement:
// no byte that UTF-8 never uses, no overlong form, no surrogate, nothing past U+10FFFF and no
// sequence cut short. ASCII goes sixteen bytes at a time.
bool isValidUtf8(const char *p, qint64 n);

// The same check over bytes that come a piece at a time: a sequence cut between two pieces is
// checked whole.
class Utf8Check
{
public:
    // The next n bytes; false once any byte so far is not UTF-8 (and from then on).
    bool add(const char *p, qint64 n);
    // Whether all the bytes added were UTF-8, none cut short at the end.
    bool finish();

private:
    char m_held[4] = {};
    int m_heldCount = 0;
    bool m_valid = true;
};
