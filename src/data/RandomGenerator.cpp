/*
 * Builds the shared generator on first call; callers advance one sequence.
 */
#include "data/RandomGenerator.h"

RandomGenerator &RandomGenerator::global()
{
    static RandomGenerator generator(1);
    return generator;
}
