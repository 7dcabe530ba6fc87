#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>

// Numbers and dates read from a cell's characters where they are (a CellView's chars()), without a
// copy of its text: a copy writes the text's shared count, which threads reading the same repeated
// texts fight over, and Qt's own readers of a QStringView make a QString of it first. Read as the
// functions of Conversion.h of the same names read a QString.

double parseDoubleWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk = false,
                             bool dropCurrency = false, bool *ok = nullptr);
int parseIntWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk = false, bool dropCurrency = false,
                       bool *ok = nullptr);
int parseInt(QStringView text, bool emptyIsOk = false, bool dropCurrency = false, bool *ok = nullptr);
qint64 parseLongLongWithLocale(const QLocale &locale, QStringView text, bool emptyIsOk = false,
                               bool dropCurrency = false, bool *ok = nullptr);
bool parseBool(QStringView text, bool acceptNumbers = false, bool *ok = nullptr);
// A date read as parseDate reads a QString. Dates of whole-number fields between separators
// (yyyy-MM-dd, d/M/yyyy...) are read from the characters; others are handed to Qt's reader in a
// QString made for the call.
QDate parseDate(QStringView text, const QString &format);
