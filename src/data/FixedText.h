#pragma once

#include <QLocale>
#include <QString>

// What locale.toString(value, 'f', precision) writes with its group separators left out, made
// without the locale's own formatting where the locale writes plain digits: false (text left
// as it was) for the values it leaves to the locale (zero, not finite, 1e15 or more, an exact
// tie at the last digit, a precision outside 0 to 15).
bool fixedTextWithoutGroups(const QLocale &locale, double value, int precision, QString &text);
