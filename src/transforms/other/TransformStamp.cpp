/*
 * Puts one line of text, made from a date format, into a table as a new first row, last row or
 * extra column. The options are built first; execute then reads them, has stampText make the text
 * once, and works on its own copy of the single input's table. An empty table and the column case
 * return early, so the code at the end of execute deals only with adding a row.
 */
#include "transforms/other/TransformStamp.h"

#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/SystemInfo.h"
#include "data/TableAccess.h"
#include "settings/AppContext.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"

#include <QDateTime>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Position[] = "Position";
constexpr char Format[] = "Format";
constexpr char NewName[] = "New_Name";
} // namespace key

} // namespace

namespace {
// The values are indexes into the list of positions that createParameters offers, so the two must
// keep the same order.
enum Position { AtStart = 0, AtEnd = 1, EveryRow = 2 };
}

QSet<QString> TransformStamp::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"stamps", "timestamp", "datestamp", "created"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformStamp::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    auto *format = new Parameter(ParameterKind::Text, QLatin1String(key::Format), QStringLiteral("Format"),
                                 QStringLiteral("-- d/M/yyyy HH:mm:ss --"));
    format->setToolTip(QStringLiteral("The time/date stamp format. See help for details."));
    applySavedDefault(useSavedDefaults, format);
    addParameter(format);

    const QStringList positions = {QStringLiteral("At start"), QStringLiteral("At end"),
                                   QStringLiteral("Every row")};
    auto *position = new Parameter(ParameterKind::Selection, QLatin1String(key::Position),
                                   QStringLiteral("Position"), positions.first(), positions);
    position->setToolTip(QStringLiteral("The position of the time/date stamp."));
    applySavedDefault(useSavedDefaults, position);
    addParameter(position);

    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QStringLiteral("Stamp"));
    name->setToolTip(QStringLiteral("The name for the new column."));
    applySavedDefault(useSavedDefaults, name);
    addParameter(name);
}

QList<EnabledOption> TransformStamp::parameterEnabledStates() const
{
    const Parameter *position = parameter(key::Position);
    if (!position)
        return {};
    // Only a stamp on every row makes a column, so the name can be edited for that choice alone.
    return {{QLatin1String(key::NewName), position->selectedIndex() == EveryRow ? 1 : 0}};
}

// The format is cut at its first "!": the left side goes through the date formatting and the
// placeholders, the right side through neither. In 2024, "yyyy!-$(u)" gives "2024-$(u)", while
// "yyyy-$(u)" ends in the user's name.
QString TransformStamp::stampText(const QString &format, const QDateTime &now)
{
    const int bang = format.indexOf(QLatin1Char('!'));
    const QString dateTimePart = bang < 0 ? format : format.left(bang);
    const QString literalPart = bang < 0 ? QString() : format.mid(bang + 1);
    QString text = dateTimePart.isEmpty() ? QString() : now.toString(dateTimePart);
    // The placeholders are filled in after the date is formatted, so that letters such as "d" or
    // "yyyy" in a path or name are not read as date codes.
    text.replace(QStringLiteral("$(f)"), AppContext::current()->documentPath());
    text.replace(QStringLiteral("$(c)"), machineHostName());
    text.replace(QStringLiteral("$(u)"), userName());
    return text + literalPart;
}

Dataset TransformStamp::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *format = parameter(key::Format);
    const Parameter *positionParameter = parameter(key::Position);
    const Parameter *name = parameter(key::NewName);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(format && positionParameter && name, return out);
    out = inputs.first()->dataset();
    // The clock is read once, before the rows are visited, so a long run still writes the same
    // moment in every row.
    const QString stamp = stampText(format->stringValue(), QDateTime::currentDateTime());
    const int position = positionParameter->selectedIndex();

    // With no rows to mark, a column would hold nothing, so that choice leaves the table alone;
    // the row choices make a single cell for the stamp.
    if (out.isEmpty()) {
        if (position == EveryRow) {
            setResultMessage(QStringLiteral("No changes"));
            return out;
        }
        out.resize(1, 1);
        out.setCell(RowIndex(0), ColumnIndex(0), stamp);
        setResultMessage(QStringLiteral("Stamp added"));
        return out;
    }

    if (position == EveryRow) {
        out.appendColumn();
        // Taken after the append, so it is the new column and not the last of the old ones.
        const ColumnIndex last = out.lastColumnIndex();
        const int rows = out.rowCount();
        for (int r = 0; r < rows; ++r) {
            FormatSupport::reportRow(*this, r, rows);
            editRow(out, RowIndex(r)).setText(last, stamp);
        }
        out.setColumnName(last, name->stringValue());
        setResultMessage(QStringLiteral("1 col added"));
        return out;
    }

    // The table's rows are kept as they are held.
    RowList rows = RowList::madeFrom(out);
    const int count = out.rowCount();
    rows.reserve(count + 1);
    // The order of the appends decides the stamp's place: the old rows go in before it here, or
    // after it below, never both.
    if (position == AtEnd) {
        for (int r = 0; r < count; ++r)
            rows.append(sharedRow(out, RowIndex(r)));
    }
    RowBuilder builder(rows, out.columnCount());
    builder.append(stamp);
    rows.append(builder.finish());
    // Any index other than AtEnd comes here, so an unexpected one puts the stamp first and still
    // keeps the table's rows.
    if (position != AtEnd) {
        for (int r = 0; r < count; ++r)
            rows.append(sharedRow(out, RowIndex(r)));
    }
    setRowList(out, std::move(rows));
    setResultMessage(QStringLiteral("1 row added"));
    return out;
}
