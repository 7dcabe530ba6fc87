#pragma once

#include "transform/Transform.h"

class RowSplitter;

// Cuts every row at a set of column positions and writes each piece as a row of its own.
class TransformSplitRows : public Transform
{
    Q_OBJECT
public:
    int typeId() const override { return 59; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return true; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSplitRows>(); }
    QString displayName() const override { return QStringLiteral("Split Rows"); }
    QString typeName() const override { return QStringLiteral("Split_Rows"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Split each row into multiple rows.");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return true; }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The 0-based columns before which the splitter cuts, ascending; when there is at least
    // one, width receives the column count of the widest piece. dateFormats are the candidate
    // formats of the match value.
    static QList<int> splitPositions(const RowSplitter &splitter, const Dataset &dataset,
                                     int *width, bool caseSensitive,
                                     const QStringList &dateFormats);
};
