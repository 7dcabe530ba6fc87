/*
 * Appends one text column that numbers the rows of the input. maker() turns the four options into
 * a NumberedRows, which adds the column's name in start(), writes one cell per row in placedMake()
 * and reports the total that fold() has gathered. A cell depends only on the row's place and on
 * values fixed at construction, so no row needs the result of the row before it.
 */
#include "transforms/row/TransformRowNum.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/row/RowSummary.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char StartAt[] = "Start_At";
constexpr char Increment[] = "Increment";
constexpr char Every[] = "Every";
} // namespace key

// A row's number from its place among the rows numbered (from 0): numbers are computed in 64 bits
// so that no overflow can occur.
QString numberAt(qint64 place, qint64 first, qint64 step, qint64 interval)
{
    // The division drops its remainder, so the number moves on once per whole interval: with first
    // 1, step 1 and interval 5, places 0 to 4 give 1 and places 5 to 9 give 2. The interval must
    // not be zero, which maker() sees to.
    return QString::number(first + (place / interval) * step);
}

// The rows numbered while the input reads: each row's number is appended once its place among all
// rows is known.
class NumberedRows : public RowMaker
{
public:
    NumberedRows(QString name, qint64 first, qint64 step, qint64 interval)
        : m_name(std::move(name)), m_first(first), m_step(step), m_interval(interval)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        // An empty name is replaced by the column's own 1-based position: after three existing
        // columns the new one is called 4.
        names.append(m_name.isEmpty() ? QString::number(names.size() + 1) : m_name);
        return true;
    }
    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }
    bool needsPlace() const override { return true; }
    // The index is used as the place itself, so numbers made this way count from the first row
    // that the index counts from.
    void make(RowEditor row, int index, Part &part) const override { placedMake(row, index, part); }
    void placedMake(RowEditor row, qint64 place, Part &) const override
    {
        row.appendText(numberAt(place, m_first, m_step, m_interval));
    }
    // The part carries no data, since the count of rows is all that the final message needs.
    void fold(Part &, qint64, int rows) override { m_rows += rows; }
    bool report(Transform &kind) const override
    {
        kind.setResultMessage(QStringLiteral("%1 %2 numbered")
                                  .arg(formatInteger(m_rows, true), RowSummary::rowWord(m_rows)));
        return true;
    }

private:
    const QString m_name;
    const qint64 m_first;
    const qint64 m_step;
    const qint64 m_interval;
    // Changed only by fold() and read by report(), so the total is complete once every part has
    // been folded.
    qint64 m_rows = 0;
};

} // namespace

QSet<QString> TransformRowNum::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word :
         {"numbers", "numbering", "increments", "every", "starting", "new", "columns", "lines"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformRowNum::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    // Unlike the three numbers below, the name does not go through applySavedDefault(): it starts
    // as the transform's display name.
    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), displayName());
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    auto *start =
        new Parameter(ParameterKind::Int, QLatin1String(key::StartAt), QStringLiteral("Start at"), 1);
    start->setIntMinimum(-999999999);
    start->setIntMaximum(999999999);
    start->setToolTip(QStringLiteral("Start numbering at."));
    applySavedDefault(useSavedDefaults, start);
    addParameter(start);

    auto *increment =
        new Parameter(ParameterKind::Int, QLatin1String(key::Increment), QStringLiteral("Increment"), 1);
    // A negative increment counts down, and 0 gives every row the start number.
    increment->setIntMinimum(-999999);
    increment->setIntMaximum(999999);
    increment->setToolTip(QStringLiteral("How much to increment by."));
    applySavedDefault(useSavedDefaults, increment);
    addParameter(increment);

    auto *every = new Parameter(ParameterKind::Int, QLatin1String(key::Every), QStringLiteral("Every"), 1);
    // The interval is a divisor in numberAt(), so it starts at 1.
    every->setIntMinimum(1);
    every->setIntMaximum(999999999);
    every->setToolTip(QStringLiteral(
        "How often to increment (e.g. set to 5 to increment once every 5 rows."));
    applySavedDefault(useSavedDefaults, every);
    addParameter(every);
}


std::shared_ptr<RowMaker> TransformRowNum::maker() const
{
    const Parameter *name = parameter(key::NewName);
    const Parameter *start = parameter(key::StartAt);
    const Parameter *increment = parameter(key::Increment);
    const Parameter *every = parameter(key::Every);
    if (!name || !start || !increment || !every)
        return nullptr;
    // An interval below 1 is raised to 1 here as well, so that numberAt() cannot divide by zero
    // whatever value the option holds.
    return std::make_shared<NumberedRows>(name->stringValue(), start->intValue(), increment->intValue(),
                                          qMax(1, every->intValue()));
}
