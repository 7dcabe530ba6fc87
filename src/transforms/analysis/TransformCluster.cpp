// TransformCluster: each row assigned to the term its text is most alike by edit-distance
// similarity above a threshold. The terms are given, completed, or found by a search that
// proposes frequent word runs, fills up from random rows and improves the set by a seeded local
// search within a time limit.
#include "transforms/analysis/TransformCluster.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/EditDistance.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/analysis/TransformNgram.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Clustering[] = "Clustering";
constexpr char Column[] = "Column";
constexpr char Terms[] = "Terms";
constexpr char Fuzziness[] = "Fuzziness";
constexpr char MaxAutoClusters[] = "Max_Auto_Clusters";
constexpr char MaxAutoTime[] = "Max_Auto_Time";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

const QString unassigned = QStringLiteral("<None>");
const int listedValuesMaximum = 20;

struct ClusterCandidate
{
    QStringList words;
    int count = 0;
    int length = 0;
    QString text;
    // The remaining texts that hold the run, each once.
    std::vector<int> positions;
};

// The two new columns of one assignment of the rows, kept apart from the table so that a
// search iteration copies two columns, not the table.
// Lets a text of every row go on the cores: ten million small texts freed one after another take
// seconds, the last stretch of a run, stopped or not. Texts shared with another list stay.
template <typename Texts>
void releaseOnCores(Texts &texts) noexcept
{
    try {
        QString *const first = texts.data();
        Parallel::forRanges(qint64(texts.size()), Parallel::minimumRowsPerRange, [first](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i)
                first[i] = QString();
        });
    } catch (...) {
        // No memory for the call: the list's own destructor frees what is left.
    }
}

struct Assignment
{
    QVector<QString> cluster;
    QVector<QString> closeness;
    int assigned = 0;
    double score = 0;

    Assignment() = default;
    Assignment(const Assignment &) = default;
    Assignment &operator=(const Assignment &) = default;
    ~Assignment()
    {
        if (closeness.isDetached())
            releaseOnCores(closeness);
    }
};

// One text per list that no other list encodes alike.
QString encodeTerms(const QStringList &terms)
{
    QString key;
    for (const QString &term : terms)
        key += QString::number(term.size()) + QLatin1Char(':') + term;
    return key;
}

QStringList splitTermLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString &line) { return line.isEmpty(); }),
                lines.end());
    return lines;
}

int randomRow(QRandomGenerator &generator, int rowCount)
{
    return int((quint64(generator.generate()) * quint64(rowCount)) >> 32);
}

} // namespace

