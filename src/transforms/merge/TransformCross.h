#pragma once

#include "transform/GrowsRowsInPlace.h"
#include "transform/Transform.h"

// Every combination of one row from each input, the inputs' columns side by side.
class TransformCross : public Transform, public GrowsRowsInPlace
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformCross() : Transform(info) {}
    QSet<QString> keywords() const override;
    // The order of the last run is not copied: a clone asks to run again.
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCross>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    int cellsAddedInPlace(int input, const QList<int> &inputWidths) const override;
    QString description() const override
    {
        return QStringLiteral("Create every combination of rows in each input dataset.");
    }

private:
    QList<int> m_inputIds;
};
