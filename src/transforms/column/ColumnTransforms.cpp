#include "transforms/column/ColumnTransforms.h"

#include "transform/Transform.h"

void appendColumnTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    Q_UNUSED(prototypes);
}
