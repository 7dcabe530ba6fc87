#include "transforms/column/TransformRenameCols.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/ColumnRename.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/ColumnsOfInput.h"
#include "transforms/column/ColumnShapeSupport.h"

#include <QMap>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char RenameColumns[] = "RenameColumns";
} // namespace key

// The new names of a rename list, in its order.
QStringList newNames(const Parameter &renames)
{
    QStringList names;
    for (const ColumnRename &rename : renames.columnRenamesValue())
        names.append(rename.newName);
    return names;
}

// The rows of a run whose renames still name their columns by the document's numbers: the rows
// pass as they are and only the names change. Its messages name columns alone, which its run over
// the table's header gives.
class RenamedRows : public RowMaker
{
public:
    explicit RenamedRows(const Parameter &renames) : m_option(renames.clone()) {}

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        // The renames read against the columns as the input will number them once read.
        ColumnsOfInput columns(1, names.size());
        m_option->setColumnSource(&columns, false);
        m_option->applyPending();
        const QHash<ColumnId, QString> renames = columnRenameHash(m_option->columnRenamesValue());
        for (int c = 0; c < names.size(); ++c) {
            const auto found = renames.constFind(columns.dataset().columnId(c));
            if (found == renames.cend())
                continue;
            // A column whose name is emptied is named by its number, which is its own name only
            // as long as nothing moves it.
            if (found.value().isEmpty())
                return false;
            names[c] = found.value();
        }
        m_names = newNames(*m_option);
        m_option->setColumnSource(nullptr, false);
        return true;
    }

    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }
    void make(RowEditor, int, Part &) const override {}
    void fold(Part &, qint64, int) override {}

    bool report(Transform &kind) const override
    {
        const Parameter *renames = kind.parameter(QLatin1String(key::RenameColumns));
        return renames && newNames(*renames) == m_names;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    QStringList m_names;
};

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

std::shared_ptr<RowMaker> TransformRenameCols::rowMaker(const DataNode *) const
{
    const Parameter *renames = parameter(key::RenameColumns);
    // Renames still named by the document's numbers: the table's columns are known only once it
    // is read.
    if (!renames || !renames->hasPending())
        return nullptr;
    return std::make_shared<RenamedRows>(*renames);
}
