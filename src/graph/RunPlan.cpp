#include "graph/RunPlan.h"

#include "graph/GraphScene.h"
#include "graph/IONode.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "graph/StackAhead.h"
#include "graph/TransformNode.h"
#include "settings/FileType.h"
#include "transform/GroupsRowsAhead.h"
#include "transform/JoinedRows.h"
#include "transform/RowPrefilter.h"
#include "transform/SelectsRowsAhead.h"
#include "transform/StacksRowsAhead.h"
#include "transform/Transform.h"

#include <QSet>

namespace {

// Asked once an item while a run is planned, so a checked cast costs nothing that shows; an item
// that only says it is a transform (a stand-in of a test) is none.
TransformNode *asTransformItem(Node *node)
{
    return node && node->type() == Node::TransformType ? dynamic_cast<TransformNode *>(node) : nullptr;
}

// An output that reads this table alone.
bool isSoleOutput(const Node *node)
{
    return node && node->type() == Node::OutputType && inputsOf(node, false).size() == 1;
}

// The source the run's walk comes to right after the input (notes, which do nothing, passed by).
Node *nextSource(const Node &input, const QList<Node *> &sources)
{
    bool passed = false;
    for (Node *item : sources) {
        if (item->type() == Node::NoteType)
            continue;
        if (passed)
            return item;
        passed = item == &input;
    }
    return nullptr;
}

// Whether the item takes the rows of the one above (its only input, connected once) grouped as
// they come: it groups them (GroupsRowsAhead) and needs a run.
bool groupsRowsOf(const TransformNode *step, const Node *above)
{
    return step && dynamic_cast<GroupsRowsAhead *>(step->transform()) && step->status() != NodeStatus::UpToDate
           && inputsOf(step, false).size() == 1 && inputsOf(step, true).first() == above;
}

// The columns of a node's result that the items below it read: what each transform below says it
// reads of it, given what is read of that transform's own result. Any other kind of item below
// (an output, a chart), a transform that does not say, and a node with nothing below read every
// column.
ColumnsRead columnsReadBelow(const Node *node, QHash<const Node *, ColumnsRead> &known)
{
    const auto found = known.constFind(node);
    if (found != known.cend())
        return found.value();
    // Until it is known, as on a graph that loops back: everything.
    known.insert(node, ColumnsRead::everything());
    const QList<Node *> consumers = outputsOf(node, false);
    ColumnsRead read = consumers.isEmpty() ? ColumnsRead::everything() : ColumnsRead::nothing();
    for (Node *consumer : consumers) {
        const TransformNode *item = asTransformItem(consumer);
        const Transform *transform = item ? item->transform() : nullptr;
        if (!transform) {
            read = ColumnsRead::everything();
            break;
        }
        // A table connected to the item twice is each of its inputs there.
        const QList<Node *> inputs = inputsOf(consumer, true);
        const ColumnsRead used = columnsReadBelow(consumer, known);
        for (int input = 0; input < inputs.size() && !read.all; ++input) {
            if (inputs.at(input) == node)
                read.add(transform->columnsRead(input, used));
        }
        if (read.all)
            break;
    }
    known.insert(node, read);
    return read;
}

// A delimited text file read by the one item below it, and not up to date: one that may send its
// rows on as it reads (as far as the graph can tell; its own rules are its read's to say).
bool isStreamedSource(const Node *node, const Node *reader)
{
    const auto *input = node && node->type() == Node::InputType ? qobject_cast<const IONode *>(node) : nullptr;
    if (!input || input->status() == NodeStatus::UpToDate || !input->isFile()
        || fileTypeFromInt(input->fileType()) != FileType::DelimitedText)
        return false;
    const QList<Node *> below = outputsOf(node, false);
    return below.size() == 1 && below.first() == reader;
}

} // namespace

// The grouping of each stack's inputs as they read, made once a run for all of them.
using StackPlans = QHash<const Node *, std::shared_ptr<StackAhead>>;

