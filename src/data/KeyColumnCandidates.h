#pragma once

#include "data/ColumnIndex.h"

#include <QPair>
#include <QSet>
#include <QStringList>

class Dataset;

using KeyColumnPair = QPair<ColumnIndex, ColumnIndex>;

// Pairs of identifier-like columns (first dataset, second dataset) worth scoring as join keys,
// at most maximumPairs of them; beyond that, pairs with similar header names are preferred.
// The result keeps the order in which pairs were chosen.
QList<KeyColumnPair> keyColumnCandidates(const Dataset &first, const Dataset &second,
                                         int maximumPairs, const QStringList &dateFormats);
