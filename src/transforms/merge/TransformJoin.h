#pragma once

#include "transform/DataNode.h"
#include "transform/Transform.h"

// The keys of the options, as documents and saved defaults store them: never change one.
namespace JoinKey {
inline constexpr char By[] = "By";
inline constexpr char Column1[] = "Column_1";
inline constexpr char Column2[] = "Column_2";
inline constexpr char IncludeNonMatching1[] = "Include_Non_Matching_1";
inline constexpr char IncludeNonMatching2[] = "Include_Non_Matching_2";
inline constexpr char CaseSensitive[] = "Case_Sensitive";
inline constexpr char DetailedReport[] = "Detailed_Report";
} // namespace JoinKey

// Places two tables side by side, pairing rows by equal keys or by row number.
class TransformJoin : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformJoin() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformJoin>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override;
    int cellsAddedInPlace(int input, const QList<int> &inputWidths) const override;
    QString description() const override;
    QString topKeyParameterName() const override { return QLatin1String(JoinKey::Column1); }
    QString bottomKeyParameterName() const override { return QLatin1String(JoinKey::Column2); }
    QString caseSensitiveParameterName() const override { return QLatin1String(JoinKey::CaseSensitive); }
    QList<EnabledOption> parameterEnabledStates() const override;

private:
    // The cells added to each top row: the bottom's, but for its key column when joined by key.
    // -1 when the top's rows are read again once in the result (the detailed report).
    int cellsAddedToTop(int bottomWidth) const;
    // The top input's rows go into the result in place when its table was taken over.
    Dataset joinByRowNumber(InputTable &topInput, const Dataset &bottom, bool includeTop,
                            bool includeBottom);
    Dataset joinByKey(InputTable &topInput, const Dataset &bottom, int topKey, int bottomKey,
                      const Parameter &topKeyParameter, const Parameter &bottomKeyParameter,
                      bool includeTop, bool includeBottom, bool caseSensitive, bool detailed);
};