QSet<QString> TransformCluster::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"clustering", "classify", "classification", "categorize", "matching", "fuzzy"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformCluster::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Column), QStringLiteral("Column"), source);
    column->defaultToOnlyColumn();
    column->setToolTip(QStringLiteral("The column with text to cluster."));
    addParameter(column);

    const QStringList modes = {QStringLiteral("Manual"), QStringLiteral("Guided"), QStringLiteral("Automatic")};
    auto *clustering = new Parameter(ParameterKind::Selection, QLatin1String(key::Clustering),
                                     QStringLiteral("Clustering"), modes.first(), modes);
    clustering->setToolTip(
        QStringLiteral("How to cluster. Automatic and Guided can be slow.\nClick the ? button for details."));
    applySavedDefault(useSavedDefaults, clustering);
    addParameter(clustering);

    auto *terms =
        new Parameter(ParameterKind::LongText, QLatin1String(key::Terms), QStringLiteral("Terms"), QString());
    terms->setTextRequired(true);
    terms->setToolTip(
        QStringLiteral("A list of terms to cluster by, one per line.\nClick the ? button for details."));
    addParameter(terms);

    auto *fuzziness =
        new Parameter(ParameterKind::Int, QLatin1String(key::Fuzziness), QStringLiteral("Closeness"), 50);
    fuzziness->setIntMinimum(0);
    fuzziness->setIntMaximum(100);
    fuzziness->setSuffix(QStringLiteral("%"));
    fuzziness->setToolTip(QStringLiteral("How minimum closeness to be considered part of a cluster.\n"
                                         "Set to 0% to assign everything to the nearest cluster.\n"
                                         "Click the ? button for details."));
    applySavedDefault(useSavedDefaults, fuzziness);
    addParameter(fuzziness);

    auto *clusters = new Parameter(ParameterKind::Int, QLatin1String(key::MaxAutoClusters),
                                   QStringLiteral("Max clusters"), 10);
    clusters->setIntMinimum(1);
    clusters->setIntMaximum(1000);
    clusters->setToolTip(QStringLiteral("The maximum number of clusters to create."));
    applySavedDefault(useSavedDefaults, clusters);
    addParameter(clusters);

    auto *time =
        new Parameter(ParameterKind::Int, QLatin1String(key::MaxAutoTime), QStringLiteral("Max time"), 60);
    time->setIntMinimum(10);
    time->setIntMaximum(10000);
    time->setSuffix(QStringLiteral(" seconds"));
    time->setToolTip(QStringLiteral("The maximum time to calculate clustering, in seconds."));
    applySavedDefault(useSavedDefaults, time);
    addParameter(time);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), false);
    caseSensitive->setToolTip(QStringLiteral("Ignore case if unchecked."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

QList<EnabledOption> TransformCluster::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *clustering = parameter(key::Clustering);
    if (!clustering)
        return states;
    const int mode = clustering->selectedIndex();
    const int automatic = mode == Guided || mode == Automatic ? 1 : 0;
    states.append({QLatin1String(key::MaxAutoClusters), automatic});
    states.append({QLatin1String(key::MaxAutoTime), automatic});
    states.append({QLatin1String(key::Terms), mode == Manual || mode == Guided ? 1 : 0});
    return states;
}

QString TransformCluster::normalizedText(const QString &text, bool caseSensitive)
{
    const QString trimmed = text.trimmed();
    return caseSensitive ? trimmed : trimmed.toLower();
}

namespace {

// What every step of a run reads: the chosen column's texts as compared, and the fuzziness.
struct ClusterRun
{
    std::vector<QString> normalized;
    int rowCount = 0;
    int fuzziness = 0;

    ClusterRun() = default;
    ClusterRun(const ClusterRun &) = delete;
    ClusterRun &operator=(const ClusterRun &) = delete;
    ~ClusterRun() { releaseOnCores(normalized); }
};

// Assigns every row to its closest qualifying term; displayTerms name the clusters.
void assignRows(TransformCluster &kind, const ClusterRun &run, const QStringList &terms,
                const QStringList &displayTerms, Assignment &into, bool report)
{
    const int rowCount = run.rowCount;
    const int f = run.fuzziness;
    into.cluster.fill(QString(), rowCount);
    into.closeness.fill(QString(), rowCount);
    into.assigned = 0;
    into.score = 0;
    for (int r = 0; r < rowCount; ++r) {
        // Rows against many terms take long: a pass that moves no progress of its own still
        // reports now and then.
        if (report && r % 1000 == 0)
            kind.reportProgress(double(r) / rowCount);
        else if (r % 256 == 0)
            kind.reportStillWorking();
        const QString &text = run.normalized[size_t(r)];
        int best = -1;
        int bestTerm = -1;
        if (!text.isEmpty()) {
            for (int t = 0; t < terms.size(); ++t) {
                const int percent = similarityPercent(text, terms.at(t), f);
                if (percent != -1 && percent >= f && percent > best) {
                    best = percent;
                    bestTerm = t;
                }
            }
        }
        if (bestTerm < 0) {
            into.cluster[r] = unassigned;
            continue;
        }
        into.cluster[r] = displayTerms.at(bestTerm);
        into.closeness[r] = formatInteger(best, false);
        ++into.assigned;
        into.score += std::sqrt(double(best));
    }
}

// The word runs of one to three words among the remaining texts, most frequent first, then
// longest; ties keep the order in which the runs were first met.
std::vector<ClusterCandidate> frequentRuns(TransformCluster &kind, const ClusterRun &run,
                                          const std::vector<int> &remaining)
{
    std::vector<ClusterCandidate> candidates;
    QHash<QString, int> byText;
    for (size_t i = 0; i < remaining.size(); ++i) {
        if ((i & 4095) == 4095)
            kind.reportStillWorking();
        const QString &text = run.normalized[size_t(remaining[i])];
        if (text.isEmpty())
            continue;
        for (const QStringList &words : TransformNgram::wordNgrams(text, 1, 3, false)) {
            const QString joined = words.join(QLatin1Char(' '));
            auto found = byText.constFind(joined);
            int index;
            if (found == byText.constEnd()) {
                index = int(candidates.size());
                byText.insert(joined, index);
                ClusterCandidate candidate;
                candidate.words = words;
                candidate.length = joined.size();
                candidate.text = joined;
                candidates.push_back(std::move(candidate));
            } else {
                index = found.value();
            }
            ClusterCandidate &candidate = candidates[size_t(index)];
            ++candidate.count;
            if (candidate.positions.empty() || candidate.positions.back() != int(i))
                candidate.positions.push_back(int(i));
        }
    }
    std::vector<int> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&candidates](int a, int b) {
        const ClusterCandidate &x = candidates[size_t(a)];
        const ClusterCandidate &y = candidates[size_t(b)];
        if (x.count != y.count)
            return x.count > y.count;
        return x.length > y.length;
    });
    std::vector<ClusterCandidate> sorted;
    sorted.reserve(order.size());
    for (int index : order)
        sorted.push_back(std::move(candidates[size_t(index)]));
    return sorted;
}

