#include "graph/RunPipeline.h"

#include "graph/FirstPass.h"
#include "graph/GroupAhead.h"
#include "graph/IONode.h"
#include "graph/SelectAhead.h"
#include "graph/StackAhead.h"
#include "graph/TransformNode.h"
#include "settings/FileType.h"
#include "transform/GroupsRowsAhead.h"
#include "transform/JoinedRows.h"
#include "transform/MadeWhileRead.h"
#include "transform/RowChain.h"
#include "transform/RowMaker.h"
#include "transform/SelectsRowsAhead.h"
#include "transform/StacksRowsAhead.h"
#include "transform/Transform.h"

#include <QFileInfo>

namespace {

// Positions beyond this are not tracked one by one: a text that wide is read whole.
constexpr int widestPrunedTable = 1 << 16;

// A table of a few thousand rows, read from a delimited file: reading it before its turn takes a
// time nobody sees.
bool smallEnoughToReadFirst(const Node *node)
{
    constexpr qint64 mostBytes = qint64(4) << 20;
    const auto *input = node && node->type() == Node::InputType ? qobject_cast<const IONode *>(node) : nullptr;
    if (!input || !input->scene() || !input->isFile() || fileTypeFromInt(input->fileType()) != FileType::DelimitedText)
        return false;
    const QFileInfo file(input->path());
    return file.isFile() && file.size() <= mostBytes;
}

GroupsRowsAhead *groupingKind(const TransformNode *item)
{
    return item ? dynamic_cast<GroupsRowsAhead *>(item->transform()) : nullptr;
}

WritesAhead *writerOf(Node *output)
{
    return dynamic_cast<WritesAhead *>(output);
}

} // namespace

// What a chain's rows go to, opened once the first pass is done; and the kind that learns of it.
class RunPipeline::ChainToOpen
{
public:
    std::unique_ptr<RowChain> rows;
    // The grouping at the chain's end (null: none), or else the output.
    GroupsRowsAhead *grouped = nullptr;
    RowGrouping grouping;
    WritesAhead *output = nullptr;
    // The maker that learns of the first pass (null: none).
    std::shared_ptr<RowMaker> learner;
    // Or the place in the chain of the kind whose start wants cells the first pass finds.
    size_t wanting = size_t(-1);
};

RunPipeline::RunPipeline(ReadPlan plan, Node &input) : m_plan(std::move(plan)), m_input(input) {}

RunPipeline::~RunPipeline()
{
    end();
}

void RunPipeline::prepare(const InputRules &rules)
{
    m_isHeader = rules.isHeader;
    m_inputId = rules.inputId;
    // A run after which nothing looks at the table (a batch run lets it go once the items below
    // have run; a console run's scene is never shown) may leave out the columns none of them
    // reads. A table that stays to be looked at is read whole.
    const bool unseenAfterRun = m_plan.unseenAfterRun();
    if (unseenAfterRun && !rules.readsEveryColumn)
        settleColumnsRead(rules.inputId);
    if (!unseenAfterRun || !rules.rowsAsRead) {
        declineStacked();
        return;
    }
    // Its rows may be made with room for the cells the kinds below add in place, where the
    // input's own rules leave the rows as read.
    m_rowRoom = m_plan.cellsAddedBelow();
    // Such a run may also leave out, as they are read, rows that the one transform reading the
    // table is sure to drop, where the input's own rules see no row but the header (the schema
    // check, the removal of empty columns and the meta information, which may count the rows,
    // see them all).
    m_rowTest = m_plan.rowTest(rules.inputId);
    // And where the plan sends the rows on (an output alone reading the table and running right
    // after it, kinds making rows of rows, a grouping, a join), they go as they are read, so that
    // the table is never held whole.
    if (!rules.canStream) {
        declineStacked();
        return;
    }
    switch (m_plan.stream()) {
    case ReadPlan::Stream::None:
        return;
    case ReadPlan::Stream::Written:
        startWritten();
        return;
    case ReadPlan::Stream::Grouped:
        startGrouped();
        return;
    case ReadPlan::Stream::Chained:
        // The first row of a table without a header would stay with the read and be made too.
        if (!rules.noHeader)
            startChained();
        return;
    case ReadPlan::Stream::Joined:
        startJoined();
        return;
    case ReadPlan::Stream::Selected:
        // The selection is typed by the rows after the header.
        if (!rules.noHeader)
            startSelected();
        return;
    case ReadPlan::Stream::Stacked:
        startStacked(rules);
        return;
    }
}

