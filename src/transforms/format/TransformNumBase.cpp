// TransformNumBase: the whole numbers of the selected columns rewritten from one base (2, 8, 10,
// 16, or guessed from a column's first values) to another. BaseRows rewrites each row of the row
// alone, over a held table as over rows being read; a guessed base is guessed from the held table
// and its columns rewritten in place, column by column by ranges on the cores.
#include "transforms/format/TransformNumBase.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "settings/Options.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/FormatSupport.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char From[] = "From";
constexpr char To[] = "To";
constexpr char NonNumeric[] = "Non_Numeric";
} // namespace key

// What converting a column found: the counts, the values that were no integer in the base, and
// whether any value was negative (shown unsigned outside base 10) or held a separator.
struct BaseCounts
{
    qint64 changed = 0;
    qint64 unchanged = 0;
    FormatSupport::Examples nonInteger;
    bool negative = false;
    bool separators = false;

    // Joins the counts of later rows or columns.
    void add(const BaseCounts &later)
    {
        changed += later.changed;
        unchanged += later.unchanged;
        negative = negative || later.negative;
        separators = separators || later.separators;
        nonInteger.append(later.nonInteger);
    }
};

// The line of a value that is no integer, at a row (from 1) of a column.
QString nonIntegerLine(const QString &text, const QString &column, qint64 row)
{
    return QStringLiteral("'%1' at column '%2' row %3").arg(text, column, QString::number(row));
}

// The warnings of a run over every column and the result message.
void reportBases(Transform &kind, const BaseCounts &counts, int to)
{
    if (counts.negative)
        kind.addWarning(QStringLiteral("Negative input values are shown as unsigned when converted to base %1").arg(to));
    if (counts.separators)
        kind.addWarning(QStringLiteral("Input values should not contain ',' or '.' characters"));
    counts.nonInteger.report(kind, QStringLiteral("%1 non-integer %2:"));
    if (counts.changed > 0)
        kind.setResultMessage(QStringLiteral("%1 changed, %2 unchanged, %3 non-integer")
                                  .arg(formatInteger(counts.changed, true), formatInteger(counts.unchanged, true),
                                       formatInteger(counts.nonInteger.count, true)));
    else
        kind.setResultMessage(QStringLiteral("No changes"));
}

// Converts one column in place from base to base to: ranges of rows on the cores, each with its
// own counts and first examples, joined in row order.
BaseCounts convertColumn(Dataset &out, ColumnIndex column, int base, int to, InvalidNumberAction action,
                         const QString &replacement)
{
    const int rows = out.rowCount();
    const QString columnName = out.columnName(column);
    const std::vector<BaseCounts> parts =
        FormatSupport::partsOverRows<BaseCounts>(out, rows, [&](qint64 begin, qint64 end, BaseCounts &part) {
            DerivedColumnSupport::CellSharer sharer;
            for (int r = int(begin); r < int(end); ++r) {
                if (((r - begin) & 4095) == 4095)
                    Parallel::lookAtStop();
                const CellView cell = cellView(out, RowIndex(r), column);
                bool ok = false;
                // The cell's own text, neither copied nor its count written.
                const qlonglong value = cell.withText([&](const QString &text) { return text.toLongLong(&ok, base); });
                if (ok) {
                    if (value < 0 && to != 10)
                        part.negative = true;
                    FormatSupport::storeConverted(out, RowIndex(r), column, QString::number(value, to), cell, sharer,
                                                  part.changed, part.unchanged);
                    continue;
                }
                if (cell.contains(QStringView(u",")) || cell.contains(QStringView(u".")))
                    part.separators = true;
                if (part.nonInteger.counts())
                    part.nonInteger.lines.append(nonIntegerLine(cell.toString(), columnName, r + 1));
                // A replaced value is a change like any other (it used to go uncounted).
                if (action != InvalidNumberAction::Leave && replacement != cell) {
                    editRow(out, RowIndex(r)).setText(column, replacement);
                    ++part.changed;
                }
            }
        });
    BaseCounts counts;
    for (const BaseCounts &part : parts)
        counts.add(part);
    return counts;
}

} // namespace

