/*
 * Turns each input row into several shorter rows by cutting it at column positions that are the
 * same for the whole table. The options choose how cuts are found: by a match on column names, by
 * a repeated header name, or at a regular spacing. Running the transform first asks splitPositions
 * for the cuts and the widest piece, then frames them with the table's two edges, so that
 * neighbouring boundaries delimit one piece. Pieces are written in order for each row and padded
 * with empty cells to a common width, under the input's leading column names and ids.
 */
#include "transforms/row/TransformSplitRows.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/RowPrefetch.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/Parameter.h"
#include "transform/RowSplitter.h"
#include "transforms/support/FormatSupport.h"

#include <QHash>

#include <algorithm>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char SplitRows[] = "Split_Rows";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

} // namespace

QSet<QString> TransformSplitRows::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"splits", "breaks", "splitter", "splitting", "wraprows"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSplitRows::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    // The splitter is tied to the input's node and, unlike the case option below, takes no saved
    // default.
    addParameter(new Parameter(ParameterKind::RowSplitter, QLatin1String(key::SplitRows),
                               QStringLiteral("Split Rows"), source));

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

// Spacing by column count compares no names, so the case option is enabled only in the other
// modes.
QList<EnabledOption> TransformSplitRows::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *splitter = parameter(key::SplitRows);
    if (!splitter)
        return states;
    states.append({QLatin1String(key::CaseSensitive),
                   splitter->rowSplitterValue().mode != RowSplitter::EveryNColumns ? 1 : 0});
    return states;
}

// Depends on its arguments alone. Only the spacing mode can return position 0; the name modes
// start at column 1, since column 0 begins the first piece anyway.
QList<int> TransformSplitRows::splitPositions(const RowSplitter &splitter, const Dataset &dataset,
                                              int *width, bool caseSensitive,
                                              const QStringList &dateFormats)
{
    QList<int> positions;
    const int columnCount = dataset.columnCount();
    switch (splitter.mode) {
    case RowSplitter::BeforeMatchingName: {
        QString format;
        // There is no break, so when several formats can parse the match value the last of them
        // wins. If none does, format stays empty.
        for (const QString &candidate : dateFormats) {
            if (parseDate(splitter.matchValue, candidate).isValid())
                format = candidate;
        }
        const QStringList names = dataset.columnNames();
        for (int c = 1; c < names.size() && c < columnCount; ++c) {
            if (evaluateComparison(splitter.matchOperator, names.at(c), splitter.matchValue, format,
                                   format, caseSensitive))
                positions.append(c);
        }
        break;
    }
    case RowSplitter::AutoByRepeatedName: {
        if (!dataset.hasHeader())
            break;
        const QStringList &header = dataset.header();
        QHash<QString, int> occurrences;
        for (const QString &name : header)
            ++occurrences[caseSensitive ? name : name.toLower()];
        // The first name in header order that occurs more than once marks the start of each piece.
        // With Id, Q, V, Q, V that is Q: the cuts are 1 and 3, giving pieces of 1, 2 and 2
        // columns.
        QString repeated;
        bool found = false;
        for (const QString &name : header) {
            if (occurrences.value(caseSensitive ? name : name.toLower()) > 1) {
                repeated = name;
                found = true;
                break;
            }
        }
        if (!found)
            break;
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (int c = 1; c < header.size() && c < columnCount; ++c) {
            if (header.at(c).compare(repeated, cs) == 0)
                positions.append(c);
        }
        break;
    }
    case RowSplitter::EveryNColumns: {
        const ColumnIndex start = dataset.indexOfColumnId(splitter.startColumn);
        // A start column that is unset or no longer in the table yields no cuts.
        if (splitter.startColumn.isNull() || !start.isValid())
            break;
        // The editor keeps the spacing at 1 or more; a smaller one from a document would
        // repeat positions or walk backwards out of the row.
        const int spacing = qMax(1, splitter.spacing);
        // At most splitter.times cuts are made, fewer if the columns run out: start 2, spacing 3
        // and times 2 over 10 columns give 2 and 5. The 64-bit index cannot overflow when a large
        // spacing is added.
        for (qint64 index = start.value(); index < columnCount && positions.size() < splitter.times;
             index += spacing)
            positions.append(int(index));
        break;
    }
    default:
        break;
    }
    std::sort(positions.begin(), positions.end());
    if (!positions.isEmpty() && width) {
        // The first piece runs from column 0 to the first cut, and the last from the final cut to
        // the table's edge. Cuts 2 and 5 in 10 columns make pieces of 2, 3 and 5, so the width is
        // 5. The differences rely on ascending positions.
        int widest = positions.first();
        for (int i = 1; i < positions.size(); ++i)
            widest = qMax(widest, positions.at(i) - positions.at(i - 1));
        widest = qMax(widest, columnCount - positions.last());
        *width = widest;
    }
    return positions;
}

