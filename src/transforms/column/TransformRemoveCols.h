#pragma once

#include "transform/Transform.h"

// Keeps the checked columns of its input and removes the others. The choice is held by column
// identity, so it follows the columns when they move upstream; a column that appears upstream
// later is not checked and so is removed.
class TransformRemoveCols : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 43; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Column; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformRemoveCols>(); }
    QString displayName() const override { return QStringLiteral("Remove Cols"); }
    QString typeName() const override { return QStringLiteral("Remove"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Uncheck the column(s) you wish to remove.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    // A newly connected input starts again from keeping every column.
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;
    bool usesDateFormats() const override { return false; }
};
