/*
 * Reads Qt's global hash seed before zeroing it, so destruction knows whether to randomise.
 */
#include "data/FixedHashSeed.h"

#include <QHash>

FixedHashSeed::FixedHashSeed() : m_wasFixed(qGlobalQHashSeed() == 0)
{
    qSetGlobalQHashSeed(0);
}

FixedHashSeed::~FixedHashSeed()
{
    if (!m_wasFixed)
        qSetGlobalQHashSeed(-1);
}
