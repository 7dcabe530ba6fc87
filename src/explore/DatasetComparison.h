#pragma once

#include "data/Dataset.h"

#include <QSet>
#include <QStringList>

#include <vector>

class DataTableModel;

// Two tables aligned row by row, by row number or by key. Gap rows (empty cells) stand where one
// side has no row to pair with the other's.
struct DatasetComparison
{
    Dataset left;
    Dataset right;
    QSet<int> leftGaps;
    QSet<int> rightGaps;
    QStringList keyOrder; // key alignment only
    // Filled by mark().
    std::vector<bool> differs; // per aligned row
    int rowDifferences = 0;
    int headerDifferences = 0;

    static DatasetComparison byRowNumbers(const Dataset &left, const Dataset &right);
    // Columns are 0-based; a negative one leaves both sides empty.
    static DatasetComparison byKeys(const Dataset &left, bool leftHasHeader, int leftColumn, const Dataset &right,
                                    bool rightHasHeader, int rightColumn, bool caseSensitive, bool sortByKey,
                                    const QString &dateFormat);

    // Compares the aligned rows and headers and counts the differences. The marks go to the models
    // of the views that show the left and right tables (gap rows, differing cells, headers); without
    // models only the counts are made.
    void mark(DataTableModel *leftModel = nullptr, DataTableModel *rightModel = nullptr);
};
