#pragma once

#include <QString>

// One text for each small whole number, shared by every table of the process and never freed.
//
// A cell that holds a number of a few digits would otherwise cost either a text of its own or a
// shared one whose reference count every copy writes: with columns of such numbers read on all
// cores, those writes, to lines the other cores write too, are most of the read. The texts here
// are static as far as Qt is concerned (as literals are), so copying and dropping them touches no
// count, and a change to a copy detaches it as usual. Whole numbers below `limit` in their plain
// form (digits only, no leading zero) qualify; each costs about 48 bytes the first time it is
// seen, at most about 48 MB for the life of the process.
namespace NumberTexts {

constexpr int limit = 1000000;

// The shared text of the UTF-8 digits [p, p + n) when they are such a number, else false.
// Safe to call from several threads at once.
bool lookup(const char *p, int n, QString &text);
// The shared text of a number in [0, limit).
QString text(int value);
// Whether the text's storage is static (a literal or a shared number): kept for the life of the
// process, so that a pool holding it too would save nothing.
bool isStatic(const QString &text);

} // namespace NumberTexts
