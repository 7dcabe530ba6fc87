#pragma once

#include "data/ColumnIndex.h"

#include <QStringList>

class Dataset;
struct ColumnSummary;

// Dataset::columnSummary over every row of the table, without a list of them.
void columnSummaryOfEveryRow(const Dataset &table, ColumnSummary &summary, ColumnIndex column, int topCount,
                             bool mostFrequentFirst, bool makeMostFrequentText, bool checkDates,
                             bool computeStatistics, const QStringList &dateFormats, int maxRowsPerMetric,
                             bool listDuplicates = true);