// Adds up to k terms: the most frequent word runs that some row is close enough to, each taking
// the texts that hold it out of the running, then texts of random rows. Stops proposing runs
// when half the time limit is spent.
void proposeTerms(TransformCluster &kind, const ClusterRun &run, int k, qint64 limit,
                  const std::function<qint64()> &elapsed, QRandomGenerator &generator, QStringList &terms,
                  bool &timeLimitReached)
{
    const int rowCount = run.rowCount;
    const int f = run.fuzziness;
    std::vector<int> remaining(static_cast<size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r)
        remaining[size_t(r)] = r;

    QSet<QString> rejected;
    while (!remaining.empty() && terms.size() < k) {
        const std::vector<ClusterCandidate> candidates = frequentRuns(kind, run, remaining);
        const ClusterCandidate *picked = nullptr;
        for (const ClusterCandidate &candidate : candidates) {
            if (rejected.contains(candidate.text))
                continue;
            bool accepted = false;
            for (int r = 0; r < rowCount && !accepted; ++r) {
                if ((r & 8191) == 8191)
                    kind.reportStillWorking();
                const int percent = similarityPercent(run.normalized[size_t(r)], candidate.text, f);
                accepted = percent != -1 && percent >= f;
            }
            if (accepted) {
                picked = &candidate;
                break;
            }
            rejected.insert(candidate.text);
        }
        if (!picked)
            break;
        terms.append(picked->text);
        if (elapsed() >= limit / 2) {
            timeLimitReached = true;
            break;
        }
        std::vector<char> holds(remaining.size(), 0);
        for (int position : picked->positions)
            holds[size_t(position)] = 1;
        std::vector<int> kept;
        kept.reserve(remaining.size());
        for (size_t i = 0; i < remaining.size(); ++i) {
            if (!holds[i])
                kept.push_back(remaining[i]);
        }
        remaining.swap(kept);
        kind.reportProgress(terms.size() * 0.5 / k);
    }

    for (int attempt = 0; terms.size() < k && attempt < rowCount; ++attempt) {
        const QString &text = run.normalized[size_t(randomRow(generator, rowCount))];
        if (!text.isEmpty() && !terms.contains(text))
            terms.append(text);
    }
}

// Improves the terms by a seeded local search: each step replaces one term by the text of a
// random row of its cluster (now and then of the unassigned rows) and keeps the change when the
// score grows. Ends after a run of steps without improvement or at the time limit. Returns the
// best assignment found.
Assignment improveTerms(TransformCluster &kind, const ClusterRun &run, int k, qint64 limit,
                        const std::function<qint64()> &elapsed, QRandomGenerator &generator,
                        QStringList terms, bool &timeLimitReached)
{
    const int rowCount = run.rowCount;
    Assignment current;
    Assignment best;
    double bestScore = -3.4028234663852886e38;
    QStringList bestTerms;
    const int patience = qMax(10, 2 * k);
    int withoutImprovement = 0;
    int scored = 0;
    int position = 0;
    QSet<QString> tried;
    for (;;) {
        const QString key = encodeTerms(terms);
        if (tried.contains(key)) {
            ++withoutImprovement;
        } else {
            assignRows(kind, run, terms, terms, current, false);
            ++scored;
            if (current.score > bestScore) {
                bestScore = current.score;
                best = current;
                bestTerms = terms;
                withoutImprovement = 0;
            } else {
                current = best;
                terms = bestTerms;
                ++withoutImprovement;
            }
            tried.insert(key);
        }
        kind.reportProgress(0.5 + 0.5 * qMin(1.0, double(withoutImprovement) / patience));

        const int replaced = position % terms.size();
        QString sought = terms.at(replaced);
        if (run.fuzziness > 0 && ((quint64(generator.generate()) * 10) >> 32) == 0)
            sought = unassigned;
        const int start = randomRow(generator, rowCount);
        for (int step = 0; step < rowCount; ++step) {
            if ((step & 16383) == 16383)
                kind.reportStillWorking();
            const int r = (start + step) % rowCount;
            const QString &text = run.normalized[size_t(r)];
            if (current.cluster.at(r) == sought && !text.isEmpty() && text != terms.at(replaced)) {
                terms[replaced] = text;
                break;
            }
        }
        ++position;

        if (elapsed() >= limit) {
            kind.addInfoMessage(QStringLiteral("Exited when max time reached"));
            timeLimitReached = true;
            break;
        }
        if (withoutImprovement >= patience)
            break;
    }
    kind.addInfoMessage(QStringLiteral("Tried %1 different combinations of clustering terms").arg(scored));
    return best;
}

