/*
 * Fits a table to an expected list of column names. The names are compared first, and each
 * difference is either repaired or counted as an error, as the policy for missing, misplaced or
 * extra columns says. The comparison only builds a plan of new columns, along with notes and
 * warnings for the report. The rows are rebuilt from that plan once no error was found, so a
 * failed check leaves the table as it was.
 */
#include "io/InputSchema.h"

#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"

#include <QHash>
#include <QVector>

bool InputSchema::operator==(const InputSchema &other) const
{
    return inUse == other.inUse && columnNames == other.columnNames && missingValues == other.missingValues &&
           missingColumnsPolicy == other.missingColumnsPolicy && outOfOrderPolicy == other.outOfOrderPolicy &&
           extraColumnsPolicy == other.extraColumnsPolicy;
}

// Does not look at inUse, so whether the schema applies at all is for the caller to decide. The
// result carries the report in info, the changes and errors in warnings, and failed when a policy
// refused a difference.
InputSchema::CheckResult InputSchema::apply(Dataset &table) const
{
    CheckResult result;
    const QStringList names = table.columnNames();
    // Names, order and repeats must all agree; the policies then play no part and the table is not
    // touched.
    if (columnNames == names) {
        result.info.append(QStringLiteral("Input matches schema"));
        return result;
    }

    // Each new column takes an input column (its position) or a fill value.
    struct NewColumn
    {
        QString name;
        // Stays -1 for a column that is not in the input, whose rows all get the fill.
        int source = -1;
        QString fill;
        QString note;
    };
    QVector<NewColumn> newColumns;
    QVector<QString> inputNotes(names.size());
    QVector<bool> taken(names.size(), false);
    // Positions of every input name, so that each schema column finds its match at once.
    QHash<QString, QVector<int>> positions;
    // Positions are appended in ascending order, so repeated names are matched from left to right.
    for (int j = 0; j < names.size(); ++j)
        positions[names.at(j)].append(j);
    QHash<QString, int> nextOfName;

    for (int i = 0; i < columnNames.size(); ++i) {
        const QString &name = columnNames.at(i);
        // The list of fill values may be shorter than the list of names; columns beyond its end
        // are filled with empty text.
        const QString value = i < missingValues.size() ? missingValues.at(i) : QString();
        int found = -1;
        const QVector<int> candidates = positions.value(name);
        // Starts at 0 for a new name and moves past each position used. With input A, B, A and
        // schema A, A, the first A takes index 0 and the second index 2; a third A in the schema
        // would be missing.
        int &next = nextOfName[name];
        while (next < candidates.size()) {
            const int j = candidates.at(next++);
            if (!taken.at(j)) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            if (missingColumnsPolicy == AddMissing) {
                newColumns.append({name, -1, value, QStringLiteral("Added missing")});
                result.warnings.append(QStringLiteral("Schema change: Added missing column '%1' with values '%2' to position %3")
                                           .arg(name, value)
                                           .arg(i + 1));
            } else {
                // The loop goes on after an error, so that one check reports every mismatch.
                result.failed = true;
                result.warnings.append(QStringLiteral("Schema error: Missing column '%1'").arg(name));
            }
            continue;
        }
        taken[found] = true;
        // Absolute positions are compared, so a missing column shifts those after it: with schema
        // A, B and input B, column B is found at 0 where 1 is expected, and counts as out of
        // order.
        if (found == i) {
            newColumns.append({name, found, QString(), QStringLiteral("No change")});
            inputNotes[found] = QStringLiteral("No change");
        } else if (outOfOrderPolicy == Reorder) {
            newColumns.append({name, found, QString(), QStringLiteral("Out of order, moved from position %1").arg(found + 1)});
            inputNotes[found] = QStringLiteral("Out of order, moved to position %1").arg(i + 1);
            result.warnings.append(QStringLiteral("Schema change: Moved column '%1' from position %2 to position %3")
                                       .arg(name)
                                       .arg(found + 1)
                                       .arg(i + 1));
        } else {
            result.failed = true;
            inputNotes[found] = QStringLiteral("Out of order");
            result.warnings.append(QStringLiteral("Schema error: Column '%1' at position %2 when %3 expected")
                                       .arg(name)
                                       .arg(found + 1)
                                       .arg(i + 1));
        }
    }

    for (int j = 0; j < names.size(); ++j) {
        if (taken.at(j))
            continue;
        const QString &name = names.at(j);
        if (extraColumnsPolicy == AddExtraToEnd) {
            // Extra columns follow all schema columns in input order: after two schema columns the
            // first extra gets position 3.
            const int position = newColumns.size() + 1;
            newColumns.append({name, j, QString(), QStringLiteral("Extra, added from position %1").arg(j + 1)});
            inputNotes[j] = QStringLiteral("Extra, added to position %1").arg(position);
            result.warnings.append(QStringLiteral("Schema change: Added extra column '%1' from position %2 to position %3")
                                       .arg(name)
                                       .arg(j + 1)
                                       .arg(position));
        } else if (extraColumnsPolicy == IgnoreExtra) {
            inputNotes[j] = QStringLiteral("Ignored");
            result.warnings.append(QStringLiteral("Schema change: Ignored extra column '%1' at position %2").arg(name).arg(j + 1));
        } else {
            result.failed = true;
            inputNotes[j] = QStringLiteral("Extra");
            result.warnings.append(QStringLiteral("Schema error: Extra column '%1' at position %2").arg(name).arg(j + 1));
        }
    }

    auto listing = [](int position, const QString &name, const QString &note) {
        QString line = QStringLiteral("Column position=%1 name='%2'").arg(position).arg(name);
        if (!note.isEmpty())
            line += QStringLiteral(" [%1]").arg(note);
        return line;
    };
    result.info << QStringLiteral("Input does not match schema") << QString() << QStringLiteral("Before schema:");
    for (int k = 0; k < names.size(); ++k)
        result.info.append(listing(k + 1, names.at(k), inputNotes.at(k)));
    // The plan lacks the refused columns here, so it must not be used to rebuild the table.
    if (result.failed) {
        result.warnings.append(QStringLiteral("Schema validation failed"));
        return result;
    }
    result.info << QString() << QStringLiteral("After schema:");
    QStringList header;
    for (int k = 0; k < newColumns.size(); ++k) {
        result.info.append(listing(k + 1, newColumns.at(k).name, newColumns.at(k).note));
        header.append(newColumns.at(k).name);
    }

    // No column is left, for example when the schema is empty and extra columns are ignored; the
    // rows go too.
    if (newColumns.isEmpty()) {
        table = Dataset();
        return result;
    }
    const int rowCount = table.rowCount();
    RowList rows = RowList::madeFrom(table);
    rows.reserve(rowCount);
    RowBuilder row(rows, newColumns.size());
    for (int r = 0; r < rowCount; ++r) {
        const RowView source = rowView(table, RowIndex(r));
        // Appends one value per planned column, matching the width given to the builder. With
        // schema A, B, C and input C, A, the sources are 1, -1 and 0, so a row (c, a) becomes (a,
        // fill, c).
        for (const NewColumn &column : qAsConst(newColumns)) {
            if (column.source >= 0)
                row.append(source.at(ColumnIndex(column.source)));
            else
                row.append(column.fill);
        }
        rows.append(row.finish());
    }
    Dataset rebuilt;
    rebuilt.setColumnCount(newColumns.size());
    setRowList(rebuilt, std::move(rows));
    rebuilt.setHeader(header);
    // Replaced only now, since the loop above reads its source rows from the old table.
    table = std::move(rebuilt);
    return result;
}
