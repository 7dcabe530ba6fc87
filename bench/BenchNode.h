#pragma once

#include "data/Dataset.h"
#include "transform/DataNode.h"

#include <utility>

// Stands in for a canvas item holding the benchmark table a kind reads.
class BenchNode : public DataNode
{
public:
    explicit BenchNode(Dataset dataset, int nodeId = 1) : m_dataset(std::move(dataset)), m_id(nodeId)
    {
        m_dataset.assignColumnIds(nodeId);
    }
    const Dataset &dataset() const override { return m_dataset; }
    int columnCount() const override { return m_dataset.columnCount(); }
    bool hasHeader() const override { return m_dataset.hasHeader(); }
    NodeStatus status() const override { return NodeStatus::UpToDate; }
    QString columnSummary(const QList<ColumnId> &, int) const override { return QString(); }
    int id() const override { return m_id; }
    // An offered table (setDatasetOffered) goes to the next kind that takes it.
    Dataset takeDataset() override { return takeOffered(m_dataset); }

private:
    Dataset m_dataset;
    int m_id;
};

inline ColumnId idOf(const BenchNode &node, const char *name)
{
    return node.dataset().columnId(node.dataset().columnNames().indexOf(QLatin1String(name)));
}
