#pragma once

#include "data/CellView.h"
#include "data/TextIndex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class Dataset;

class DataNode;
class InputTable;
class Parameter;
class Transform;

// Pieces the merge kinds share: count words, key folding and the swap of key columns that keeps
// the top role on the upper input.
namespace MergeSupport {

// The singular word for a count of one, else the plural.
QString countWord(qint64 count, const QString &singular, const QString &plural);
// "%1 %2" with the count written with group separators and its word.
QString countWithWord(qint64 count, const QString &singular, const QString &plural);

// Keys compare exactly, or lower-cased when case does not matter; they are never trimmed.

// A cell's key lower-cased, for keys where case does not matter: the cell's own text where
// lowering changes nothing.
inline QString loweredKey(const CellView &cell)
{
    return cell.withText([](const QString &text) { return text.toLower(); });
}

// The number of a cell's key among keys so folded, or -1. A case-sensitive
// key is looked up by the cell's own characters, neither copied nor counted.
inline int findKey(const TextIndex &keys, const CellView &cell, bool caseSensitive)
{
    return caseSensitive ? keys.find(cell) : keys.find(loweredKey(cell));
}

// The number of a cell's key, so folded, added where new.
inline int insertKey(TextIndex &keys, const CellView &cell, bool caseSensitive)
{
    return caseSensitive ? keys.insert(cell) : keys.insert(loweredKey(cell));
}

// When the top parameter's input lies strictly lower on the canvas than the bottom one's, the two
// exchange inputs and chosen columns; a third parameter, when given, moves to the former top
// input with no column chosen. Returns whether anything was exchanged.
bool swapKeysByPosition(Parameter *top, Parameter *bottom, Parameter *moved = nullptr);

// The table with one more column at the right holding the given texts (one per row; missing
// ones empty), its id null; one pass that builds each row once. The result always has a header:
// the table's display names followed by the new column's name. A table taken over grows its own
// rows.
Dataset withNamedColumn(InputTable &table, const QVector<QString> &cells, const QString &name);

// Binds the top parameter to the first input and the bottom ones to the second, re-validating.
void bindTopAndBottom(Transform &transform, const QList<DataNode *> &inputs, const QString &topKey,
                      const QStringList &bottomKeys);

// The ids of the inputs in the order handed over.
QList<int> inputIds(const QList<DataNode *> &inputs);

} // namespace MergeSupport
