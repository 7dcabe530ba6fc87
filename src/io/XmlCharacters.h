#pragma once

#include "data/Utf8Text.h"

#include <QtGlobal>

#include <cstring>

// The characters of XML as its readers of UTF-8 bytes check them: ASCII name characters, UTF-8
// sequences, and the predefined and character references.
namespace XmlCharacters {

inline bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

inline bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The length of the well-formed UTF-8 sequence at p (its first byte past ASCII), or 0. U+FFFE and
// U+FFFF are no XML characters and count as malformed here.
inline int sequenceLength(const unsigned char *p, const unsigned char *end)
{
    if (p[0] < 0x80)
        return 0;
    const int length = utf8SequenceLength(p, end - p);
    return length == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] >= 0xBE ? 0 : length;
}

inline bool isXmlCharacter(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The character a reference between "&" and ";" stands for, or 0 when it is no plain one.
inline uint referenceCode(const char *from, const char *to)
{
    const size_t size = size_t(to - from);
    const auto is = [&](const char *name) { return size == std::strlen(name) && std::memcmp(from, name, size) == 0; };
    if (is("lt"))
        return '<';
    if (is("gt"))
        return '>';
    if (is("amp"))
        return '&';
    if (is("quot"))
        return '"';
    if (is("apos"))
        return '\'';
    if (size < 2 || from[0] != '#')
        return 0;
    const bool hex = from[1] == 'x';
    const size_t digitsFrom = hex ? 2 : 1;
    if (size == digitsFrom || size - digitsFrom > 8)
        return 0;
    uint code = 0;
    for (size_t i = digitsFrom; i < size; ++i) {
        const char c = from[i];
        uint digit;
        if (c >= '0' && c <= '9')
            digit = uint(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = uint(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = uint(c - 'A' + 10);
        else
            return 0;
        code = code * (hex ? 16 : 10) + digit;
    }
    return isXmlCharacter(code) ? code : 0;
}

} // namespace XmlCharacters
