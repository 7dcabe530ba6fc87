#pragma once

#include "data/ColumnIndex.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class CellView;
class Dataset;
class Parameter;
class Transform;

// The key diagnostics of the kinds that match the rows of two inputs by a key column (Join,
// Lookup, Intersect, Subtract and the key filters): guessing the key columns, and the lines about
// duplicated keys, keys padded with whitespace and keys the other input lacks, which each report
// adds to the transform's messages. place names the key's input ("Top key column").
namespace KeyDiagnostics {

// Sets both column options to the best-scoring pair of their inputs' columns; false, changing
// nothing, when no pair scores well enough (strict asks more) or an input is over 10,000 rows.
bool guessKeyColumns(Parameter *top, Parameter *bottom, bool strict);
// The distinct cells of the column's first maxRows rows; the maxValues first in sort order when
// there are more.
QSet<QString> sampleDistinctValues(const Dataset &dataset, ColumnIndex column, int maxRows, int maxValues);
// Warning lines about keys that occur more than once.
void reportDuplicateKeys(Transform &transform, const QString &place, const Dataset &dataset, ColumnIndex column,
                         bool caseSensitive);
// The same lines, given rather than added (for a report made later).
QStringList duplicateKeyLines(const QString &place, const Dataset &dataset, ColumnIndex column, bool caseSensitive);
// The same lines of keys counted already: each duplicated key (folded as compared) and the rows
// holding it, in any order.
QStringList duplicateKeyLines(const QString &place, std::vector<std::pair<QString, int>> duplicated,
                              bool caseSensitive);
// Information lines about keys with leading or trailing whitespace.
void reportKeyWhitespace(Transform &transform, const QString &place, const Dataset &dataset, ColumnIndex column);
// The same lines, given rather than added.
QStringList keyWhitespaceLines(const QString &place, const Dataset &dataset, ColumnIndex column);
// Information lines about keys the other input lacks; returns how many there are.
int reportKeyMisses(Transform &transform, const QString &place, const Dataset &dataset, ColumnIndex column,
                    const QSet<QString> &otherKeys, bool caseSensitive);
// Whether a key has leading or trailing whitespace; the same of a table's cell, its characters
// read where they are.
bool isPaddedKey(const QString &cell);
bool isPaddedKey(const CellView &cell);
// The lines that report padded keys: their total and the first examples given (at most five,
// each a keyRowExample).
QStringList keyWhitespaceLines(const QString &place, int total, const QStringList &examples);
// How a key of a row (0-based) is quoted among the examples of a report.
QString keyRowExample(const QString &cell, qint64 row);

// The number of values of a that b holds; empty values count only with countEmpty.
int countSharedValues(const QSet<QString> &a, const QSet<QString> &b, bool countEmpty);
QSet<QString> lowerCasedValues(const QSet<QString> &values);

} // namespace KeyDiagnostics
