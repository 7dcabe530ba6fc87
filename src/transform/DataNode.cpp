#include "transform/DataNode.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"

#include <exception>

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
    setRowList(table, RowList());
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

InputTable::~InputTable()
{
    // A kind that took its input's table over often leaves most of its rows behind (those it did
    // not keep or move): they are freed here, by ranges on the cores, rather than row after row.
    if (m_taken && m_taken->hasRows() && std::uncaught_exceptions() == 0) {
        RowList rows = takeRows();
        rows.removeRows(0, rows.size());
    }
}

RowList InputTable::takeRows()
{
    if (!m_taken)
        return RowList();
    return takeRowList(*m_taken);
}
