#pragma once

#include "transform/TransformRegistry.h"

// A registry with one prototype of every kind of the six categories.
TransformRegistry allTransformKinds();

// The process-wide registry of every kind, built on first use and kept for the whole run.
const TransformRegistry &transformRegistry();
