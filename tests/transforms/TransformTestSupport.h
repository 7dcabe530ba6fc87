#pragma once

#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include "TableRows.h"

#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include "TableRows.h"

// A stand-in for a canvas item: a table with an id, a name and a height on the canvas, which a
// kind reads as one of its inputs.
class TableNode : public DataNode
{
public:
    explicit TableNode(const Dataset &dataset, int nodeId = 7, double y = 0.0)
        : m_dataset(dataset), m_id(nodeId), m_y(y)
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
    int id() const override { return m_id; }
    QString defaultName() const override { return QStringLiteral("in%1.csv").arg(m_id); }
    QString shortSizeText() const override
    {
        return QStringLiteral("%1 cols x %2 rows").arg(m_dataset.columnCount()).arg(m_dataset.rowCount());
    }
    double canvasY() const override { return m_y; }
    void setCanvasY(double y) { m_y = y; }
    // An offered table (setDatasetOffered) goes to the next kind that takes it.
    Dataset takeDataset() override { return takeOffered(m_dataset); }

private:
    Dataset m_dataset;
    int m_id;
    double m_y;
};

// Gives the test its own settings file, so that date formats are known and the user's store
// is never touched.
inline void useScratchSettings(const QTemporaryDir &folder,
                               const QString &dateFormats = QStringLiteral("yyyy-MM-dd\nd/M/yyyy"))
{
    Settings::setCurrent(new Settings(folder.filePath(QStringLiteral("transform.ini"))));
    Settings::current()->setDateFormats(dateFormats);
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

// A headed table (columns named A, B, ...) whose columns hold the given values top to bottom;
// short columns are padded with empty cells.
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

// Every row joined by commas, for compact comparisons.
inline QStringList rowTexts(const Dataset &dataset)
{
    QStringList lines;
    for (int r = 0; r < dataset.rowCount(); ++r)
        lines.append(rowTexts(dataset, RowIndex(r)).join(QLatin1Char(',')));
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

// Chooses the column with this header name of the parameter's own input.
inline void setColumn(Transform &transform, const char *key, const QString &name)
{
    Parameter *parameter = transform.parameter(QLatin1String(key));
    QVERIFY2(parameter && parameter->columnSource(), key);
    const Dataset &dataset = parameter->columnSource()->dataset();
    const int index = dataset.columnNames().indexOf(name);
    QVERIFY2(index >= 0, qPrintable(name));
    parameter->setValue(dataset.columnId(ColumnIndex(index)).toVariant());
}

inline QVariant columnIdList(const TableNode &node, const QStringList &names)
{
    QList<ColumnId> ids;
    for (const QString &name : names)
        ids.append(node.dataset().columnId(node.dataset().columnNames().indexOf(name)));
    return ColumnId::listToVariant(ids);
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

// Where a cell's text is held, so that cells holding one text rather than two equal ones have one
// key: the place in the table's store (or the slot's own value).
inline const void *cellStorage(const Dataset &dataset, int row, int column)
{
    return cellView(dataset, RowIndex(row), ColumnIndex(column)).storageKey();
}

// Runs the kind once, as an item does: messages cleared, execute, then the unset-option check.
inline Dataset runKind(Transform &transform, const QList<DataNode *> &inputs)
{
    transform.clearMessages();
    Dataset result = transform.execute(inputs);
    transform.checkUnsetOptions();
    return result;
}

inline Dataset runKind(Transform &transform, TableNode &node)
{
    return runKind(transform, QList<DataNode *>{&node});
}

template <typename Kind>
std::unique_ptr<Kind> makeKind(const QList<DataNode *> &inputs)
{
    auto kind = std::make_unique<Kind>();
    kind->createParameters(inputs, false);
    return kind;
}

template <typename Kind>
std::unique_ptr<Kind> makeKind(TableNode &node)
{
    return makeKind<Kind>(QList<DataNode *>{&node});
}

// How many different column ids a table holds.
inline int distinctIds(const Dataset &dataset)
{
    const QList<ColumnId> ids = dataset.columnIds();
    return QSet<ColumnId>(ids.begin(), ids.end()).size();
}
