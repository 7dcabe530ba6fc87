// TransformFilter: the rows that pass a list of terms kept (or removed). Besides the run over the
// whole table, the terms that a row's own values decide can test the rows as the input reads them
// (TermsOnReadRows, a RowPrefilter), and FilteredRows keeps or leaves out each row of its values.
#include "transforms/row/TransformFilter.h"

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/RowPrefilter.h"
#include "transform/TransformSettings.h"
#include "transforms/ColumnsOfInput.h"
#include "transforms/row/KeptRows.h"
#include "transforms/row/RowSummary.h"

#include <QLocale>

#include "data/Conversion.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Disable[] = "Disable";
constexpr char Columns[] = "Columns";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

// What a term's test of a cell costs, roughly.
enum TestCost { LooksAtText, ReadsNumber, MatchesPattern, MeasuresDistance };

TestCost testCost(int op)
{
    switch (filterOperatorFromInt(op)) {
    case FilterOperator::EqualTo:
    case FilterOperator::NotEqualTo:
    case FilterOperator::GreaterThan:
    case FilterOperator::LessThan:
    case FilterOperator::GreaterThanOrEqual:
    case FilterOperator::LessThanOrEqual:
        return ReadsNumber;
    case FilterOperator::MatchesRegex:
    case FilterOperator::DoesntMatchRegex:
        return MatchesPattern;
    case FilterOperator::Fuzzy90:
    case FilterOperator::Fuzzy80:
    case FilterOperator::Fuzzy70:
    case FilterOperator::Fuzzy60:
    case FilterOperator::Fuzzy50:
        return MeasuresDistance;
    default:
        return LooksAtText;
    }
}

// The terms tested on the values of a row as it is read, each on its column's text.
class TermsOnReadRows : public RowPrefilter
{
public:
    TermsOnReadRows(const FilterTerms &terms, bool caseSensitive, std::vector<int> columns,
                    std::vector<int> placeOfTerm)
        : RowPrefilter(std::move(columns)), m_terms(terms), m_caseSensitive(caseSensitive),
          m_placeOfTerm(std::move(placeOfTerm))
    {
    }

    bool mayKeep(const Texts &texts, const QLocale &locale) const override
    {
        return m_terms.keepsRow([&](int index, const Condition &term) {
            return evaluateComparisonInLocale(term.op, texts.text(m_placeOfTerm[size_t(index)]), term.value,
                                              QString(), QString(), m_caseSensitive, locale);
        });
    }

private:
    FilterTerms m_terms;
    bool m_caseSensitive;
    std::vector<int> m_placeOfTerm; // by term: its column's place in columns()
};

// Whether a term tests a cell by its text alone, as a run over the whole table tests it: a text
// naming no column and, for ordering and equality, one that no date format reads (the formats are
// detected over the whole column).
bool testsTextAlone(const Condition &term, const QStringList &dateFormats)
{
    if (term.value.contains(QLatin1String("$(")))
        return false;
    if (testCost(term.op) == ReadsNumber) {
        for (const QString &format : dateFormats) {
            if (parseDate(term.value, format).isValid())
                return false;
        }
    }
    return true;
}

// The same of a term on one column of the input (inputId, n).
bool testsOneCell(const Condition &term, int inputId, const QStringList &dateFormats)
{
    return term.column.id() == inputId && term.column.serial() >= 1 && term.column.serial() <= (1u << 16)
           && testsTextAlone(term, dateFormats);
}

// The rows of a run: each row kept or left out of its own values, where each term tests one
// column's text alone. Over a held table the terms name its columns; else they still name them by
// the document's numbers. A part counts the rows it leaves out.
class FilteredRows : public RowMaker, public HoldsTable, public KeepsRows
{
public:
    // disabled: filtering is disabled, every row kept.
    FilteredRows(const Parameter &terms, bool caseSensitive, bool disabled)
        : m_option(terms.clone()), m_caseSensitive(caseSensitive), m_disabled(disabled)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        m_columns.clear();
        if (held()) {
            m_terms = m_option->filterTermsValue();
        } else {
            // The terms read against the columns as the input will number them once read.
            const OptionAgainstInput settled(*m_option, names.size());
            m_terms = m_option->filterTermsValue();
        }
        m_passesAll = m_disabled || m_terms.isDefault();
        if (m_passesAll)
            return true;
        const QStringList dateFormats = TransformSettings::dateFormats();
        for (const Condition &term : qAsConst(m_terms.terms)) {
            const int position = held() ? heldColumn(term.column) : int(term.column.serial()) - 1;
            if (held() ? position < 0 || !testsTextAlone(term, dateFormats) : !testsOneCell(term, 1, dateFormats))
                return false;
            m_columns.push_back(position);
        }
        return true;
    }

    class Counts : public Part
    {
    public:
        // A locale of its own spares each thread the lock and shared count behind every QLocale().
        const QLocale locale;
        qint64 leftOut = 0;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(); }

    void make(RowEditor row, int, Part &part) const override
    {
        if (!keeps(row.view(), part))
            part.leaveOut();
    }

    bool keeps(RowView row, Part &part) const override
    {
        if (m_passesAll)
            return true;
        auto &counts = static_cast<Counts &>(part);
        const bool kept = m_terms.keepsRow([&](int index, const Condition &term) {
            const int column = m_columns[size_t(index)];
            const CellView cell = column < row.size() ? row.at(column) : CellView();
            return evaluateComparisonInLocale(term.op, cell, term.value, QString(), QString(),
                                              m_caseSensitive, counts.locale);
        });
        if (!kept)
            ++counts.leftOut;
        return kept;
    }

    void fold(Part &part, qint64, int) override
    {
        m_leftOut += std::exchange(static_cast<Counts &>(part).leftOut, 0);
    }

    bool report(Transform &kind) const override
    {
        if (m_disabled)
            kind.addWarning(QStringLiteral("Filtering is disabled"));
        // Rows its input left out while reading were rows read and removed.
        kind.setResultMessage(RowSummary::removed(m_leftOut + kind.rowsLeftOutAbove()));
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const bool m_caseSensitive;
    // Filtering disabled, which the report says.
    const bool m_disabled;
    // Every row kept: disabled, or no terms.
    bool m_passesAll = false;
    FilterTerms m_terms;
    std::vector<int> m_columns; // by term: its column's position
    qint64 m_leftOut = 0;
};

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