// Anything but exactly one input gives an empty result with no message.
Dataset TransformSplitRows::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    // A table taken over gives each of its rows to the first piece made of it, the other pieces
    // taking its cells rather than copies of them.
    InputTable input(inputs.first());
    const Dataset &in = input.table();
    const int rowCount = in.rowCount();
    const Parameter *splitterParameter = parameter(key::SplitRows);
    const Parameter *caseParameter = parameter(key::CaseSensitive);

    // Called on the spot, so that its early returns still reach the result message below.
    [&]() {
        if (in.hasNoColumns() || !splitterParameter || !caseParameter)
            return;
        int width = 0;
        QList<int> boundaries = splitPositions(splitterParameter->rowSplitterValue(), in, &width,
                                               caseParameter->boolValue(), Settings::current()->dateFormats());
        if (boundaries.isEmpty()) {
            out = in;
            return;
        }
        // Adding both edges turns cuts into ranges: 2 and 5 in 10 columns become 0, 2, 5, 10,
        // which is three pieces. A cut already at 0 is not doubled, as that would add an empty
        // piece to every row.
        if (boundaries.first() != 0)
            boundaries.prepend(0);
        boundaries.append(in.columnCount());

        out.setColumnCount(width);
        for (int c = 0; c < width; ++c)
            out.setColumnId(c, in.columnId(c));
        // The pieces' texts are the input's own: they skip the result's string pools. Ranges of
        // rows are split on the cores.
        // The input's rows stay where they are: the pieces take its cells by their slots (rows
        // taken out would leave it none to make them from).
        setRowList(out, FormatSupport::rowsByRanges(
            *this, in, rowCount, boundaries.size() - 1, [&](int r, RowPlaces pieces, int) {
                prefetchRows(in, r);
                const RowView row = rowView(in, RowIndex(r));
                for (int i = 0; i + 1 < boundaries.size(); ++i) {
                    // The piece's cells, filled with empty ones to the widest piece's width.
                    const int from = boundaries.at(i);
                    // A row may hold fewer cells than the table has columns; its own size caps the
                    // range, and the cells beyond it are written as empty.
                    const int to = std::min(boundaries.at(i + 1), row.size());
                    RowEditor piece = pieces.edit(i);
                    piece.reserve(width);
                    for (int c = 0; c < width; ++c) {
                        if (from + c < to)
                            piece.appendText(row.at(ColumnIndex(from + c)));
                        else
                            piece.appendText(QString());
                    }
                }
            }));
        // The result's columns take the names of the first width columns, whichever piece a cell
        // came from.
        if (in.hasHeader())
            out.setHeader(in.header().mid(0, width));
    }();

    // Each row becomes boundaries.size() - 1 rows, so the counts match when nothing was cut, when
    // the only cut was at column 0, or when the input has no rows.
    if (out.rowCount() == rowCount)
        setResultMessage(QStringLiteral("No changes"));
    else
        setResultMessage(QStringLiteral("%1 %2 split into %3")
                             .arg(formatInteger(rowCount, true),
                                  rowCount == 1 ? QStringLiteral("row")
                                                : QStringLiteral("rows"),
                                  formatInteger(out.rowCount(), true)));
    return out;
}
