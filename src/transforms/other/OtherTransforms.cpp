#include "transforms/other/OtherTransforms.h"

#include "transform/Transform.h"

void appendOtherTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    Q_UNUSED(prototypes);
}
