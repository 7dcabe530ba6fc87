/*
 * Copies a chosen number of rows from a single input, keeping their order. execute() limits the
 * count to the rows present and copies the input whole if sampling is disabled or every row is
 * wanted; otherwise pickRows() lists the row numbers in ascending order and KeptRows gathers those
 * rows. firstRowsKept() answers from the same options, without looking at the data, how many rows
 * from the top are enough. Both random ways draw from a generator made from the seed option alone,
 * so equal options and row counts give equal picks.
 */
#include "transforms/row/TransformSample.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/row/KeptRows.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Disable[] = "Disable";
constexpr char Spread[] = "Spread";
constexpr char Rows[] = "Rows";
constexpr char Seed[] = "Seed";
} // namespace key

const int seedMaximum = 999999;

// Counts of the candidates still in play, so that the m-th remaining one is found in
// logarithmic time instead of erasing from a list of every row.
class RemainingRows
{
public:
    // A binary indexed tree with 1-based slots, slot 0 unused: slot i counts the remaining rows
    // among the (i & -i) rows that end at i, so slot 6 covers the fifth and sixth. Going upwards,
    // each slot is complete before it is added to its parent, which builds the tree in one pass.
    explicit RemainingRows(int count) : m_tree(size_t(count) + 1, 0), m_count(count)
    {
        for (int i = 1; i <= count; ++i) {
            m_tree[size_t(i)] += 1;
            const int parent = i + (i & -i);
            if (parent <= count)
                m_tree[size_t(parent)] += m_tree[size_t(i)];
        }
        // The largest power of two not above count, where the search in take() begins: 8 for 10
        // rows.
        m_topBit = 1;
        while (m_topBit * 2 <= count)
            m_topBit *= 2;
    }

    // Removes and returns the row at 0-based position among those remaining.
    int take(int position)
    {
        // Steps over every stretch that holds fewer rows than are still to be passed, halving the
        // step each time. With 5 rows and row 1 already taken, position 1 skips the first two
        // slots, which hold one row, and ends at index 2, the second remaining row. The position
        // must be below the number of rows remaining.
        int index = 0;
        int remaining = position + 1;
        for (int step = m_topBit; step > 0; step /= 2) {
            const int next = index + step;
            if (next <= m_count && m_tree[size_t(next)] < remaining) {
                index = next;
                remaining -= m_tree[size_t(next)];
            }
        }
        // The found row has the 1-based slot index + 1; each slot that covers it loses one, so
        // later calls no longer find it.
        for (int i = index + 1; i <= m_count; i += i & -i)
            m_tree[size_t(i)] -= 1;
        return index;
    }

private:
    std::vector<int> m_tree;
    int m_count;
    int m_topBit = 1;
};

QRandomGenerator seededGenerator(quint32 seed)
{
    const quint32 seeds[] = {seed};
    return QRandomGenerator(seeds, seeds + 1);
}

} // namespace

QSet<QString> TransformSample::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"samples", "sampling", "randomly", "evenly", "top", "bottom", "from",
                             "selects", "take", "less", "reduce"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSample::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    auto *rows = new Parameter(ParameterKind::Int, QLatin1String(key::Rows), QStringLiteral("Rows"), 100);
    rows->setIntMinimum(0);
    rows->setIntMaximum(999999999);
    rows->setToolTip(QStringLiteral(
        "The number of rows to sample from the input dataset. If greater than or equal to the "
        "number of input rows, then the input and output will be the same."));
    applySavedDefault(useSavedDefaults, rows);
    addParameter(rows);

    // The order must match the Spread enum, because the selected index is compared with its
    // values.
    const QStringList spreads = {QStringLiteral("Evenly"), QStringLiteral("Top"),
                                 QStringLiteral("Bottom"), QStringLiteral("Randomly (for quality)"),
                                 QStringLiteral("Randomly (for speed)")};
    auto *spread = new Parameter(ParameterKind::Selection, QLatin1String(key::Spread),
                                 QStringLiteral("Select"), spreads.first(), spreads);
    spread->setToolTip(QStringLiteral("How to sample from the input dataset."));
    applySavedDefault(useSavedDefaults, spread);
    addParameter(spread);

    // Taken from the clock, so transforms created at different times usually start with different
    // seeds; the remainder keeps it between 0 and seedMaximum - 1.
    const int defaultSeed = int(QDateTime::currentSecsSinceEpoch() % seedMaximum);
    auto *seed = new Parameter(ParameterKind::Int, QLatin1String(key::Seed), QStringLiteral("Random seed"),
                               defaultSeed);
    seed->setIntMinimum(0);
    seed->setIntMaximum(seedMaximum);
    seed->setToolTip(QStringLiteral("The seed for the pseudo-random number generator. Set between "
                                    "%1 and %2. Only used when sampling randomly.")
                         .arg(0)
                         .arg(seedMaximum));
    // Neither the seed nor the disable option goes through applySavedDefault(), so saved defaults
    // are not applied to them here.
    addParameter(seed);

    auto *disable = new Parameter(ParameterKind::Bool, QLatin1String(key::Disable),
                                  QStringLiteral("disable sampling"), QVariant(false));
    disable->setHighlightWhenChecked(true);
    disable->setToolTip(QStringLiteral(
        "Check to disable sampling (which means that transform does nothing)."));
    addParameter(disable);
}

QList<EnabledOption> TransformSample::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *disable = parameter(key::Disable);
    const Parameter *spread = parameter(key::Spread);
    if (!disable || !spread)
        return states;
    const bool on = !disable->boolValue();
    const int index = spread->selectedIndex();
    // Disabling turns off the other three options; the disable option itself is not listed.
    states.append({QLatin1String(key::Rows), on ? 1 : 0});
    states.append({QLatin1String(key::Spread), on ? 1 : 0});
    states.append({QLatin1String(key::Seed), on && (index == RandomQuality || index == RandomSpeed)});
    return states;
}

