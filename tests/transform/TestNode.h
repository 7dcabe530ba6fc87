/*
 * Gives transform tests a node and a table without a canvas. TestNode answers the DataNode queries
 * from a Dataset it holds, and tests change that table, the status and the header flag directly
 * between calls. makeDataset builds such tables from string lists.
 */
#pragma once

#include "data/ColumnId.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"

#include <QStringList>

#include <algorithm>

// A stand-in for a canvas item: a table, a status and a header flag.
class TestNode : public DataNode
{
public:
    TestNode() = default;
    // The header flag is copied once; later changes through data() do not alter it, so call
    // setHasHeader as well.
    explicit TestNode(const Dataset &data) : m_dataset(data), m_hasHeader(data.hasHeader()) {}

    const Dataset &dataset() const override { return m_dataset; }
    int columnCount() const override { return m_dataset.columnCount(); }
    bool hasHeader() const override { return m_hasHeader; }
    NodeStatus status() const override { return NodeStatus(m_status); }
    // Ids not in the table are skipped and not counted. Names follow table order, not the order of
    // ids: positions 2 and 0 with maxNames 1 give "2 columns (A,...)" if the first column is A.
    QString columnSummary(const QList<ColumnId> &ids, int maxNames) const override
    {
        QList<int> positions;
        for (const ColumnId &id : ids) {
            const ColumnIndex index = m_dataset.indexOfColumnId(id);
            if (index.isValid())
                positions.append(index.value());
        }
        std::sort(positions.begin(), positions.end());
        QStringList names;
        for (int position : positions) {
            if (names.size() >= maxNames) {
                names.append(QStringLiteral("..."));
                break;
            }
            names.append(m_dataset.columnName(ColumnIndex(position)));
        }
        QString text = QStringLiteral("%1 %2").arg(positions.size()).arg(
            positions.size() == 1 ? QStringLiteral("column") : QStringLiteral("columns"));
        if (!names.isEmpty())
            text += QStringLiteral(" (%1)").arg(names.join(QLatin1Char(',')));
        return text;
    }

    Dataset &data() { return m_dataset; }
    void setStatus(int status) { m_status = status; }
    void setHasHeader(bool on) { m_hasHeader = on; }

private:
    Dataset m_dataset;
    bool m_hasHeader = false;
    int m_status = DataNode::UpToDate;
};

// A table with the given header (none when empty) and rows, its columns numbered for nodeId.
inline Dataset makeDataset(const QStringList &header, const QList<QStringList> &rows, int nodeId = 1)
{
    Dataset dataset;
    // The widest of header and rows sets the width: a header of two and a row of three give three
    // columns.
    int columns = header.size();
    for (const QStringList &row : rows)
        columns = std::max(columns, int(row.size()));
    dataset.setColumnCount(columns);
    if (!header.isEmpty())
        dataset.setHeader(header);
    for (const QStringList &row : rows)
        dataset.appendRow(row, true);
    // Ids are assigned last, once the columns exist.
    dataset.assignColumnIds(nodeId);
    return dataset;
}
