/*
 * Carries one grouping across several reads and hands its outcome to the items that would have
 * computed it. The first read calls start, later ones continueWith, and each reports through
 * readDone; the last report passes on makers and groups. Both decline and end withdraw what was
 * handed over and drop the shared state, after which the null m_groups keeps readDone from handing
 * out anything.
 */
#include "graph/StackAhead.h"

#include "graph/GroupAhead.h"
#include "graph/TransformNode.h"
#include "transform/MadeWhileRead.h"
#include "transform/StacksRowsAhead.h"
#include "transform/Transform.h"

StackAhead::StackAhead(int inputs) : m_inputs(inputs) {}

// The items below were handed their part by the last read's pipeline, which takes it back as it
// ends: the plan, which may outlive the items, touches none of them here.
StackAhead::~StackAhead() = default;

void StackAhead::start(std::unique_ptr<GroupAhead> groups, std::shared_ptr<StackedRows> stacked, Makers makers,
                       TransformNode *groupingItem)
{
    m_groups = std::move(groups);
    m_stacked = std::move(stacked);
    m_makers = std::move(makers);
    m_groupingItem = groupingItem;
}

void StackAhead::continueWith(std::function<bool(const QStringList &)> isHeader, bool sureHeader)
{
    // The callback holds its own reference, so it stays valid after end() resets m_stacked.
    const std::shared_ptr<StackedRows> stacked = m_stacked;
    m_groups->continueWith(std::move(isHeader), sureHeader,
                           [stacked](const QStringList &names) { return stacked->placeNext(names); });
}

bool StackAhead::columnsOfNext(const QStringList &first, const std::vector<char> &used, int allBelowWidth,
                               std::vector<char> &read) const
{
    return m_stacked && m_stacked->columnsOfNext(first, used, allBelowWidth, read);
}

void StackAhead::readDone(Node *input)
{
    m_taken.append(input);
    ++m_readsDone;
    // With three inputs, the first two calls only record the input and the third goes on to the
    // handover.
    if (m_readsDone < m_inputs || !m_groups)
        return;
    for (const auto &made : m_makers) {
        made.first->madeWhileRead().maker = made.second;
        made.first->madeWhileRead().rows = made.second->rowsMade();
    }
    if (m_groupingItem) {
        m_groupingItem->madeWhileRead().groups = m_groups->groups();
        m_groupingItem->madeWhileRead().grouping = m_groups->grouping();
    }
}

void StackAhead::decline()
{
    // A second pass would overwrite m_toReadAgain with the m_taken list emptied by the first.
    if (m_declined)
        return;
    m_declined = true;
    m_toReadAgain = m_taken;
    m_taken.clear();
    end();
}

QList<Node *> StackAhead::takeInputsToReadAgain()
{
    return std::exchange(m_toReadAgain, QList<Node *>());
}

void StackAhead::end()
{
    // The items are told before the pointers to them are cleared; a repeated call then finds none
    // left to tell.
    if (m_groupingItem)
        m_groupingItem->madeWhileRead().runServed();
    for (const auto &made : m_makers)
        made.first->madeWhileRead().runServed();
    m_groupingItem = nullptr;
    m_makers.clear();
    m_stacked.reset();
    m_groups.reset();
}
