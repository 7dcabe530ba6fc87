#include "transforms/merge/MergeTransforms.h"

#include "transform/Transform.h"

void appendMergeTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    Q_UNUSED(prototypes);
}
