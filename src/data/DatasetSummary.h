#pragma once

#include "data/ColumnIndex.h"

#include <QStringList>

class Dataset;
struct ColumnSummary;
struct ColumnSummaryOptions;

// Dataset::columnSummary over every row of the table, without a list of them.
void columnSummaryOfEveryRow(const Dataset &table, ColumnSummary &summary, ColumnIndex column,
                             const ColumnSummaryOptions &options);
