#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

class RowView;

// How a table is laid out as delimited text: quoting, line ends and the quoting of one value. The
// writers, the clipboard and the table's own text export share these, so a value reads back the same
// wherever it was written.

// Stored as their integers in documents and settings.
enum class OutputQuoting : int { AsNeeded = 0, Always = 1, Never = 2 };
enum class LineEnding : int { Automatic = 0, Windows = 1, Unix = 2, OldMac = 3, RecordSeparator = 4 };

// CR LF for Automatic and other values.
QString lineEndingText(LineEnding ending);

// The character that stands in for the delimiter, CR and LF when values are never quoted.
QChar delimiterReplacement(QChar delimiterCharacter);

// Appends one delimited value to out; the writers' inner loop. With quoting Never, replacedCount (may
// be null) is raised once for every value in which a delimiter, CR or LF had to be replaced.
void appendDelimitedValue(QString &out, QStringView value, QChar delimiterCharacter,
                          OutputQuoting quoting, int *replacedCount);

// One delimited line without its line end.
QString formatDelimitedRow(const QStringList &values, QChar delimiterCharacter, OutputQuoting quoting,
                           int *replacedCount = nullptr);

// The same for a table's row, appended to out: its cells are read where the table holds them.
void appendDelimitedRow(QString &out, const RowView &row, QChar delimiterCharacter, OutputQuoting quoting,
                        int *replacedCount = nullptr);
