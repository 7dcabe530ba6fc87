#pragma once

#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStringList>
#include <QtTest>

#include <memory>

// A stand-in for a canvas item: it holds the table a row kind reads as its input.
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

// Gives the test its own settings file, so that date formats are known and the user's store
// is never touched.
inline void useScratchSettings(const QTemporaryDir &folder,
                               const QString &dateFormats = QStringLiteral("yyyy-MM-dd\nd/M/yyyy"))
{
    Application::setSettings(new Settings(folder.filePath(QStringLiteral("row.ini"))));
    Application::settings()->setDateFormats(dateFormats);
}

// A table from rows of comma-separated cells; the first line is the header when headed.
inline Dataset makeTable(const QStringList &lines, bool headed = true)
{
    Dataset dataset;
    int columns = 0;
    for (const QString &line : lines)
        columns = qMax(columns, line.split(QLatin1Char(',')).size());
    dataset.setColumnCount(columns);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char(','));
        if (i == 0 && headed)
            dataset.setHeader(cells);
        else
            dataset.appendRow(cells, true);
    }
    return dataset;
}

// One column of a table, top to bottom.
inline QStringList columnTexts(const Dataset &dataset, int index)
{
    QStringList values;
    for (int r = 0; r < dataset.rowCount(); ++r)
        values.append(dataset.cell(r, index));
    return values;
}

// Every row joined by commas, for compact comparisons.
inline QStringList rowTexts(const Dataset &dataset)
{
    QStringList lines;
    for (int r = 0; r < dataset.rowCount(); ++r)
        lines.append(dataset.row(r).join(QLatin1Char(',')));
    return lines;
}

inline void setValue(Transform &transform, const char *key, const QVariant &value)
{
    Parameter *parameter = transform.parameter(QLatin1String(key));
    QVERIFY2(parameter, key);
    parameter->setValue(value);
}

// Selects the column named name of the node's table in a Column parameter.
inline void setColumn(Transform &transform, const char *key, const TableNode &node,
                      const QString &name)
{
    const int index = node.dataset().columnNames().indexOf(name);
    QVERIFY2(index >= 0, qPrintable(name));
    setValue(transform, key, node.dataset().columnId(index).toVariant());
}

inline QVariant columnIdList(const TableNode &node, const QStringList &names)
{
    QList<ColumnId> ids;
    for (const QString &name : names)
        ids.append(node.dataset().columnId(node.dataset().columnNames().indexOf(name)));
    return ColumnId::listToVariant(ids);
}

// Runs the kind once, as an item does: messages cleared, execute, then the unset-option check.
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

