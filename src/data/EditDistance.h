#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Levenshtein distance over UTF-16 code units; no case folding.
int editDistance(const QString &a, const QString &b);
// min(distance, limit), spending work in proportion to the limit; a negative limit is returned.
int boundedEditDistance(const QChar *a, int aLength, const QChar *b, int bLength, int limit);
int boundedEditDistance(const QString &a, const QString &b, int limit);
// 100 - ceil(distance * 100 / longer length), or -1 when that is below minimumPercent;
// two empty texts are 100 % alike.
int similarityPercent(const QString &a, const QString &b, int minimumPercent);
// The same over the pairs of equal position, with one shared distance budget; 0 for lists of
// different sizes.
int listSimilarityPercent(const QStringList &a, const QStringList &b, int minimumPercent);