QSet<QString> TransformNumBase::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"hexadecimal", "binary", "octal", "decimal", "base"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformNumBase::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    auto *from = new Parameter(ParameterKind::Int, QLatin1String(key::From), QStringLiteral("Base from"), 1);
    from->setIntMinimum(1);
    from->setIntMaximum(32);
    from->setSpecialValueText(QStringLiteral("Guess"));
    from->setToolTip(QStringLiteral("The current base. E.g. 2 for binary and 10 for denary.\n'Guess' "
                                    "interprets each column based on the values in that column. \n"
                                    "Values starting with 0x (e.g. 0x123) are interpreted as "
                                    "hexadecimal (base 16)."));
    addParameter(from);

    auto *to = new Parameter(ParameterKind::Int, QLatin1String(key::To), QStringLiteral("Base to"), 16);
    to->setIntMinimum(2);
    to->setIntMaximum(32);
    to->setToolTip(QStringLiteral("The required base. E.g. 16 for hexadecimal."));
    applySavedDefault(useSavedDefaults, to);
    addParameter(to);

    QStringList actions;
    for (const InvalidNumberAction action : invalidNumberActions())
        actions.append(invalidNumberActionName(action));
    auto *nonNumeric = new Parameter(ParameterKind::Selection, QLatin1String(key::NonNumeric),
                                     QStringLiteral("Non-integer"), actions.first(), actions);
    nonNumeric->setToolTip(QStringLiteral("What to do with non-integer values.\n(%1=not a number).")
                               .arg(QStringLiteral("NaN")));
    applySavedDefault(useSavedDefaults, nonNumeric);
    addParameter(nonNumeric);
}

int TransformNumBase::guessBase(const Dataset &dataset, ColumnIndex column)
{
    static const int bases[] = {2, 8, 10, 16};
    int votes[4] = {0, 0, 0, 0};
    const int rows = qMin(25, dataset.rowCount());
    for (int r = 0; r < rows; ++r) {
        const QString text = cellCopy(dataset, RowIndex(r), column).trimmed().toLower();
        if (text.isEmpty())
            continue;
        bool ok = false;
        if (text.startsWith(QLatin1String("0x"))) {
            text.toLongLong(&ok, 16);
            if (ok) {
                ++votes[3];
                continue;
            }
        }
        for (int i = 0; i < 4; ++i) {
            text.toLongLong(&ok, bases[i]);
            if (ok)
                ++votes[i];
        }
    }
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (votes[i] > votes[best])
            best = i;
    }
    if (votes[best] == 0)
        return 10;
    return bases[best];
}

// A base guessed for each column is guessed from its first values as they stand in the table,
// which the first rows a maker starts with need not show.
Dataset TransformNumBase::executeRefused(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *fromParameter = parameter(key::From);
    const Parameter *toParameter = parameter(key::To);
    const Parameter *nonNumericParameter = parameter(key::NonNumeric);
    MIROVANE_CHECK(columnsParameter && fromParameter && toParameter && nonNumericParameter, return out);
    out = inputs.first()->takeDataset();

    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    if (columns.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const int to = qBound(2, toParameter->intValue(), 36);
    const InvalidNumberAction action = invalidNumberActionFromInt(nonNumericParameter->selectedIndex());
    MIROVANE_CHECK(fromParameter->intValue() <= 1, return out);

    BaseCounts counts;
    const QString replacement = invalidNumberReplacement(action);
    // Each column is one step over every row.
    const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnIndex column = columns.at(i);
        reportProgress(double(i) / columns.size());
        const int base = guessBase(out, column);
        addInfoMessage(QStringLiteral("Guessing base %1 for column %2 ('%3')")
                           .arg(QString::number(base), QString::number(column.value() + 1), out.columnName(column)));
        counts.add(convertColumn(out, column, base, to, action, replacement));
    }
    reportBases(*this, counts, to);
    return out;
}

namespace {

// The rows of a run from a base chosen rather than guessed from each column's first values: each selected integer of a row written in the
// other base, each other value left or replaced as the options say. Each part counts the changes
// and keeps, for each column, its first values that are no integers with their places in it: the
// run over the whole table lists them column by column, which the kind's report does too.
class BaseRows : public RowMaker
{
public:
    // from, to: the bases, as the run bounds them; the same base changes nothing.
    BaseRows(const Parameter &columns, int from, int to, InvalidNumberAction action)
        : m_option(columns.clone()), m_from(from), m_to(to), m_action(action),
          m_replacement(invalidNumberReplacement(action))
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        m_names = names;
        m_columns = positionsOf(*m_option, names.size());
        m_nonInteger.assign(size_t(m_columns.size()), FormatSupport::Examples());
        return true;
    }

