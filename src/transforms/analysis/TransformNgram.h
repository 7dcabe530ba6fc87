#pragma once

#include "transform/Transform.h"

#include <QList>
#include <QStringList>

// Counts the runs of N consecutive words in one column, or sums a numeric column over the rows
// holding each run: longest runs first, then the largest totals.
class TransformNgram : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformNgram() : Transform(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformNgram>(); }
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Count sequences of N consecutive words in the selected column.");
    }

    // The words of a text: maximal runs of letters, decimal digits and apostrophes, lower-cased
    // unless case-sensitive.
    static QStringList splitWords(const QString &text, bool caseSensitive);
    // Every run of n consecutive words for n from shortest to longest, in order of the run's
    // first word; empty unless 1 <= shortest <= longest.
    static QList<QStringList> wordNgrams(const QString &text, int shortest, int longest, bool caseSensitive);
};
