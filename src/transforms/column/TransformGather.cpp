#include "transforms/column/TransformGather.h"

#include "data/Dataset.h"
#include "data/RowPrefetch.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char KeyColumn[] = "Key_Column";
constexpr char ValueColumn[] = "Value_Column";
} // namespace key

} // namespace

QSet<QString> TransformGather::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"gathers", "unpivots", "longer", "tall", "pivots", "groups", "keys",
                             "values", "normalize", "normalise", "molten", "melts", "pivot_longer"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformGather::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(ColumnShapeSupport::makeColumnsParameter(inputs, false));

    auto *key = new Parameter(ParameterKind::Text, QLatin1String(key::KeyColumn),
                              QStringLiteral("Key column name"), QString());
    key->setToolTip(QStringLiteral("The name for the new key column."));
    addParameter(key);

    auto *value = new Parameter(ParameterKind::Text, QLatin1String(key::ValueColumn),
                                QStringLiteral("Value column name"), QString());
    value->setToolTip(QStringLiteral("The name for the new value column."));
    addParameter(value);
}

Dataset TransformGather::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *keyParameter = parameter(key::KeyColumn);
    const Parameter *valueParameter = parameter(key::ValueColumn);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && keyParameter && valueParameter, return out);
    DataNode *source = inputs.first();
    const int columnCount = source->dataset().columnCount();
    const QString keyName = keyParameter->stringValue();
    const QString valueName = valueParameter->stringValue();

    QVector<bool> selected(columnCount, false);
    QVector<int> gathered;
    for (int number : ColumnShapeSupport::selectedNumbers(columnsParameter)) {
        if (number <= columnCount) {
            selected[number - 1] = true;
            gathered.append(number - 1);
        }
    }
    // A table taken over gives each row to the first long row made of it, the others taking its
    // gathered cells. With one column gathered that row grows, and moves unless it has room:
    // that pays only where the run frees the table right after.
    InputTable input(source, gathered.size() != 1 || source->isClearedAfterOffer() || source->rowRoom() >= 1);
    const Dataset &in = input.table();
    const int rowCount = in.rowCount();

    if (gathered.isEmpty()) {
        out = in;
        out.appendColumn();
        out.appendColumn();
    } else {
        QVector<int> kept;
        for (int c = 0; c < columnCount; ++c) {
            if (!selected.at(c))
                kept.append(c);
        }
        const int width = kept.size() + 2;
        const qint64 longRows = qint64(rowCount) * gathered.size();
        if (!ColumnShapeSupport::withinLimits(longRows, width)) {
            addWarning(ColumnShapeSupport::tooLargeWarning(longRows, width));
            setResultMessage(QStringLiteral("No changes"));
            return in;
        }
        out.setColumnCount(width);
        QList<ColumnId> ids;
        for (int c : qAsConst(kept))
            ids.append(in.columnId(c));
        ids.append(ColumnId());
        ids.append(ColumnId());
        out.setColumnIds(ids);

        // The key texts are made once and shared by every row that names them.
        QStringList keys;
        for (int c : qAsConst(gathered))
            keys.append(in.columnName(c));

        // One pass; each new row is built once at its final width, the selected columns never
        // being copied and removed afterwards.
        // Each range takes its own copies of the keys, so that the threads share no count of
        // references, which every row would write.
        // The input's rows stay where they are: its cells go into the long rows by their slots.
        std::vector<QStringList> keysOfPart(size_t(DerivedColumnSupport::partCount(rowCount)));
        setRowList(out, FormatSupport::rowsByRanges(
            *this, in, rowCount, gathered.size(), [&](int r, RowPlaces made, int part, int) {
                QStringList &ownKeys = keysOfPart[size_t(part)];
                if (ownKeys.isEmpty())
                    ownKeys = DerivedColumnSupport::ownCopies(keys);
                prefetchRows(in, r);
                const RowView row = rowView(in, RowIndex(r));
                for (int i = 0; i < gathered.size(); ++i) {
                    // The kept cells, the key, then the value, each cell by its slot.
                    RowEditor longRow = made.edit(i);
                    longRow.reserve(width);
                    for (const int c : qAsConst(kept))
                        longRow.appendText(row.at(ColumnIndex(c)));
                    longRow.appendText(ownKeys.at(i));
                    longRow.appendText(row.at(ColumnIndex(gathered.at(i))));
                }
            }));
    }

    // Also without rows: the result keeps the unselected columns with the key and value columns,
    // so that items downstream still find their columns.
    QStringList names;
    const QStringList inNames = in.columnNames();
    for (int c = 0; c < columnCount; ++c) {
        if (!selected.at(c))
            names.append(inNames.at(c));
    }
    names.append(keyName);
    names.append(valueName);
    out.setHeader(names);

    const QString change = ColumnShapeSupport::sizeChangeText(columnCount, out.columnCount(),
                                                              rowCount, out.rowCount());
    setResultMessage(change.isEmpty() ? QStringLiteral("No changes") : change);
    return out;
}