// The planner's steps, the one class that fills a ReadPlan.
class RunPlanning
{
public:
    // A stack whose inputs are each a file it alone reads, read by the run's walk in the stack's
    // order of them, then kinds down to one that groups their rows, each the one reader of the
    // table above (its only input, connected once), none up to date: its steps and grouping.
    static bool stackShape(TransformNode *stack, const QList<Node *> &sources, QList<TransformNode *> &steps,
                           TransformNode *&grouping)
    {
        if (!stack->transform() || stack->status() == NodeStatus::UpToDate)
            return false;
        const QList<Node *> inputs = inputsOf(stack, true);
        if (inputs.isEmpty() || inputsOf(stack, false).size() != inputs.size())
            return false;
        int walked = -1;
        for (const Node *input : inputs) {
            const int at = sources.indexOf(const_cast<Node *>(input));
            if (at <= walked || inputs.count(const_cast<Node *>(input)) != 1 || !isStreamedSource(input, stack))
                return false;
            walked = at;
        }
        steps = {stack};
        Node *above = stack;
        for (QList<Node *> below = outputsOf(stack, false); below.size() == 1;) {
            TransformNode *step = asTransformItem(below.first());
            if (groupsRowsOf(step, above)) {
                grouping = step;
                return true;
            }
            if (!step || step->status() == NodeStatus::UpToDate || !step->transform()
                || inputsOf(step, false).size() != 1 || inputsOf(step, true).first() != above)
                return false;
            steps.append(step);
            above = step;
            below = outputsOf(step, false);
        }
        return false;
    }

    // The input's part in its stack's grouping as read, where the stack's shape allows it.
    static bool planStacked(ReadPlan &plan, Node &input, TransformNode *stack, const QList<Node *> &sources,
                            StackPlans &stacks)
    {
        QList<TransformNode *> steps;
        TransformNode *grouping = nullptr;
        if (!stackShape(stack, sources, steps, grouping))
            return false;
        std::shared_ptr<StackAhead> &shared = stacks[stack];
        const QList<Node *> inputs = inputsOf(stack, true);
        if (!shared)
            shared = std::make_shared<StackAhead>(inputs.size());
        plan.m_stream = ReadPlan::Stream::Stacked;
        plan.m_steps = steps;
        plan.m_grouping = grouping;
        plan.m_stackAhead = shared;
        plan.m_stackedAt = inputs.indexOf(&input);
        return true;
    }

    // The join whose top the input is, written to the join's one output: the input and a second
    // table, none of them the other, and the join needing a run.
    static bool planJoin(ReadPlan &plan, Node &input, TransformNode *step)
    {
        if (!step || !dynamic_cast<JoinsRowsAhead *>(step->transform()) || step->status() == NodeStatus::UpToDate
            || inputsOf(step, false).size() != 2)
            return false;
        const QList<Node *> inputs = inputsOf(step, true);
        const QList<Node *> outputs = outputsOf(step, false);
        if (inputs.size() != 2 || inputs.first() != &input || inputs.last() == &input || outputs.size() != 1
            || !isSoleOutput(outputs.first()))
            return false;
        plan.m_stream = ReadPlan::Stream::Joined;
        plan.m_steps = {step};
        plan.m_output = outputs.first();
        plan.m_others = {inputs.last()};
        return true;
    }

    // An order whose only reader keeps its first rows: both the one reader of the table above,
    // neither up to date.
    static bool planSelection(ReadPlan &plan, Node &input, TransformNode *step)
    {
        if (!step || !dynamic_cast<SelectsRowsAhead *>(step->transform()) || step->status() == NodeStatus::UpToDate
            || inputsOf(step, false).size() != 1 || inputsOf(step, true).first() != &input)
            return false;
        const QList<Node *> below = outputsOf(step, false);
        TransformNode *keeper = below.size() == 1 ? asTransformItem(below.first()) : nullptr;
        if (!keeper || !dynamic_cast<KeepsFirstRows *>(keeper->transform()) || keeper->status() == NodeStatus::UpToDate
            || inputsOf(keeper, false).size() != 1 || inputsOf(keeper, true).first() != step)
            return false;
        plan.m_stream = ReadPlan::Stream::Selected;
        plan.m_steps = {step, keeper};
        return true;
    }

