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

// What every kind reads before it runs.
struct Selection
{
    QList<ColumnIndex> columns;
    int direction = Down;
    // The key column's position when the key rule applies (vertical direction, "Rows with same
    // key value" and a chosen column); -1 otherwise.
    int keyColumn = -1;
};

// Copies the single input's table into out and reads the selection. False when there is nothing
// to run: the item is not ready (out is then left empty) or no column is chosen (out is then the
// input unchanged and the result says "No changes").
bool beginRun(Transform &transform, const QList<DataNode *> &inputs, Dataset &out, Selection &selection);

} // namespace FillOptions
