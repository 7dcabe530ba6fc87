/*
 * Declares the stacking of input tables. The first table with columns becomes the result as it is;
 * each later one goes through placeByName or placeByNumber, which add columns where allowed and
 * append its rows.
 */
#pragma once

#include "transform/StacksRowsAhead.h"
#include "transform/Transform.h"

// Puts the rows of its inputs one below another, columns aligned by name or by position.
class TransformStack : public Transform, public StacksRowsAhead
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformStack() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override;
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Merge input datasets one on top of another. Orders by the vertical "
                              "positions of the input datasets.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
    // Null when separator rows are on or an option is missing.
    std::shared_ptr<StackedRows> stackedRowsAhead() const override;
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;

private:
    class Log;
    void placeByName(Dataset &result, const Dataset &input, int k, bool allowNew, Log &log,
                     QList<QStringList> &missing);
    void placeByNumber(Dataset &result, const Dataset &input, int k, const DataNode &node,
                       bool allowNew, Log &log);

    // The input ids in the order last seen. orderInputsByPosition reports a change only when the
    // new list differs, so clone hands them on to its copy.
    QList<int> m_inputIds;
};
