/*
 * Defines the virtual destructor through which an ItemFactory pointer can delete its
 * implementation.
 */
#include "graph/ItemFactory.h"

ItemFactory::~ItemFactory() = default;