    class Counts : public Part
    {
    public:
        explicit Counts(int columns) : nonInteger(size_t(columns)) {}
        BaseCounts counts;
        // By column: the values that were no integers.
        std::vector<FormatSupport::PartExamples> nonInteger;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(int(m_columns.size())); }

    void make(RowEditor row, int index, Part &part) const override
    {
        if (m_from == m_to)
            return;
        auto &own = static_cast<Counts &>(part);
        BaseCounts &counts = own.counts;
        for (int i = 0; i < m_columns.size(); ++i) {
            const ColumnIndex column(m_columns.at(i));
            const CellView cell = row.at(column);
            bool ok = false;
            // The cell's own text, neither copied nor its count written.
            const qlonglong value = cell.withText([&](const QString &text) { return text.toLongLong(&ok, m_from); });
            if (ok) {
                if (value < 0 && m_to != 10)
                    counts.negative = true;
                QString converted = QString::number(value, m_to);
                if (converted == cell) {
                    ++counts.unchanged;
                } else {
                    row.setText(column, std::move(converted));
                    ++counts.changed;
                }
                continue;
            }
            if (cell.contains(QStringView(u",")) || cell.contains(QStringView(u".")))
                counts.separators = true;
            if (own.nonInteger[size_t(i)].counts())
                own.nonInteger[size_t(i)].keep(index, column.value(), cell.toString());
            if (m_action != InvalidNumberAction::Leave && m_replacement != cell) {
                row.setText(column, m_replacement);
                ++counts.changed;
            }
        }
    }

    void fold(Part &part, qint64 first, int) override
    {
        auto &own = static_cast<Counts &>(part);
        for (size_t i = 0; i < m_nonInteger.size(); ++i) {
            m_nonInteger[i].append(own.nonInteger[i].take(first, [this](const QString &text, int column, qint64 row) {
                return nonIntegerLine(text, m_names.at(column), row);
            }));
        }
        m_counts.add(std::exchange(own.counts, BaseCounts()));
    }

    bool report(Transform &kind) const override
    {
        const Parameter *columns = kind.parameter(QLatin1String(key::Columns));
        if (!columns || positionsRead(*columns) != m_columns)
            return false;
        if (m_columns.isEmpty()) {
            kind.setResultMessage(QStringLiteral("No changes"));
            return true;
        }
        if (m_from == m_to) {
            const Parameter *from = kind.parameter(QLatin1String(key::From));
            const Parameter *to = kind.parameter(QLatin1String(key::To));
            if (!from || !to)
                return false;
            kind.addWarning(QStringLiteral("'%1' and '%2' values are the same").arg(from->label(), to->label()));
            kind.setResultMessage(QStringLiteral("No changes"));
            return true;
        }
        BaseCounts all = m_counts;
        for (const FormatSupport::Examples &column : m_nonInteger)
            all.nonInteger.append(column);
        reportBases(kind, all, m_to);
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const int m_from;
    const int m_to;
    const InvalidNumberAction m_action;
    const QString m_replacement;
    QStringList m_names;
    QList<int> m_columns;
    // The counts of the rows folded, their values that were no integers kept by column apart.
    BaseCounts m_counts;
    std::vector<FormatSupport::Examples> m_nonInteger;
};

} // namespace

std::shared_ptr<RowMaker> TransformNumBase::rowMaker(const DataNode *) const
{
    const Parameter *columns = parameter(key::Columns);
    // Columns still named by the document's numbers: the table's columns are known only once it
    // is read.
    if (!columns || !columns->hasPending())
        return nullptr;
    return maker();
}

std::shared_ptr<RowMaker> TransformNumBase::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *fromOption = parameter(key::From);
    const Parameter *toOption = parameter(key::To);
    const Parameter *nonNumeric = parameter(key::NonNumeric);
    if (!columns || !fromOption || !toOption || !nonNumeric)
        return nullptr;
    // Documents may hold any number; toLongLong and QString::number take bases 2 to 36 only. A
    // base guessed for each column is guessed from its first values (executeRefused).
    const int from = qBound(1, fromOption->intValue(), 36);
    const int to = qBound(2, toOption->intValue(), 36);
    if (from == 1)
        return nullptr;
    return std::make_shared<BaseRows>(*columns, from, to, invalidNumberActionFromInt(nonNumeric->selectedIndex()));
}
