// TransformPseudonym: each distinct value of a column replaced, in a new column, by a prefix and a
// zero-padded number, the numbers dealt out in an order shuffled by a seeded generator (an
// unbiased draw per rank). The distinct values, their texts and ranks are found on the cores.
#include "transforms/column/TransformPseudonym.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/ParallelSort.h"
#include "data/ParallelWatch.h"
#include "data/TableAccess.h"
#include "data/UninitialisedAllocator.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/column/RemainingRanks.h"
#include "transforms/support/FormatSupport.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <new>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char NewName[] = "New_Name";
constexpr char Column[] = "Column";
constexpr char Prefix[] = "Prefix";
constexpr char StartAt[] = "Start_At";
constexpr char Seed[] = "Seed";
} // namespace key

const char *const parameterKeys[] = {key::AutoNewName, key::NewName, key::Column,
                                     key::Prefix,      key::StartAt, key::Seed};

// The generator's numbers in its order, drawn a block at a time: a call into the generator per
// number costs more than the number.
class GeneratedWords
{
public:
    explicit GeneratedWords(quint32 seed) : m_generator(&seed, 1) {}

    quint32 next()
    {
        if (m_at == blockSize) {
            m_generator.fillRange(m_block, blockSize);
            m_at = 0;
        }
        return m_block[m_at++];
    }

private:
    static constexpr int blockSize = 256;
    QRandomGenerator m_generator;
    quint32 m_block[blockSize];
    int m_at = blockSize;
};

// A uniform draw from 0 to bound - 1 (bound at least 1): the multiply-shift map with the
// rejection that removes its bias.
quint32 uniformBelow(GeneratedWords &words, quint32 bound)
{
    quint64 product = quint64(words.next()) * bound;
    quint32 low = quint32(product);
    if (low < bound) {
        const quint32 threshold = quint32(-bound) % bound;
        while (low < threshold) {
            product = quint64(words.next()) * bound;
            low = quint32(product);
        }
    }
    return quint32(product >> 32);
}

// The shuffle's draws in turn, each a uniform place among the ranks still there.
void drawShuffle(DeferredRanks &takes, quint32 seed)
{
    GeneratedWords words(seed);
    while (takes.total() > 1) {
        if ((takes.total() & 4095) == 0)
            Parallel::lookAtStop();
        takes.take(int(uniformBelow(words, quint32(takes.total()))));
    }
    if (takes.total() == 1)
        takes.take(0);
}

} // namespace

QSet<QString> TransformPseudonym::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"pseudonymise", "pseudonymize", "pseudonymisation",
                             "pseudonymization", "anonymous", "anonymise", "anonymize",
                             "anonymisation", "anonymization", "private", "privacy", "masking",
                             "hashing", "encoding", "labelling", "psuedonym"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformPseudonym::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *column = new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"),
                                 inputs.isEmpty() ? nullptr : inputs.first());
    column->setToolTip(QStringLiteral("The column in the input dataset to pseudonymize."));
    column->defaultToOnlyColumn();
    addParameter(column);

    auto *prefix = new Parameter(ParameterKind::Text, QLatin1String(key::Prefix), QStringLiteral("Prefix"),
                                 QStringLiteral("ID-"));
    prefix->setToolTip(QStringLiteral("Prefix for the pseudonym. Can be empty."));
    applySavedDefault(useSavedDefaults, prefix);
    addParameter(prefix);

    auto *start =
        new Parameter(ParameterKind::Int, QLatin1String(key::StartAt), QStringLiteral("Start at"), 1);
    start->setIntMinimum(0);
    start->setIntMaximum(999999999);
    start->setToolTip(QStringLiteral("Start pseudonym numbering at this value."));
    applySavedDefault(useSavedDefaults, start);
    addParameter(start);

    // Every new item draws its own seed, which its document then keeps.
    auto *seed = new Parameter(ParameterKind::Int, QLatin1String(key::Seed), QStringLiteral("Random seed"),
                               int(QDateTime::currentSecsSinceEpoch() % seedMaximum));
    seed->setIntMinimum(0);
    seed->setIntMaximum(seedMaximum);
    seed->setToolTip(QStringLiteral("The seed for the pseudo-random number generator.\nSet between "
                                    "%1 and %2.\nUsed for randomizing the order pseudonyms are "
                                    "assigned.")
                         .arg(seed->intMinimum())
                         .arg(seed->intMaximum()));
    addParameter(seed);
}

QList<EnabledOption> TransformPseudonym::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    if (!automatic || !parameter(key::NewName))
        return {};
    return {{QLatin1String(key::NewName), !automatic->boolValue()}};
}

std::vector<int> TransformPseudonym::shuffledOrder(int count, quint32 seed)
{
    std::vector<int> order;
    if (count <= 0)
        return order;
    DeferredRanks takes(count);
    drawShuffle(takes, seed);
    order.resize(size_t(count));
    takes.resolve([&order](int turn, int rank) { order[size_t(turn)] = rank; });
    return order;
}

