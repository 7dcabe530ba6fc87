/*
 * Holds the out-of-line definition of the interface's virtual destructor.
 */
#include "canvas/CanvasHost.h"

CanvasHost::~CanvasHost() = default;
