#include "transforms/column/TransformCopy.h"

#include "data/Dataset.h"
#include "data/RowCopies.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <algorithm>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char Copies[] = "Copies";
} // namespace key

// The columns a row's copies are of, in the order the copies follow its cells: copies of each
// column of numbers (from 1, ascending and distinct), the first column's first.
QVector<int> copiedColumns(const QList<int> &numbers, qint64 copies)
{
    QVector<int> sources;
    for (int number : numbers) {
        for (qint64 i = 0; i < copies; ++i)
            sources.append(number - 1);
    }
    return sources;
}

// Appends to a row the copies of its cells at sources.
void appendCopies(RowEditor row, const QVector<int> &sources)
{
    for (int c : sources)
        row.appendText(row.at(c));
}

// The rows of a run whose columns are still named by the document's numbers: each row with the
// copies of its cells after them. Its message names columns alone, which its run over the table's
// header gives.
class CopiedRows : public RowMaker
{
public:
    CopiedRows(const Parameter &columns, qint64 copies, OptionValues options)
        : m_option(columns.clone()), m_copies(copies), m_options(std::move(options))
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        const int width = names.size();
        m_width = width;
        QList<int> numbers = m_option->pendingColumnNumbers(width, true);
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        if (numbers.isEmpty() || m_copies <= 0)
            return true;
        m_sources = copiedColumns(numbers, m_copies);
        for (int c : qAsConst(m_sources)) {
            // A copy of a column the header leaves unnamed is named by its own number.
            if (names.at(c) == QString::number(c + 1))
                return false;
            names.append(names.at(c));
        }
        m_numbers = numbers;
        return true;
    }

    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }
    void make(RowEditor row, int, Part &) const override { appendCopies(row, m_sources); }
    void fold(Part &, qint64, int rows) override { m_rows += rows; }
    qint64 mostRows() const override
    {
        // More copied cells than a table holds leave it as it was.
        if (m_sources.isEmpty())
            return -1;
        return qint64(m_width) + m_sources.size() > ColumnShapeSupport::maximumColumns
                   ? 0
                   : ColumnShapeSupport::mostRows(m_sources.size());
    }

    bool report(Transform &kind) const override
    {
        const Parameter *columns = kind.parameter(QLatin1String(key::Columns));
        if (!m_options.readBy(kind) || !columns)
            return false;
        // Copies of more cells than a table holds leave it as it was.
        if (!m_sources.isEmpty()
            && !ColumnShapeSupport::additionWithinLimits(m_rows, m_width, m_sources.size()))
            return false;
        return m_sources.isEmpty() || ColumnShapeSupport::selectedNumbers(columns) == m_numbers;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const qint64 m_copies;
    const OptionValues m_options;
    QVector<int> m_sources;
    QList<int> m_numbers;
    int m_width = 0;
    qint64 m_rows = 0;
};

} // namespace

QSet<QString> TransformCopy::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"copy", "copies", "duplicates", "clones"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformCopy::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(ColumnShapeSupport::makeColumnsParameter(inputs, true));

    auto *copies = new Parameter(ParameterKind::Int, QLatin1String(key::Copies), QStringLiteral("Copies"), 1);
    copies->setIntMinimum(0);
    copies->setIntMaximum(999999999);
    copies->setNonZeroRequired(true);
    copies->setToolTip(QStringLiteral("The number of copies to make of each selected column."));
    addParameter(copies);
}

Dataset TransformCopy::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *copiesParameter = parameter(key::Copies);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && copiesParameter, return out);
    InputTable source(inputs.first());
    const Dataset &in = source.table();
    out = in;

    QVector<int> columns;
    for (int number : ColumnShapeSupport::selectedNumbers(columnsParameter)) {
        if (number <= in.columnCount())
            columns.append(number - 1);
    }
    const qint64 copies = copiesParameter->intValue();
    if (columns.isEmpty() || copies <= 0) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const qint64 added = copies * columns.size();
    // The copies' cells are what the run adds: a long table takes as many as a short one holds.
    if (!ColumnShapeSupport::additionWithinLimits(in.rowCount(), in.columnCount(), added)) {
        addWarning(ColumnShapeSupport::tooLargeWarning(in.rowCount(), added));
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    // The copies of the first selected column come first, then those of the next, and so on.
    QList<int> numbers;
    for (int c : qAsConst(columns))
        numbers.append(c + 1);
    const QVector<int> sources = copiedColumns(numbers, copies);
    const int width = in.columnCount() + int(added);
    QList<ColumnId> ids = in.columnIds();
    for (int i = 0; i < sources.size(); ++i)
        ids.append(ColumnId());
    // Ranges of rows on the cores: the table's own rows grow in place (room is made first, so a
    // cell copied stays put); a table its item keeps has each row copied at its final size.
    const int rowCount = in.rowCount();
    const int inWidth = in.columnCount();
    const bool grow = source.own() != nullptr;
    // The result shares nothing with the input from here on, so that the rows taken are the
    // table's alone.
    out = Dataset();
    RowList rows = grow ? takeRowList(*source.own()) : RowList::ofEmptyRows(rowCount, in);
    const RowPlaces first = rows.places();
    DerivedColumnSupport::forRowBlocks(
        *this, rowCount, 0.0, 1.0,
        [&](int begin, int end, int) {
            for (int r = begin; r < end; ++r) {
                RowEditor row = first.edit(r);
                if (grow)
                    row.reserve(width);
                else
                    RowCopies::copyRowInto(row, in, r, width - inWidth);
                appendCopies(row, sources);
            }
        },
        [] {});
    QStringList header;
    if (in.hasHeader()) {
        header = in.header();
        for (int c : qAsConst(sources))
            header.append(c < in.header().size() ? in.header().at(c) : QString());
    }

    out.setColumnCount(width);
    out.setColumnIds(ids);
    if (!header.isEmpty())
        out.setHeader(header);
    setRowList(out, std::move(rows));
    setResultMessage(QStringLiteral("%1 added").arg(
        ColumnShapeSupport::countText(added, QStringLiteral("col"), QStringLiteral("cols"))));
    return out;
}

std::shared_ptr<RowMaker> TransformCopy::rowMaker(const DataNode *) const
{
    const Parameter *columns = parameter(key::Columns);
    const std::unique_ptr<Parameter> copies = settledOption(key::Copies);
    // Columns still named by the document's numbers: the table's columns are known only once it
    // is read.
    if (!columns || !columns->hasPending() || !copies)
        return nullptr;
    OptionValues options;
    options.add(key::Copies, *copies);
    return std::make_shared<CopiedRows>(*columns, copies->intValue(), std::move(options));
}
