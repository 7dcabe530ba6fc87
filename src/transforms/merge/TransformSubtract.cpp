/*
 * Removes from the top table the rows whose key occurs in the bottom table: either all of them, or
 * one for each bottom row with that key. The parameters set up in createParameters are read back
 * by execute, which takes input 0 as the top and input 1 as the bottom. It indexes the bottom keys
 * first, then walks the top rows and collects the numbers of those kept. The result is built from
 * these numbers at the end, in the top table's order.
 */
#include "transforms/merge/TransformSubtract.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "data/TextIndex.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/merge/KeyFilterSupport.h"
#include "transforms/support/KeyDiagnostics.h"
#include "transforms/support/MergeSupport.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
using KeyFilterKey::CaseSensitive;
constexpr char Match[] = "Match";
} // namespace key

// Removals that get a message line of their own; with 8 rows removed, five are listed and a last
// line counts the other 3.
const int listedRemovals = 5;

} // namespace

QSet<QString> TransformSubtract::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"subtracts", "removes", "setdiff", "anti", "differences"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSubtract::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    KeyFilterSupport::addKeyParameters(
        *this, inputs, QStringLiteral("Select a common (key) column in top input dataset."),
        QStringLiteral("Select a common (key) column in the bottom input data."));

    // execute tells the modes apart by their index in this list (1 is the first match, 2 the
    // last), so their order must not change on its own.
    const QStringList modes = {QStringLiteral("All matches"), QStringLiteral("First match"),
                               QStringLiteral("Last match")};
    auto *match = new Parameter(ParameterKind::Selection, QLatin1String(key::Match), QStringLiteral("Remove"),
                                modes.first(), modes);
    match->setToolTip(
        QStringLiteral("%1: Remove every row from the top dataset where the key exists in the bottom "
                       "dataset.\n%2: Remove 1 row in the top dataset for each matching key in the "
                       "bottom dataset, proceeding from first to last row in the top dataset.\n%3: "
                       "Remove 1 row in the top dataset for each matching key in the bottom dataset, "
                       "proceeding from last to first row in the top dataset.\nClick the ? button for "
                       "more details.")
            .arg(modes.at(0), modes.at(1), modes.at(2)));
    applySavedDefault(useSavedDefaults, match);
    addParameter(match);

    KeyFilterSupport::addCaseParameter(*this, useSavedDefaults);
    KeyFilterSupport::guessKeys(*this, useSavedDefaults);
}

