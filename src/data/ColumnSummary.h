#pragma once

#include "data/RowIndex.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <limits>

// Keys of ColumnSummary::metricRows: the figure whose rows are recorded.
enum SummaryMetric
{
    SummaryEmpty = 0,
    SummaryNonEmpty = 1,
    SummaryNumeric = 2,
    SummaryInteger = 3,
    SummaryReal = 4,
    SummaryBoolean = 5,
    SummaryText = 6,
    SummaryDate = 7,
    SummaryMinLengthIncludingEmpty = 8,
    SummaryMinLengthExcludingEmpty = 9,
    SummaryMaxLength = 10,
    SummaryMinNumber = 11,
    SummaryMaxNumber = 12,
    SummaryNegative = 14,
    SummaryZero = 15,
    SummaryPositive = 16,
    SummaryFirstDate = 17,
    SummaryLastDate = 18,
    SummaryUnique = 23
};

// What a column summary works out besides its counts, and which rows it keeps.
struct ColumnSummaryOptions
{
    // How many of the most frequent values are listed (the least frequent first, when
    // mostFrequentFirst is false); none at 0.
    int topCount = 0;
    bool mostFrequentFirst = true;
    // The text of the values that occur most often ("N/A" when none repeats).
    bool makeMostFrequentText = false;
    // Dates read in the format found among dateFormats: their range and the days missing.
    bool checkDates = false;
    QStringList dateFormats;
    // Sum, mean, median, modes, deviation, quartiles and skew of the numbers.
    bool computeStatistics = false;
    // The rows recorded per metric: every row when negative, none at 0.
    int maxRowsPerMetric = 0;
    // False leaves the duplicated values and their rows out (their count stays).
    bool listDuplicates = true;
};

// What Dataset::columnSummary finds in one column over a set of its rows.
struct ColumnSummary
{
    QList<QPair<QString, QString>> topValues; // (label, count text)
    // The raw texts of the listed values, in topValues order; a trailing "other values" entry of
    // topValues has none, so a cell that reads like a label still stands for itself.
    QStringList topRawValues;
    QString mostFrequentText;
    bool sampled = true;
    int uniqueCount = 0;
    int duplicatedCount = 0;
    int emptyCount = 0;
    int nonEmptyCount = 0;
    int textCount = 0;
    int distinctCount = 0;
    int minLengthIncludingEmpty = std::numeric_limits<int>::max();
    int minLengthExcludingEmpty = std::numeric_limits<int>::max();
    int maxLength = -std::numeric_limits<int>::max();
    double averageLengthIncludingEmpty = 0;
    double averageLengthExcludingEmpty = 0;
    int numericCount = 0;
    int integerCount = 0;
    int realCount = 0;
    int booleanCount = 0;
    double minNumber = std::numeric_limits<double>::max();
    double maxNumber = -std::numeric_limits<double>::max();
    double numberRange = 0;
    int positiveCount = 0;
    int zeroCount = 0;
    int negativeCount = 0;
    int dateCount = 0;
    QString dateFormat;
    QDate firstDate;
    QDate lastDate;
    int dateRange = 0;
    int distinctDates = 0;
    int missingDates = 0;
    QStringList missingDateExamples;
    double sum = 0;
    bool meanValid = false;
    double mean = 0;
    bool medianValid = false;
    double median = 0;
    bool modesValid = false;
    QList<double> modes;
    bool stdDevValid = false;
    double stdDev = 0;
    double variance = 0;
    bool quartilesValid = false;
    double firstQuartile = 0;
    double thirdQuartile = 0;
    double interquartileRange = 0;
    bool skewValid = false;
    double skew = 0;
    QHash<int, QList<RowIndex>> metricRows;
    QMap<QString, QList<RowIndex>> duplicates;
};
