#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

// The variant's locale when it holds a valid one, else the default locale.
QLocale localeFromVariant(const QVariant &variant);
// The value's text when the options hold it (exact match), else the first option, else empty.
QString selectedOptionText(const QVariant &value, const QVariant &options);

// Element-wise text form of option values in documents.
namespace ParameterText {

// Every UTF-8 byte outside letters, digits, "-", ".", "_" and "~" as "%XX".
QString encode(const QString &text);
QString decode(const QString &text);
// Split at U+001F when the text holds one, else at "^" (older documents); empty parts kept.
QStringList split(const QString &text);
QString join(const QStringList &elements);

} // namespace ParameterText
