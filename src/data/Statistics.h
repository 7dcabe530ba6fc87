#pragma once

#include <QList>
#include <QPair>

// Descriptive statistics over numbers already read from cells. A statistic that needs more
// values than it was given returns 0 and sets its flag false.
double listSum(const QList<double> &values);
double listMean(const QList<double> &values, bool *ok = nullptr);
double listMedian(const QList<double> &values, bool *ok = nullptr);
double listMin(const QList<double> &values, bool *ok);
double listMax(const QList<double> &values, bool *ok);
QList<double> listModes(const QList<double> &values, bool *ok = nullptr);
double listPercentile(const QList<double> &values, int percentile, bool inclusive, bool *ok);
QPair<double, double> listQuartiles(const QList<double> &values, bool *ok);
// kind 0: sample (divisor n - 1), 1: population (divisor n).
double listStdDev(int kind, const QList<double> &values, bool *ok);
double pearsonSkewness(double mean, double median, double stdDev, bool *ok);
// Brings an angle into [0, 6.2824), the full turn the canvas code uses.
double wrapAngle(double angle);