int TransformPseudonym::numberWidth(qint64 rows)
{
    int width = 0;
    for (qint64 power = 1; power < rows; power *= 10)
        ++width;
    return width;
}

namespace {

// Each row's value numbered by its place among the sorted distinct values, and whether each value
// is held by more than one row.
struct ValueNumbers
{
    FilledVector<int> rowValue;
    FilledVector<char> repeated;
    int distinctCount = 0;
};

ValueNumbers distinctValueNumbers(Transform &kind, const Dataset &input, ColumnIndex column)
{
    const int rowCount = input.rowCount();
    // The rows ordered by their values' UTF-16 code units, so that equal values lie together and
    // the distinct values come out sorted, whatever the hashing. The sort reads each cell where
    // the table holds it; the progress a pass over the rows reports goes out first.
    for (int r = 0; r < rowCount; r += 1000)
        DerivedColumnSupport::reportRow(kind, r, rowCount, 0.0, 0.2);
    // Rows of equal values are equal under the order, so any sort numbers them alike.
    FilledVector<int> rowOrder;
    FilledVector<unsigned char> differs;
    Parallel::sortByText(
        rowCount, [&](int r) { return rowView(input, RowIndex(r)).at(column); }, Qt::CaseSensitive, rowOrder,
        differs);
    // Each row's value as its position among the sorted distinct values: ranges of the sorted
    // rows count the values that start in them, then number their rows from the values of the
    // ranges before, on the cores. The progress a loop over the sorted rows reports goes out
    // first.
    for (int i = 0; i < rowCount; i += 1000)
        DerivedColumnSupport::reportRow(kind, i, rowCount, 0.2, 0.2);
    auto starts = [&](qint64 i) { return i == 0 || differs[size_t(i)]; };
    const int parts = Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange);
    std::vector<int> valuesBefore(size_t(parts) + 1, 0);
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        int values = 0;
        for (qint64 i = begin; i < end; ++i)
            values += starts(i) ? 1 : 0;
        valuesBefore[size_t(part) + 1] = values;
    });
    for (int part = 0; part < parts; ++part)
        valuesBefore[size_t(part) + 1] += valuesBefore[size_t(part)];
    ValueNumbers numbers;
    numbers.distinctCount = valuesBefore.back();
    numbers.rowValue.resize(static_cast<size_t>(rowCount));
    numbers.repeated.resize(static_cast<size_t>(numbers.distinctCount));
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        int value = valuesBefore[size_t(part)] - 1;
        for (qint64 i = begin; i < end; ++i) {
            if (starts(i)) {
                // Written by the range where the value's rows start, the only one that does.
                ++value;
                numbers.repeated[size_t(value)] = i + 1 < rowCount && !differs[size_t(i) + 1];
            }
            numbers.rowValue[size_t(rowOrder[size_t(i)])] = value;
        }
    });
    return numbers;
}

// The pseudonym of the value that takes rank k: the prefix and k counted from start, padded with
// zeros to width digits.
QString pseudonymText(qint64 k, qint64 start, const QString &prefix, int width)
{
    if (k + start >= 0) {
        // The digits written straight into the text, which is allocated once: a text of the
        // number alone for each of a million ranks costs an allocation and a free more.
        QChar digits[20];
        int count = 0;
        for (quint64 value = quint64(k + start); count == 0 || value > 0; value /= 10)
            digits[19 - count++] = QChar(ushort('0' + value % 10));
        const int zeros = std::max(width - count, 0);
        QString pseudonym(prefix.size() + zeros + count, Qt::Uninitialized);
        QChar *out = std::copy(prefix.constBegin(), prefix.constEnd(), pseudonym.data());
        out = std::fill_n(out, zeros, QLatin1Char('0'));
        std::copy(digits + 20 - count, digits + 20, out);
        return pseudonym;
    }
    const QString number = QString::number(k + start);
    QString pseudonym;
    pseudonym.reserve(prefix.size() + std::max(width, number.size()));
    pseudonym.append(prefix);
    for (int pad = number.size(); pad < width; ++pad)
        pseudonym.append(QLatin1Char('0'));
    pseudonym.append(number);
    return pseudonym;
}

// The texts of the values held by several rows, one shared by their rows, made empty and dropped
// again by ranges on the cores: a million texts made or dropped one after another on one thread
// cost as much as the shuffle.
class ValueTexts
{
public:
    explicit ValueTexts(int count)
        : m_count(std::max(count, 0)), m_texts(static_cast<QString *>(::operator new(sizeof(QString) * size_t(m_count))))
    {
        QString *const texts = m_texts;
        Parallel::forRanges(m_count, Parallel::minimumRowsPerRange, [texts](qint64 begin, qint64 end, int) {
            for (qint64 k = begin; k < end; ++k)
                new (texts + k) QString();
        });
    }
    ~ValueTexts()
    {
        QString *const texts = m_texts;
        Parallel::forRanges(m_count, Parallel::minimumRowsPerRange, [texts](qint64 begin, qint64 end, int) {
            for (qint64 k = begin; k < end; ++k)
                texts[k].~QString();
        });
        ::operator delete(m_texts);
    }
    ValueTexts(const ValueTexts &) = delete;
    ValueTexts &operator=(const ValueTexts &) = delete;

