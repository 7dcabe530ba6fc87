/*
 * Has no execute of its own: it plugs into MadeOfRows by overriding maker(), which hands back a
 * shared RowMaker, while createParameters sets up the options.
 */
#pragma once

#include "transforms/support/MadeOfRows.h"

// Adds a named column holding one fixed text in every row.
class TransformNewCol : public MadeOfRows
{
    Q_OBJECT
public:
    static const TransformInfo info;
    TransformNewCol() : MadeOfRows(info) {}
    QSet<QString> keywords() const override;
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override;
    std::unique_ptr<Transform> clone() const override { return cloneAs<TransformNewCol>(); }
    QString description() const override
    {
        return QStringLiteral("Add a new column filled with a specified value.");
    }

private:
    // Only declared here, so code including this header does not depend on its layout.
    class Rows;

protected:
    std::shared_ptr<RowMaker> maker() const override;
};
