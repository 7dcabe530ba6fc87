#pragma once

#include "transform/ExploredOptions.h"
#include "transform/Transform.h"

namespace FormatSupport {
struct Examples;
}

// The name of a lookup match type; 0 and numbers outside 1 to 22 give "Exact".
QString lookupMatchTypeName(int number);

// Adds a column to the top table with values looked up by key in the bottom table.
class TransformLookup : public Transform, public ExploreKeysOptions
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformLookup() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformLookup>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    void bindParametersToInputs(const QList<DataNode *> &inputs, bool connectionAdded) override;
    QString description() const override
    {
        return QStringLiteral("Create a new column in the top dataset using values looked up in the "
                              "bottom dataset.");
    }
    QString topKeyParameterName() const override;
    QString bottomKeyParameterName() const override;
    QString caseSensitiveParameterName() const override;
    QList<EnabledOption> parameterEnabledStates() const override;
    std::shared_ptr<RowMaker> rowMaker(const DataNode *input) const override;
    // The exact match its maker made of the top's rows, the bottom read before, is the whole run.
    bool madeByMakerAlone() const override { return true; }

private:
    struct Run;
    class Rows;
    // The maker of the exact match of the bottom table's cells, its columns as numbered (the top
    // key's in the rows it is given); null where a number names no column.
    std::shared_ptr<RowMaker> exactRows(const Dataset &bottom, int topNumber, int keyNumber, int valueNumber) const;
    void matchFuzzy(Run &run);
    void matchByComparison(Run &run);
    struct ComparisonMatch;
    // The comparison of each top row's key in turn, on this thread, for keys of many distinct values.
    void matchByComparisonRowByRow(Run &run, const ComparisonMatch &match);
    void miss(Run &run, int row);
    void match(Run &run, int row, const QStringList &values);
    // The cell of a top row without a match, listed among the misses.
    static QString missedCell(const Run &run, int row, FormatSupport::Examples &misses);
    // The cell of a top row matching these values.
    static QString matchedCell(const Run &run, const QStringList &values);
};
