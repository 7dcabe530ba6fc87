/*
 * Adds one default-constructed prototype of each column kind included here to a list that the
 * caller owns.
 */
#include "transforms/column/ColumnTransforms.h"

#include "transform/Transform.h"
#include "transforms/column/TransformCalculate.h"
#include "transforms/column/TransformCompare.h"
#include "transforms/column/TransformConcat.h"
#include "transforms/column/TransformIf.h"
#include "transforms/column/TransformMoving.h"
#include "transforms/column/TransformNewCol.h"
#include "transforms/column/TransformPseudonym.h"

// Entries already in the list stay in front, and a second call would append the kinds again. A new
// kind needs both its include and a line here.
void appendColumnTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    prototypes.push_back(std::make_unique<TransformCalculate>());
    prototypes.push_back(std::make_unique<TransformCompare>());
    prototypes.push_back(std::make_unique<TransformConcat>());
    prototypes.push_back(std::make_unique<TransformIf>());
    prototypes.push_back(std::make_unique<TransformMoving>());
    prototypes.push_back(std::make_unique<TransformNewCol>());
    prototypes.push_back(std::make_unique<TransformPseudonym>());
}
