/*
 * Adds one default-constructed instance of each merge kind to a list of prototypes that the caller
 * owns.
 */
#include "transforms/merge/MergeTransforms.h"

#include "transform/Transform.h"
#include "transforms/merge/TransformCross.h"
#include "transforms/merge/TransformInterpolate.h"
#include "transforms/merge/TransformIntersect.h"
#include "transforms/merge/TransformJoin.h"
#include "transforms/merge/TransformLookup.h"
#include "transforms/merge/TransformStack.h"
#include "transforms/merge/TransformSubtract.h"

// Entries already in the list stay in front, and a second call would append all seven again. A new
// kind needs its own line here and its include above.
void appendMergeTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    prototypes.push_back(std::make_unique<TransformCross>());
    prototypes.push_back(std::make_unique<TransformInterpolate>());
    prototypes.push_back(std::make_unique<TransformIntersect>());
    prototypes.push_back(std::make_unique<TransformJoin>());
    prototypes.push_back(std::make_unique<TransformLookup>());
    prototypes.push_back(std::make_unique<TransformStack>());
    prototypes.push_back(std::make_unique<TransformSubtract>());
}
