#include "transforms/other/OtherTransforms.h"

#include "transform/Transform.h"
#include "transforms/other/TransformImpute.h"
#include "transforms/other/TransformJavascript.h"
#include "transforms/other/TransformOutliers.h"
#include "transforms/other/TransformVerify.h"

void appendOtherTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    prototypes.push_back(std::make_unique<TransformImpute>());
    prototypes.push_back(std::make_unique<TransformJavascript>());
    prototypes.push_back(std::make_unique<TransformOutliers>());
    prototypes.push_back(std::make_unique<TransformVerify>());
}
