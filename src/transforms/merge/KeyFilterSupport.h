#pragma once

#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "data/TextIndex.h"
#include "transform/ExploredOptions.h"
#include "transform/Transform.h"
#include "transforms/support/MergeSupport.h"

#include <QList>
#include <QSet>
#include <QString>

class DataNode;
class Parameter;

// The keys of the options of Intersect and Subtract, as documents and saved defaults store them:
// never change one.
namespace KeyFilterKey {
inline constexpr char Column1[] = "Column_1";
inline constexpr char Column2[] = "Column_2";
inline constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace KeyFilterKey

// What Intersect and Subtract share: their key parameters, the swap by canvas position and the
// start of a run.
namespace KeyFilterSupport {

// Declares the two key columns with the given tooltips (the two kinds word them apart).
void addKeyParameters(Transform &transform, const QList<DataNode *> &inputs,
                      const QString &topTip, const QString &bottomTip);
void addCaseParameter(Transform &transform, bool useSavedDefaults);
// The key guess of a new item, falling back to an input's only column.
void guessKeys(Transform &transform, bool useSavedDefaults);
bool orderInputsByPosition(const Transform &transform, const QList<DataNode *> &inputs);

// The folded keys of the bottom table's column, numbered in order of first appearance; reading it
// is the first half of the run's progress. Inline: the loop runs once a row and compiles tighter
// inside each kind's run.
inline TextIndex bottomKeys(Transform &transform, const Dataset &bottom, ColumnIndex column, bool caseSensitive)
{
    const int rows = bottom.rowCount();
    TextIndex keys;
    keys.reserve(rows);
    for (int b = 0; b < rows; ++b) {
        if (b % 1000 == 0)
            transform.reportProgress(0.5 * b / rows);
        MergeSupport::insertKey(keys, cellView(bottom, RowIndex(b), column), caseSensitive);
    }
    return keys;
}

} // namespace KeyFilterSupport

// The kinds that keep or drop the top input's rows by whether their key is among the bottom
// input's keys.
class KeyFilterTransform : public Transform, public ExploreKeysOptions
{
    Q_OBJECT
public:
    explicit KeyFilterTransform(const TransformInfo &info) : Transform(info) {}
    bool orderInputsByPosition(const QList<DataNode *> &inputs) override
    {
        return KeyFilterSupport::orderInputsByPosition(*this, inputs);
    }
    QString topKeyParameterName() const override { return QLatin1String(KeyFilterKey::Column1); }
    QString bottomKeyParameterName() const override { return QLatin1String(KeyFilterKey::Column2); }
    QString caseSensitiveParameterName() const override { return QLatin1String(KeyFilterKey::CaseSensitive); }
};