void RunPipeline::settleColumnsRead(int inputId)
{
    m_allReadBelowWidth = 0;
    const ColumnsRead read = m_plan.columnsReadBelow();
    if (columnsFlagged(read, inputId, m_columnsRead))
        m_allReadBelowWidth = read.allBelowWidth;
}

bool RunPipeline::columnsFlagged(const ColumnsRead &read, int inputId, std::vector<char> &flags)
{
    flags.clear();
    if (read.all || read.allBelowWidth > widestPrunedTable)
        return false;
    // The input numbers its columns by position: its column n is (its id, n).
    QList<int> numbers = read.numbers.values();
    for (const ColumnId &column : read.ids) {
        if (column.id() == inputId)
            numbers.append(column.serial() > uint(widestPrunedTable) ? widestPrunedTable + 1 : int(column.serial()));
    }
    for (int number : numbers) {
        if (number > widestPrunedTable) {
            flags.clear();
            return false;
        }
        if (number < 1)
            continue;
        if (size_t(number) > flags.size())
            flags.resize(size_t(number), 0);
        flags[size_t(number) - 1] = 1;
    }
    // An empty list would read as "every column": flag none, but one past the end.
    if (flags.empty())
        flags.push_back(0);
    return true;
}

void RunPipeline::startWritten()
{
    WritesAhead *output = writerOf(m_plan.output());
    if (!output || !output->canWriteAhead())
        return;
    m_file = output->startWriteAhead(m_isHeader, nullptr, nullptr);
    if (m_file)
        m_fileOutput = output;
}

bool RunPipeline::readOthersFirst()
{
    Node *first = m_plan.readFirst();
    if (first && first->status() != NodeStatus::UpToDate && smallEnoughToReadFirst(first))
        first->process(false, false);
    for (const Node *other : m_plan.others()) {
        if (other->status() != NodeStatus::UpToDate)
            return false;
    }
    return !m_input.isRunStopped();
}

void RunPipeline::startJoined()
{
    TransformNode *step = m_plan.steps().value(0);
    auto *join = step ? dynamic_cast<JoinsRowsAhead *>(step->transform()) : nullptr;
    WritesAhead *output = writerOf(m_plan.output());
    if (!join || !output || m_plan.others().size() != 1 || !join->joinsTopRowByRow(&m_input)
        || !output->canWriteAhead())
        return;
    // Each top row's result rows need the whole bottom table.
    Node *bottom = m_plan.others().first();
    std::unique_ptr<JoinedRows> joined = readOthersFirst() ? join->rowsJoinedAhead(&m_input, bottom) : nullptr;
    if (!joined)
        return;
    const std::pair<int, int> keys(joined->topKey(), joined->bottomKey());
    m_file = output->startWriteAhead(m_isHeader, nullptr, std::move(joined));
    if (!m_file)
        return;
    m_fileOutput = output;
    m_joinItem = step;
    m_joinKeys = keys;
}

void RunPipeline::startGrouped()
{
    GroupsRowsAhead *kind = groupingKind(m_plan.grouping());
    RowGrouping grouping;
    if (!kind || !kind->groupingAhead(m_input.id(), grouping))
        return;
    m_groups = std::make_unique<GroupAhead>(std::move(grouping), m_isHeader);
    m_groupingItem = m_plan.grouping();
}

void RunPipeline::startSelected()
{
    // Keeping more rows than this saves little of the table.
    constexpr qint64 mostKept = 1 << 20;
    const QList<TransformNode *> &steps = m_plan.steps();
    auto *kind = steps.size() == 2 ? dynamic_cast<SelectsRowsAhead *>(steps.first()->transform()) : nullptr;
    auto *reader = steps.size() == 2 ? dynamic_cast<KeepsFirstRows *>(steps.last()->transform()) : nullptr;
    RowOrdering ordering;
    const qint64 kept = reader ? reader->firstRowsKept() : -1;
    if (!kind || kept < 0 || kept > mostKept || !kind->orderingAhead(m_input.id(), ordering))
        return;
    m_selection = std::make_unique<SelectAhead>(std::move(ordering), kept, m_isHeader);
    m_selectingItem = steps.first();
    m_selectionReader = steps.last();
}

void RunPipeline::declineStacked()
{
    if (StackAhead *stack = m_plan.stackAhead())
        stack->decline();
}

