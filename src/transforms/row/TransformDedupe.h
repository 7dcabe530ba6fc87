#pragma once

#include "transform/Transform.h"

#include <QStringList>

class DedupeProgress;

// Removes, keeps only, or annotates rows that repeat an earlier row on the selected columns,
// exactly or by closeness.
class TransformDedupe : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformDedupe() : Transform(info) {}
    enum DedupeMode { RemoveDuplicates = 0, KeepOnlyDuplicates = 1, AddDuplicateInformation = 2 };

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformDedupe>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override;
    QString caseSensitiveParameterName() const override { return QStringLiteral("Case_Sensitive"); }
    QString duplicateColumnsParameterName() const override { return QStringLiteral("Columns"); }
    QString matchTypeParameterName() const override { return QStringLiteral("Match_Type"); }
    QString ignoreSpacesParameterName() const override { return QStringLiteral("Ignore_Spaces"); }
    QString ignorePunctuationParameterName() const override
    {
        return QStringLiteral("Ignore_Punctuation");
    }
    QString fuzzinessParameterName() const override { return QStringLiteral("Fuzziness"); }
    QString dedupeModeParameterName() const override { return QStringLiteral("Dedupe_Mode"); }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The match key: the selected cells in column order, folded as the flags say.
    static QStringList rowKey(const QStringList &row, const QList<int> &columns,
                              bool caseSensitive, bool ignoreSpaces, bool ignorePunctuation);

    // The duplicate search. columns are 1-based and ascending; closeness 100 means exact.
    static Dataset findDuplicates(DedupeProgress *progress, const Dataset &in,
                                  const QList<int> &columns, bool caseSensitive,
                                  bool ignoreSpaces, bool ignorePunctuation, int closeness,
                                  int mode, bool drilldown, int *nonDupesFound, int *dupesFound);

    static QStringList modeNames();
};
