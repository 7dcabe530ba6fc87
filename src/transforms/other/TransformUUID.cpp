#include "transforms/other/TransformUUID.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <QUuid>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char Format[] = "Format";
} // namespace key

} // namespace

QSet<QString> TransformUUID::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"globally", "guid", "identifier", "universally", "unique", "uuid"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformUUID::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QStringLiteral("UUID"));
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    const QStringList forms = {QStringLiteral("Standard"), QStringLiteral("Without braces"),
                               QStringLiteral("Without braces or dashes")};
    auto *format = new Parameter(ParameterKind::Selection, QLatin1String(key::Format),
                                 QStringLiteral("Format"), forms.first(), forms);
    format->setToolTip(QStringLiteral("Format of the UUIDs."));
    applySavedDefault(useSavedDefaults, format);
    addParameter(format);
}

Dataset TransformUUID::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *name = parameter(key::NewName);
    const Parameter *format = parameter(key::Format);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(name && format, return out);
    InputTable source(inputs.first());
    const Dataset &input = source.table();
    static const QUuid::StringFormat forms[] = {QUuid::WithBraces, QUuid::WithoutBraces, QUuid::Id128};
    const int index = format->selectedIndex();
    const QUuid::StringFormat form = forms[index >= 0 && index < 3 ? index : 0];
    const int rows = input.rowCount();
    // Every identifier is drawn on its own from the system's generator, so ranges of rows may
    // draw theirs on different cores.
    DerivedColumnSupport::ParallelColumnBuilder builder(source);
    FormatSupport::forRowRanges(
        *this, rows,
        [&](int begin, int end, int) {
            for (int r = begin; r < end; ++r)
                builder.set(r, QUuid::createUuid().toString(form));
        },
        true);
    out = builder.finish();
    const ColumnIndex last = out.lastColumnIndex();
    if (!name->stringValue().isEmpty())
        out.setColumnName(last, name->stringValue());
    setResultMessage(QStringLiteral("1 col added"));
    return out;
}
