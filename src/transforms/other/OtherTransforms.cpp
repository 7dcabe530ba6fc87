/*
 * Fills the caller's vector with newly made transform objects, which it then owns, in the order
 * written below and after whatever it already holds.
 */
#include "transforms/other/OtherTransforms.h"

#include "transform/Transform.h"
#include "transforms/other/TransformClone.h"
#include "transforms/other/TransformHash.h"
#include "transforms/other/TransformRandom.h"
#include "transforms/other/TransformStamp.h"
#include "transforms/other/TransformSubstitute.h"
#include "transforms/other/TransformTranspose.h"
#include "transforms/other/TransformUUID.h"
#include "transforms/other/TransformUnits.h"

void appendOtherTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    // The full class definition is needed to construct each object, so another kind takes both an
    // include above and a line here.
    prototypes.push_back(std::make_unique<TransformClone>());
    prototypes.push_back(std::make_unique<TransformHash>());
    prototypes.push_back(std::make_unique<TransformRandom>());
    prototypes.push_back(std::make_unique<TransformStamp>());
    prototypes.push_back(std::make_unique<TransformSubstitute>());
    prototypes.push_back(std::make_unique<TransformTranspose>());
    prototypes.push_back(std::make_unique<TransformUUID>());
    prototypes.push_back(std::make_unique<TransformUnits>());
}
