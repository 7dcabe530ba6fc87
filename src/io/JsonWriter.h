#pragma once

#include "io/WriteOptions.h"
#include "settings/IoOptions.h"

#include <QMap>
#include <QString>
#include <QStringView>
#include <QStringList>

class Dataset;
class QTextStream;

// Writes the table as a JSON array of one object per row, with dotted column names nested, each
// column by its type in options.jsonTypes. Values that do not fit their column's type are written as
// null; each raises issueCount, and the first five are described in issues.
// A Number column's value is written as a JSON number only where a double holds it, else as a string.
// JSON is written in UTF-8, UTF-16 or UTF-32 as options.codecName names one of them, and in UTF-8
// for any other codec, which warnings, when given, is told of, as of lone surrogates written as
// U+FFFD.
void writeJson(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, int *issueCount,
               QStringList *issues, QStringList *warnings = nullptr);
// The codec a JSON file is written in for the encoding named (UTF-8 for one JSON cannot have).
QString jsonCodecName(const QString &codecName);

// JSON string escaping, without the enclosing quotes. Control characters without a short form
// are written as \u00XX so that the result stays valid JSON.
QString jsonEscape(const QString &text);
void appendJsonEscaped(QString &out, QStringView text);

// The tests of the JSON types: a plain decimal number, and a truth value ("true"/"false" in any
// case, or a number of the default locale, non-zero being true).
// exponent, when given, tells whether the number has one.
bool isPlainNumberText(QStringView text, bool *exponent = nullptr);
// Whether a plain decimal number (isPlainNumberText, with or without an exponent) is one a double
// holds, neither too large (a reader takes infinity for it) nor so small that it would be read as
// zero. Only numbers with an exponent or many digits can be beyond a double: the others are told
// at once, the rest read.
bool isDoubleNumberText(QStringView plain);
inline bool isFiniteNumberText(QStringView plain, bool exponent)
{
    return (!exponent && plain.size() < 300) || isDoubleNumberText(plain);
}
bool parseJsonBool(QStringView text, bool *ok);
