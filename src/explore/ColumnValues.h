#pragma once

#include "data/ColumnSummary.h"
#include "data/Dataset.h"

#include <QList>
#include <QString>

// One line of the frequency table. The raw value is kept apart from what is shown, so a real
// "(empty)" cell or a value that reads like the other-values line still stands for itself.
struct FrequencyLine
{
    QString label;     // as listed: "(empty)" for the empty value
    QString rawValue;  // the cell text; empty for the other-values line
    QString countText; // with the percentage when asked for
    double fraction = 0; // of the sampled rows, for the bar
    bool numericCount = false;
    bool otherValues = false;
};

// One line of the metric table.
struct MetricLine
{
    QString label;
    QString labelToolTip;
    QString value;
    QString valueToolTip;
    bool highlighted = false;
    bool separatorAbove = false;
    int metric = -1; // SummaryMetric, 24 for the duplicated values, -1 when it cannot be drilled
};

namespace ColumnValues {

constexpr int DuplicatedValuesMetric = 24;

QList<FrequencyLine> frequencyLines(const ColumnSummary &summary, int sampledCount, bool percentages);
// rowCount is the whole table's, to tell whether rows were sampled.
QList<MetricLine> metricLines(const ColumnSummary &summary, const Dataset &dataset, ColumnIndex column,
                              int sampledCount, bool dates, bool statistics);
// Every row of the table whose cell in the column equals the value exactly, ascending.
QList<RowIndex> rowsHolding(const Dataset &dataset, ColumnIndex column, const QString &value);
QString exampleToolTip(const ColumnSummary &summary, const Dataset &dataset, ColumnIndex column, int metric);
QString percentText(int count, int sampledCount);

} // namespace ColumnValues
