#pragma once

#include <QLocale>
#include <QStringView>

// Numbers read from a cell's characters where they are (a CellView's chars()), without a copy of
// its text: a copy writes the text's shared count, which threads reading the same repeated texts
// fight over, and Qt's own readers of a QStringView make a QString of it first. Read as the
// functions of Conversion.h of the same names read a QString.

double parseDoubleWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk = false,
                             bool dropCurrency = false, bool *ok = nullptr);
int parseIntWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk = false, bool dropCurrency = false,
                       bool *ok = nullptr);
int parseInt(QStringView text, bool emptyIsOk = false, bool dropCurrency = false, bool *ok = nullptr);
