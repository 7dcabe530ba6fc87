// TransformFilter: the rows that pass a list of terms kept (or removed). FilteredRows, its maker,
// keeps or leaves out each row of its values, over a held table and while the input reads; the
// terms that a row's own values decide can also test the rows as the input reads them
// (TermsOnReadRows, a RowPrefilter).
#include "transforms/row/TransformFilter.h"

#include "data/ColumnReferences.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/RowPrefilter.h"
#include "transform/TransformSettings.h"
#include "transforms/ColumnsOfInput.h"
#include "transforms/row/RowSummary.h"
#include "transforms/support/SampleTable.h"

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

// Whether a term tests the cell of one column of the input (inputId, n) by its text alone, as a run
// over the whole table tests it: a text naming no column and, for ordering and equality, one that
// no date format reads (the formats are detected over the whole column).
bool testsOneCell(const Condition &term, int inputId, const QStringList &dateFormats)
{
    if (term.column.id() != inputId || term.column.serial() < 1 || term.column.serial() > (1u << 16)
        || term.value.contains(QLatin1String("$(")))
        return false;
    if (testCost(term.op) == ReadsNumber) {
        for (const QString &format : dateFormats) {
            if (parseDate(term.value, format).isValid())
                return false;
        }
    }
    return true;
}

// Whether two lists of terms test the same, whichever columns their ids name.
bool sameTests(const FilterTerms &a, const FilterTerms &b)
{
    if (a.keep != b.keep || a.matchAny != b.matchAny || a.terms.size() != b.terms.size())
        return false;
    for (int i = 0; i < a.terms.size(); ++i) {
        if (a.terms.at(i).op != b.terms.at(i).op || a.terms.at(i).value != b.terms.at(i).value)
            return false;
    }
    return true;
}

// The rows of a run: each row kept or left out of its own values, a part counting the rows it
// leaves out. Over a held table the terms read its columns by their identities, a text naming
// columns reads the row's cells, and a column's date format is read of its first non-empty cells
// (as far down as they lie: cellsWanted). Rows written while the input reads take only terms that
// test one cell by its text, the columns as the input will number them once read.
class FilteredRows : public RowMaker, public PlacesColumns
{
public:
    // disabled: filtering is disabled, which keeps every row.
    FilteredRows(const Parameter &terms, bool caseSensitive, bool disabled)
        : m_option(terms.clone()), m_caseSensitive(caseSensitive), m_disabled(disabled)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &sample) override
    {
        const int width = names.size();
        m_cellsWanted = CellsWanted();
        m_columns.clear();
        m_formats.clear();
        if (m_option->hasPending()) {
            const OptionAgainstInput settled(*m_option, width);
            m_terms = m_option->filterTermsValue();
        } else {
            m_terms = m_option->filterTermsValue();
        }
        m_passesAll = m_disabled || m_terms.isDefault();
        if (m_passesAll)
            return true;
        if (!held()) {
            const QStringList dateFormats = TransformSettings::dateFormats();
            for (const Condition &term : qAsConst(m_terms.terms)) {
                if (!testsOneCell(term, 1, dateFormats))
                    return false;
                m_columns.push_back(int(term.column.serial()) - 1);
            }
            return true;
        }
        // Each term's column in the table (or any column, or none the table has), and the date
        // formats of the columns tested, as the run over the table detects them.
        std::vector<char> tested(size_t(width), 0);
        for (const Condition &term : qAsConst(m_terms.terms)) {
            int column = anyColumn;
            if (!term.column.isNull()) {
                const int at = heldColumn(term.column);
                column = at >= 0 ? at : noColumn;
            }
            m_columns.push_back(column);
            if (column == anyColumn)
                std::fill(tested.begin(), tested.end(), 1);
            else if (column >= 0 && column < width)
                tested[size_t(column)] = 1;
        }
        Dataset first = sampleTable(sample, width);
        first.setHeader(names);
        m_references = ColumnReferences(first.columnNameIndex());
        const QStringList dateFormats = TransformSettings::dateFormats();
        m_formats.resize(size_t(width));
        bool wantsCells = false;
        for (int c = 0; c < width; ++c) {
            if (!tested[size_t(c)])
                continue;
            m_cellsWanted.columns.append(c);
            int filled = 0;
            for (int r = 0; r < first.rowCount(); ++r)
                filled += cellView(first, RowIndex(r), c).isEmpty() ? 0 : 1;
            if (filled < dateSampleSize && !sampleWhole())
                wantsCells = true;
            QString format;
            if (first.detectDateFormat(ColumnIndex(c), dateFormats, &format, dateSampleSize))
                m_formats[size_t(c)] = format;
        }
        if (wantsCells) {
            m_cellsWanted.count = dateSampleSize;
            return false;
        }
        m_cellsWanted = CellsWanted();
        return true;
    }

    CellsWanted cellsWanted() const override { return m_cellsWanted; }

    bool changesNoRow() const override { return m_passesAll; }
    // The input's table shows the rows it read, those it left out while reading among them.
    bool keepsInput() const override { return true; }

    // The rows kept are the input's, whole, their columns where they were.
    void placeColumns(Dataset &table, const QStringList &) const override
    {
        if (m_passesAll)
            return;
        Dataset kept;
        kept.setColumnCount(table.columnCount());
        kept.setColumnIds(table.columnIds());
        if (table.hasHeader())
            kept.setHeader(table.header());
        table = std::move(kept);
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
        if (m_passesAll)
            return;
        auto &counts = static_cast<Counts &>(part);
        const bool keeps = held() ? keepsHeld(row.view(), counts.locale)
                                  : m_terms.keepsRow([&](int index, const Condition &term) {
                                        const CellView cell = row.at(ColumnIndex(m_columns[size_t(index)]));
                                        return evaluateComparisonInLocale(term.op, cell, term.value, QString(),
                                                                          QString(), m_caseSensitive, counts.locale);
                                    });
        if (!keeps) {
            part.leaveOut();
            ++counts.leftOut;
        }
    }

    void fold(Part &part, qint64, int) override
    {
        m_leftOut += std::exchange(static_cast<Counts &>(part).leftOut, 0);
    }

    bool report(Transform &kind) const override
    {
        const Parameter *terms = kind.parameter(QLatin1String(key::Columns));
        const Parameter *caseSensitive = kind.parameter(QLatin1String(key::CaseSensitive));
        const Parameter *disable = kind.parameter(QLatin1String(key::Disable));
        if (!terms || !caseSensitive || !disable || caseSensitive->boolValue() != m_caseSensitive
            || disable->boolValue() != m_disabled)
            return false;
        if (m_passesAll && !m_disabled && !terms->filterTermsValue().isDefault())
            return false;
        if (!m_passesAll && !sameTests(terms->filterTermsValue(), m_terms))
            return false;
        // The caches hold every distinct text of the run; they must not outlive it.
        if (!m_passesAll)
            clearComparisonCaches();
        if (m_disabled)
            kind.addWarning(QStringLiteral("Filtering is disabled"));
        // Rows its input left out while reading were rows read and removed.
        kind.setResultMessage(RowSummary::removed(m_leftOut + kind.rowsLeftOutAbove()));
        return true;
    }

