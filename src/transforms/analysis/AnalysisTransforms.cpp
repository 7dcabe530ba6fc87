/*
 * Fills the caller's vector with default-constructed analysis transforms, each held through a
 * unique_ptr to the Transform base, so the vector owns them. Nothing is cleared first: they go
 * after whatever prototypes the vector already holds, in alphabetical order of class name. Adding
 * a kind takes two edits here, the include of its header and a push_back.
 */
#include "transforms/analysis/AnalysisTransforms.h"

#include "transform/Transform.h"
#include "transforms/analysis/TransformBin.h"
#include "transforms/analysis/TransformCluster.h"
#include "transforms/analysis/TransformCorrelate.h"
#include "transforms/analysis/TransformCount.h"
#include "transforms/analysis/TransformDiff.h"
#include "transforms/analysis/TransformNgram.h"
#include "transforms/analysis/TransformPivot.h"
#include "transforms/analysis/TransformStats.h"
#include "transforms/analysis/TransformSummary.h"
#include "transforms/analysis/TransformTotal.h"

void appendAnalysisTransforms(std::vector<std::unique_ptr<Transform>> &prototypes)
{
    prototypes.push_back(std::make_unique<TransformBin>());
    prototypes.push_back(std::make_unique<TransformCluster>());
    prototypes.push_back(std::make_unique<TransformCorrelate>());
    prototypes.push_back(std::make_unique<TransformCount>());
    prototypes.push_back(std::make_unique<TransformDiff>());
    prototypes.push_back(std::make_unique<TransformNgram>());
    prototypes.push_back(std::make_unique<TransformPivot>());
    prototypes.push_back(std::make_unique<TransformStats>());
    prototypes.push_back(std::make_unique<TransformSummary>());
    prototypes.push_back(std::make_unique<TransformTotal>());
}
