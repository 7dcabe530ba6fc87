#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The character that replaces the delimiter, CR and LF inside unquoted values: a space, or "_"
// when the delimiter is itself a space.
QChar delimiterReplacement(QChar delimiter);

// One delimited line without its line end. quoting: 0 as needed, 1 always, 2 never. With never,
// each value that had a CR, LF or delimiter replaced raises replacedCount (when given).
QString formatDelimitedRow(const QStringList &values, QChar delimiter, int quoting,
                           int *replacedCount = nullptr);
