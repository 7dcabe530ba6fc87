#include "transforms/column/TransformCopy.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/MadeOfRows.h"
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

// The rows of a run: each row with the copies of its cells after them, the copies of the first
// selected column first. The copies are new columns with identities of their own, named as the
// header names their columns.
class CopiedRows : public RowMaker, public PlacesColumns
{
public:
    CopiedRows(const Parameter &columns, qint64 copies)
        : m_option(columns.clone()), m_copies(copies)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        const int width = names.size();
        m_width = width;
        QList<int> numbers;
        for (int number : m_option->columnNumbersAsRead(width, true)) {
            if (number <= width && (numbers.isEmpty() || numbers.last() != number))
                numbers.append(number);
        }
        if (numbers.isEmpty() || m_copies <= 0)
            return true;
        m_added = m_copies * numbers.size();
        // The copies' cells are what the run adds: a long table takes as many as a short one
        // holds. More leave a held table as it was.
        if (held() && !ColumnShapeSupport::additionWithinLimits(heldRows(), width, m_added)) {
            m_tooLarge = true;
            return true;
        }
        m_sources = copiedColumns(numbers, m_copies);
        for (int c : qAsConst(m_sources)) {
            // A copy of a column the header leaves unnamed is named by its own number, which
            // rows written while the input reads cannot say.
            if (!held() && names.at(c) == QString::number(c + 1))
                return false;
            names.append(names.at(c));
        }
        return true;
    }

    bool changesNoRow() const override { return m_sources.isEmpty(); }

    void placeColumns(Dataset &table, const QStringList &) const override
    {
        if (m_sources.isEmpty())
            return;
        QList<ColumnId> ids = table.columnIds();
        QStringList header;
        if (table.hasHeader()) {
            header = table.header();
            for (int c : qAsConst(m_sources))
                header.append(c < table.header().size() ? table.header().at(c) : QString());
        }
        for (int i = 0; i < m_sources.size(); ++i)
            ids.append(ColumnId());
        Dataset copied;
        copied.setColumnCount(m_width + m_sources.size());
        copied.setColumnIds(ids);
        if (!header.isEmpty())
            copied.setHeader(header);
        table = std::move(copied);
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
        if (m_tooLarge) {
            kind.addWarning(ColumnShapeSupport::tooLargeWarning(heldRows(), m_added));
            kind.setResultMessage(QStringLiteral("No changes"));
            return true;
        }
        // Copies of more cells than a table holds leave it as it was: rows made while the input
        // read are not the kind's.
        if (!m_sources.isEmpty() && !ColumnShapeSupport::additionWithinLimits(m_rows, m_width, m_sources.size()))
            return false;
        if (m_sources.isEmpty())
            kind.setResultMessage(QStringLiteral("No changes"));
        else
            kind.setResultMessage(QStringLiteral("%1 added").arg(
                ColumnShapeSupport::countText(m_added, QStringLiteral("col"), QStringLiteral("cols"))));
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const qint64 m_copies;
    QVector<int> m_sources;
    qint64 m_added = 0;
    bool m_tooLarge = false;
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

ColumnsRead TransformCopy::columnsRead(int, const ColumnsRead &used) const
{
    const Parameter *columns = parameter(key::Columns);
    if (!columns || !parameter(key::Copies) || used.all)
        return ColumnsRead::everything();
    // The result holds the input's columns where they were, with their identities, and the
    // copies after them: a used column of the input is read as it is, and a used copy reads the
    // column it copies. The messages and the row count tell only how many columns there are.
    ColumnsRead read = used;
    // A copy's identity is its own, which does not tell the column it copies: every copied
    // column is read where an identity is used.
    if (!used.ids.isEmpty()) {
        read.addColumnsOf(*columns);
        return read;
    }
    if (used.numbers.isEmpty())
        return read;
    // Copies stand past the input's last column, so past every column they copy: a used number
    // is a copy, if it is one, of a column before it. Only those are read.
    if (!columns->hasPending()) {
        read.addColumnsOf(*columns);
        return read;
    }
    const int last = *std::max_element(used.numbers.cbegin(), used.numbers.cend());
    for (int number : columns->pendingColumnNumbers(last - 1, false))
        read.numbers.insert(number);
    return read;
}

// Its own options missing (a document that lost them): the kind cannot run. A maker of both
// refuses no held table.
Dataset TransformCopy::executeRefused(const QList<DataNode *> &inputs)
{
    MIROVANE_CHECK(parameter(key::Columns) && parameter(key::Copies), return Dataset());
    return MadeOfRows::executeRefused(inputs);
}


std::shared_ptr<RowMaker> TransformCopy::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *copies = parameter(key::Copies);
    if (!columns || !copies)
        return nullptr;
    return std::make_shared<CopiedRows>(*columns, copies->intValue());
}
