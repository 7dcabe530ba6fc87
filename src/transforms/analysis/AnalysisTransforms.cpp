#include "transforms/analysis/AnalysisTransforms.h"

#include "transform/Transform.h"
#include "transforms/analysis/TransformCluster.h"
#include "transforms/analysis/TransformDiff.h"
#include "transforms/analysis/TransformNgram.h"
#include "transforms/analysis/TransformStats.h"
#include "transforms/analysis/TransformSummary.h"

void appendAnalysisTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    prototypes.push_back(std::make_unique<TransformCluster>());
    prototypes.push_back(std::make_unique<TransformDiff>());
    prototypes.push_back(std::make_unique<TransformNgram>());
    prototypes.push_back(std::make_unique<TransformStats>());
    prototypes.push_back(std::make_unique<TransformSummary>());
}
