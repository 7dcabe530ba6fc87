#pragma once

#include <memory>
#include <vector>

class Transform;

// Appends one prototype of every other transform kind. Every kind of the category is listed in
// the function body, so that a missing kind shows in review.
void appendOtherTransforms(std::vector<std::unique_ptr<Transform>> &prototypes);