void RunPipeline::startStacked(const InputRules &rules)
{
    StackAhead *stack = m_plan.stackAhead();
    const int place = m_plan.stackedAt();
    // The stacked rows are made of rows after a header, each input's in turn.
    if (!stack || !stack->takesRead(place) || rules.noHeader) {
        declineStacked();
        return;
    }
    if (place > 0) {
        stack->continueWith(m_isHeader, rules.sureHeader);
        m_stacked = stack;
        // Its columns go under the stacked table's as its names place them: the columns it reads
        // are told once its header is read.
        int firstId = -1;
        const ColumnsRead read = m_plan.stackedColumnsRead(firstId);
        m_settlesAtFirstRow = columnsFlagged(read, firstId, m_stackedColumnsRead);
        m_stackedAllBelowWidth = read.allBelowWidth;
        return;
    }
    // The first read asks every kind for its part before any row goes: the stack how it places
    // the rows, each kind below it for its maker, the grouping kind for its grouping of the rows
    // made (its columns by position).
    const QList<TransformNode *> &steps = m_plan.steps();
    auto *stacks = steps.isEmpty() ? nullptr : dynamic_cast<StacksRowsAhead *>(steps.first()->transform());
    std::shared_ptr<StackedRows> stacked = stacks ? stacks->stackedRowsAhead() : nullptr;
    GroupsRowsAhead *grouped = groupingKind(m_plan.grouping());
    RowGrouping grouping;
    if (!stacked || !grouped || !grouped->groupingAhead(GroupsRowsAhead::madeRowsId, grouping)) {
        declineStacked();
        return;
    }
    StackAhead::Makers made{{steps.first(), stacked}};
    std::vector<std::shared_ptr<RowMaker>> makers{stacked};
    for (int k = 1; k < steps.size(); ++k) {
        std::shared_ptr<RowMaker> maker = steps.at(k)->transform()->rowMaker(steps.at(k - 1));
        if (!maker) {
            declineStacked();
            return;
        }
        made.emplace_back(steps.at(k), maker);
        makers.push_back(std::move(maker));
    }
    auto groups = std::make_unique<GroupAhead>(std::move(grouping), m_isHeader);
    groups->setChain(std::make_unique<RowChain>(std::move(makers)));
    stack->start(std::move(groups), std::move(stacked), std::move(made), m_plan.grouping());
    m_stacked = stack;
}

bool RunPipeline::columnsOfFirstRow(const QStringList &first, std::vector<char> &flags, int &allBelowWidth) const
{
    if (!settlesColumnsAtFirstRow())
        return false;
    // The stacked table's width is known: whether its columns are all read is told here.
    allBelowWidth = 0;
    return m_stacked->columnsOfNext(first, m_stackedColumnsRead, m_stackedAllBelowWidth, flags);
}

void RunPipeline::startChained()
{
    // A grouping at the chain's end names the columns of the rows made by position alone.
    auto open = std::make_unique<ChainToOpen>();
    open->grouped = groupingKind(m_plan.grouping());
    if (m_plan.grouping()
        && (!open->grouped || !open->grouped->groupingAhead(GroupsRowsAhead::madeRowsId, open->grouping)))
        return;
    open->output = writerOf(m_plan.output());
    if (!open->grouped && (!open->output || !open->output->canWriteAhead()))
        return;
    // Another table a kind reads (a lookup's bottom) is read first, when it can be.
    if (!readOthersFirst())
        return;
    // Every kind gives its maker before anything is opened: a kind that cannot make each row of
    // one row (a sort) keeps the rows with the read, and no file was started for nothing.
    std::vector<std::shared_ptr<RowMaker>> makers;
    const Node *above = &m_input;
    for (TransformNode *step : m_plan.steps()) {
        std::shared_ptr<RowMaker> maker = step->transform()->rowMaker(above);
        if (!maker)
            return;
        makers.push_back(std::move(maker));
        above = step;
    }
    // A kind that must know every row before it makes any learns of them in a first pass: one
    // such kind a read.
    size_t learner = makers.size();
    for (size_t k = 0; k < makers.size(); ++k) {
        if (!makers[k]->firstPass())
            continue;
        if (learner < makers.size())
            return;
        learner = k;
    }
    if (learner < makers.size() && !startPass(learner, makers, makers[learner]->firstPass()))
        return;
    // A kind whose start may want more of a column's first cells than the first rows hold (a date
    // format read of them) has the rows gone over first too, from the first rows on only as far
    // as they must: the stream opens once the cells are found (the kinds after it are started on
    // the first rows as usual). One such kind a read, and none beside a kind that learns.
    size_t wanting = makers.size();
    for (size_t k = 0; k < makers.size() && learner == makers.size(); ++k) {
        if (!makers[k]->mayWantCells())
            continue;
        std::shared_ptr<RowMaker> own = m_plan.steps().at(int(k))->transform()->rowMaker(
            k == 0 ? static_cast<const Node *>(&m_input) : m_plan.steps().at(int(k) - 1));
        if (!own || !startPass(k, makers, std::make_shared<WantedCells>(std::move(own))))
            return;
        wanting = k;
        break;
    }
    for (size_t k = 0; k < makers.size(); ++k)
        m_chain.emplace_back(m_plan.steps().at(int(k)), makers[k]);
    open->rows = std::make_unique<RowChain>(std::move(makers));
    if (learner < m_chain.size())
        open->learner = m_chain[learner].second;
    if (wanting < m_chain.size())
        open->wanting = wanting;
    m_toOpen = std::move(open);
    if (!m_pass)
        openChain();
}

