/*
 * Hands on the single input's table as the result, and extends the base class's keywords with its
 * own.
 */
#include "transforms/other/TransformClone.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"

QSet<QString> TransformClone::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"clones", "copy", "copies", "exact", "duplicates"})
        words.insert(QLatin1String(word));
    return words;
}

Dataset TransformClone::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    // With no input or several, the result is an empty dataset.
    if (inputs.size() != 1)
        return out;
    out = inputs.first()->dataset();
    setResultMessage(QStringLiteral("Cloned"));
    return out;
}
