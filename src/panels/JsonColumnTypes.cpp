/*
 * Fits the generic column-choice editors to JSON by handing them the captions, the entry names and
 * the current choice. The base classes deal in plain ints, so the enum values are cast on the way
 * in and turned back into enums on the way out, in mode() and types(). The name lists are built
 * from the same enumerations as the values, so a type added there also appears here.
 */
#include "panels/JsonColumnTypes.h"

QStringList jsonValueTypeNames()
{
    QStringList names;
    for (JsonValueType type : jsonValueTypes())
        names.append(jsonValueTypeName(type));
    return names;
}

namespace {

QStringList jsonTypesModeNames()
{
    QStringList names;
    for (JsonTypesMode mode : jsonTypesModes())
        names.append(jsonTypesModeName(mode));
    return names;
}

} // namespace

JsonColumnTypesWidget::JsonColumnTypesWidget(QWidget *parent, JsonTypesMode mode)
    : ColumnChoiceModeWidget(parent, jsonTypesModeNames(), int(mode), int(JsonTypesMode::Manual),
                             tr("Choose whether to set JSON value types automatically (based on column contents), all "
                                "as strings or choose manually by column."),
                             tr("Set the JSON types by column."))
{
}

JsonColumnTypesTableWidget::JsonColumnTypesTableWidget(QWidget *parent)
    : ColumnChoiceTableWidget(parent, tr("JSON Type"), jsonValueTypeNames())
{
}

// The table is created without a parent and handed to the base dialog together with the column
// names and the types as ints.
JsonColumnTypesDialog::JsonColumnTypesDialog(QWidget *parent, const QStringList &names,
                                             const QList<JsonValueType> &types)
    : ColumnChoiceDialog(parent,
                         {tr("JSON Column Types"), tr("Set the JSON type for each column."),
                          tr("Quickly set the JSON type for multiple columns."), tr("JSON type to set."),
                          QStringLiteral("json_col_types_window_geometry")},
                         new JsonColumnTypesTableWidget(nullptr), names, jsonValueTypesToInts(types))
{
    setObjectName(QStringLiteral("JsonColumnTypesDialog"));
}

// Converts the base's ints one by one, so entry i of the result belongs to row i.
QList<JsonValueType> JsonColumnTypesDialog::types() const
{
    QList<JsonValueType> result;
    const QList<int> indexes = values();
    result.reserve(indexes.size());
    for (int index : indexes)
        result.append(jsonValueTypeFromInt(index));
    return result;
}
