/*
 * Tells how many cells a kind adds in place to an input's rows: the kind's own answer comes first,
 * and the traits speak for input 0 alone.
 */
#include "transform/GrowsRowsInPlace.h"

#include "transform/Transform.h"

int cellsAddedInPlace(const Transform &kind, int input, const QList<int> &inputWidths)
{
    if (const auto *grows = dynamic_cast<const GrowsRowsInPlace *>(&kind))
        return grows->cellsAddedInPlace(input, inputWidths);
    const TransformTraits traits = kind.identity().traits;
    if (input == 0 && traits.testFlag(TransformTrait::AddsCellToTakenRows))
        return 1;
    if (input == 0 && traits.testFlag(TransformTrait::ChangesTakenRows))
        return 0;
    return -1;
}
