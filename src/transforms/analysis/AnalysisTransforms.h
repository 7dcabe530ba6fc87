#pragma once

#include <memory>
#include <vector>

class Transform;

// Appends one prototype of every analysis transform kind. Every kind of the category is listed in
// the function body, so that a missing kind shows in review.
void appendAnalysisTransforms(std::vector<std::unique_ptr<Transform>> &prototypes);
