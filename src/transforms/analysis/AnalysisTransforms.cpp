#include "transforms/analysis/AnalysisTransforms.h"

#include "transform/Transform.h"

void appendAnalysisTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    Q_UNUSED(prototypes);
}