Dataset TransformSubtract::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    // With one input the table passes through unchanged, with a hint as the result message; no
    // input, or more than two, gives an empty table without a message.
    if (inputs.size() == 1) {
        setResultMessage(QStringLiteral("Connect a second dataset"));
        return inputs.first()->dataset();
    }
    if (inputs.size() != 2)
        return out;
    const Parameter *topKey = parameterForNode(inputs.at(0));
    const Parameter *bottomKey = parameterForNode(inputs.at(1));
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    const Parameter *matchParameter = parameter(key::Match);
    if (!topKey || !bottomKey || !caseParameter || !matchParameter)
        return out;

    const Dataset &top = inputs.at(0)->dataset();
    const Dataset &bottom = inputs.at(1)->dataset();
    // Columns and their ids are set before any row is matched, so the result has the top's columns
    // even if every row is removed.
    out.setColumnCount(top.columnCount());
    out.setColumnIds(top.columnIds());

    const int topNumber = topKey->columnNumberIn(top);
    const int bottomNumber = bottomKey->columnNumberIn(bottom);
    // A number below 1 means the key column was not found in its table; the top is then returned
    // whole.
    if (topNumber < 1 || bottomNumber < 1) {
        setResultMessage(QStringLiteral("No changes"));
        return top;
    }
    const bool caseSensitive = caseParameter->boolValue();
    const ColumnIndex topColumn(topNumber - 1);
    const ColumnIndex bottomColumn(bottomNumber - 1);
    const int topRows = top.rowCount();
    const int bottomRows = bottom.rowCount();
    const int mode = matchParameter->selectedIndex();

    int removed = 0;
    // Counts every removal but lists only the first few. Row numbers are shown from 1, and in last
    // match mode the lines run from the bottom row upwards.
    auto noteRemoval = [&](int r) {
        ++removed;
        if (removed <= listedRemovals)
            addInfoMessage(QStringLiteral("Subtracted row %1 with key '%2'")
.arg(QString::number(r + 1), cellCopy(top, RowIndex(r), topColumn)));
    };

    // The top rows kept, in order.
    std::vector<int> kept;
    // Any index other than 1 or 2 is treated as all matches. Here the bottom's keys only need to
    // be present or absent, so how often one repeats does not matter.
    if (mode != 1 && mode != 2) {
        const TextIndex bottomKeys = KeyFilterSupport::bottomKeys(*this, bottom, bottomColumn, caseSensitive);
        for (int r = 0; r < topRows; ++r) {
            if (r % 1000 == 0)
                reportProgress(0.5 * r / topRows + 0.5);
            if (MergeSupport::findKey(bottomKeys, cellView(top, RowIndex(r), topColumn), caseSensitive) >= 0)
                noteRemoval(r);
            else
                kept.push_back(r);
        }
    } else {
        // The bottom rows of each key, by its number: each removes one top row of its key.
        TextIndex keys;
        std::vector<int> counts;
        for (int b = 0; b < bottomRows; ++b) {
            if (b % 1000 == 0)
                reportProgress(0.5 * b / bottomRows);
            const int key = MergeSupport::insertKey(keys, cellView(bottom, RowIndex(b), bottomColumn), caseSensitive);
            // A key seen for the first time gets the next free number, equal to the size of
            // counts, which then grows by one. Bottom keys a, b, a are numbered 0, 1, 0 and leave
            // counts at 2 and 1.
            if (key == int(counts.size()))
                counts.push_back(0);
            ++counts[size_t(key)];
        }
        const bool fromLast = mode == 2;
        for (int i = 0; i < topRows; ++i) {
            if (i % 1000 == 0)
                reportProgress(0.5 * i / topRows + 0.5);
            // The direction decides which duplicates go: with three top rows of key a and two in
            // the bottom, walking down removes rows 0 and 1, walking up rows 2 and 1.
            const int r = fromLast ? topRows - 1 - i : i;
            const int key = MergeSupport::findKey(keys, cellView(top, RowIndex(r), topColumn), caseSensitive);
            // A count used up leaves the remaining top rows of that key in place, just like a key
            // the bottom lacks.
            if (key >= 0 && counts[size_t(key)] > 0) {
                --counts[size_t(key)];
                noteRemoval(r);
            } else {
                kept.push_back(r);
            }
        }
        // Rows kept while walking upwards were collected last first.
        if (fromLast)
            std::reverse(kept.begin(), kept.end());
    }
    RowList rows = RowList::madeFrom(top);
    rows.reserve(int(kept.size()));
    for (const int r : kept)
        rows.append(sharedRow(top, RowIndex(r)));
    // From here out.rowCount() is the number of rows kept, which the result message relies on.
    setRowList(out, std::move(rows));
    if (removed > listedRemovals) {
        const int rest = removed - listedRemovals;
        addInfoMessage(QStringLiteral("+ %1 %2").arg(formatInteger(rest, true),
                                                     MergeSupport::countWord(rest, QStringLiteral("other"), QStringLiteral("others"))));
    }
    // Both key columns are checked for whitespace even when nothing was removed, since stray
    // blanks may be why keys did not match.
    KeyDiagnostics::reportKeyWhitespace(*this, topKey->label(), top, topColumn);
    KeyDiagnostics::reportKeyWhitespace(*this, bottomKey->label(), bottom, bottomColumn);
    if (top.hasHeader())
        out.setHeader(top.header());
    // Each top row was either kept or counted as removed, so this difference equals removed.
    const int removedRows = topRows - out.rowCount();
    setResultMessage(removedRows == 0 ? QStringLiteral("No changes")
                                      : QStringLiteral("%1 row(s) removed").arg(formatInteger(removedRows, true)));
    return out;
}
