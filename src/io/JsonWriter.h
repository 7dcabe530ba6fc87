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
void writeJson(QTextStream &stream, const Dataset &dataset, const WriteOptions &options, int *issueCount,
               QStringList *issues);

// JSON string escaping, without the enclosing quotes. Control characters without a short form
// are written as \u00XX so that the result stays valid JSON.
QString jsonEscape(const QString &text);
void appendJsonEscaped(QString &out, QStringView text);

// The tests of the JSON types: a plain decimal number, and a truth value ("true"/"false" in any
// case, or a number of the default locale, non-zero being true).
bool isPlainNumberText(QStringView text);
bool parseJsonBool(QStringView text, bool *ok);
