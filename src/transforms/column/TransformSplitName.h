#pragma once

#include "transform/GrowsRowsInPlace.h"
#include "transforms/support/MadeOfRows.h"

// Fills up to five new columns with the parts of the people's names in one column: honorific,
// first name, middle names, last names (with their particles) and suffix.
class TransformSplitName : public MadeOfRows, public GrowsRowsInPlace
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSplitName() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSplitName>(); }
    int cellsAddedInPlace(int input, const QList<int> &inputWidths) const override;
    QString description() const override
    {
        return QStringLiteral("Split a column containing people's names into separate columns for "
                              "first name, last name etc.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
};
