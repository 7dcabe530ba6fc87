#pragma once

#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Stands in for a canvas item: it holds the table a format kind reads as its input.
class TableNode : public DataNode
{
public:
    explicit TableNode(const Dataset &dataset, int nodeId = 7) : m_dataset(dataset)
    {
        m_dataset.assignColumnIds(nodeId);
    }

    const Dataset &dataset() const override { return m_dataset; }
    int columnCount() const override { return m_dataset.columnCount(); }
    bool hasHeader() const override { return m_dataset.hasHeader(); }
    NodeStatus status() const override { return NodeStatus::UpToDate; }
    QString columnSummary(const QList<ColumnId> &ids, int) const override
    {
        return QString::number(ids.size());
    }

private:
    Dataset m_dataset;
};

// A settings file of the test's own, so that the user's store is never touched.
inline void useScratchSettings(const QTemporaryDir &folder,
                               const QString &dateFormats = QStringLiteral("yyyy-MM-dd\nd/M/yyyy"))
{
    Application::setSettings(new Settings(folder.filePath(QStringLiteral("format.ini"))));
    Application::settings()->setDateFormats(dateFormats);
}

// A headed table whose columns hold the given values top to bottom (columns may differ in
// length; short ones are padded with empty cells).
inline Dataset makeColumns(const QList<QStringList> &columns)
{
    Dataset dataset;
    int rows = 0;
    for (const QStringList &column : columns)
        rows = qMax(rows, column.size());
    dataset.setColumnCount(columns.size());
    QStringList names;
    for (int c = 0; c < columns.size(); ++c)
        names.append(QString(QChar('A' + c)));
    dataset.setHeader(names);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (const QStringList &column : columns)
            row.append(r < column.size() ? column.at(r) : QString());
        dataset.appendRow(row, true);
    }
    return dataset;
}

inline QStringList columnTexts(const Dataset &dataset, int index)
{
    QStringList values;
    for (int r = 0; r < dataset.rowCount(); ++r)
        values.append(dataset.cell(r, index));
    return values;
}

inline void setValue(Transform &transform, const char *key, const QVariant &value)
{
    Parameter *parameter = transform.parameter(QLatin1String(key));
    QVERIFY2(parameter, key);
    parameter->setValue(value);
}

// Chooses the columns at the given 0-based positions of the node's table.
inline void selectColumns(Transform &transform, const TableNode &node, const QList<int> &positions,
                          const char *key = "Columns")
{
    QList<ColumnId> ids;
    for (const int position : positions)
        ids.append(node.dataset().columnId(position));
    setValue(transform, key, ColumnId::listToVariant(ids));
}

// Runs the kind once as an item does: messages cleared, execute, then the unset-option check.
inline Dataset runKind(Transform &transform, TableNode &node)
{
    transform.clearMessages();
    Dataset result = transform.execute({&node});
    transform.checkUnsetOptions();
    return result;
}

template <typename Kind>
std::unique_ptr<Kind> makeKind(TableNode &node)
{
    auto kind = std::make_unique<Kind>();
    kind->createParameters({&node}, false);
    return kind;
}
