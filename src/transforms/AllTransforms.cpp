#include "transforms/AllTransforms.h"

#include "transform/Transform.h"
#include "transforms/analysis/AnalysisTransforms.h"
#include "transforms/column/ColumnTransforms.h"
#include "transforms/format/FormatTransforms.h"
#include "transforms/merge/MergeTransforms.h"
#include "transforms/other/OtherTransforms.h"
#include "transforms/row/RowTransforms.h"

TransformRegistry allTransformKinds()
{
    std::vector<std::unique_ptr<Transform>> prototypes;
    appendRowTransforms(prototypes);
    appendColumnTransforms(prototypes);
    appendMergeTransforms(prototypes);
    appendFormatTransforms(prototypes);
    appendAnalysisTransforms(prototypes);
    appendOtherTransforms(prototypes);

    TransformRegistry registry;
    for (auto &prototype : prototypes)
        registry.add(std::move(prototype));
    return registry;
}

const TransformRegistry &transformRegistry()
{
    static const TransformRegistry registry = allTransformKinds();
    return registry;
}