private:
    // A term's column: any column, or one the table lacks (which never holds).
    static constexpr int anyColumn = -1;
    static constexpr int noColumn = -2;
    // The non-empty cells a column's date format is decided of.
    static constexpr int dateSampleSize = 50;

    // Whether the terms keep a row of the held table, as they match a row of it.
    bool keepsHeld(const RowView &cells, const QLocale &locale) const
    {
        return m_terms.keepsRow([&](int index, const Condition &term) {
            // A text without references is used as it stands: a copy would touch its shared
            // count, which threads matching rows at once would fight over.
            QString expandedText;
            const bool refers = term.value.contains(QLatin1String("$("));
            if (refers)
                expandedText = m_references.expand(cells, term.value);
            const QString &expanded = refers ? expandedText : term.value;
            const auto holds = [&](int c) {
                const QString &format = m_formats[size_t(c)];
                return evaluateComparisonInLocale(term.op, cells.at(c), expanded, format, format, m_caseSensitive,
                                                  locale);
            };
            const int column = m_columns[size_t(index)];
            if (column == anyColumn) {
                const int count = std::min(int(m_formats.size()), cells.size());
                for (int c = 0; c < count; ++c) {
                    if (holds(c))
                        return true;
                }
                return false;
            }
            return column >= 0 && column < cells.size() && holds(column);
        });
    }

    const std::unique_ptr<Parameter> m_option;
    const bool m_caseSensitive;
    const bool m_disabled;
    bool m_passesAll = false;
    FilterTerms m_terms;
    std::vector<int> m_columns; // by term: its column's position
    std::vector<QString> m_formats; // by column: its date format, over a held table
    ColumnReferences m_references;
    CellsWanted m_cellsWanted;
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
    const std::unique_ptr<Parameter> caseSensitive = settledOption(key::CaseSensitive);
    const std::unique_ptr<Parameter> disable = settledOption(key::Disable);
    if (!termsParameter || !caseSensitive || !disable)
        return nullptr;
    if (disable->boolValue())
        return nullptr;
    FilterTerms terms;
    if (termsParameter->hasPending()) {
        // A term on any column, one naming columns in its text: no test of single values.
        const ColumnsRead named = ColumnsRead::namedBy(termsParameter);
        if (named.all || named.allBelowWidth < 1)
            return nullptr;
        ColumnsOfInput columns(inputId, named.allBelowWidth);
        terms = settledOption(key::Columns, &columns)->filterTermsValue();
    } else {
        terms = termsParameter->filterTermsValue();
    }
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

// Its own options missing (a document that lost them): the kind cannot run. A maker of them all
// refuses no held table.
Dataset TransformFilter::executeRefused(const QList<DataNode *> &inputs)
{
    MIROVANE_CHECK(parameter(key::Columns) && parameter(key::CaseSensitive) && parameter(key::Disable),
                   return Dataset());
    return MadeOfRows::executeRefused(inputs);
}

std::shared_ptr<RowMaker> TransformFilter::rowMaker(const DataNode *) const
{
    const Parameter *terms = parameter(key::Columns);
    // Terms still naming their columns by the document's numbers: the table's columns are known
    // only once it is read.
    if (!terms || !terms->hasPending())
        return nullptr;
    return maker();
}

std::shared_ptr<RowMaker> TransformFilter::maker() const
{
    const Parameter *terms = parameter(key::Columns);
    const std::unique_ptr<Parameter> caseSensitive = settledOption(key::CaseSensitive);
    const std::unique_ptr<Parameter> disable = settledOption(key::Disable);
    if (!terms || !caseSensitive || !disable)
        return nullptr;
    return std::make_shared<FilteredRows>(*terms, caseSensitive->boolValue(), disable->boolValue());
}