    QString *texts() { return m_texts; }

private:
    int m_count;
    QString *m_texts;
};

// Each distinct value's place in the shuffled order, its ranks found on the cores, after the
// progress a loop over the order reports.
FilledVector<int> ranksOfValues(Transform &kind, const DeferredRanks &takes, int distinctCount)
{
    for (int k = 0; k < distinctCount; k += 1000)
        kind.reportProgress(0.4 + 0.2 * double(k) / distinctCount);
    // Every value takes one rank: each place is written once.
    FilledVector<int> rankOfValue(static_cast<size_t>(distinctCount));
    takes.resolve([&rankOfValue](int turn, int value) { rankOfValue[size_t(value)] = turn; });
    return rankOfValue;
}

} // namespace

Dataset TransformPseudonym::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(hasParameters(parameterKeys), return out);

    InputTable source(inputs.first());
    const Dataset &input = source.table();
    const int rowCount = input.rowCount();
    const int col = parameter(key::Column)->columnNumber();
    const bool hasColumn = col >= 1 && col <= input.columnCount();
    qint64 rows = 0;

    if (hasColumn) {
        const ColumnIndex column(col - 1);
        const QString prefix = parameter(key::Prefix)->stringValue();
        const qint64 start = parameter(key::StartAt)->intValue();
        const quint32 seed = quint32(parameter(key::Seed)->intValue());
        const int width = numberWidth(rowCount);
        // The sort of the values and the shuffle go over every row, or every value, at once.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });

        const ValueNumbers numbers = distinctValueNumbers(*this, input, column);
        const int distinctCount = numbers.distinctCount;
        // The shuffle draws in order on one thread, each draw noted by its block of ranks, while
        // the other cores copy the input's rows. The blocks then find their ranks on the cores.
        // A value held by several rows has its text made once, shared by its rows; every other
        // row makes the text of its value's rank itself, in its range's order.
        DerivedColumnSupport::ParallelColumnBuilder builder(source);
        DeferredRanks takes(distinctCount);
        Parallel::alongside([&] { drawShuffle(takes, seed); }, rowCount, Parallel::minimumRowsPerRange,
                            [&](qint64 begin, qint64 end, int) {
                                for (int r = int(begin); r < end; ++r) {
                                    if ((r & 4095) == 0)
                                        Parallel::lookAtStop();
                                    builder.copyRow(r);
                                }
                            });
        const FilledVector<int> rankOfValue = ranksOfValues(*this, takes, distinctCount);
        ValueTexts sharedTexts(distinctCount);
        QString *const shared = sharedTexts.texts();
        Parallel::forRanges(distinctCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 v = begin; v < end; ++v) {
                if (numbers.repeated[size_t(v)])
                    shared[v] = pseudonymText(rankOfValue[size_t(v)], start, prefix, width);
            }
        });
        FormatSupport::forRowRangesReporting(
            rowCount, [&](int r) { DerivedColumnSupport::reportRow(*this, r, rowCount, 0.6, 0.4); },
            [&](int begin, int end, int) {
                for (int r = begin; r < end; ++r) {
                    const size_t value = size_t(numbers.rowValue[size_t(r)]);
                    if (numbers.repeated[value])
                        builder.addCell(r, shared[value]);
                    else
                        builder.addCell(r, pseudonymText(rankOfValue[value], start, prefix, width));
                }
            });
        rows = rowCount;
        out = builder.finish();
        addInfoMessage(QStringLiteral("%1 %2 pseudonymized with %3 %4 ")
                           .arg(formatInteger(rows, true),
                                DerivedColumnSupport::countWord(rows, QStringLiteral("row"),
                                                                QStringLiteral("rows")),
                                formatInteger(distinctCount, true),
                                DerivedColumnSupport::countWord(distinctCount,
                                                                QStringLiteral("pseudonym"),
                                                                QStringLiteral("pseudonyms"))));
    }

    if (!hasColumn) {
        out = input;
        out.appendColumn();
    }
    QString name;
    if (!parameter(key::AutoNewName)->boolValue())
        name = parameter(key::NewName)->stringValue();
    else if (!hasColumn)
        name = displayName();
    else
        name = QStringLiteral("%1-%2").arg(input.columnName(ColumnIndex(col - 1)), displayName());
    DerivedColumnSupport::nameLastColumn(out, name);
    setResultMessage(QStringLiteral("%1 %2 pseudonymized")
                         .arg(formatInteger(rows, true),
                              DerivedColumnSupport::countWord(rows, QStringLiteral("row"),
                                                              QStringLiteral("rows"))));
    return out;
}
