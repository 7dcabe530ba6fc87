#pragma once

#include "transform/Transform.h"

#include <QStringList>

#include <functional>

// Assigns each row to the clustering term its text is most alike, by edit-distance similarity
// above a threshold. Terms are typed, or typed and completed, or found by a search that
// proposes frequent word runs, fills up from random rows and then improves the set by a seeded
// local search bounded by a time limit.
class TransformCluster : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformCluster() : Transform(info) {}
    enum Mode { Manual = 0, Guided = 1, Automatic = 2 };

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformCluster>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Classify rows with similar text into clusters.");
    }
    QList<EnabledOption> parameterEnabledStates() const override;

    // Trimmed, and lower-cased unless case-sensitive.
    static QString normalizedText(const QString &text, bool caseSensitive);

    // Replaces the monotonic clock of the search (milliseconds since the run started is the
    // difference of two readings); for tests of the time limits.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    std::function<qint64()> m_clock;
};
