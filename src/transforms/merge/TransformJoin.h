#pragma once

#include "data/CellView.h"
#include "data/Dataset.h"
#include "data/TableRow.h"
#include "transform/DataNode.h"
#include "transform/ExploredOptions.h"
#include "transform/GrowsRowsInPlace.h"
#include "transform/JoinedRows.h"
#include "transform/Transform.h"

#include <memory>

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

// A top table's rows joined by key to a bottom table read before it (see JoinedRows).
class JoinedRowsByKey final : public JoinedRows
{
public:
    JoinedRowsByKey(const Dataset &bottom, int bottomKey, bool caseSensitive, int topKey);
    ~JoinedRowsByKey() override;
    JoinedRowsByKey(const JoinedRowsByKey &) = delete;
    JoinedRowsByKey &operator=(const JoinedRowsByKey &) = delete;

    int topKey() const override { return m_topKey; }
    int bottomKey() const override { return m_bottomKey; }
    const int *partners(const QString &topKey, int &count) const override;
    const int *partners(const CellView &topKey, int &count) const override;
    QStringList bottomCells(int bottomRow) const override;
    int bottomRows() const override;
    QStringList names(const QStringList &topNames, bool topHeader) const override;

private:
    class Groups;
    const Dataset &m_bottom;
    const int m_bottomKey;
    const int m_topKey;
    std::unique_ptr<Groups> m_groups;
};

// Places two tables side by side, pairing rows by equal keys or by row number.
class TransformJoin : public Transform, public GrowsRowsInPlace, public JoinsRowsAhead, public ExploreKeysOptions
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

    bool joinsTopRowByRow(const DataNode *top) const override;
    std::unique_ptr<JoinedRows> rowsJoinedAhead(const DataNode *top, const DataNode *bottom) const override;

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
    // The result of a join by key holding rows, and made more rows besides them; pairs counts the
    // rows made of a top and a bottom row.
    Dataset keyJoinResult(RowList rows, qint64 made, qint64 pairs, const Dataset &top,
                          const Dataset &bottom, int bottomKey);
};
