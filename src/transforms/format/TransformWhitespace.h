#pragma once

#include "transforms/support/MadeOfRows.h"

// Tidies whitespace in the selected columns: trims, turns breaks, tabs and unusual spaces into
// spaces, removes carriage returns, squeezes runs of spaces and drops characters that do not print.
class TransformWhitespace : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformWhitespace() : MadeOfRows(info) {}
    // The steps a run applies, in their fixed order.
    struct Steps
    {
        bool trim = true;
        bool lineFeed = true;
        bool tab = true;
        bool nonStandardSpaces = true;
        bool carriageReturn = true;
        bool consecutiveSpaces = true;
        bool nonPrintable = true;
    };

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformWhitespace>(); }
    // The columns used below and those rewritten.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override
    {
        return QStringLiteral(
            "Tidy whitespace (Spaces, Tabs, Carriage Returns etc) in the selected column(s).");
    }

    static QString tidy(const QString &text, const Steps &steps);

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
