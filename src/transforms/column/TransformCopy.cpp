#include "transforms/column/TransformCopy.h"

#include "data/Dataset.h"
#include "data/RowCopies.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/DerivedColumnSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char Copies[] = "Copies";
} // namespace key

} // namespace

QSet<QString> TransformCopy::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"copy", "copies", "duplicates", "clones"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformCopy::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(ColumnShapeSupport::makeColumnsParameter(inputs, true));

    auto *copies = new Parameter(ParameterKind::Int, QLatin1String(key::Copies), QStringLiteral("Copies"), 1);
    copies->setIntMinimum(0);
    copies->setIntMaximum(999999999);
    copies->setNonZeroRequired(true);
    copies->setToolTip(QStringLiteral("The number of copies to make of each selected column."));
    addParameter(copies);
}

Dataset TransformCopy::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *copiesParameter = parameter(key::Copies);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnsParameter && copiesParameter, return out);
    InputTable source(inputs.first());
    const Dataset &in = source.table();
    out = in;

    QVector<int> columns;
    for (int number : ColumnShapeSupport::selectedNumbers(columnsParameter)) {
        if (number <= in.columnCount())
            columns.append(number - 1);
    }
    const qint64 copies = copiesParameter->intValue();
    if (columns.isEmpty() || copies <= 0) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const qint64 added = copies * columns.size();
    if (!ColumnShapeSupport::withinLimits(in.rowCount(), in.columnCount() + added)) {
        addWarning(ColumnShapeSupport::tooLargeWarning(in.rowCount(), in.columnCount() + added));
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    // The copies of the first selected column come first, then those of the next, and so on.
    QVector<int> sources;
    sources.reserve(int(added));
    for (int c : qAsConst(columns)) {
        for (qint64 i = 0; i < copies; ++i)
            sources.append(c);
    }
    const int width = in.columnCount() + int(added);
    QList<ColumnId> ids = in.columnIds();
    for (int i = 0; i < sources.size(); ++i)
        ids.append(ColumnId());
    // Ranges of rows on the cores: the table's own rows grow in place (room is made first, so a
    // cell copied stays put); a table its item keeps has each row copied at its final size.
    const int rowCount = in.rowCount();
    const int inWidth = in.columnCount();
    const bool grow = source.own() != nullptr;
    // The result shares nothing with the input from here on, so that the rows taken are the
    // table's alone.
    out = Dataset();
    RowList rows = grow ? takeRowList(*source.own()) : RowList::ofEmptyRows(rowCount, in);
    const RowPlaces first = rows.places();
    DerivedColumnSupport::forRowBlocks(
        *this, rowCount, 0.0, 1.0,
        [&](int begin, int end, int) {
            for (int r = begin; r < end; ++r) {
                RowEditor row = first.edit(r);
                if (grow)
                    row.reserve(width);
                else
                    RowCopies::copyRowInto(row, in, r, width - inWidth);
                for (int c : qAsConst(sources))
                    row.appendText(row.at(c));
            }
        },
        [] {});
    QStringList header;
    if (in.hasHeader()) {
        header = in.header();
        for (int c : qAsConst(sources))
            header.append(c < in.header().size() ? in.header().at(c) : QString());
    }

    out.setColumnCount(width);
    out.setColumnIds(ids);
    if (!header.isEmpty())
        out.setHeader(header);
    setRowList(out, std::move(rows));
    setResultMessage(QStringLiteral("%1 added").arg(
        ColumnShapeSupport::countText(added, QStringLiteral("col"), QStringLiteral("cols"))));
    return out;
}