bool RunPipeline::startPass(size_t learner, std::vector<std::shared_ptr<RowMaker>> &makers,
                            std::shared_ptr<RowMaker> learns)
{
    const QList<TransformNode *> &steps = m_plan.steps();
    // The kinds before it make the rows of the pass with the makers they gave first; the rows
    // sent on are made by makers of their own, asked for afterwards (a maker counts one run).
    std::vector<std::shared_ptr<RowMaker>> pass(makers.begin(), makers.begin() + qptrdiff(learner));
    const Node *above = &m_input;
    for (size_t k = 0; k < learner; ++k) {
        makers[k] = steps.at(int(k))->transform()->rowMaker(above);
        if (!makers[k])
            return false;
        above = steps.at(int(k));
    }
    pass.push_back(learns);
    // The pass reads only the columns those kinds read to make what the learning kind reads.
    ColumnsRead read = steps.at(int(learner))->transform()->columnsRead(0, ColumnsRead::nothing());
    for (size_t k = learner; k-- > 0;)
        read = steps.at(int(k))->transform()->columnsRead(0, read);
    if (columnsFlagged(read, m_inputId, m_passColumnsRead))
        m_passAllBelowWidth = read.allBelowWidth;
    // A pass finding cells ends once it holds them all.
    FirstPass::Enough enough;
    if (auto *cells = dynamic_cast<WantedCells *>(learns.get()))
        enough = [cells]() { return cells->enough(); };
    m_pass = std::make_unique<FirstPass>(std::make_unique<RowChain>(std::move(pass)), m_isHeader, std::move(enough));
    m_passLearns = std::move(learns);
    return true;
}

void RunPipeline::openChain()
{
    std::unique_ptr<ChainToOpen> open = std::move(m_toOpen);
    if (open->grouped) {
        m_groups = std::make_unique<GroupAhead>(std::move(open->grouping), m_isHeader);
        m_groups->setChain(std::move(open->rows));
        m_groupingItem = m_plan.grouping();
        return;
    }
    m_file = open->output->startWriteAhead(m_isHeader, std::move(open->rows), nullptr);
    if (!m_file) {
        m_chain.clear();
        return;
    }
    m_fileOutput = open->output;
}

RowSink *RunPipeline::firstPass() const
{
    return m_pass.get();
}

void RunPipeline::passDone(bool whole)
{
    const std::unique_ptr<FirstPass> pass = std::move(m_pass);
    const std::shared_ptr<RowMaker> learnt = std::move(m_passLearns);
    if (!pass || !m_toOpen)
        return;
    // A pass that ended early without learning enough (a wider row, a stop, a kind refusing), or
    // never started (a table without a header, too few rows to start on), learnt nothing: the
    // rows stay with the read.
    if (!(whole || pass->learntEnough()) || !pass->hasStarted()) {
        end();
        return;
    }
    if (m_toOpen->learner) {
        m_toOpen->learner->learn(*learnt);
    } else if (auto *cells = dynamic_cast<WantedCells *>(learnt.get()); cells && cells->wanted()) {
        // The kind is started on the first rows and the later ones holding the cells it wants.
        m_toOpen->rows->setLaterRows(m_toOpen->wanting, cells->takeLaterRows());
    }
    // The rows read next are made with room for the cells that kind's maker now knows it adds.
    m_rowRoom = m_plan.cellsAddedBelow([this](const Node *item) {
        for (const auto &step : m_chain) {
            if (step.first == item)
                return step.second->cellsAdded();
        }
        return -1;
    });
    openChain();
}

GroupAhead *RunPipeline::groups() const
{
    return m_stacked ? m_stacked->groups() : m_groups.get();
}

RowSink *RunPipeline::sink() const
{
    if (m_file)
        return m_file.get();
    if (GroupAhead *groups = this->groups())
        return groups;
    return m_selection.get();
}

