#include "transforms/column/TransformRenameCols.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/ColumnRename.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"

#include <QMap>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char RenameColumns[] = "RenameColumns";
} // namespace key

} // namespace

QSet<QString> TransformRenameCols::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"renames", "headers"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformRenameCols::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto *renames = new Parameter(ParameterKind::RenameColumns, QLatin1String(key::RenameColumns),
                                  QStringLiteral("Columns"), source);
    renames->setValue(columnRenamesToVariant({}));
    renames->setToolTip(QStringLiteral("Columns to be renamed."));
    addParameter(renames);
}

Dataset TransformRenameCols::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Parameter *renameParameter = parameter(key::RenameColumns);
    if (!renameParameter) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    out = inputs.first()->dataset();

    // The renames are looked up by the identities of the table being renamed, so that a rename
    // finds its column wherever upstream has moved it.
    const QHash<ColumnId, QString> renames = columnRenameHash(renameParameter->columnRenamesValue());
    QStringList names = out.columnNames();
    qint64 changed = 0;
    for (int c = 0; c < names.size(); ++c) {
        const auto found = renames.constFind(out.columnId(c));
        if (found == renames.cend() || names.at(c) == found.value())
            continue;
        // An empty new name is kept empty; the column is then shown by its number.
        names[c] = found.value();
        ++changed;
    }
    // Also without a change, so that the result always has a header.
    out.setHeader(names);

    QMap<QString, int> counts;
    for (const QString &name : qAsConst(names))
        ++counts[name];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > 1)
            addInfoMessage(QStringLiteral("%1 columns named '%2'")
                               .arg(formatInteger(it.value(), true), it.key()));
    }

    if (changed > 0)
        setResultMessage(QStringLiteral("%1 renamed").arg(ColumnShapeSupport::countText(
            changed, QStringLiteral("col"), QStringLiteral("cols"))));
    else
        setResultMessage(QStringLiteral("No changes"));
    return out;
}
