#include "transforms/column/ColumnTransforms.h"

#include "transform/Transform.h"
#include "transforms/column/TransformCalculate.h"
#include "transforms/column/TransformCompare.h"
#include "transforms/column/TransformConcat.h"
#include "transforms/column/TransformCopy.h"
#include "transforms/column/TransformGather.h"
#include "transforms/column/TransformIf.h"
#include "transforms/column/TransformMoving.h"
#include "transforms/column/TransformNewCol.h"
#include "transforms/column/TransformOffset.h"
#include "transforms/column/TransformPseudonym.h"
#include "transforms/column/TransformRemoveCols.h"
#include "transforms/column/TransformRenameCols.h"
#include "transforms/column/TransformReorder.h"
#include "transforms/column/TransformReshape.h"
#include "transforms/column/TransformSplit.h"
#include "transforms/column/TransformSplitName.h"
#include "transforms/column/TransformSpread.h"

void appendColumnTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    prototypes.push_back(std::make_unique<TransformCalculate>());
    prototypes.push_back(std::make_unique<TransformCompare>());
    prototypes.push_back(std::make_unique<TransformConcat>());
    prototypes.push_back(std::make_unique<TransformCopy>());
    prototypes.push_back(std::make_unique<TransformGather>());
    prototypes.push_back(std::make_unique<TransformIf>());
    prototypes.push_back(std::make_unique<TransformMoving>());
    prototypes.push_back(std::make_unique<TransformNewCol>());
    prototypes.push_back(std::make_unique<TransformOffset>());
    prototypes.push_back(std::make_unique<TransformPseudonym>());
    prototypes.push_back(std::make_unique<TransformRemoveCols>());
    prototypes.push_back(std::make_unique<TransformRenameCols>());
    prototypes.push_back(std::make_unique<TransformReorder>());
    prototypes.push_back(std::make_unique<TransformReshape>());
    prototypes.push_back(std::make_unique<TransformSplit>());
    prototypes.push_back(std::make_unique<TransformSplitName>());
    prototypes.push_back(std::make_unique<TransformSpread>());
}
