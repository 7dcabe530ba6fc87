#include "transforms/format/TransformInsert.h"

#include "data/ColumnReferences.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char Insert[] = "Insert";
constexpr char With[] = "With";
} // namespace key

// A cell's text with text joined at its end or start.
auto inserting(const QString &text, bool append)
{
    return [text, append](const QString &cell) { return append ? cell + text : text + cell; };
}

// The result message of a run that changed so many cells.
QString insertedMessage(qint64 changed)
{
    return changed > 0 ? QStringLiteral("%1 changed").arg(formatInteger(changed, true))
                       : QStringLiteral("No changes");
}

} // namespace

QSet<QString> TransformInsert::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"inserts", "appends", "prepends", "text", "at"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformInsert::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    auto *text =
        new Parameter(ParameterKind::Text, QLatin1String(key::Insert), QStringLiteral("Insert"), QString());
    text->setToolTip(QStringLiteral("Text to insert.\nYou can use column variables. e.g. $(1) to "
                                    "reference the first column value.\nSee 'Column variables' in "
                                    "the help."));
    applySavedDefault(useSavedDefaults, text);
    addParameter(text);

    const QStringList places = {QStringLiteral("Start"), QStringLiteral("End")};
    auto *at = new Parameter(ParameterKind::Selection, QLatin1String(key::With), QStringLiteral("At"),
                             places.first(), places);
    at->setToolTip(QStringLiteral("Where to insert text."));
    applySavedDefault(useSavedDefaults, at);
    addParameter(at);
}

Dataset TransformInsert::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *textParameter = parameter(key::Insert);
    const Parameter *atParameter = parameter(key::With);
    if (!columnsParameter || !textParameter || !atParameter) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const QString text = textParameter->stringValue();
    const bool hasReferences = text.contains(QLatin1String("$("));
    // A table offered by the run is changed where it is, unless references read the cells of the
    // rows as they were before; then the input keeps them and the rows are copied.
    const Dataset &in = inputs.first()->dataset();
    out = hasReferences ? in : inputs.first()->takeDataset();
    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    if (columns.isEmpty() || text.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const bool append = atParameter->selectedIndex() == 1;
    if (!hasReferences) {
        // The same text joined to every cell: each distinct cell of a range is joined once and
        // its repeats share the result, and a kept table's rows are made once with their new
        // cells rather than copied and then changed.
        qint64 changed = 0;
        qint64 unchanged = 0;
        FormatSupport::rewriteCellsCached(*this, out, columns, inserting(text, append), changed, unchanged);
        setResultMessage(insertedMessage(changed));
        return out;
    }
    const ColumnReferences references(hasReferences ? in.columnNameIndex() : ColumnReferenceTable());

    // Ranges of rows on the cores, each writing only its own rows; values come from the input,
    // so a reference to a selected column sees it unchanged.
    struct Part
    {
        qint64 changed = 0;
    };
    const std::vector<Part> parts =
        FormatSupport::partsOverRowSteps<Part>(*this, out, [&](int begin, int end, Part &part) {
            // A copy of its own, so that the threads share no count of references.
            const QString local = DerivedColumnSupport::ownCopy(text);
            DerivedColumnSupport::CellSharer sharer;
            for (int r = begin; r < end; ++r) {
                const QString piece = hasReferences ? references.expand(in, r, local) : local;
                if (piece.isEmpty())
                    continue;
                RowEditor row = editRow(out, RowIndex(r));
                for (const ColumnIndex column : columns) {
                    QString joined = row.at(column).withText(
                        [&](const QString &cell) { return append ? cell + piece : piece + cell; });
                    sharer.intern(joined);
                    row.setText(column, std::move(joined));
                    ++part.changed;
                }
            }
        });
    qint64 changed = 0;
    for (const Part &part : parts)
        changed += part.changed;
    setResultMessage(insertedMessage(changed));
    return out;
}

std::shared_ptr<RowMaker> TransformInsert::rowMaker(const DataNode *) const
{
    const Parameter *columns = parameter(key::Columns);
    const std::unique_ptr<Parameter> text = settledOption(key::Insert);
    const std::unique_ptr<Parameter> at = settledOption(key::With);
    // Columns still named by the document's numbers: the table's columns are known only once it
    // is read. A text naming columns reads them by their names.
    if (!columns || !columns->hasPending() || !text || !at
        || text->stringValue().contains(QLatin1String("$(")))
        return nullptr;
    OptionValues values;
    values.add(key::Insert, *text);
    values.add(key::With, *at);
    auto convert = inserting(text->stringValue(), at->selectedIndex() == 1);
    return std::make_shared<RewrittenRows<decltype(convert)>>(
        *columns, convert, [values](const Transform &kind) { return values.readBy(kind); },
        std::function<QString(qint64, qint64)>(
            [](qint64 changed, qint64) { return insertedMessage(changed); }));
}
