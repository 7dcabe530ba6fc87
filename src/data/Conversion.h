#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

// Reading and writing numbers, truth values, dates and times for the user, in the process's
// default locale. Texts are trimmed first; "nan", "inf", "-inf" and anything else that reads as
// a non-finite value are never numbers. Failures give 0 (or a null date/time) and ok = false.

double parseDouble(const QString &text, bool emptyIsOk = false, bool dropCurrency = false,
                   bool *ok = nullptr);
double parseDoubleWithLocale(const QLocale &locale, const QString &text, bool emptyIsOk = false,
                             bool dropCurrency = false, bool *ok = nullptr);
int parseInt(const QString &text, bool emptyIsOk = false, bool dropCurrency = false, bool *ok = nullptr);
// The same in a locale the caller holds: threads that read many numbers at once then share no
// count of references on the default locale.
int parseIntWithLocale(const QLocale &locale, const QString &text, bool emptyIsOk = false,
                       bool dropCurrency = false, bool *ok = nullptr);
qint64 parseLongLongWithLocale(const QLocale &locale, const QString &text, bool emptyIsOk = false,
                               bool dropCurrency = false, bool *ok = nullptr);
bool parseBool(const QString &text, bool acceptNumbers = false, bool *ok = nullptr);
void removeCurrencySymbols(QString &text);
// JSON's number form, whatever the locale.
bool isPlainNumber(const QString &text);
QDate parseDate(const QString &text, const QString &format);
QDate parseDateAnyFormat(const QString &text, const QStringList &formats, QString *usedFormat = nullptr);
QTime parseTime(const QString &text);

QString formatInteger(qint64 value, bool withGroupSeparator = false);
// precision -1 is automatic: about 15 significant digits.
QString formatDouble(double value, bool withGroupSeparator = false, int precision = -1,
                     bool trimZeros = true);
// The same in a locale the caller holds (see parseIntWithLocale).
QString formatIntegerWithLocale(const QLocale &locale, qint64 value, bool withGroupSeparator = false);
QString formatDoubleWithLocale(const QLocale &locale, double value, bool withGroupSeparator = false,
                               int precision = -1, bool trimZeros = true);
// The decimals the automatic precision (-1) writes a value with: about 15 significant digits,
// 15 for zero and for values not finite.
int automaticDecimals(double value);
QString formatDoubleList(const QList<double> &values);
QString formatPercent(double fraction, double minimum, int precision, bool trimZeros);
QString formatSeconds(qint64 milliseconds);
QString formatDate(const QDate &date);
QString formatDateWithFormat(const QDate &date, const QString &format);
QString formatDateTime(const QDateTime &dateTime);
QChar decimalPoint();
QString boolText(bool value);
