/*
 * Adds one new object of each transform class included here to the caller's list, which owns them
 * through unique_ptr. Entries already in the list stay, and the new ones follow in the order of
 * the calls, alphabetical by class name. Call it once per list, since a second call would append a
 * second set.
 */
#include "transforms/row/RowTransforms.h"

#include "transform/Transform.h"
#include "transforms/row/TransformConcatRows.h"
#include "transforms/row/TransformDedupe.h"
#include "transforms/row/TransformFilter.h"
#include "transforms/row/TransformHeader.h"
#include "transforms/row/TransformNewRows.h"
#include "transforms/row/TransformRowNum.h"
#include "transforms/row/TransformSample.h"
#include "transforms/row/TransformSequence.h"
#include "transforms/row/TransformSlice.h"
#include "transforms/row/TransformSort.h"
#include "transforms/row/TransformSplitRows.h"
#include "transforms/row/TransformUnique.h"

void appendRowTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    // No inputs are passed at this point: TransformConcatRows, for one, adds its parameters later,
    // in createParameters.
    prototypes.push_back(std::make_unique<TransformConcatRows>());
    prototypes.push_back(std::make_unique<TransformDedupe>());
    prototypes.push_back(std::make_unique<TransformFilter>());
    prototypes.push_back(std::make_unique<TransformHeader>());
    prototypes.push_back(std::make_unique<TransformNewRows>());
    prototypes.push_back(std::make_unique<TransformRowNum>());
    prototypes.push_back(std::make_unique<TransformSample>());
    prototypes.push_back(std::make_unique<TransformSequence>());
    prototypes.push_back(std::make_unique<TransformSlice>());
    prototypes.push_back(std::make_unique<TransformSort>());
    prototypes.push_back(std::make_unique<TransformSplitRows>());
    prototypes.push_back(std::make_unique<TransformUnique>());
}
