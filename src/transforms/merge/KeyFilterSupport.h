#pragma once

#include <QList>
#include <QString>

class DataNode;
class Dataset;
class Parameter;
class Transform;

// What Intersect and Subtract share: their key parameters, the swap by canvas position and the
// start of a run.
namespace KeyFilterSupport {

// Declares "Column_1" and "Column_2" with the given tooltips (the two kinds word them apart).
void addKeyParameters(Transform &transform, const QList<DataNode *> &inputs,
                      const QString &topTip, const QString &bottomTip);
void addCaseParameter(Transform &transform, bool useSavedDefaults);
// The key guess of a new item, falling back to an input's only column.
void guessKeys(Transform &transform, bool useSavedDefaults);
bool orderInputsByPosition(const Transform &transform, const QList<DataNode *> &inputs);

} // namespace KeyFilterSupport
