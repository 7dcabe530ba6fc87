#pragma once

#include <QList>
#include <QString>
#include <QVector>

class DataNode;
class Dataset;
class Parameter;
class RowEditor;
class RowView;
class Transform;

// Pieces shared by the column kinds that change the shape of a table (remove, reorder, copy,
// reshape, split, gather, spread).
namespace ColumnShapeSupport {

// Tables of more cells or columns than these are refused: option values such as a copy count or
// a reshape width would otherwise allocate far beyond any memory check before it could run.
constexpr qint64 maximumCells = 200000000;
constexpr qint64 maximumColumns = 1000000;

// True when a table of that many rows and columns stays within the limits above.
bool withinLimits(qint64 rows, qint64 columns);
// True when adding that many columns to a table of that many rows and columns stays within the
// limits above: the cells added count, not those the table holds already.
bool additionWithinLimits(qint64 rows, qint64 columns, qint64 added);
// The most rows a table of that many columns may have within them.
qint64 mostRows(qint64 columns);
// "Too many cells: %1 cols x %2 rows is more than the %3 allowed"
QString tooLargeWarning(qint64 rows, qint64 columns);

// "%1 %2": the count with group separators and the singular word for 1, else the plural.
QString countText(qint64 count, const QString &singular, const QString &plural);

// "%1 %2 added" or "%1 %2 removed" for columns, then for rows, joined by ", "; empty when the
// sizes are equal.
QString sizeChangeText(qint64 columnsBefore, qint64 columnsAfter, qint64 rowsBefore,
                       qint64 rowsAfter);

// Emits the kind's progress before every 1000th row, row 0 included.
void reportRow(Transform &transform, int row, int rowCount);

// A "Columns" option bound to the first input (none when there is none); with defaultToOnly the
// input's only column is chosen when it has exactly one.
Parameter *makeColumnsParameter(const QList<DataNode *> &inputs, bool defaultToOnly);

// The distinct 1-based column numbers of a column-list option that the source still has,
// ascending.
QList<int> selectedNumbers(const Parameter *columns);

// The table made of the given columns of the input (0-based, in the order given), with their
// cells, names and identities; every row is rebuilt once. Without a header the result has none.
Dataset selectColumns(const Dataset &input, const QVector<int> &columns);

// Fills a compact row being made with width cells from cell k of the table on, in reading order
// (empty past its last), each taken by its slot (Reshape). It is apart from the kind's own file so
// that the rows of texts the kind makes are made as they were, their editors' calls inline.
void appendCompactCells(RowEditor row, const Dataset &in, qint64 k, qint64 cells, int width);

} // namespace ColumnShapeSupport