bool RunPipeline::sinkStarted() const
{
    if (m_file)
        return m_file->hasStarted();
    // A stacked input after the first that read no row at all adds none to the stack.
    if (m_stacked)
        return m_stacked->groups()->hasStarted() || (m_plan.stackedAt() > 0 && m_stacked->groups()->tookNothing());
    if (m_groups)
        return m_groups->hasStarted();
    return m_selection && m_selection->hasStarted();
}

bool RunPipeline::takesRestOfRead() const
{
    // Rows read on the reading thread alone are grouped or selected too, as those read in parts.
    return sinkStarted() || groups() || m_selection;
}

void RunPipeline::checkTableWidth(int width) const
{
    // A table narrower than the columns grouped is grouped as the kind finds it.
    GroupAhead *groups = this->groups();
    if (groups && groups->hasStarted() && !groups->groupsTableOfWidth(width))
        throw RowSink::Abandoned();
}

void RunPipeline::abandon()
{
    end();
}

qint64 RunPipeline::rowsTaken() const
{
    if (m_file)
        return m_file->rowsTaken();
    if (GroupAhead *groups = this->groups())
        return groups->rowsTaken();
    return m_selection ? m_selection->rowsTaken() : 0;
}

void RunPipeline::readDone(qint64 rowsLeftOut)
{
    for (TransformNode *reader : m_plan.readers())
        reader->madeWhileRead().rowsLeftOutAbove = rowsLeftOut;
}

void RunPipeline::handOn(bool inputUpToDate)
{
    if (StackAhead *stack = m_plan.stackAhead()) {
        // Every row it read past its header went to the grouping.
        if (m_stacked && inputUpToDate && !stack->isDeclined() && m_input.dataset().rowCount() == 0) {
            m_stackedReadDone = true;
            stack->readDone(&m_input);
            return;
        }
        // The stack runs as usual: the inputs before whose rows went to its grouping read their
        // tables again, unless this one failed, which keeps the stack from running.
        m_stacked = nullptr;
        stack->decline();
        const QList<Node *> again = stack->takeInputsToReadAgain();
        if (inputUpToDate) {
            for (Node *input : again) {
                if (auto *read = qobject_cast<IONode *>(input))
                    read->readAgain();
            }
        }
        return;
    }
    if (!inputUpToDate || (!m_file && !m_groups && !m_selection)) {
        end();
        return;
    }
    if (m_selection) {
        m_selectingItem->madeWhileRead().selected = m_selection->selected();
        m_selectionReader->madeWhileRead().rowsLeftOutAbove = m_selection->rowsTaken();
        return;
    }
    if (m_file) {
        m_fileOutput->setWrittenAhead(m_file.get());
        if (m_joinItem) {
            MadeWhileRead &joined = m_joinItem->madeWhileRead();
            joined.joined = m_file->rowsWritten();
            joined.joinedTopKey = m_joinKeys.first;
            joined.joinedBottomKey = m_joinKeys.second;
        }
    } else {
        m_groupingItem->madeWhileRead().groups = m_groups->groups();
        m_groupingItem->madeWhileRead().grouping = m_groups->grouping();
    }
    for (const auto &step : m_chain) {
        step.first->madeWhileRead().maker = step.second;
        step.first->madeWhileRead().rows = step.second->rowsMade();
    }
}

void RunPipeline::end()
{
    // A stacked read ends the grouping once it failed or gave up, or once the items below the last
    // have run; else the grouping waits for the next input's read.
    if (m_stacked) {
        if (!m_stackedReadDone)
            m_stacked->decline();
        else if (m_stacked->isLastRead(m_plan.stackedAt()))
            m_stacked->end();
        m_stacked = nullptr;
    }
    if (m_groupingItem)
        m_groupingItem->madeWhileRead().runServed();
    m_groupingItem = nullptr;
    m_groups.reset();
    if (m_selectingItem)
        m_selectingItem->madeWhileRead().runServed();
    if (m_selectionReader)
        m_selectionReader->madeWhileRead().rowsLeftOutAbove = 0;
    m_selectingItem = nullptr;
    m_selectionReader = nullptr;
    m_selection.reset();
    if (m_fileOutput)
        m_fileOutput->setWrittenAhead(nullptr);
    if (m_joinItem)
        m_joinItem->madeWhileRead().runServed();
    for (const auto &step : m_chain)
        step.first->madeWhileRead().runServed();
    m_chain.clear();
    m_fileOutput = nullptr;
    m_joinItem = nullptr;
    m_file.reset();
    m_pass.reset();
    m_passLearns.reset();
    m_toOpen.reset();
}