// The terms found, alphabetically and by count, and the values no term took.
void reportClusters(TransformCluster &kind, const Dataset &in, const Dataset &out, ColumnIndex column)
{
    // Rows left empty by a run that assigned nothing belong to no term: they are not tallied.
    QMap<QString, int> clusters;
    QMap<QString, int> notClustered;
    const ColumnIndex clusterColumn(out.columnCount() - 2);
    for (int r = 0; r < out.rowCount(); ++r) {
        if ((r & 16383) == 16383)
            kind.reportStillWorking();
        const CellView cluster = cellView(out, RowIndex(r), clusterColumn);
        if (cluster == unassigned)
            ++notClustered[cellCopy(in, RowIndex(r), column)];
        else if (!cluster.isEmpty())
            ++clusters[cluster.toString()];
    }
    if (!clusters.isEmpty()) {
        kind.addInfoMessage(QStringLiteral("%1 clustering term(s)").arg(clusters.size()));
        kind.addInfoMessage(QStringLiteral("Clustering term(s) alphabetically:"));
        for (auto it = clusters.constBegin(); it != clusters.constEnd(); ++it)
            kind.addInfoMessage(it.key());
        kind.addInfoMessage(QStringLiteral("Clustering term(s) by count:"));
        QList<QPair<int, QString>> byCount;
        for (auto it = clusters.constBegin(); it != clusters.constEnd(); ++it)
            byCount.append({it.value(), it.key()});
        std::stable_sort(
            byCount.begin(), byCount.end(),
            [](const QPair<int, QString> &a, const QPair<int, QString> &b) { return a.first > b.first; });
        for (const auto &entry : qAsConst(byCount))
            kind.addInfoMessage(QStringLiteral("%1  - %2").arg(entry.first).arg(entry.second));
    }
    if (!notClustered.isEmpty()) {
        kind.addWarning(QStringLiteral("Values not clustered:"));
        int listed = 0;
        for (auto it = notClustered.constBegin();
             it != notClustered.constEnd() && listed < listedValuesMaximum; ++it, ++listed)
            kind.addWarning(QStringLiteral("'%1'").arg(it.key()));
        if (notClustered.size() > listedValuesMaximum)
            kind.addWarning(QStringLiteral("+ %1 more").arg(notClustered.size() - listedValuesMaximum));
    }
}

// The count of rows given a cluster, and the rows left without one.
// The column's texts as the comparisons see them, one per row.
void normalizeRows(TransformCluster &kind, ClusterRun &run, const Dataset &in, ColumnIndex column,
                   bool caseSensitive)
{
    run.normalized.resize(size_t(run.rowCount));
    for (int r = 0; r < run.rowCount; ++r) {
        if ((r & 4095) == 4095)
            kind.reportStillWorking();
        run.normalized[size_t(r)] = cellView(in, RowIndex(r), column).withText(
            [caseSensitive](const QString &text) { return TransformCluster::normalizedText(text, caseSensitive); });
    }
}

// The first k term lines of a guided run, as the comparisons see them.
QStringList guidedTerms(const QString &termLines, int k, bool caseSensitive)
{
    QStringList terms;
    for (const QString &line : splitTermLines(termLines)) {
        if (terms.size() >= k)
            break;
        terms.append(TransformCluster::normalizedText(line, caseSensitive));
    }
    return terms;
}

// Assigns the rows to the given terms, one a line; false, with a warning, when there is none.
bool assignToTerms(TransformCluster &kind, ClusterRun &run, const Dataset &in, ColumnIndex column,
                   const QString &termLines, bool caseSensitive, Assignment &result)
{
    const QStringList lines = splitTermLines(termLines);
    if (lines.isEmpty()) {
        kind.addWarning(QStringLiteral("No terms to cluster on"));
        return false;
    }
    QStringList displayTerms;
    QStringList comparisonTerms;
    for (const QString &line : lines) {
        displayTerms.append(line.trimmed());
        comparisonTerms.append(TransformCluster::normalizedText(line, caseSensitive));
    }
    normalizeRows(kind, run, in, column, caseSensitive);
    assignRows(kind, run, comparisonTerms, displayTerms, result, true);
    return true;
}

