#pragma once

#include <QString>
#include <QStringList>

class Dataset;
class Transform;

// Pieces shared by the kinds that add one derived column at the right of their input.
namespace DerivedColumnSupport {

// Emits progress before every 1000th row, row 0 included, as from + row / rowCount * share.
void reportRow(Transform &transform, int row, int rowCount, double from = 0.0, double share = 1.0);

// The singular word for a count of one, else the plural.
QString countWord(qint64 count, const QString &singular, const QString &plural);

// "+ %1 other" or "+ %1 others": the rest of a problem list.
QString othersLine(qint64 rest);

// Gives the last column the name; the other columns keep their display names, so a table without
// a header gets their numbers as names.
void nameLastColumn(Dataset &dataset, const QString &name);

} // namespace DerivedColumnSupport
