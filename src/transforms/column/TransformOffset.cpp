#include "transforms/column/TransformOffset.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "data/Parallel.h"
#include "data/RowCopies.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/DerivedColumnSupport.h"

#include <algorithm>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Wraparound[] = "Wraparound";
constexpr char Columns[] = "Columns";
constexpr char OffsetAmount[] = "Offset_Amount";
constexpr char OffsetDirection[] = "Offset_Direction";
constexpr char NewValue[] = "New_Value";
} // namespace key

// Sets each selected cell of out to the cell shift rows on, read through before(row, column's
// place) as it was before the move, on the cores, each range writing only its own rows; cells
// with no row to come from take fill. restore: a cell left as it was is set again to its former
// text (a table of texts taken over, whose cells were taken out of it). The count of cells whose
// text changed.
template <typename Before>
qint64 moveCells(Dataset &out, const QList<int> &columns, qint64 shift, bool wrap, const QString &fill, Before before,
                 bool restore)
{
    const qint64 n = out.rowCount();
    std::vector<qint64> changedByPart(size_t(Parallel::rangeCount(n, Parallel::minimumRowsPerRange)), 0);
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        // A copy of its own, so that the threads share no count of references.
        const QString ownFill = DerivedColumnSupport::ownCopy(fill);
        qint64 &changed = changedByPart[size_t(part)];
        for (qint64 r = begin; r < end; ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                qint64 from = r + shift;
                if (wrap) {
                    // The non-negative remainder: stepping by n at a time could take a billion
                    // steps per cell for a large offset.
                    from %= n;
                    if (from < 0)
                        from += n;
                }
                const CellView former = before(r, c);
                const CellView value = from >= 0 && from < n ? before(from, c) : CellView::of(ownFill);
                if (value != former) {
                    editRow(out, RowIndex(int(r))).setText(ColumnIndex(columns.at(c)), value);
                    ++changed;
                } else if (restore) {
                    editRow(out, RowIndex(int(r))).setText(ColumnIndex(columns.at(c)), former);
                }
            }
        }
    });
    qint64 changed = 0;
    for (const qint64 part : changedByPart)
        changed += part;
    return changed;
}

// Moves the cells of a compact table's columns by their slots: the table's store holds every text
// its rows and its input's hold (its own, or the input's as a layer under it), so a slot names
// the same text in any row, and no text is made or stored again. Every cell is read as it was
// before the move: from source, which no range writes, or, for a table taken over (source null),
// from its slots set aside first.
qint64 moveCompactCells(Dataset &out, const Dataset *source, const QList<int> &columns, qint64 shift, bool wrap,
                        const QString &fill)
{
    const qint64 n = out.rowCount();
    const size_t count = size_t(columns.size());
    RowList list = takeRowList(out);
    const TableTexts *const store = list.texts();
    setRowList(out, std::move(list));
    std::vector<quint32> aside(source ? 0 : count * size_t(n));
    if (!source) {
        Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 r = begin; r < end; ++r) {
                for (size_t c = 0; c < count; ++c)
                    aside[c * size_t(n) + size_t(r)] = cellView(out, RowIndex(int(r)), ColumnIndex(columns.at(int(c)))).slot();
            }
        });
    }
    return moveCells(
        out, columns, shift, wrap, fill,
        [&](qint64 row, int c) {
            return source ? cellView(*source, RowIndex(int(row)), ColumnIndex(columns.at(c)))
                          : CellView(store, aside[size_t(c) * size_t(n) + size_t(row)]);
        },
        false);
}

} // namespace