// The picks are distinct. A sample size of 0 gives an empty list, and the divisions by k or n
// stand in loops that do not run when that number is 0.
QList<int> TransformSample::pickRows(int spread, int rowCount, int sampleSize, quint32 seed,
                                     TransformSample *progress)
{
    auto report = [progress](double fraction) {
        if (progress)
            progress->reportProgress(fraction);
    };
    const int n = rowCount;
    const int k = sampleSize;
    QList<int> picks;
    picks.reserve(k);
    switch (spread) {
    case Top:
        for (int r = 0; r < k; ++r) {
            if (r % 1000 == 0)
                report(double(r) / k);
            picks.append(r);
        }
        break;
    case Bottom:
        // The last k rows: 10 rows and a sample of 3 give rows 7, 8 and 9.
        for (int r = n - k; r < n; ++r) {
            const int j = r - (n - k);
            if (j % 1000 == 0)
                report(double(j) / k);
            picks.append(r);
        }
        break;
    case RandomQuality: {
        QRandomGenerator generator = seededGenerator(seed);
        RemainingRows remaining(n);
        for (int i = 0; i < k; ++i) {
            if (i % 1000 == 0)
                report(0.9 * i / k);
            // Each draw is among the rows not yet taken, so no row comes twice and no draw has to
            // be repeated.
            const quint32 left = quint32(n - i);
            picks.append(remaining.take(int(generator.bounded(left))));
        }
        // The rows were taken in random order; sorting restores the order of the input.
        std::sort(picks.begin(), picks.end());
        break;
    }
    case RandomSpeed: {
        // Drawing one value per row as the pass reaches it gives the same values as drawing
        // them all at once, without holding one per row.
        QRandomGenerator generator = seededGenerator(seed);
        // Each row is taken with a chance of rows still needed over rows still left: 3 of 10 gives
        // 0.3 for the first row. Once as many are needed as are left the ratio is 1, which no
        // drawn value exceeds, so the pass always ends with exactly k rows.
        int taken = 0;
        for (int r = 0; r < n; ++r) {
            if (r % 10000 == 0)
                report(double(r) / n);
            // Needed for the result as well as for speed: a drawn value of 0 would still pass the
            // test below when no more rows are needed.
            if (taken == k)
                break;
            const double value = double(generator.generate()) / 4294967295.0;
            if (value <= double(k - taken) / double(n - r)) {
                picks.append(r);
                ++taken;
            }
        }
        break;
    }
    default:
        // The picks stand at the k inner borders of k + 1 equal stretches, rounded down: 10 rows
        // and a sample of 3 give 2, 5 and 7. With k below n a stretch is at least one row long, so
        // no row repeats, and the product is taken in double because n * i could overflow an int.
        for (int i = 1; i <= k; ++i) {
            if (i % 1000 == 0)
                report(double(i) / (k + 1));
            picks.append(int(double(n) * i / (k + 1)));
        }
        break;
    }
    return picks;
}

qint64 TransformSample::firstRowsKept() const
{
    const Parameter *rows = parameter(key::Rows);
    const Parameter *spread = parameter(key::Spread);
    const Parameter *disable = parameter(key::Disable);
    // Only a sample from the top can be settled by its first rows; in every other case the answer
    // is -1. A negative count becomes 0 below, which keeps it apart from that answer.
    if (!rows || !spread || !disable || disable->boolValue() || spread->selectedIndex() != Top)
        return -1;
    return std::max(0, rows->intValue());
}

Dataset TransformSample::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *rowsParameter = parameter(key::Rows);
    const Parameter *spreadParameter = parameter(key::Spread);
    const Parameter *seedParameter = parameter(key::Seed);
    const Parameter *disableParameter = parameter(key::Disable);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(rowsParameter && spreadParameter && seedParameter && disableParameter, return out);
    const Dataset &in = inputs.first()->dataset();
    const int n = in.rowCount();
    // The rows above that the table does not hold (rows a selection let go as they were read,
    // all of them past the top) count among those sampled from.
    const qint64 all = n + rowsLeftOutAbove();

    if (disableParameter->boolValue()) {
        out = in;
        addWarning(QStringLiteral("Sampling is disabled"));
    } else {
        // A negative count can only come from a document; it samples nothing.
        const int k = qBound(0, rowsParameter->intValue(), n);
        // Also taken for an empty input. Past this point k is below n, as pickRows() requires.
        if (k == n) {
            out = in;
        } else {
            out.setColumnCount(in.columnCount());
            out.setColumnIds(in.columnIds());
            const int spread = spreadParameter->selectedIndex();
            const QList<int> picks = pickRows(spread, n, k, quint32(seedParameter->intValue()),
                                              this);
            KeptRows kept(in, in.columnCount(), k);
            for (int row : picks) {
                // For this spread pickRows() reports only up to 0.9, leaving the last tenth to the
                // copying.
                if (spread == RandomQuality && kept.count() % 1000 == 0)
                    reportProgress(0.9 + 0.1 * kept.count() / k);
                kept.append(in, RowIndex(row));
            }
            kept.moveInto(out);
            if (in.hasHeader())
                out.setHeader(in.header());
        }
    }

    // Compared with all rather than n: if the table holds 100 rows, 900 more were left out and all
    // 100 are kept, the message says 100 sampled and 900 unsampled.
    if (out.rowCount() == all)
        setResultMessage(QStringLiteral("No changes"));
    else
        setResultMessage(QStringLiteral("%1 sampled, %2 unsampled")
                             .arg(formatInteger(out.rowCount(), true),
                                  formatInteger(all - out.rowCount(), true)));
    return out;
}
