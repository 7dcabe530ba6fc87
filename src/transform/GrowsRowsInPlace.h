#pragma once

#include <QList>

class Transform;

// A kind that takes an input's table over and grows its rows in place by a number of cells its
// options decide. A run whose tables nobody looks at afterwards reads rows with that much spare
// room, so that they grow without being moved. A kind whose count is fixed says so by its traits
// (TransformTrait::AddsCellToTakenRows, ChangesTakenRows) and needs not implement this.
class GrowsRowsInPlace
{
public:
    virtual ~GrowsRowsInPlace() = default;
    // The cells added to each row of input number `input` when the kind takes that input's table
    // over; -1 when its rows are never that input's. Where the count depends on another input,
    // inputWidths gives each input's column count when the run has already made its table, else
    // -1. Asked before the input is read: options naming columns may still hold their numbers.
    virtual int cellsAddedInPlace(int input, const QList<int> &inputWidths) const = 0;
};

// What the kind adds in place to each row of input number `input`: its own answer where it
// implements GrowsRowsInPlace, else what its traits say (1, 0, or -1 for never).
int cellsAddedInPlace(const Transform &kind, int input, const QList<int> &inputWidths);
