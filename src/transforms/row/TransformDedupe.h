#pragma once

#include "data/RowView.h"
#include "transform/ExploredOptions.h"
#include "transform/Transform.h"

#include <QStringList>

class DedupeProgress;

// The keys of the options, as documents and saved defaults store them: never change one.
namespace DedupeKey {
inline constexpr char MatchType[] = "Match_Type";
inline constexpr char DedupeMode[] = "Dedupe_Mode";
inline constexpr char Fuzziness[] = "Fuzziness";
inline constexpr char Columns[] = "Columns";
inline constexpr char CaseSensitive[] = "Case_Sensitive";
inline constexpr char IgnoreSpaces[] = "Ignore_Spaces";
inline constexpr char IgnorePunctuation[] = "Ignore_Punctuation";
inline constexpr char Drilldown[] = "Drilldown";
} // namespace DedupeKey

// Removes, keeps only, or annotates rows that repeat an earlier row on the selected columns,
// exactly or by closeness.
class TransformDedupe : public Transform, public ExploreDuplicatesOptions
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
    QString caseSensitiveParameterName() const override { return QLatin1String(DedupeKey::CaseSensitive); }
    QString duplicateColumnsParameterName() const override { return QLatin1String(DedupeKey::Columns); }
    QString matchTypeParameterName() const override { return QLatin1String(DedupeKey::MatchType); }
    QString ignoreSpacesParameterName() const override { return QLatin1String(DedupeKey::IgnoreSpaces); }
    QString ignorePunctuationParameterName() const override { return QLatin1String(DedupeKey::IgnorePunctuation); }
    QString fuzzinessParameterName() const override { return QLatin1String(DedupeKey::Fuzziness); }
    QList<EnabledOption> parameterEnabledStates() const override;

    // The match key: the selected cells in column order, folded as the flags say.
    static QStringList rowKey(RowView row, const QList<int> &columns, bool caseSensitive, bool ignoreSpaces,
                              bool ignorePunctuation);

    // The duplicate search. columns are 1-based and ascending; closeness 100 means exact.
    static Dataset findDuplicates(DedupeProgress *progress, const Dataset &in,
                                  const QList<int> &columns, bool caseSensitive,
                                  bool ignoreSpaces, bool ignorePunctuation, int closeness,
                                  int mode, bool drilldown, int *nonDupesFound, int *dupesFound);

    static QStringList modeNames();
};
