/*
 * Turns leading data rows into column names: for each column the cells of those rows are joined
 * into one name, in append mode after the current name, and the rows then leave the table.
 * createParameters() sets up the row count, the mode and the delimiter under fixed keys, and
 * parameterEnabledStates() and execute() find them again by those keys. execute() changes a copy
 * of its input, so that the two can be compared at the end to word the result message.
 */
#include "transforms/row/TransformHeader.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/row/RowSummary.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NumRows[] = "Num_Rows";
constexpr char Mode[] = "Mode";
constexpr char Delimiter[] = "Delimiter";
} // namespace key

} // namespace

QSet<QString> TransformHeader::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"headers", "appends", "overwrites", "moves", "columns", "names"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformHeader::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    auto *rows =
        new Parameter(ParameterKind::Int, QLatin1String(key::NumRows), QStringLiteral("Top rows to move"), 1);
    rows->setIntMinimum(0);
    rows->setNonZeroRequired(true);
    rows->setToolTip(QStringLiteral("Number of rows to move from the top of the dataset to the header."));
    applySavedDefault(useSavedDefaults, rows);
    addParameter(rows);

    // The order matters: execute() takes index 1 as append, and parameterEnabledStates() takes an
    // index above 0 the same way.
    const QStringList modes = {QStringLiteral("Overwrite"), QStringLiteral("Append")};
    auto *mode = new Parameter(ParameterKind::Selection, QLatin1String(key::Mode),
                               QStringLiteral("Existing header"), modes.first(), modes);
    mode->setToolTip(QStringLiteral("Whether to overwrite or append to the existing header."));
    applySavedDefault(useSavedDefaults, mode);
    addParameter(mode);

    auto *delimiter = new Parameter(ParameterKind::Text, QLatin1String(key::Delimiter),
                                    QStringLiteral("Delimiter"), QString());
    delimiter->setTextRequired(false);
    delimiter->setToolTip(QStringLiteral(
        "Text to separate elements of each header if moving multiple rows or appending."));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);
}

QList<EnabledOption> TransformHeader::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *rows = parameter(key::NumRows);
    const Parameter *mode = parameter(key::Mode);
    if (!rows || !mode)
        return states;
    // A delimiter has an effect only when a name can have several parts. Overwriting with 1 row
    // gives 0 (disabled); overwriting with 2 rows, or appending with 1, gives 1.
    states.append({QLatin1String(key::Delimiter), mode->selectedIndex() > 0 || rows->intValue() > 1 ? 1 : 0});
    return states;
}

Dataset TransformHeader::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *rowsParameter = parameter(key::NumRows);
    const Parameter *modeParameter = parameter(key::Mode);
    const Parameter *delimiterParameter = parameter(key::Delimiter);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(rowsParameter && modeParameter && delimiterParameter, return out);
    const Dataset &in = inputs.first()->dataset();
    out = in;

    // Limited to the rows there are: asking for 5 of 3 rows moves 3 and leaves none. A count of
    // zero or less skips the whole step.
    const int moved = qMin(rowsParameter->intValue(), out.rowCount());
    if (moved > 0) {
        const bool append = modeParameter->selectedIndex() == 1;
        const QString delimiter = delimiterParameter->stringValue();
        QStringList names;
        for (int c = 0; c < out.columnCount(); ++c) {
            QStringList parts;
            if (append) {
                const QString current = out.columnName(c);
                if (!current.isEmpty())
                    parts.append(current);
            }
            for (int r = 0; r < moved; ++r) {
                // A row may be shorter than the table is wide, so the size is tested before the
                // cell. Empty cells add no part and thus no stray delimiter: appending the cells
                // "" and "Sales" to "Q1" with "-" gives "Q1-Sales".
                const RowView row = rowView(out, RowIndex(r));
                if (c < row.size() && !row.at(c).isEmpty())
                    parts.append(row.text(c));
            }
            names.append(parts.join(delimiter));
        }
        // The names have to be complete here, since the loop above reads their cells from the rows
        // that are taken out of the same dataset below.
        out.setHeader(names);
        // The rows leave the table as they are held, in one step.
        RowList rows = takeRowList(out);
        rows.removeRows(0, moved);
        setRowList(out, std::move(rows));
    }

    QStringList parts;
    // Compared by content, so moving a row that repeats the current names reports only the removed
    // rows.
    if (in.columnNames() != out.columnNames())
        parts.append(QStringLiteral("Header names updated"));
    if (out.rowCount() < in.rowCount())
        parts.append(RowSummary::removed(in.rowCount() - out.rowCount()));
    setResultMessage(parts.isEmpty() ? QStringLiteral("No changes")
                                     : parts.join(QStringLiteral(", ")));
    return out;
}
