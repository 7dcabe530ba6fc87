#pragma once

#include "transform/Transform.h"

#include <memory>

class QJSEngine;

// Appends a column computed per row by a user's JavaScript function body, which names columns
// as $(name) or $(number). The engine has no host objects (no file, process or network access)
// and a call that runs past the time limit is interrupted.
class TransformJavascript : public Transform
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformJavascript();
    ~TransformJavascript() override;

    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    // A clone starts with a fresh engine.
    std::unique_ptr<Transform> clone() const override;
    Dataset execute(const QList<DataNode *> &inputs) override;
    QString description() const override
    {
        return QStringLiteral("Script your own custom transform in Javascript.");
    }

    // The longest one call of the script (or its compilation) may run, in milliseconds.
    static void setTimeLimit(int milliseconds);

private:
    std::unique_ptr<QJSEngine> m_engine;
};
