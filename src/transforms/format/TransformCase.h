#pragma once

#include "transforms/support/MadeOfRows.h"

// Changes the letter case of the selected columns to one of nine styles.
class TransformCase : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformCase() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCase>(); }
    // The columns used below and those rewritten.
    ColumnsRead columnsRead(int input, const ColumnsRead &used) const override;
    QString description() const override
    {
        return QStringLiteral("Change the case in the selected column(s).");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The value in the style at that position of the "Case" options.
    static QString convert(const QString &text, int style, bool keepUpper);
    static QStringList styleNames();

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
