/*
 * Links a node to its parent on construction or through setParent, and unlinks it on destruction,
 * which frees its subtree too. Paths recurse to the root before adding a name, so names run from
 * the root down and unnamed nodes leave no gap. A walker can take the children over and delete
 * them one by one.
 */
#include "io/TreeNode.h"

#include "io/InputText.h"

#include <QStringList>

thread_local qint64 TreeNode::treeNodeCount = 0;

TreeNode::TreeNode(TreeNode *parent, const QString &name, const QString &value, int kind)
    : m_serial(treeNodeCount++), m_name(name), m_value(value), m_kind(kind), m_parent(parent)
{
    if (m_parent)
        m_parent->m_children.append(this);
}

TreeNode::~TreeNode()
{
    if (m_parent) {
        m_parent->m_children.removeAll(this);
        m_parent = nullptr;
    }
    // Children are freed iteratively from the last one, so a child never searches the list.
    while (!m_children.isEmpty()) {
        TreeNode *child = m_children.takeLast();
        child->m_parent = nullptr;
        delete child;
    }
    // Freeing lowers the next serial: after 0, 1 and 2, one deletion makes the next node 2 again.
    --treeNodeCount;
}

int TreeNode::depth() const
{
    int d = 0;
    for (const TreeNode *node = m_parent; node; node = node->m_parent)
        ++d;
    return d;
}

void TreeNode::appendPath(QStringList &out) const
{
    if (m_parent)
        m_parent->appendPath(out);
    if (!m_name.isEmpty())
        out.append(m_name);
}

QStringList TreeNode::path() const
{
    QStringList out;
    appendPath(out);
    return out;
}

void TreeNode::appendJsonPath(QStringList &out, int depth) const
{
    // The root and its children add no name; a depth 3 node below one of kind 5 gives only its
    // own.
    if (depth <= 1)
        return;
    if (depth == 2 && m_kind == 5)
        return;
    m_parent->appendJsonPath(out, depth - 1);
    if (!m_name.isEmpty())
        out.append(m_name);
}

QStringList TreeNode::jsonPath() const
{
    QStringList out;
    appendJsonPath(out, depth());
    return out;
}

void TreeNode::setParent(TreeNode *parent)
{
    m_parent = parent;
    if (m_parent)
        m_parent->m_children.append(this);
}

QList<TreeNode *> TreeNode::takeChildren()
{
    // The children taken still point here, so delete them or give them another parent before this
    // node goes.
    QList<TreeNode *> out;
    constexpr int manyChildren = 4096;
    if (m_children.size() < manyChildren) {
        out.swap(m_children);
        return out;
    }
    out.reserve(m_children.size());
    for (TreeNode *child : qAsConst(m_children))
        out.append(child);
    m_children = QList<TreeNode *>();
    return out;
}

void TreeNode::settleValue()
{
    if (!InputText::shareCommon(m_value))
        m_value.squeeze();
}
