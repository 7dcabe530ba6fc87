#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <limits>

class Dataset;

// The largest and the smallest of a group's cells, as Unique's Maximum and Minimum and Pivot's
// take them, over a table held whole or over rows grouped as they are read. Numbers start from the
// most negative (positive) finite double, and a number replaces the one kept only when strictly
// beyond it: the first of equals stays, and a cell of that very start value is never taken. Dates
// start from the first valid one, and likewise.
namespace Extremes {

inline double start(bool largest)
{
    return largest ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
}

inline bool beyond(bool largest, double value, double kept)
{
    return largest ? value > kept : value < kept;
}

// kept: invalid where no date was kept yet.
inline bool beyond(bool latest, const QDate &date, const QDate &kept)
{
    return !kept.isValid() || (latest ? date > kept : date < kept);
}

// Whether a column's cells compare as dates is told by the column's type, which reads the cells of
// its first typedRows rows and its first typedValues cells that are not empty (all of a column
// that has fewer).
constexpr int typedRows = 100;
constexpr int typedValues = 50;

// The format the column's cells compare as dates with, where the column's type is a date (its
// first cells read in one of formats, tried in their order); empty where they compare as numbers.
QString dateFormat(const Dataset &table, int column, const QStringList &formats);

} // namespace Extremes
