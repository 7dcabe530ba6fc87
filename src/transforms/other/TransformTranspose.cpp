#include "transforms/other/TransformTranspose.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Header[] = "Header";
} // namespace key

} // namespace

QSet<QString> TransformTranspose::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"transposes", "rotates", "into"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformTranspose::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    auto *header =
        new Parameter(ParameterKind::Bool, QLatin1String(key::Header), QStringLiteral("has header"), false);
    header->setToolTip(QStringLiteral("Check to make the new first row the header."));
    applySavedDefault(useSavedDefaults, header);
    addParameter(header);
}

Dataset TransformTranspose::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    setResultMessage(QStringLiteral("Transposed"));
    const Parameter *header = parameter(key::Header);
    const Dataset &input = inputs.first()->dataset();
    MIROVANE_CHECK(header, return out);
    if (!input.hasHeader() && input.isEmpty())
        return out;

    // The header names, when there are any, are the first source row; reading them in place
    // saves copying the whole input.
    const bool namesFirst = input.hasHeader() && input.columnCount() > 0;
    const QStringList names = namesFirst ? input.columnNames() : QStringList();
    const int sourceRows = input.rowCount() + (namesFirst ? 1 : 0);
    const int sourceColumns = input.columnCount();

    // Each source column becomes a row, made while the source is read row by row, each taken at
    // its width first. Each cell is appended as the view of it, which the editor keeps as the table
    // holds it.
    RowList rows = RowList::madeFrom(input);
    rows.appendEmptyRows(sourceColumns);
    const RowPlaces places = rows.places();
    for (int c = 0; c < sourceColumns; ++c)
        places.edit(c).reserve(sourceRows);
    for (int r = 0; r < sourceRows; ++r) {
        FormatSupport::reportRow(*this, r, sourceRows);
        if (namesFirst && r == 0) {
            for (int c = 0; c < sourceColumns; ++c)
                places.edit(c).appendText(names.at(c));
            continue;
        }
        const RowView row = rowView(input, RowIndex(namesFirst ? r - 1 : r));
        for (int c = 0; c < sourceColumns; ++c)
            places.edit(c).appendText(row.at(ColumnIndex(c)));
    }
    out.setColumnCount(sourceRows);
    // The first row becomes the header before the table takes the rows, as they are held.
    QStringList first;
    const bool firstIsHeader = header->boolValue() && rows.size() > 0;
    if (firstIsHeader) {
        first = rows.view(0).toList();
        rows.removeRows(0, 1);
    }
    setRowList(out, std::move(rows));
    if (firstIsHeader)
        out.setHeader(first);
    return out;
}
