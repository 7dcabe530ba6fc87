#pragma once

#include "transform/Transform.h"

class RowSplitter;

// Cuts every row at a set of column positions and writes each piece as a row of its own.
class TransformSplitRows : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSplitRows() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSplitRows>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override { return QStringLiteral("Split each row into multiple rows."); }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The 0-based columns before which the splitter cuts, ascending; when there is at least
    // one, width receives the column count of the widest piece. dateFormats are the candidate
    // formats of the match value.
    static QList<int> splitPositions(const RowSplitter &splitter, const Dataset &dataset,
                                     int *width, bool caseSensitive,
                                     const QStringList &dateFormats);
};