QSet<QString> TransformOffset::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"offset", "stagger", "shuffle"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformOffset::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(ColumnShapeSupport::makeColumnsParameter(inputs, true));

    auto *amount =
        new Parameter(ParameterKind::Int, QLatin1String(key::OffsetAmount), QStringLiteral("Offset"), 0);
    amount->setIntMinimum(0);
    amount->setIntMaximum(999999999);
    amount->setNonZeroRequired(true);
    amount->setToolTip(QStringLiteral("How many rows up or down to offset the selected column(s)."));
    addParameter(amount);

    const QStringList directions = {QStringLiteral("Up"), QStringLiteral("Down")};
    auto *direction = new Parameter(ParameterKind::Selection, QLatin1String(key::OffsetDirection),
                                    QStringLiteral("Direction"), QStringLiteral("Down"), directions);
    direction->setToolTip(QStringLiteral("The offset direction."));
    applySavedDefault(useSavedDefaults, direction);
    addParameter(direction);

    auto *wrap = new Parameter(ParameterKind::Bool, QLatin1String(key::Wraparound),
                               QStringLiteral("wraparound"), QVariant(false));
    wrap->setToolTip(QStringLiteral("Check to wraparound values pushed off the top or bottom."));
    applySavedDefault(useSavedDefaults, wrap);
    addParameter(wrap);

    auto *newValue = new Parameter(ParameterKind::Text, QLatin1String(key::NewValue),
                                   QStringLiteral("New value"), QString());
    newValue->setTextRequired(false);
    newValue->setToolTip(QStringLiteral("The value to be set for any newly empty cells."));
    applySavedDefault(useSavedDefaults, newValue);
    addParameter(newValue);
}

QList<EnabledOption> TransformOffset::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *wrap = parameter(key::Wraparound);
    if (wrap)
        states.append({QLatin1String(key::NewValue), wrap->boolValue() ? 0 : 1});
    return states;
}

Dataset TransformOffset::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *amountParameter = parameter(key::OffsetAmount);
    const Parameter *directionParameter = parameter(key::OffsetDirection);
    const Parameter *wrapParameter = parameter(key::Wraparound);
    const Parameter *newValueParameter = parameter(key::NewValue);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && amountParameter && directionParameter && wrapParameter &&
                       newValueParameter,
                   return out);
    // A table offered by the run is changed where it is; otherwise the input stays untouched.
    // Either way every value is read as it was before the run, and never moved twice.
    const bool taken = inputs.first()->offersDataset();
    const Dataset &source = inputs.first()->dataset();
    out = inputs.first()->takeDataset();

    QList<int> columns;
    for (int number : ColumnShapeSupport::selectedNumbers(columnsParameter)) {
        if (number <= out.columnCount())
            columns.append(number - 1);
    }
    qint64 shift = amountParameter->intValue();
    if (directionParameter->selectedIndex() == 1)
        shift = -shift;
    const qint64 n = out.rowCount();
    if (columns.isEmpty() || shift == 0 || n == 0) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const bool wrap = wrapParameter->boolValue();
    const QString newValue = newValueParameter->stringValue();

    RowCopies::makeOwn(out);
    QList<int> distinct = columns;
    std::sort(distinct.begin(), distinct.end());
    if (std::adjacent_find(distinct.begin(), distinct.end()) == distinct.end()) {
        reportChanges(moveCompactCells(out, taken ? nullptr : &source, columns, shift, wrap, newValue),
                      qint64(columns.size()) * n);
        return out;
    }

    // Ranges of rows on the cores, each writing only its own rows of the result; every value is
    // read from the input, which no thread writes, or, from a table taken over, from its
    // selected cells moved aside first (column after column).
    std::vector<QString> aside;
    if (taken) {
        aside.resize(size_t(columns.size()) * size_t(n));
        Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 r = begin; r < end; ++r) {
                RowEditor row = editRow(out, RowIndex(int(r)));
                for (int c = 0; c < columns.size(); ++c)
                    aside[size_t(c) * size_t(n) + size_t(r)] = row.takeText(columns.at(c));
            }
        });
    }
    const qint64 changed = moveCells(
        out, columns, shift, wrap, newValue,
        [&](qint64 row, int c) {
            return taken ? CellView::of(aside[size_t(c) * size_t(n) + size_t(row)])
                         : cellView(source, RowIndex(int(row)), columns.at(c));
        },
        taken);
    // The texts set aside are let go on the cores too.
    Parallel::forRanges(qint64(aside.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 i = begin; i < end; ++i)
            aside[size_t(i)] = QString();
    });
    reportChanges(changed, qint64(columns.size()) * n);
    return out;
}

void TransformOffset::reportChanges(qint64 changed, qint64 cells)
{
    if (changed == 0)
        setResultMessage(QStringLiteral("No changes"));
    else
        setResultMessage(QStringLiteral("%1 changed, %2 unchanged")
                             .arg(formatInteger(changed, true), formatInteger(cells - changed, true)));
}
