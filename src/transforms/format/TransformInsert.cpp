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

// Cells joined to a text naming columns: each row's piece reads the row's cells as they were,
// which no row made of its own cells alone can do where the piece names a rewritten column.
Dataset TransformInsert::executeRefused(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *textParameter = parameter(key::Insert);
    const Parameter *atParameter = parameter(key::With);
    MIROVANE_CHECK(columnsParameter && textParameter && atParameter, return out);
    const QString text = textParameter->stringValue();
    // The input keeps the cells the references read; the rows are copied.
    const Dataset &in = inputs.first()->dataset();
    out = in;
    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);
    if (columns.isEmpty() || text.isEmpty()) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const bool append = atParameter->selectedIndex() == 1;
    const ColumnReferences references(in.columnNameIndex());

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
                const QString piece = references.expand(in, r, local);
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


std::shared_ptr<RowMaker> TransformInsert::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *text = parameter(key::Insert);
    const Parameter *at = parameter(key::With);
    // A text naming columns reads them by their names (executeRefused).
    if (!columns || !text || !at || text->stringValue().contains(QLatin1String("$(")))
        return nullptr;
    auto convert = inserting(text->stringValue(), at->selectedIndex() == 1);
    return std::make_shared<RewrittenRows<decltype(convert)>>(
        *columns, convert, std::function<QString(qint64, qint64)>(
            [](qint64 changed, qint64) { return insertedMessage(changed); }));
}
