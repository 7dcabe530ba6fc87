// TransformNumBase: the whole numbers of the selected columns rewritten from one base (2, 8, 10,
// 16, or guessed from a column's first values) to another. BaseRows rewrites each row of the row
// alone, over a held table as over rows being read; a guessed base is guessed from the first rows
// it starts on.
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

// The rows a column's base is guessed from: its first values, empty ones among them.
constexpr int guessedFromRows = 25;

// The base (2, 8, 10 or 16) in which most of a column's first values (text(r) for r below rows,
// at most guessedFromRows) read as integers; the smaller base wins a tie, and 10 is the answer
// when nothing reads.
template <typename Text>
int guessBase(int rows, Text text)
{
    static const int bases[] = {2, 8, 10, 16};
    int votes[4] = {0, 0, 0, 0};
    rows = qMin(guessedFromRows, rows);
    for (int r = 0; r < rows; ++r) {
        const QString value = text(r).trimmed().toLower();
        if (value.isEmpty())
            continue;
        bool ok = false;
        if (value.startsWith(QLatin1String("0x"))) {
            value.toLongLong(&ok, 16);
            if (ok) {
                ++votes[3];
                continue;
            }
        }
        for (int i = 0; i < 4; ++i) {
            value.toLongLong(&ok, bases[i]);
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

namespace {

// The rows of a run: each selected integer of a row written in the other base, each other value
// left or replaced as the options say. The base read is the one chosen, or, guessed, each column's
// own, guessed from its first values. Each part counts the changes and keeps, for each column, its
// first values that are no integers with their places in it, which the report lists column by
// column.
class BaseRows : public RowMaker
{
public:
    // from, to: the bases, as the run bounds them (from 1: guessed for each column); the same
    // base chosen changes nothing.
    BaseRows(const Parameter &columns, int from, int to, InvalidNumberAction action)
        : m_option(columns.clone()), m_from(from), m_to(to), m_action(action),
          m_replacement(invalidNumberReplacement(action))
    {
    }

    bool start(QStringList &names, const QList<QStringList> &sample) override
    {
        m_names = names;
        m_columns = positionsOf(*m_option, names.size());
        m_nonInteger.assign(size_t(m_columns.size()), FormatSupport::Examples());
        m_bases.assign(size_t(m_columns.size()), m_from);
        if (m_from != guessed)
            return true;
        // A column's base is guessed from the table's first rows: too few of them, where the
        // table may hold more, and the guess would read rows it was not given.
        if (sample.size() < guessedFromRows && !sampleWhole())
            return false;
        for (size_t i = 0; i < m_bases.size(); ++i) {
            const int column = m_columns.at(int(i));
            m_bases[i] = guessBase(sample.size(), [&](int r) { return sample.at(r).at(column); });
        }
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
            const int base = m_bases[size_t(i)];
            bool ok = false;
            // The cell's own text, neither copied nor its count written.
            const qlonglong value = cell.withText([&](const QString &text) { return text.toLongLong(&ok, base); });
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
        if (m_from == guessed) {
            for (size_t i = 0; i < m_bases.size(); ++i) {
                const int column = m_columns.at(int(i));
                kind.addInfoMessage(QStringLiteral("Guessing base %1 for column %2 ('%3')")
                                        .arg(QString::number(m_bases[i]), QString::number(column + 1),
                                             m_names.at(column)));
            }
        }
        BaseCounts all = m_counts;
        for (const FormatSupport::Examples &column : m_nonInteger)
            all.nonInteger.append(column);
        reportBases(kind, all, m_to);
        return true;
    }

private:
    static constexpr int guessed = 1;

    const std::unique_ptr<Parameter> m_option;
    const int m_from;
    const int m_to;
    const InvalidNumberAction m_action;
    const QString m_replacement;
    QStringList m_names;
    QList<int> m_columns;
    // By column: the base its values are read in.
    std::vector<int> m_bases;
    // The counts of the rows folded, their values that were no integers kept by column apart.
    BaseCounts m_counts;
    std::vector<FormatSupport::Examples> m_nonInteger;
};

} // namespace


std::shared_ptr<RowMaker> TransformNumBase::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *fromOption = parameter(key::From);
    const Parameter *toOption = parameter(key::To);
    const Parameter *nonNumeric = parameter(key::NonNumeric);
    if (!columns || !fromOption || !toOption || !nonNumeric)
        return nullptr;
    // Documents may hold any number; toLongLong and QString::number take bases 2 to 36 only (1
    // asks for a guess).
    const int from = qBound(1, fromOption->intValue(), 36);
    const int to = qBound(2, toOption->intValue(), 36);
    return std::make_shared<BaseRows>(*columns, from, to, invalidNumberActionFromInt(nonNumeric->selectedIndex()));
}
