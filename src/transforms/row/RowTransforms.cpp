#include "transforms/row/RowTransforms.h"

#include "transform/Transform.h"

void appendRowTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    Q_UNUSED(prototypes);
}
