#pragma once

#include <QString>

// Check-digit validators of published identifier kinds. Each takes a cell's text as it stands
// and returns 0 for a valid identifier, otherwise a reason code:
//   EAN-13, UPC-A, GTIN: 1 wrong digit count, 2 wrong check digit, 3 a character other than a
//     decimal digit or whitespace.
//   ISBN: 1 wrong digit count, 2 wrong check digit, 3 a character not allowed, 4 thirteen digits
//     not starting with 978 or 979.
//   IBAN: 1 too short or not the country's length, 2 mod-97 check fails, 3 a character not
//     allowed, 4 unknown country, 5 a lower-case letter while case-sensitive.
//   ASIN: 1 not exactly ten characters, 2 a character not allowed.
// Decimal digits of every script count with their digit value; whitespace is skipped.
int checkEan13(const QString &text);
int checkUpcA(const QString &text);
int checkGtin(const QString &text);
int checkIsbn(const QString &text);
int checkIban(const QString &text, bool caseSensitive);
int checkAsin(const QString &text, bool caseSensitive);
