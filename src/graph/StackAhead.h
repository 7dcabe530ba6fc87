#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class GroupAhead;
class Node;
class RowMaker;
class StackedRows;
class TransformNode;

// The rows of a stack's inputs grouped as each of them reads, for a run after which nobody looks
// at the tables: the inputs, each read by the stack alone, are read one after the other in the
// stack's order, and each one's rows are placed in the stacked table's columns as the stack
// places them (StackedRows), made by the kinds between the stack and the kind that groups (each
// making a row of one row) and added to one grouping (GroupAhead) over all of them. The stacked
// table is never held. Once the last input is read, the stack and the kinds between are handed
// their makers (their runs over the tables' headers then report what they made), and the
// grouping kind the groups.
//
// The run's plan makes one for the inputs of such a stack (ReadPlan::stackAhead), and each input's
// pipeline (RunPipeline) takes part in it in turn. Where a read cannot (its input cannot send its
// rows on, it comes out of turn, its names would add a column to the stacked table, it gives up
// as it reads), the stack is declined: the groups go, and the inputs whose rows went there read
// their tables again, whole, before the stack runs as usual.
class StackAhead
{
public:
    // The stack's maker first, then each kind's below it, with its item.
    using Makers = std::vector<std::pair<TransformNode *, std::shared_ptr<RowMaker>>>;

    explicit StackAhead(int inputs);
    ~StackAhead();
    StackAhead(const StackAhead &) = delete;
    StackAhead &operator=(const StackAhead &) = delete;

    // Whether the read of the input at that place in the stack's order may send its rows here:
    // nothing declined, every read before it done and none after.
    bool takesRead(int place) const { return !m_declined && place == m_readsDone; }
    bool isDeclined() const { return m_declined; }
    bool isLastRead(int place) const { return place == m_inputs - 1; }

    // The first read starts the grouping, whose chain is made of the makers, for the grouping
    // kind's item.
    void start(std::unique_ptr<GroupAhead> groups, std::shared_ptr<StackedRows> stacked, Makers makers,
               TransformNode *groupingItem);
    GroupAhead *groups() const { return m_groups.get(); }
    // Every read after the first: its rows go on to the same groups once the stack has placed its
    // columns.
    void continueWith(std::function<bool(const QStringList &first)> isHeader, bool sureHeader);

    // The columns of the next input to read that go under the stacked columns flagged in used,
    // told by its first row (StackedRows::columnsOfNext); false where that row cannot tell, or
    // the stack has not started.
    bool columnsOfNext(const QStringList &first, const std::vector<char> &used, int allBelowWidth,
                       std::vector<char> &read) const;

    // The input's read is done, its rows taken; after the last, each item below is handed what
    // it made.
    void readDone(Node *input);
    // Gives up: the groups go, and every item below gets its usual run.
    void decline();
    // Once declined: the inputs whose rows went to the groups, to be read again (asked once).
    QList<Node *> takeInputsToReadAgain();
    // The items below have run: what was handed to them and not taken goes.
    void end();

private:
    const int m_inputs;
    int m_readsDone = 0;
    bool m_declined = false;
    std::unique_ptr<GroupAhead> m_groups;
    std::shared_ptr<StackedRows> m_stacked;
    Makers m_makers;
    TransformNode *m_groupingItem = nullptr;
    QList<Node *> m_taken;
    QList<Node *> m_toReadAgain;
};
