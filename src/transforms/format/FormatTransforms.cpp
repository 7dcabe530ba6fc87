#include "transforms/format/FormatTransforms.h"

#include "transform/Transform.h"

void appendFormatTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    Q_UNUSED(prototypes);
}
