#include "transforms/column/TransformReshape.h"

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/FormatSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewSize[] = "New_Size";
} // namespace key

} // namespace

QSet<QString> TransformReshape::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"reshape", "shape", "resize", "size", "columns", "rows"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformReshape::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    // A table without columns yet (an input not run) would give a width below the minimum.
    const int width = inputs.size() == 1 && inputs.first()->columnCount() > 0
                          ? inputs.first()->columnCount()
                          : 2;
    auto *size = new Parameter(ParameterKind::Int, QLatin1String(key::NewSize),
                               QStringLiteral("Number of columns"), width);
    size->setIntMinimum(1);
    size->setIntMaximum(999999999);
    size->setToolTip(QStringLiteral("Change the data to have this many columns.\nThe new number of "
                                    "rows will be calculated automatically."));
    addParameter(size);
}

Dataset TransformReshape::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *sizeParameter = parameter(key::NewSize);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(sizeParameter, return out);
    // A table taken over gives its texts to the new rows: each moves once, no count written.
    InputTable input(inputs.first());
    const Dataset &in = input.table();
    const int width = sizeParameter->intValue();
    const int rowCount = in.rowCount();
    const int columnCount = in.columnCount();

    // A width below 1 can only come from a document edited by hand; it has no sensible layout.
    if (in.hasNoColumns() || width == columnCount || width < 1) {
        out = in;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    // In 64 bits: a large table's cell count does not fit in an int.
    const qint64 cells = qint64(rowCount) * columnCount;
    const qint64 newRows = (cells + width - 1) / width;
    if (!ColumnShapeSupport::withinLimits(newRows, width)) {
        addWarning(ColumnShapeSupport::tooLargeWarning(newRows, width));
        out = in;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    out.setColumnCount(width);
    // The input's rows stay where they are: the new rows take its cells by their slots (rows taken
    // out would leave it none to make them from). Each new row takes the next width cells in
    // reading order, walked from the row and column of its first cell; ranges of new rows are
    // made on the cores.
    RowList rows = FormatSupport::rowsByRanges(*this, in, int(newRows), 1, [&](int i, RowPlaces places, int) {
        ColumnShapeSupport::appendCompactCells(places.edit(0), in, qint64(i) * width, cells, width);
    });
    setRowList(out, std::move(rows));

    if (in.hasHeader()) {
        QStringList names;
        names.reserve(width);
        for (int j = 0; j < width; ++j)
            names.append(j < columnCount ? in.columnName(j) : QString::number(j + 1));
        out.setHeader(names);
    }
    for (int j = 0; j < width && j < columnCount; ++j)
        out.setColumnId(j, in.columnId(j));

    setResultMessage(QStringLiteral("Changed to %1 cols x %2 rows").arg(width).arg(newRows));
    return out;
}
