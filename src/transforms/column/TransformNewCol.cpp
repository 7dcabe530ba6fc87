#include "transforms/column/TransformNewCol.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char NewValue[] = "New_Value";
} // namespace key

} // namespace

QSet<QString> TransformNewCol::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"new", "inserts", "creates", "mutate", "adds", "expand"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformNewCol::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QString());
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    auto *value = new Parameter(ParameterKind::Text, QLatin1String(key::NewValue),
                                QStringLiteral("New column value"), QString());
    value->setToolTip(QStringLiteral("Value to populate the new column."));
    applySavedDefault(useSavedDefaults, value);
    addParameter(value);
}

Dataset TransformNewCol::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Parameter *nameParameter = parameter(key::NewName);
    const Parameter *valueParameter = parameter(key::NewValue);
    MIROVANE_CHECK(nameParameter && valueParameter, return out);

    InputTable source(inputs.first());
    const Dataset &input = source.table();
    // Column references are written as they stand: the value is a fixed text.
    const QString value = valueParameter->stringValue();
    DerivedColumnSupport::NewColumnBuilder builder(source);
    const int rowCount = input.rowCount();
    for (int r = 0; r < rowCount; ++r) {
        DerivedColumnSupport::reportRow(*this, r, rowCount);
        builder.appendShared(value);
    }
    out = builder.finish();
    const ColumnIndex target = out.lastColumnIndex();
    const QString name = nameParameter->stringValue();
    if (!name.isEmpty())
        out.setColumnName(target, name);
    setResultMessage(QStringLiteral("1 col added"));
    return out;
}
