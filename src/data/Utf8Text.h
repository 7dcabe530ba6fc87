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
