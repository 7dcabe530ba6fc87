/*
 * Computes summary figures over lists of doubles, and brings an angle into one turn. The functions
 * keep no state and leave the caller's list unchanged, working on a copy where order matters.
 * Those with an ok pointer report through setFlag whether a result exists, and return zeros or an
 * empty list when it does not. Medians and quartiles select just the ranks they need when
 * ranksAreExact allows it, and otherwise sort the whole list.
 */
#include "data/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

inline void setFlag(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

QList<double> sortedCopy(const QList<double> &values)
{
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The range is half open and must not be empty: with n = 0 the even branch would read the rank
// before begin. For begin 3 and end 5, n is 2 and the values at ranks 3 and 4 are averaged.
double medianOfSorted(const QList<double> &sorted, int begin, int end)
{
    const int n = end - begin;
    if (n % 2 == 1)
        return sorted.at(begin + n / 2);
    return (sorted.at(begin + n / 2 - 1) + sorted.at(begin + n / 2)) * 0.5;
}

// Whether the value at each rank of the sorted values is fixed by the values alone, so that it
// can be found by selection instead of a whole sort: no NaN (which orders with nothing) and no
// negative zero (which sorts equal with zero but prints apart). Both are rare; a list with them
// is sorted as a whole.
bool ranksAreExact(const QList<double> &values)
{
    for (const double value : values) {
        if (std::isnan(value) || (value == 0 && std::signbit(value)))
            return false;
    }
    return true;
}

// The median of the values at ranks [begin, end) of the sorted values, when [begin, end) of work
// holds exactly those values in some order (which this changes); as medianOfSorted.
double medianOfRanks(std::vector<double> &work, int begin, int end)
{
    const int n = end - begin;
    const auto middle = work.begin() + begin + n / 2;
    std::nth_element(work.begin() + begin, middle, work.begin() + end);
    if (n % 2 == 1)
        return *middle;
    // nth_element leaves nothing greater than *middle in front of it, so the largest value there
    // is the one at the rank just below.
    const double below = *std::max_element(work.begin() + begin, middle);
    return (below + *middle) * 0.5;
}

} // namespace

double listSum(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum;
}

double listMean(const QList<double> &values, bool *ok)
{
    if (values.isEmpty()) {
        setFlag(ok, false);
        return 0;
    }
    setFlag(ok, true);
    return listSum(values) / values.size();
}

double listMedian(const QList<double> &values, bool *ok)
{
    if (values.isEmpty()) {
        setFlag(ok, false);
        return 0;
    }
    setFlag(ok, true);
    if (ranksAreExact(values)) {
        std::vector<double> work(values.cbegin(), values.cend());
        return medianOfRanks(work, 0, int(work.size()));
    }
    const QList<double> sorted = sortedCopy(values);
    return medianOfSorted(sorted, 0, sorted.size());
}

double listMin(const QList<double> &values, bool *ok)
{
    if (values.isEmpty()) {
        setFlag(ok, false);
        return 0;
    }
    double result = std::numeric_limits<double>::max();
    for (double value : values) {
        if (!(result < value))
            result = value;
    }
    setFlag(ok, true);
    return result;
}

double listMax(const QList<double> &values, bool *ok)
{
    if (values.isEmpty()) {
        setFlag(ok, false);
        return 0;
    }
    double result = -std::numeric_limits<double>::max();
    for (double value : values) {
        if (result < value)
            result = value;
    }
    setFlag(ok, true);
    return result;
}

QList<double> listModes(const QList<double> &values, bool *ok)
{
    if (values.isEmpty()) {
        setFlag(ok, false);
        return {};
    }
    const QList<double> sorted = sortedCopy(values);
    // The first pass finds the length of the longest run of equal values, the second collects the
    // values whose runs are that long, in ascending order. 3, 1, 3, 1, 2 sorts to 1, 1, 2, 3, 3:
    // best is 2 and the modes are 1 and 3. Without repeats best is 1 and every value is a mode.
    int best = 0;
    for (int i = 0; i < sorted.size();) {
        int j = i;
        while (j < sorted.size() && sorted.at(j) == sorted.at(i))
            ++j;
        best = std::max(best, j - i);
        i = j;
    }
    QList<double> modes;
    for (int i = 0; i < sorted.size();) {
        int j = i;
        while (j < sorted.size() && sorted.at(j) == sorted.at(i))
            ++j;
        if (j - i == best)
            modes.append(sorted.at(i));
        i = j;
    }
    setFlag(ok, true);
    return modes;
}

double listPercentile(const QList<double> &values, int percentile, bool inclusive, bool *ok)
{
    if (values.isEmpty()) {
        setFlag(ok, false);
        return 0;
    }
    const QList<double> sorted = sortedCopy(values);
    const int n = sorted.size();
    const double f = percentile * 0.01;
    // A zero-based rank that may fall between two values. For 10, 20, 30, 40 and percentile 25 the
    // inclusive rank is 3 * 0.25 = 0.75, giving 17.5; the exclusive one is 5 * 0.25 - 1 = 0.25,
    // giving 12.5.
    const double rank = inclusive ? (n - 1) * f : (n + 1) * f - 1;
    const double lowValue = std::floor(rank);
    const double highValue = std::ceil(rank);
    // Exclusive ranks can leave the list: percentile 10 of four values gives -0.5, with no value
    // below it.
    if (lowValue < 0 || highValue >= n) {
        setFlag(ok, false);
        return 0;
    }
    const int lo = int(lowValue);
    const int hi = int(highValue);
    setFlag(ok, true);
    if (lo == hi)
        return sorted.at(lo);
    return (rank - lo) * (sorted.at(hi) - sorted.at(lo)) + sorted.at(lo);
}

QPair<double, double> listQuartiles(const QList<double> &values, bool *ok)
{
    if (values.isEmpty()) {
        setFlag(ok, false);
        return {0, 0};
    }
    if (values.size() == 1) {
        setFlag(ok, true);
        return {values.first(), values.first()};
    }
    const int n = values.size();
    const int h = n / 2;
    setFlag(ok, true);
    if (ranksAreExact(values)) {
        // Rank h parts the lower half from the upper: each half's median is then found within it.
        std::vector<double> work(values.cbegin(), values.cend());
        std::nth_element(work.begin(), work.begin() + h, work.end());
        const double first = medianOfRanks(work, 0, h);
        // With an odd count the middle value belongs to neither half: for 1 to 5, h is 2, and the
        // halves 1, 2 and 4, 5 give 1.5 and 4.5.
        const double third = medianOfRanks(work, n % 2 == 1 ? h + 1 : h, n);
        return {first, third};
    }
    const QList<double> sorted = sortedCopy(values);
    const double first = medianOfSorted(sorted, 0, h);
    const double third = medianOfSorted(sorted, n % 2 == 1 ? h + 1 : h, n);
    return {first, third};
}

double listStdDev(int kind, const QList<double> &values, bool *ok)
{
    const int n = values.size();
    // Kind 0 divides by n - 1 and so needs two values; kind 1 divides by n and needs one. For 2
    // and 4 the squares sum to 2: kind 0 gives about 1.414, kind 1 gives 1.
    if ((kind != 0 && kind != 1) || (kind == 1 && n < 1) || (kind == 0 && n < 2)) {
        setFlag(ok, false);
        return 0;
    }
    const double mean = listSum(values) / n;
    double squares = 0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    setFlag(ok, true);
    return std::sqrt(squares / (kind == 0 ? n - 1 : n));
}

double pearsonSkewness(double mean, double median, double stdDev, bool *ok)
{
    if (stdDev == 0) {
        setFlag(ok, false);
        return 0;
    }
    setFlag(ok, true);
    return 3 * (mean - median) / stdDev;
}

double wrapAngle(double angle)
{
    const double turn = 6.2824;
    // An infinite angle would stay infinite under the steps below and the loops would never end.
    if (!std::isfinite(angle))
        return angle;
    // Far-off angles would take millions of steps; bring them near first.
    if (std::fabs(angle) > 1e6)
        angle = std::fmod(angle, turn);
    while (angle < 0)
        angle += turn;
    while (angle >= turn)
        angle -= turn;
    return angle;
}

