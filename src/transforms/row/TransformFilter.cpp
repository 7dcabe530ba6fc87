#include "transforms/row/TransformFilter.h"

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transforms/row/KeptRows.h"
#include "transforms/row/RowSummary.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Disable[] = "Disable";
constexpr char Columns[] = "Columns";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

} // namespace

QSet<QString> TransformFilter::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"filters", "filtering", "matching", "matches", "keeps", "removes", "all",
                             "any", "regular", "regex", "grep", "selects", "sumif", "countif"})
        words.insert(QLatin1String(word));
    return words;
}

QString TransformFilter::description() const
{
    return QStringLiteral("Filter rows by text, date or numeric values in selected columns.");
}

void TransformFilter::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *terms = new Parameter(ParameterKind::FilterTerms, QLatin1String(key::Columns),
                                QStringLiteral("Filtering"), source);
    addParameter(terms);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    auto *disable = new Parameter(ParameterKind::Bool, QLatin1String(key::Disable),
                                  QStringLiteral("disable filtering"), QVariant(false));
    disable->setHighlightWhenChecked(true);
    disable->setToolTip(QStringLiteral(
        "Check to disable filtering (which means that transform does nothing)."));
    addParameter(disable);
}

QList<EnabledOption> TransformFilter::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *disable = parameter(key::Disable);
    if (!disable || !parameter(key::Columns))
        return states;
    const int enabled = disable->boolValue() ? 0 : 1;
    states.append({QLatin1String(key::Columns), enabled});
    states.append({QLatin1String(key::CaseSensitive), enabled});
    return states;
}

ColumnsRead TransformFilter::columnsRead(int, const ColumnsRead &used) const
{
    const Parameter *terms = parameter(key::Columns);
    if (!terms || used.all)
        return ColumnsRead::everything();
    // The rows kept are the input's, whole, their columns where they were.
    ColumnsRead read = used;
    read.addColumnsOf(*terms);
    return read;
}

Dataset TransformFilter::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *termsParameter = parameter(key::Columns);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    const Parameter *disableParameter = parameter(key::Disable);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(termsParameter && caseParameter && disableParameter, return out);
    const Dataset &in = inputs.first()->dataset();

    if (disableParameter->boolValue()) {
        out = in;
        addWarning(QStringLiteral("Filtering is disabled"));
    } else {
        const FilterTerms terms = termsParameter->filterTermsValue();
        if (terms.isDefault()) {
            out = in;
        } else {
            out.setColumnCount(in.columnCount());
            const int rowCount = in.rowCount();
            if (rowCount > 0) {
                const ColumnReferences references(in.columnNameIndex());
                const auto dateFormats = detectDateFormats(in, terms.columnIndexes(in));
                const bool caseSensitive = caseParameter->boolValue();
                KeptRows kept(in.columnCount());
                if (Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange) > 1) {
                    // Rows are matched on every core a block at a time, and each range keeps its
                    // rows while they are in its core's cache; progress and the kept rows then
                    // follow in row order on this thread.
                    in.indexOfColumnId(ColumnId());
                    const int block = int(std::min<qint64>(rowCount, Parallel::rowsPerStep()));
                    std::vector<std::vector<QStringList>> keptOfRange;
                    for (int begin = 0; begin < rowCount; begin += block) {
                        const int end = int(std::min<qint64>(rowCount, qint64(begin) + block));
                        keptOfRange.assign(size_t(Parallel::rangeCount(end - begin, Parallel::minimumRowsPerRange)), {});
                        Parallel::forRanges(end - begin, Parallel::minimumRowsPerRange,
                                            [&](qint64 from, qint64 to, int range) {
                                                // A locale of its own spares each thread the
                                                // lock and shared count behind every QLocale().
                                                const QLocale locale;
                                                std::vector<QStringList> &rows = keptOfRange[size_t(range)];
                                                for (qint64 i = from; i < to; ++i) {
                                                    const int r = begin + int(i);
                                                    if (terms.matchesRowInLocale(in, references, r, dateFormats,
                                                                                 caseSensitive, locale))
                                                        rows.push_back(kept.fitted(in.row(r)));
                                                }
                                            });
                        for (int r = (begin + 999) / 1000 * 1000; r < end; r += 1000)
                            emit processed(double(r) / rowCount);
                        for (std::vector<QStringList> &rows : keptOfRange) {
                            for (QStringList &row : rows)
                                kept.appendFitted(std::move(row));
                        }
                    }
                } else {
                    for (int r = 0; r < rowCount; ++r) {
                        if (r % 1000 == 0)
                            emit processed(double(r) / rowCount);
                        if (terms.matchesRow(in, references, r, dateFormats, caseSensitive))
                            kept.append(in.row(r));
                    }
                }
                kept.moveInto(out);
            }
            // The caches hold every distinct text of the run; they must not outlive it.
            clearComparisonCaches();
            out.setColumnIds(in.columnIds());
            if (in.hasHeader())
                out.setHeader(in.header());
        }
    }
    setResultMessage(RowSummary::removed(in.rowCount() - out.rowCount()));
    return out;
}
