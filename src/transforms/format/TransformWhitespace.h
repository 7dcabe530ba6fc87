#pragma once

#include "transform/Transform.h"

// Tidies whitespace in the selected columns: trims, turns breaks, tabs and unusual spaces into
// spaces, removes carriage returns, squeezes runs of spaces and drops characters that do not print.
class TransformWhitespace : public Transform
{
    Q_OBJECT
public:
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

    int typeId() const override { return 75; }
    QSet<QString> keywords() const override;
    TransformCategory category() const override { return TransformCategory::Format; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return true; }
    bool keepsDrilldown() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformWhitespace>(); }
    QString displayName() const override { return QStringLiteral("Whitespace"); }
    QString typeName() const override { return QStringLiteral("Whitespace"); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral(
            "Tidy whitespace (Spaces, Tabs, Carriage Returns etc) in the selected column(s).");
    }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }

    static QString tidy(const QString &text, const Steps &steps);
};
