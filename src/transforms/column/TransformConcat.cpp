/*
 * Joins the chosen cells of a row into one text and adds it as a new last column. The maker copies
 * the options into a Rows object, so the run does not go back to the transform's parameters for
 * them. Its start turns the column choice into indexes and names the new column, which has to
 * happen before make joins the cells of single rows. Nothing is gathered from the parts, so the
 * closing message in report rests on the column list alone. A choice without a usable column ends
 * in executeRefused, which adds an empty column.
 */
#include "transforms/column/TransformConcat.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/NewColumnName.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char Delimiter[] = "Delimiter";
constexpr char NewName[] = "New_Name";
constexpr char KeepEmpty[] = "Keep_Empty";
constexpr char Columns[] = "Columns";
} // namespace key

// The new cell of a row: the values of the columns joined by the delimiter, empty ones left out
// unless kept.
QString concatenated(RowView row, const QList<int> &columns, const QString &delimiter, bool keepEmpty)
{
    // An upper bound, so that the text is allocated once: it counts a delimiter for each column
    // and also for skipped cells. For "a", "" and "c" with "," it reserves 2 + 1 + 2 = 5
    // characters, while the result is "a,c" or, with empty values kept, "a,,c".
    int length = 0;
    for (int column : columns)
        length += row.at(column).size() + delimiter.size();
    QString joined;
    joined.reserve(length);
    // A flag is needed because joined can still be empty after a kept empty value: "" and "b" give
    // ",b", and a test of joined.isEmpty() would lose that leading delimiter.
    bool first = true;
    for (int column : columns) {
        const CellView value = row.at(column);
        if (value.isEmpty() && !keepEmpty)
            continue;
        if (!first)
            joined += delimiter;
        joined += value.chars();
        first = false;
    }
    // An empty result is returned as a null string, without the buffer reserved above.
    return joined.isEmpty() ? QString() : joined;
}

// The automatic name of the new column: the names of the columns joined.
QString automaticName(const QStringList &names, const QList<int> &columns)
{
    // The indexes must lie within names, which start ensures by dropping the others. Columns First
    // and Last give "First + Last".
    QStringList parts;
    for (int column : columns)
        parts.append(names.at(column));
    return parts.join(QStringLiteral(" + "));
}

} // namespace

QSet<QString> TransformConcat::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"concatenates", "merges", "joins", "unite", "delimiters", "combine"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformConcat::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    NewColumnName::addParameters(*this, useSavedDefaults);

    auto *columns = new Parameter(ParameterKind::Columns, QLatin1String(key::Columns),
                                  QStringLiteral("Columns"), inputs.isEmpty() ? nullptr : inputs.first());
    columns->defaultToOnlyColumn();
    addParameter(columns);

    auto *delimiter = new Parameter(ParameterKind::Text, QLatin1String(key::Delimiter),
                                    QStringLiteral("Delimiter"), QStringLiteral(","));
    // An empty delimiter is a valid choice: the values are then joined directly.
    delimiter->setTextRequired(false);
    delimiter->setToolTip(QStringLiteral("Choose the text to place between values concatenated in "
                                         "the new column (optional), e.g. a Comma."));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);

    auto *keepEmpty = new Parameter(ParameterKind::Bool, QLatin1String(key::KeepEmpty),
                                    QStringLiteral("keep empty values"), false);
    keepEmpty->setToolTip(QStringLiteral(
        "Check to concatenate empty values. NB/ Values containing whitespace are not empty."));
    applySavedDefault(useSavedDefaults, keepEmpty);
    addParameter(keepEmpty);
}

QList<EnabledOption> TransformConcat::parameterEnabledStates() const
{
    const Parameter *automatic = parameter(key::AutoNewName);
    const Parameter *delimiter = parameter(key::Delimiter);
    if (!automatic || !parameter(key::NewName) || !delimiter || !parameter(key::KeepEmpty))
        return {};
    // Keeping empty values makes a difference only through the delimiters around them. With no
    // delimiter "a", "" and "c" give "ac" either way, so the option is disabled.
    return {{QLatin1String(key::NewName), !automatic->boolValue()},
            {QLatin1String(key::KeepEmpty), !delimiter->stringValue().isEmpty()}};
}

