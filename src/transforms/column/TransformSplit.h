#pragma once

#include "transform/GrowsRowsInPlace.h"
#include "transforms/column/SplitLengths.h"
#include "transforms/support/MadeOfRows.h"

#include <memory>

// Cuts the values of one column at a text delimiter, at the matches of a regular expression or
// into pieces of given lengths, and puts the pieces into new columns at the right or into new
// rows, one row per piece.
class TransformSplit : public MadeOfRows, public GrowsRowsInPlace
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformSplit() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformSplit>(); }
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    int cellsAddedInPlace(int input, const QList<int> &inputWidths) const override;
    QString description() const override
    {
        return QStringLiteral("Split a column into multiple new columns.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;
    void upgradeStoredOption(QString &key, QString &value, int version) const override;

    // Reads a lengths list; errorText receives one message when any item was bad (the good
    // items are still returned), else it is cleared.
    static SplitLengths parseLengths(const QString &text, QString *errorText);
    // The pieces of one value: one per positive length, plus one for "*", whatever the value's
    // length (short values give empty pieces).
    static QStringList splitByLengths(const QString &value, const SplitLengths &lengths);

protected:
    std::shared_ptr<RowMaker> maker() const override;
    Dataset executeRefused(const QList<DataNode *> &inputs) override;
    // A row made without room for the pieces moves as it grows, which pays only where the run
    // frees the table right after.
    bool takesInput(const DataNode &input) const override;

private:
    // The maker of a split into columns of the column of that number (from 1); null where the
    // options split nothing so.
    std::shared_ptr<RowMaker> makerOf(int number) const;
    // The pieces every value gives, where the options make every value give as many; else -1.
    int fixedPieces() const;
};
