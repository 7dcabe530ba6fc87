/*
 * Builds small tables for merge tests, offers them as inputs and runs a transform on them without
 * a canvas. A test makes a Dataset with makeTable, wraps it in a TableNode, passes node pointers
 * to makeKind, sets options with setValue and setColumn, then calls runKind and reads the result
 * back with rowTexts or columnTexts. makeKind has to come before the setters, which look up the
 * parameters that createParameters makes. useScratchSettings belongs at the start of a test
 * program, since it replaces the application-wide settings.
 */
#pragma once

#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A stand-in for a canvas item: a table with an id, a name and a height on the canvas.
class TableNode : public DataNode
{
public:
    TableNode(const Dataset &dataset, int nodeId, double y = 0.0)
        : m_dataset(dataset), m_id(nodeId), m_y(y)
    {
        // The ids are given to the node's own copy, and setColumn later stores one of them as the
        // chosen column.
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
    QString compactSizeText() const override
    {
        return QStringLiteral("%1 cols x %2 rows").arg(m_dataset.columnCount()).arg(m_dataset.rowCount());
    }
    double canvasY() const override { return m_y; }
    void setCanvasY(double y) { m_y = y; }

private:
    Dataset m_dataset;
    int m_id;
    double m_y;
};

// Settings of the test's own, so the user's store is never touched.
inline void useScratchSettings(const QTemporaryDir &folder)
{
    Application::setSettings(new Settings(folder.filePath(QStringLiteral("merge.ini"))));
    Application::settings()->setDateFormats(QStringLiteral("yyyy-MM-dd\nd/M/yyyy"));
}

// A table from comma-separated lines; the first line is the header when headed.
inline Dataset makeTable(const QStringList &lines, bool headed = true)
{
    Dataset dataset;
    int columns = 0;
    // The widest line sets the column count: "k,v" and "a" give two columns.
    for (const QString &line : lines)
        columns = qMax(columns, line.split(QLatin1Char(',')).size());
    dataset.setColumnCount(columns);
    for (int i = 0; i < lines.size(); ++i) {
        // No quoting is understood, so a cell can't hold a comma. Empty parts are kept, and
        // "A,,b3" gives three cells.
        const QStringList cells = lines.at(i).split(QLatin1Char(','));
        if (i == 0 && headed)
            dataset.setHeader(cells);
        else
            dataset.appendRow(cells, true);
    }
    return dataset;
}

inline QStringList rowTexts(const Dataset &dataset)
{
    QStringList lines;
    for (int r = 0; r < dataset.rowCount(); ++r)
        lines.append(dataset.row(RowIndex(r)).join(QLatin1Char(',')));
    return lines;
}

inline QStringList columnTexts(const Dataset &dataset, int column)
{
    QStringList values;
    for (int r = 0; r < dataset.rowCount(); ++r)
        values.append(dataset.cell(RowIndex(r), ColumnIndex(column)));
    return values;
}

inline void setValue(Transform &transform, const char *key, const QVariant &value)
{
    Parameter *parameter = transform.parameter(QLatin1String(key));
    // A failed check returns from this helper only; the calling test goes on, already marked as
    // failed.
    QVERIFY2(parameter, key);
    parameter->setValue(value);
}

// Chooses the column with this header name of the parameter's own input.
inline void setColumn(Transform &transform, const char *key, const QString &name)
{
    Parameter *parameter = transform.parameter(QLatin1String(key));
    QVERIFY2(parameter && parameter->columnSource(), key);
    const Dataset &dataset = parameter->columnSource()->dataset();
    // The first match wins when a header name repeats, and a missing name gives -1.
    const int index = dataset.columnNames().indexOf(name);
    QVERIFY2(index >= 0, qPrintable(name));
    parameter->setValue(dataset.columnId(ColumnIndex(index)).toVariant());
}

// Runs the kind as an item does: messages cleared, execute, then the unset-option check.
inline Dataset runKind(Transform &transform, const QList<DataNode *> &inputs)
{
    transform.clearMessages();
    Dataset result = transform.execute(inputs);
    transform.checkUnsetOptions();
    return result;
}

inline int distinctIds(const Dataset &dataset)
{
    // Kept in a variable so that both iterators below belong to one list.
    const QList<ColumnId> ids = dataset.columnIds();
    return QSet<ColumnId>(ids.begin(), ids.end()).size();
}

template <typename Kind>
std::unique_ptr<Kind> makeKind(const QList<DataNode *> &inputs)
{
    auto kind = std::make_unique<Kind>();
    kind->createParameters(inputs, false);
    return kind;
}
