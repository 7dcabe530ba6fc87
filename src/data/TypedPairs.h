#pragma once

#include <QDate>
#include <QString>

class CellView;

// Dataset::parseTypedPair with a table's cell as the first text: the same answers from the same
// caches. The cell is found by where its table holds its text; a number is read from its
// characters, and a QString of it is made only where that finds nothing and a date is asked for
// (once per text, for the cache of dates by their texts behind).
void parseTypedPairOfCell(const CellView &a, const QString &b, const QString &formatA, const QString &formatB,
                          bool &bothDates, QDate &dateA, QDate &dateB, bool tryNumbers, bool &bothNumbers,
                          double &numberA, double &numberB);