    // Kinds down to an output or to a kind that groups their rows, each the one reader of the
    // table above (its first input, connected once, every other input connected once too), none
    // up to date.
    static bool planChain(ReadPlan &plan, Node &input, Node *below)
    {
        QList<TransformNode *> steps;
        Node *output = nullptr;
        TransformNode *grouping = nullptr;
        Node *above = &input;
        for (Node *node = below;;) {
            if (node->type() == Node::OutputType) {
                output = node;
                break;
            }
            TransformNode *step = asTransformItem(node);
            // The columns of the rows made are known by position alone: a grouping kind takes
            // them once a step made them.
            if (!steps.isEmpty() && groupsRowsOf(step, above)) {
                grouping = step;
                break;
            }
            if (!step || step->status() == NodeStatus::UpToDate || !step->transform())
                return false;
            const QList<Node *> inputs = inputsOf(step, true);
            const QList<Node *> outputs = outputsOf(step, false);
            if (inputs.isEmpty() || inputs.first() != above || inputs.count(above) != 1
                || inputsOf(step, false).size() != inputs.size() || outputs.size() != 1)
                return false;
            steps.append(step);
            above = step;
            node = outputs.first();
        }
        if (steps.isEmpty() || (output && !isSoleOutput(output)))
            return false;
        plan.m_stream = ReadPlan::Stream::Chained;
        plan.m_steps = steps;
        plan.m_output = output;
        plan.m_grouping = grouping;
        for (TransformNode *step : qAsConst(steps))
            plan.m_others.append(inputsOf(step, true).mid(1));
        return true;
    }

    // How the input's rows go on: the one item reading the table decides the shape, and the
    // interfaces of its kind which way.
    static void planStream(ReadPlan &plan, Node &input, const QList<Node *> &below, const QList<Node *> &sources,
                           StackPlans *stacks)
    {
        if (below.size() != 1)
            return;
        Node *reader = below.first();
        if (reader->type() == Node::OutputType) {
            if (isSoleOutput(reader)) {
                plan.m_stream = ReadPlan::Stream::Written;
                plan.m_output = reader;
            }
            return;
        }
        TransformNode *step = asTransformItem(reader);
        if (step && dynamic_cast<GroupsRowsAhead *>(step->transform())) {
            if (groupsRowsOf(step, &input)) {
                plan.m_stream = ReadPlan::Stream::Grouped;
                plan.m_grouping = step;
            }
            return;
        }
        if (step && dynamic_cast<JoinsRowsAhead *>(step->transform())) {
            planJoin(plan, input, step);
            return;
        }
        if (planSelection(plan, input, step))
            return;
        if (step && dynamic_cast<StacksRowsAhead *>(step->transform())) {
            if (stacks)
                planStacked(plan, input, step, sources, *stacks);
            return;
        }
        planChain(plan, input, reader);
    }

    // stacks: the groupings of stacks planned so far in this run (null: one input's read alone,
    // whose stack's inputs take no part).
    static ReadPlan planRead(Node &input, const QList<Node *> &sources, bool unseenAfterRun, bool keepsTables,
                             StackPlans *stacks)
    {
        ReadPlan plan;
        plan.m_input = &input;
        plan.m_unseenAfterRun = unseenAfterRun;
        const QList<Node *> below = outputsOf(&input, false);
        for (Node *node : below) {
            TransformNode *reader = asTransformItem(node);
            if (reader && reader->transform())
                plan.m_readers.append(reader);
        }
        if (!unseenAfterRun)
            return plan;
        // Only a line of sole readers takes the table over one after the other: of several
        // readers, which reads last is known only as the run goes.
        QSet<const Node *> seen{&input};
        for (const Node *node = &input;;) {
            const QList<Node *> consumers = outputsOf(node, false);
            if (consumers.size() != 1 || seen.contains(consumers.first()))
                break;
            node = consumers.first();
            seen.insert(node);
            plan.m_soleReaders.append(const_cast<Node *>(node));
        }
        planStream(plan, input, below, sources, stacks);
        // A table read before its turn, right before the one whose turn it is: the source the run
        // walks right after that one, so that nothing the run does between the two turns may see
        // it read early (the walk's next step then finds it read, and every later one is as
        // before). A chain reads it only where it is a step's one other table.
        Node *next = keepsTables ? nextSource(input, sources) : nullptr;
        if (next && plan.m_others.contains(next)) {
            bool beside = plan.m_stream == ReadPlan::Stream::Joined;
            for (TransformNode *step : qAsConst(plan.m_steps)) {
                const QList<Node *> inputs = inputsOf(step, true);
                beside = beside || (inputs.size() == 2 && inputs.last() == next);
            }
            if (beside)
                plan.m_readFirst = next;
        }
        return plan;
    }
};

