#pragma once

#include <QList>
#include <QString>

#include <type_traits>

// A node of the generic tree through which hierarchical data (JSON, XML) passes on its way to and
// from tables. A node owns its children; destroying a root frees the whole tree. Nodes are made
// and destroyed by the thousand per read, so the class stays small and free of virtuals.
class TreeNode
{
public:
    TreeNode(TreeNode *parent, const QString &name, const QString &value, int kind);
    ~TreeNode();
    TreeNode(const TreeNode &) = delete;
    TreeNode &operator=(const TreeNode &) = delete;

    // The count of live nodes of the thread; each new node takes the current count as its serial.
    // Readers reset it to 0 when they start, so serials number the nodes of one read (or of one
    // part of it, read on a thread of its own).
    static thread_local qint64 treeNodeCount;

    qint64 serial() const { return m_serial; }
    const QString &name() const { return m_name; }
    const QString &value() const { return m_value; }
    int kind() const { return m_kind; }
    TreeNode *parent() const { return m_parent; }

    void setName(const QString &name) { m_name = name; }
    void setValue(const QString &value) { m_value = value; }
    void appendValue(const QString &text) { m_value += text; }
    // Once the value is whole: the shared text of a common value (InputText::shareCommon), or the
    // value's characters without room beyond them.
    void settleValue();

    QList<TreeNode *> children() const { return m_children; }
    // Read-only view of the children for the hot loops that must not copy the list.
    const QList<TreeNode *> &childList() const { return m_children; }
    bool hasChildren() const { return !m_children.isEmpty(); }
    bool hasParent() const { return m_parent != nullptr; }
    int depth() const;
    QStringList path() const;
    QStringList jsonPath() const;

    // Only for nodes without a parent: the former parent's list is not touched.
    void setParent(TreeNode *parent);
    // The children, no longer this node's. A list of many is handed out at its size: grown one
    // child at a time it holds room for up to twice as many, which would stand beside the table
    // the walk of them makes.
    QList<TreeNode *> takeChildren();

private:
    void appendPath(QStringList &out) const;
    void appendJsonPath(QStringList &out, int depth) const;

    qint64 m_serial;
    QString m_name;
    QString m_value;
    int m_kind;
    TreeNode *m_parent = nullptr;
    QList<TreeNode *> m_children;
};

// A record of a million attributes or children holds a node for each until it is flattened.
static_assert(sizeof(void *) != 8 || sizeof(TreeNode) <= 48, "a tree node stays within 48 bytes");

// For code that walks a tree and either leaves it (Node is const TreeNode) or lets it go as it
// walks (Node is TreeNode, so that a large tree is never held whole beside what is made of it):
// the children to visit, taken from a tree that goes, and each child let go once visited.
template <typename Node>
QList<TreeNode *> childrenToVisit(Node *node)
{
    if constexpr (std::is_const<Node>::value)
        return node->childList();
    else
        return node->takeChildren();
}

template <typename Node>
void visited(Node *child)
{
    if constexpr (!std::is_const<Node>::value)
        delete child;
}
