#include "transforms/column/TransformNewCol.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"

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

    auto *name = new Parameter(ParameterKind::Text, QStringLiteral("New_Name"),
                               QStringLiteral("New column name"), QString());
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    auto *value = new Parameter(ParameterKind::Text, QStringLiteral("New_Value"),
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
    const Parameter *nameParameter = parameter(QStringLiteral("New_Name"));
    const Parameter *valueParameter = parameter(QStringLiteral("New_Value"));
    if (!nameParameter || !valueParameter)
        return out;

    const Dataset &input = inputs.first()->dataset();
    // Column references are written as they stand: the value is a fixed text.
    const QString value = valueParameter->stringValue();
    DerivedColumnSupport::NewColumnBuilder builder(input);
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