ColumnsRead ReadPlan::columnsReadBelow() const
{
    if (!m_input)
        return ColumnsRead::everything();
    QHash<const Node *, ColumnsRead> known;
    return ::columnsReadBelow(m_input, known);
}

ColumnsRead ReadPlan::stackedColumnsRead(int &firstInputId) const
{
    firstInputId = -1;
    const TransformNode *stack = m_stream == Stream::Stacked ? m_steps.value(0) : nullptr;
    const QList<Node *> inputs = stack ? inputsOf(stack, true) : QList<Node *>();
    if (inputs.isEmpty())
        return ColumnsRead::everything();
    firstInputId = inputs.first()->id();
    QHash<const Node *, ColumnsRead> known;
    return ::columnsReadBelow(stack, known);
}

int ReadPlan::cellsAddedBelow(const std::function<int(const Node *)> &makerKnows) const
{
    // Room for a great many cells would cost more than moving the rows once.
    constexpr int mostCells = 64;
    int cells = 0;
    const Node *above = m_input;
    for (const Node *node : m_soleReaders) {
        const int known = makerKnows ? makerKnows(node) : -1;
        const int added = known >= 0 ? known : node->cellsAddedInPlaceTo(above);
        if (added < 0 || added > mostCells - cells)
            break;
        cells += added;
        above = node;
    }
    return cells;
}

std::shared_ptr<const RowPrefilter> ReadPlan::rowTest(int inputId) const
{
    const TransformNode *reader = m_soleReaders.isEmpty() ? nullptr : asTransformItem(m_soleReaders.first());
    const auto *tests = reader ? dynamic_cast<const PrefiltersRows *>(reader->transform()) : nullptr;
    if (!tests)
        return nullptr;
    const int input = inputsOf(reader, true).indexOf(const_cast<Node *>(m_input));
    return tests->rowPrefilter(input, inputId);
}

std::unique_ptr<RunPlan> RunPlan::make(const GraphScene &scene, bool unseenAfterRun, bool keepsTables)
{
    auto plan = std::make_unique<RunPlan>();
    const QList<Node *> inputs = scene.nodesOfType(Node::InputType);
    // The walk's order of the sources: for a table read before its turn, and for the reads of a
    // stack's inputs, which take part in its grouping in its order.
    const QList<Node *> sources = unseenAfterRun ? scene.sourcesInRunOrder() : QList<Node *>();
    StackPlans stacks;
    for (Node *input : inputs)
        plan->m_reads.insert(input, RunPlanning::planRead(*input, sources, unseenAfterRun, keepsTables, &stacks));
    return plan;
}

ReadPlan RunPlan::planRead(const Node &input, const GraphScene *scene, bool unseenAfterRun, bool keepsTables)
{
    const QList<Node *> sources =
        scene && unseenAfterRun && keepsTables ? scene->sourcesInRunOrder() : QList<Node *>();
    return RunPlanning::planRead(const_cast<Node &>(input), sources, unseenAfterRun, keepsTables, nullptr);
}

const ReadPlan &RunPlan::forInput(const Node *input) const
{
    static const ReadPlan none;
    const auto found = m_reads.constFind(input);
    return found == m_reads.cend() ? none : found.value();
}