// The cluster and closeness of every row into the result's last two columns.
void writeAssignment(TransformCluster &kind, Dataset &out, const Assignment &result, int rowCount)
{
    const ColumnIndex clusterColumn(out.columnCount() - 2);
    const ColumnIndex closenessColumn(out.columnCount() - 1);
    for (int r = 0; r < rowCount; ++r) {
        if ((r & 4095) == 4095)
            kind.reportStillWorking();
        out.setCell(RowIndex(r), clusterColumn, result.cluster.at(r));
        out.setCell(RowIndex(r), closenessColumn, result.closeness.at(r));
    }
}

void reportAssigned(TransformCluster &kind, const Dataset &out, int assignedCount)
{
    const int rows = out.rowCount();
    if (assignedCount < rows)
        kind.addWarning(QStringLiteral("%1 row(s) not assigned a cluster").arg(rows - assignedCount));
    kind.setResultMessage(QStringLiteral("%1 clustered from %2 row(s)")
                              .arg(formatInteger(assignedCount, true), formatInteger(rows, true)));
}

} // namespace

Dataset TransformCluster::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;

    const Parameter *columnParameter = parameter(key::Column);
    const Parameter *modeParameter = parameter(key::Clustering);
    const Parameter *termsParameter = parameter(key::Terms);
    const Parameter *fuzzinessParameter = parameter(key::Fuzziness);
    const Parameter *clustersParameter = parameter(key::MaxAutoClusters);
    const Parameter *timeParameter = parameter(key::MaxAutoTime);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(columnParameter && modeParameter && termsParameter && fuzzinessParameter &&
                       clustersParameter && timeParameter && caseParameter,
                   return out);

    // The columns added to every row, and the texts let go at the end, are steps on the cores.
    const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
    const Dataset &in = inputs.first()->dataset();
    out = in;
    QStringList header = out.columnNames();
    out.appendColumn();
    out.appendColumn();
    header << QStringLiteral("Cluster") << QStringLiteral("Closeness");
    out.setHeader(header);

    const int columnNumber = columnParameter->columnNumber();
    ClusterRun run;
    run.rowCount = out.rowCount();
    if (columnNumber == 0 || run.rowCount == 0) {
        reportAssigned(*this, out, 0);
        return out;
    }
    const ColumnIndex column(columnNumber - 1);
    run.fuzziness = qBound(0, fuzzinessParameter->intValue(), 100);
    const int mode = modeParameter->selectedIndex();
    const bool caseSensitive = caseParameter->boolValue();

    Assignment result;
    bool assignedAny = false;
    if (mode == Guided || mode == Automatic) {
        const int k = qBound(1, clustersParameter->intValue(), 1000);
        const qint64 limit = qint64(qBound(10, timeParameter->intValue(), 10000)) * 1000;
        bool timeLimitReached = false;

        reportProgress(0);
        QElapsedTimer timer;
        timer.start();
        const qint64 clockStart = m_clock ? m_clock() : 0;
        const std::function<qint64()> elapsed = [&]() {
            return m_clock ? m_clock() - clockStart : timer.elapsed();
        };
        QRandomGenerator generator(0);

        normalizeRows(*this, run, in, column, caseSensitive);
        QStringList terms = mode == Guided ? guidedTerms(termsParameter->stringValue(), k, caseSensitive)
                                           : QStringList();
        proposeTerms(*this, run, k, limit, elapsed, generator, terms, timeLimitReached);
        if (terms.isEmpty()) {
            addWarning(QStringLiteral("Insufficient data for clustering"));
        } else {
            result = improveTerms(*this, run, k, limit, elapsed, generator, terms, timeLimitReached);
            assignedAny = true;
        }
        if (timeLimitReached)
            addWarning(QStringLiteral("Set '%1' longer for better results").arg(QStringLiteral("Max_Auto_Time")));
    } else {
        assignedAny = assignToTerms(*this, run, in, column, termsParameter->stringValue(), caseSensitive, result);
    }

    int assignedCount = 0;
    if (assignedAny) {
        writeAssignment(*this, out, result, run.rowCount);
        assignedCount = result.assigned;
    }
    reportClusters(*this, in, out, column);
    reportAssigned(*this, out, assignedCount);
    return out;
}
