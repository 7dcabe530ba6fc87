/*
 * Keeps the top table's rows whose key also occurs in the bottom table; the bottom adds no cells
 * or rows of its own. createParameters sets up two key columns and a case choice, which execute
 * reads back. execute indexes the bottom's keys, looks up ranges of top rows in that index in
 * parallel, then gathers the kept rows on one thread in top order. The set of keys met on the way
 * then feeds the reports on both tables.
 */
#include "transforms/merge/TransformIntersect.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/ParallelWatch.h"
#include "data/TableAccess.h"
#include "data/TextIndex.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/merge/KeyFilterSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/KeyDiagnostics.h"
#include "transforms/support/MergeSupport.h"

#include <QSet>

#include <vector>

namespace {

namespace key = KeyFilterKey;

} // namespace

QSet<QString> TransformIntersect::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"intersects", "intersection", "keys", "both"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformIntersect::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    // The key parameters must exist before guessKeys runs, as it works on the parameters this
    // transform already holds.
    KeyFilterSupport::addKeyParameters(
        *this, inputs, QStringLiteral("Select a common (key) column in the top input dataset."),
        QStringLiteral("Select a common (key) column in the bottom input dataset."));
    KeyFilterSupport::addCaseParameter(*this, useSavedDefaults);
    KeyFilterSupport::guessKeys(*this, useSavedDefaults);
}

Dataset TransformIntersect::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() == 1) {
        const Dataset &top = inputs.first()->dataset();
        // With one input the result has the top's columns and header but no rows.
        out.setColumnCount(top.columnCount());
        if (top.hasHeader())
            out.setHeader(top.header());
        setResultMessage(QStringLiteral("Connect a second dataset"));
        return out;
    }
    if (inputs.size() != 2)
        return out;
    // Each key parameter is found by its input node, not by its place in the parameter list.
    const Parameter *topKey = parameterForNode(inputs.at(0));
    const Parameter *bottomKey = parameterForNode(inputs.at(1));
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(topKey && bottomKey && caseParameter, return out);

    const Dataset &top = inputs.at(0)->dataset();
    const Dataset &bottom = inputs.at(1)->dataset();
    out.setColumnCount(top.columnCount());
    out.setColumnIds(top.columnIds());

    const int topNumber = topKey->columnNumberIn(top);
    const int bottomNumber = bottomKey->columnNumberIn(bottom);
    // Column numbers count from 1, so anything lower means no usable column; number 3 becomes
    // index 2 below. Without both keys the result has no rows but still gets the top's columns and
    // header.
    if (topNumber < 1 || bottomNumber < 1) {
        setResultMessage(QStringLiteral("0 intersecting rows"));
    } else {
        const bool caseSensitive = caseParameter->boolValue();
        const ColumnIndex topColumn(topNumber - 1);
        const ColumnIndex bottomColumn(bottomNumber - 1);
        const int topRows = top.rowCount();
        // The lookup of the keys and the reports on them each go over every row.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });

        const TextIndex bottomKeys = KeyFilterSupport::bottomKeys(*this, bottom, bottomColumn, caseSensitive);
        // Ranges of top rows are looked up on the cores, each keeping its rows and the number of
        // each one's key; the rows are then taken range after range, in row order.
        struct Part
        {
            // Entry i of both vectors belongs to the same top row, so they must grow together.
            // Only one range writes to a Part, so no lock is needed.
            std::vector<int> kept;
            std::vector<int> keyOfKept;
        };
        FormatSupport::StepParts<Part> parts(topRows);
        FormatSupport::forRowRangesReporting(
            topRows, [&](int r) { reportProgress(0.5 * r / topRows + 0.5); },
            [&](int begin, int end, int partIndex) {
                Part &part = parts.of(begin, partIndex);
                for (int r = begin; r < end; ++r) {
                    // True at rows 0, 4096, 8192 and so on, which keeps the stop check cheap
                    // within a range.
                    if ((r & 4095) == 0)
                        Parallel::lookAtStop();
                    // A case-sensitive key is the cell's own characters: no copy of a text that
                    // every thread would count.
                    const int key =
                        MergeSupport::findKey(bottomKeys, cellView(top, RowIndex(r), topColumn), caseSensitive);
                    // A top row is kept at most once, however often the bottom repeats its key,
                    // while top rows sharing a key are all kept: top A, B, A against bottom A, A,
                    // C keeps rows 0 and 2.
                    if (key >= 0) {
                        part.kept.push_back(r);
                        part.keyOfKept.push_back(key);
                    }
                }
            });
        // The keys met, as the bottom's keys spell them (equal to the top's, folded alike).
        QSet<QString> common;
        // One flag per bottom key number, so a key's text enters the set only on its first
        // meeting: key numbers 2, 0, 2 cause two inserts, not three.
        std::vector<bool> met(size_t(bottomKeys.size()), false);
        RowList rows = RowList::madeFrom(top);
        size_t keptRows = 0;
        for (const Part &part : parts.inRowOrder())
            keptRows += part.kept.size();
        // The parts are summed first so that the list is reserved once for all kept rows.
        rows.reserve(int(keptRows));
        for (const Part &part : parts.inRowOrder()) {
            Parallel::lookAtStop();
            for (int r : part.kept)
                rows.append(sharedRow(top, RowIndex(r)));
            for (int key : part.keyOfKept) {
                if (!met[size_t(key)]) {
                    met[size_t(key)] = true;
                    common.insert(bottomKeys.text(key));
                }
            }
        }
        setRowList(out, std::move(rows));

        const QString topLabel = topKey->label();
        const QString bottomLabel = bottomKey->label();
        addInfoMessage(QStringLiteral("%1 rows have keys in both datasets").arg(formatInteger(out.rowCount(), true)));
        addInfoMessage(QStringLiteral("%1 unique keys appear in both datasets").arg(formatInteger(common.size(), true)));
        // Both tables are checked against the same set of common keys, so it must be complete by
        // now. The two counts returned end up in the result message.
        const int topOnly =
            KeyDiagnostics::reportKeyMisses(*this, topLabel, top, topColumn, common, caseSensitive);
        const int bottomOnly =
            KeyDiagnostics::reportKeyMisses(*this, bottomLabel, bottom, bottomColumn, common, caseSensitive);
        KeyDiagnostics::reportDuplicateKeys(*this, topLabel, top, topColumn, caseSensitive);
        KeyDiagnostics::reportDuplicateKeys(*this, bottomLabel, bottom, bottomColumn, caseSensitive);
        KeyDiagnostics::reportKeyWhitespace(*this, topLabel, top, topColumn);
        KeyDiagnostics::reportKeyWhitespace(*this, bottomLabel, bottom, bottomColumn);
        setResultMessage(QStringLiteral("%1 with keys in both, %2 top only, %3 bottom only")
                             .arg(MergeSupport::countWithWord(out.rowCount(), QStringLiteral("row"), QStringLiteral("rows")),
                                  formatInteger(topOnly, true), formatInteger(bottomOnly, true)));
    }
    // Set for both outcomes above, so a result without rows still shows the top's column names.
    if (top.hasHeader())
        out.setHeader(top.header());
    return out;
}
