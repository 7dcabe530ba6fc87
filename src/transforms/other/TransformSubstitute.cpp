#include "transforms/other/TransformSubstitute.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/Parameter.h"
#include "transforms/column/DerivedColumnSupport.h"
#include "transforms/format/FormatSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char NewName[] = "New_Name";
constexpr char Script[] = "Script";
} // namespace key

} // namespace

QSet<QString> TransformSubstitute::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"replaces", "text", "values", "scripting", "templates", "into",
                             "combines", "concatenates"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSubstitute::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    auto *name = new Parameter(ParameterKind::Text, QLatin1String(key::NewName),
                               QStringLiteral("New column name"), QStringLiteral("Substitute"));
    name->setToolTip(QStringLiteral("The name for the new column."));
    addParameter(name);

    auto *script =
        new Parameter(ParameterKind::Script, QLatin1String(key::Script),
                      QStringLiteral("Substitution script"), inputs.isEmpty() ? nullptr : inputs.first());
    script->setValue(QStringLiteral("First column value is $(1)"));
    addParameter(script);
}

Dataset TransformSubstitute::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    InputTable source(inputs.first());
    const Dataset &input = source.table();
    const Parameter *name = parameter(key::NewName);
    const Parameter *script = parameter(key::Script);
    MIROVANE_CHECK(name && script, out = input; return out);

    const QString templateText = script->stringValue();
    const int columns = input.columnCount();
    QStringList nameReferences;
    QStringList numberReferences;
    for (int c = 0; c < columns; ++c) {
        nameReferences.append(Dataset::columnReferenceByName(input.columnName(ColumnIndex(c))));
        numberReferences.append(Dataset::columnReference(ColumnIndex(c)));
    }
    const QString marker = QStringLiteral("$(");
    // A name that more than one column has, as the first row's texts find it.
    QStringList ambiguous;
    out = FormatSupport::withColumnByRanges(*this, source, [&] {
        // Copies of their own, so that the threads share no count of references.
        return [&, ownTemplate = DerivedColumnSupport::ownCopy(templateText),
                names = DerivedColumnSupport::ownCopies(nameReferences),
                numbers = DerivedColumnSupport::ownCopies(numberReferences)](int r) {
            const RowView row = rowView(input, RowIndex(r));
            QString text = ownTemplate;
            // Names before numbers, columns left to right, each step working on the text the
            // earlier ones left, so an inserted value can be replaced again by a later step.
            for (int c = 0; c < columns; ++c) {
                if (!text.contains(marker))
                    break;
                const QString &reference = names.at(c);
                if (!text.contains(reference))
                    continue;
                row.at(ColumnIndex(c)).withText([&](const QString &cell) { text.replace(reference, cell); });
                if (r == 0) {
                    for (int later = c + 1; later < columns; ++later) {
                        if (names.at(later) == reference && !ambiguous.contains(reference))
                            ambiguous.append(reference);
                    }
                }
            }
            for (int c = 0; c < columns; ++c) {
                if (!text.contains(marker))
                    break;
                row.at(ColumnIndex(c)).withText([&](const QString &cell) { text.replace(numbers.at(c), cell); });
            }
            return text;
        };
    });
    const ColumnIndex last = out.lastColumnIndex();

    if (!ambiguous.isEmpty())
        addWarning(QStringLiteral("Ambiguous column name(s): %1, first column with name used")
                       .arg(ambiguous.join(QStringLiteral(", "))));
    if (!name->stringValue().isEmpty())
        out.setColumnName(last, name->stringValue());
    setResultMessage(QStringLiteral("%1 evaluated").arg(formatInteger(out.rowCount(), true)));
    return out;
}
