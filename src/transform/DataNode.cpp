#include "transform/DataNode.h"

#include "data/Dataset.h"

Dataset DataNode::takeDataset()
{
    return dataset();
}

Dataset DataNode::takeOffered(Dataset &table)
{
    Dataset taken = table;
    if (!m_datasetOffered)
        return taken;
    m_datasetOffered = false;
    // The columns stay for the options that name them; the rows go with the table, so that the
    // taker holds the only reference to them.
    table.setRows(Dataset::Rows());
    return taken;
}

InputTable::InputTable(DataNode *node, bool mayTake)
{
    if (node && mayTake && node->offersDataset()) {
        m_taken = std::make_unique<Dataset>(node->takeDataset());
        m_table = m_taken.get();
    } else {
        static const Dataset none;
        m_table = node ? &node->dataset() : &none;
    }
}

InputTable::~InputTable() = default;

QList<QStringList> InputTable::takeRows()
{
    if (!m_taken)
        return {};
    Dataset::Rows rows = m_taken->rows();
    m_taken->setRows(Dataset::Rows());
    return rows;
}