std::shared_ptr<const RowPrefilter> TransformFilter::rowPrefilter(int, int inputId) const
{
    const Parameter *termsParameter = parameter(key::Columns);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *disable = parameter(key::Disable);
    if (!termsParameter || !caseSensitive || !disable)
        return nullptr;
    if (disable->boolValue())
        return nullptr;
    // A term on any column, one naming columns in its text: no test of single values. The others
    // read against the input's columns as it numbers them.
    const ColumnsRead named = ColumnsRead::namedBy(termsParameter);
    if (named.all)
        return nullptr;
    FilterTerms terms = optionAsRead(*termsParameter, inputId, named.allBelowWidth)->filterTermsValue();
    if (terms.isDefault())
        return nullptr;
    const QStringList dateFormats = TransformSettings::dateFormats();
    std::vector<int> positions;
    bool anyTakesPart = false;
    for (const Condition &term : qAsConst(terms.terms)) {
        // Ordering and equality compare as dates where the column's format reads both texts.
        if (!testsOneCell(term, inputId, dateFormats))
            return nullptr;
        anyTakesPart = anyTakesPart || FilterTerms::takesPart(term);
        positions.push_back(int(term.column.serial()) - 1);
    }
    // Every row passes: nothing to leave out.
    if (!anyTakesPart)
        return nullptr;
    // Tests decide a row the same in any order: the cheap ones go first, so that a row a look at
    // a text drops has no number read, pattern matched or distance measured.
    std::vector<int> order(size_t(terms.terms.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return testCost(terms.terms.at(a).op) < testCost(terms.terms.at(b).op);
    });
    FilterTerms ordered = terms;
    std::vector<int> orderedPositions;
    for (size_t i = 0; i < order.size(); ++i) {
        ordered.terms[int(i)] = terms.terms.at(order[i]);
        orderedPositions.push_back(positions[size_t(order[i])]);
    }
    terms = ordered;
    positions = orderedPositions;
    std::vector<int> columns = positions;
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    std::vector<int> placeOfTerm;
    for (int position : positions)
        placeOfTerm.push_back(int(std::lower_bound(columns.begin(), columns.end(), position) - columns.begin()));
    return std::make_shared<TermsOnReadRows>(terms, caseSensitive->boolValue(),
                                             std::move(columns), std::move(placeOfTerm));
}

// A term on any column, or comparing with a text that names columns or that a date format reads
// (the formats are detected over the whole column), decides no row by one cell's text alone.
Dataset TransformFilter::executeRefused(const QList<DataNode *> &inputs)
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
                KeptRows kept(in, in.columnCount());
                if (Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange) > 1) {
                    // Rows are matched on every core a block at a time, and each range keeps its
                    // rows while they are in its core's cache; progress and the kept rows then
                    // follow in row order on this thread.
                    in.indexOfColumnId(ColumnId());
                    const int block = int(std::min<qint64>(rowCount, Parallel::rowsPerStep()));
                    std::vector<std::vector<TableRow>> keptOfRange;
                    for (int begin = 0; begin < rowCount; begin += block) {
                        const int end = int(std::min<qint64>(rowCount, qint64(begin) + block));
                        keptOfRange.assign(size_t(Parallel::rangeCount(end - begin, Parallel::minimumRowsPerRange)), {});
                        Parallel::forRanges(end - begin, Parallel::minimumRowsPerRange,
                                            [&](qint64 from, qint64 to, int range) {
                                                // A locale of its own spares each thread the
                                                // lock and shared count behind every QLocale().
                                                const QLocale locale;
                                                std::vector<TableRow> &rows = keptOfRange[size_t(range)];
                                                for (qint64 i = from; i < to; ++i) {
                                                    const int r = begin + int(i);
                                                    if (terms.matchesRowInLocale(in, references, r, dateFormats,
                                                                                 caseSensitive, locale))
                                                        rows.push_back(kept.fitted(in, RowIndex(r)));
                                                }
                                            });
                        for (int r = (begin + 999) / 1000 * 1000; r < end; r += 1000)
                            reportProgress(double(r) / rowCount);
                        for (std::vector<TableRow> &rows : keptOfRange) {
                            for (TableRow &row : rows)
                                kept.append(std::move(row));
                        }
                    }
                } else {
                    for (int r = 0; r < rowCount; ++r) {
                        if (r % 1000 == 0)
                            reportProgress(double(r) / rowCount);
                        if (terms.matchesRow(in, references, r, dateFormats, caseSensitive))
                            kept.append(in, RowIndex(r));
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
    // Rows its input left out while reading were rows read and removed.
    setResultMessage(RowSummary::removed(in.rowCount() + rowsLeftOutAbove() - out.rowCount()));
    return out;
}


std::shared_ptr<RowMaker> TransformFilter::maker() const
{
    const Parameter *terms = parameter(key::Columns);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *disable = parameter(key::Disable);
    if (!terms || !caseSensitive || !disable)
        return nullptr;
    return std::make_shared<FilteredRows>(*terms, caseSensitive->boolValue(), disable->boolValue());
}
