#include "transforms/column/TransformRenameCols.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/ColumnRename.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transforms/ColumnsOfInput.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/MadeOfRows.h"

#include <QMap>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char RenameColumns[] = "RenameColumns";
} // namespace key

// The rows of a run: they pass as they are and only the names change, each rename finding its
// column by identity wherever upstream has moved it.
class RenamedRows : public RowMaker, public PlacesColumns
{
public:
    explicit RenamedRows(const Parameter &renames) : m_option(renames.clone()) {}

    bool start(QStringList &names, const QList<QStringList> &) override
    {
        QHash<ColumnId, QString> renames;
        const auto rename = [&](const ColumnId &id) { return renames.constFind(id); };
        QList<ColumnId> ids;
        if (held()) {
            renames = columnRenameHash(m_option->columnRenamesValue());
            ids = heldIds();
        } else {
            // The renames read against the columns as the input will number them once read.
            ColumnsOfInput columns(1, names.size());
            m_option->setColumnSource(&columns, false);
            m_option->applyPending();
            renames = columnRenameHash(m_option->columnRenamesValue());
            m_option->setColumnSource(nullptr, false);
            for (int c = 0; c < names.size(); ++c)
                ids.append(columns.dataset().columnId(c));
        }
        for (int c = 0; c < names.size(); ++c) {
            const auto found = rename(ids.at(c));
            if (found == renames.cend() || names.at(c) == found.value())
                continue;
            // An empty new name is kept empty; the column is then shown by its number, which is
            // its own name only as long as nothing moves it: rows written while the input reads
            // cannot say so.
            if (found.value().isEmpty() && !held())
                return false;
            names[c] = found.value();
            ++m_changed;
        }
        m_names = names;
        return true;
    }

    bool changesNoRow() const override { return true; }
    // Also without a change, so that the result always has a header.
    void placeColumns(Dataset &table, const QStringList &names) const override { table.setHeader(names); }

    std::unique_ptr<Part> part() const override { return std::make_unique<Part>(); }
    void make(RowEditor, int, Part &) const override {}
    void fold(Part &, qint64, int) override {}

    bool report(Transform &kind) const override
    {
        QMap<QString, int> counts;
        for (const QString &name : m_names)
            ++counts[name];
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > 1)
                kind.addInfoMessage(QStringLiteral("%1 columns named '%2'").arg(formatInteger(it.value(), true), it.key()));
        }
        if (m_changed > 0)
            kind.setResultMessage(QStringLiteral("%1 renamed").arg(ColumnShapeSupport::countText(
                m_changed, QStringLiteral("col"), QStringLiteral("cols"))));
        else
            kind.setResultMessage(QStringLiteral("No changes"));
        return true;
    }

private:
    const std::unique_ptr<Parameter> m_option;
    QStringList m_names;
    qint64 m_changed = 0;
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

// No option of renames: nothing to rename by.
Dataset TransformRenameCols::executeRefused(const QList<DataNode *> &)
{
    setResultMessage(QStringLiteral("No changes"));
    return Dataset();
}


std::shared_ptr<RowMaker> TransformRenameCols::maker() const
{
    const Parameter *renames = parameter(key::RenameColumns);
    if (!renames)
        return nullptr;
    return std::make_shared<RenamedRows>(*renames);
}
