#pragma once

#include "transforms/support/MadeOfRows.h"

#include <QChar>
#include <QLocale>
#include <QStringList>

// Reads the numbers of the selected columns and writes them again in another format and locale.
class TransformNumberFormat : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformNumberFormat();

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformNumberFormat>(); }
    QString description() const override
    {
        return QStringLiteral("Change the number format in the selected column(s).");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

    // x written by the locale with the format letter ('s' is the shortest exact fixed notation);
    // a negative value that rounds to zero loses its sign, and group separators stay only with
    // useGroupSeparator.
    static QString formatNumber(const QLocale &locale, double value, char format, int precision,
                                bool useGroupSeparator);
    // Longer precisions only add zeros and would make every cell huge; they are cut to this.
    static constexpr int maxPrecision = 1100;

private:
    QStringList m_formatLetters;

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
