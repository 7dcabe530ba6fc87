#pragma once

#include "data/ColumnIndex.h"
#include "transform/EnabledOption.h"

#include <QList>
#include <QString>

class DataNode;
class Dataset;
class Parameter;
class Transform;

// The options Fill, Unfill and Slide share: "Columns", "Direction", "For" and "Key_Column",
// with their shared enabled-state rule. Only the tooltips differ between the kinds.
namespace FillOptions {

enum Direction { Down = 0, Right = 1, Up = 2, Left = 3 };

struct ToolTips
{
    QString direction; // "%1" stands for the first direction
    QString forRows;   // "%1" stands for the key option
    QString keyColumn;
};

void declare(Transform &transform, const QList<DataNode *> &inputs, bool useSavedDefaults,
             const ToolTips &toolTips);
QList<EnabledOption> enabledStates(const Transform &transform);

// What every kind reads before it runs: the chosen columns and the direction.
struct Selection
{
    QList<ColumnIndex> columns;
    int direction = Down;
};

// Copies the single input's table into out and reads the chosen columns and the direction.
// False when the item is not ready to run; out is then left empty.
bool beginRun(const Transform &transform, const QList<DataNode *> &inputs, Dataset &out, Selection &selection);

// The key column's position when the key rule applies (vertical direction, "Rows with same key
// value" and a chosen column); -1 otherwise.
int keyColumn(const Transform &transform, int direction, int columnCount);

} // namespace FillOptions