// No column: the new one stays empty, which no row's cells tell.
Dataset TransformConcat::executeRefused(const QList<DataNode *> &inputs)
{
    // Needs at least one input. The column is appended to the local table, which is then returned.
    Dataset out = inputs.first()->dataset();
    out.appendColumn();
    setResultMessage(QStringLiteral("No changes"));
    return out;
}

// The rows of a run: each row with its selected cells joined after its cells.
class TransformConcat::Rows : public RowMaker
{
public:
    // Clones the column option, because its choice can be resolved only in start, once the names
    // and so the width of the table are known.
    Rows(const Parameter &columns, const QString &delimiter, bool keepEmpty, bool automatic, const QString &newName)
        : m_option(columns.clone()), m_delimiter(delimiter), m_keepEmpty(keepEmpty), m_automatic(automatic),
          m_newName(newName)
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        const int width = names.size();
        // Numbers count from 1 and are kept as indexes from 0, in the order given. With 3 columns,
        // the numbers 2 and 5 leave index 1 alone, as 5 is beyond the table.
        for (int number : m_option->columnNumbersAsRead(width, true)) {
            if (number >= 1 && number <= width)
                m_columns.append(number - 1);
        }
        // No column: the new one stays empty (executeRefused).
        if (m_columns.isEmpty())
            return false;
        const QString name = m_automatic ? automaticName(names, m_columns) : m_newName;
        // An empty name is replaced by the new column's number: "4" after 3 columns. The width was
        // read before this append, hence the + 1.
        names.append(name.isEmpty() ? QString::number(width + 1) : name);
        return true;
    }

    // A plain Part is enough, since make counts nothing and keeps nothing between rows.
    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }

    // Reads members that start has set and writes to its own row alone, so the result does not
    // depend on the order of the rows.
    void make(RowEditor row, int, Part &) const override
    {
        row.appendText(concatenated(row.view(), m_columns, m_delimiter, m_keepEmpty));
    }

    void fold(Part &, qint64, int) override {}

    // Turns the indexes back into numbers and compares them, order included, with what the
    // transform's own option now gives. If the two differ, or the option is absent, it returns
    // false and sets no message; otherwise the message counts the joined columns.
    bool report(Transform &kind) const override
    {
        const Parameter *columns = kind.parameter(key::Columns);
        QList<int> numbers;
        for (int column : m_columns)
            numbers.append(column + 1);
        if (!columns || columns->columnNumbers(true) != numbers)
            return false;
        const int count = m_columns.size();
        kind.setResultMessage(QStringLiteral("Concatenated %1 %2")
                                  .arg(formatInteger(count, true),
                                       DerivedColumnSupport::countWord(count, QStringLiteral("col"),
                                                                       QStringLiteral("cols"))));
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    const QString m_delimiter;
    const bool m_keepEmpty;
    const bool m_automatic;
    const QString m_newName;
    // Indexes from 0, filled by start and in range for the names it was given; make and report
    // rely on both.
    QList<int> m_columns;
};


// Returns null if one of the five options is absent, before their pointers are used. The values
// are copied into Rows here, so later changes to the options do not reach that object.
std::shared_ptr<RowMaker> TransformConcat::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *automatic = parameter(key::AutoNewName);
    const Parameter *newName = parameter(key::NewName);
    const Parameter *delimiter = parameter(key::Delimiter);
    const Parameter *keepEmpty = parameter(key::KeepEmpty);
    if (!columns || !automatic || !newName || !delimiter || !keepEmpty)
        return nullptr;
    return std::make_shared<Rows>(*columns, delimiter->stringValue(), keepEmpty->boolValue(), automatic->boolValue(),
                                  newName->stringValue());
}
