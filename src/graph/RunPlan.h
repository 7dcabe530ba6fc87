#pragma once

#include "transform/ColumnsRead.h"

#include <QHash>
#include <QList>

#include <functional>

#include <memory>

class GraphScene;
class Node;
class RowPrefilter;
class StackAhead;
class TransformNode;

// The plan of one run: what each input does while it reads. The planner (RunPlan::make) looks at
// the graph once, as the run starts, and decides which inputs send their rows on without holding
// them: to an output's file written while the input reads, through a chain of kinds that make each
// row of one row, into a kind that takes them grouped, or through a join to a table read before.
// The input's pipeline (RunPipeline, RunPipeline.h) carries the plan out; the input only reads,
// into what its pipeline gives it, and does not look below itself.
//
// Only a run after which nobody looks at the tables (a console run, a batch run) streams: there an
// input may also leave out the columns nothing below reads, make its rows with room for the cells
// the kinds below add in place, and leave out rows the one transform reading it is sure to drop.
// The plan names the items that take part; the pipeline asks the kinds for their part (the
// columns they read, a test of rows, a grouping, a row maker, the joined rows) as the input is
// about to read, since their answers rest on options and tables that earlier steps of the run
// settle, and before it opens any file.
//
// How a kind joins a chain. A chain is a line of transform items below an input, each the one
// reader of the table above it (its first input, connected once) and read by one item alone,
// none up to date, ending at an output that alone reads it or at a kind that groups the rows
// (GroupsRowsAhead). A kind takes part by answering Transform::rowMaker(input) with a RowMaker
// when its options make each row of its result of one row of that input alone, and null
// otherwise; the base answers null. RowMaker::start sees the input's names and first rows and may
// still refuse; make turns each row read into the result's row on any thread; fold and report
// give the kind the messages of its run over every row; a maker that must see every row before
// it starts (RowMaker::firstPass) learns of them in a first pass over the file. Whether a start
// wants cells beyond the first rows (RowMaker::cellsWanted: a date format read of a column's first
// non-empty cells) is known only once it sees them, so a maker tells ahead, of its options, that
// its start may (RowMaker::mayWantCells): the pipeline then goes over the rows first, starting a
// maker of that kind on the first rows, and on, where it wants cells, only until the rows holding
// them are found; nothing is opened before. A kind reading a second table (a lookup)
// takes part once that table is read: the input reads it first where it is the source the run's
// walk comes to next and small; a table not read by then keeps the chain from being made. Nothing
// else is asked of a kind: once it answers rowMaker, the planner puts it in chains.
//
// The other ways a kind takes part are small interfaces it implements only when it does:
// GroupsRowsAhead (groups taken as the input reads), JoinsRowsAhead (a join written while its top
// reads), SelectsRowsAhead with KeepsFirstRows (an order's first rows kept as its input reads),
// StacksRowsAhead (a stack's inputs' rows placed as each reads, for a grouping below it),
// PrefiltersRows (a test of rows while its input reads) and GrowsRowsInPlace (room in the rows
// read). Every kind answers Transform::columnsRead.
//
// A console run, from main to the written file:
//   main -> runProgram (app/Startup): parseCommandLine; with "-cli" a ConsoleRun
//   ConsoleRun::exec: readDocument (DocumentSession::read, applyFileArguments), then run():
//     GraphScene::setTablesUnseenAfterRun(true), GraphScene::run(RunChanges)
//   GraphScene::run: marks the items' status, RunPlan::make (this plan), runSourceWalk
//   runSourceWalk: each source in run order (sourcesInRunOrder), InputNode::process(true, false)
//   InputNode::process: makes the RunPipeline of its ReadPlan (GraphScene::runPlan) and has it
//     prepare: it settles the columns read, the room and the test of rows, and starts the stream:
//     the kinds give their RowMakers (a RowChain) or a join its JoinedRows, and only then does
//     the output open its file (WritesAhead::startWriteAhead, a WriteAhead) or a GroupAhead start
//   InputNode::readDelimited -> parseDelimited: where the pipeline has a first pass, the text
//     is parsed into its FirstPass once, and RunPipeline::passDone opens the stream; then
//     DelimitedReader::parseQuoted/parseUnquoted into ReadRows, whose sink (the pipeline's WriteAhead or GroupAhead) encodes or groups each part
//     of the read on its thread and lets its rows go; the input keeps its first row
//   InputNode::process, read done: RunPipeline::handOn hands the file to the output
//     (setWrittenAhead), and to each item what was made for its kind's run (TransformNode::
//     madeWhileRead: the rows made and their maker, the rows joined, the groups), then
//     Node::processOutputs
//   TransformNode::process: an item whose kind is its maker's rows alone (Transform::
//     madeByMakerAlone) takes the input's header with the maker's columns (placeMadeColumns);
//     another kind runs given what was made for it (Transform::madeWhileRead: over the groups,
//     or the join or stack over the headers its inputs kept); then the item takes the messages
//     its maker folded (Transform::reportMadeBy); Node::processOutputs
//   OutputNode::process -> write -> writeTextFile: WriteAhead::commit puts the file in place
//   InputNode::process returns: the pipeline ends, dropping whatever nobody took
//   (a stack's inputs read one after the other into one grouping: the groups are handed on after
//   the last read, the stack running over its inputs' headers; see StackAhead)
//   ConsoleRun::exec: duplicate outputs and unknown kinds reported, with "-verbose" printReport
class ReadPlan
{
public:
    // How the rows an input reads go on without being held.
    enum class Stream {
        None,
        // To the one output that reads the table, written as they are read.
        Written,
        // To the one kind that reads the table, grouped as they are read.
        Grouped,
        // Through the steps, each making a row of one row, to the output or into the grouping.
        Chained,
        // Through the one step, a join, each top row with its partners in a table read before.
        Joined,
        // To the one kind that reads the table, an order whose one reader keeps its first rows:
        // only the rows that come first in that order are kept as they are read.
        Selected,
        // To the one kind that reads the table, a stack of inputs each read by it alone, whose
        // rows go on through steps that each make a row of one row into a grouping: placed as the
        // stack places them and grouped with the rows of the inputs before (StackAhead).
        Stacked
    };

    ReadPlan() = default;

    const Node *input() const { return m_input; }
    // Nothing looks at the input's table once the run is over.
    bool unseenAfterRun() const { return m_unseenAfterRun; }

    // Every transform item reading the table: each is told how many rows a test left out.
    const QList<TransformNode *> &readers() const { return m_readers; }

    Stream stream() const { return m_stream; }
    // The output whose file is written while the input reads (Written, Joined, and Chained unless
    // the chain ends at a grouping).
    Node *output() const { return m_output; }
    // The kinds the rows go through, in order (Chained: each making a row of one row; Joined: the
    // join alone; Selected: the kind that orders them, then its reader that keeps the first;
    // Stacked: the stack, then the kinds making a row of one row below it).
    const QList<TransformNode *> &steps() const { return m_steps; }
    // The kind taking the rows grouped (Grouped, Stacked, and Chained where the chain ends there).
    TransformNode *grouping() const { return m_grouping; }
    // Stacked: the grouping shared by the reads of the stack's inputs, and the input's place among
    // them in the stack's order.
    StackAhead *stackAhead() const { return m_stackAhead.get(); }
    int stackedAt() const { return m_stackedAt; }
    // The other tables the steps read, which must be read before the input's rows can be made:
    // a lookup's or a join's bottom.
    const QList<Node *> &others() const { return m_others; }
    // One of those that the input may read right before itself: the source the run's walk comes
    // to next, in a run that keeps its tables to the end (null: none). The input reads it there
    // when it is small enough for the early read not to be seen.
    Node *readFirst() const { return m_readFirst; }

    // Asked as the input reads:
    // The columns of the table that the items below read (every column where any item below
    // says nothing or reads them all).
    ColumnsRead columnsReadBelow() const;
    // Stacked: the columns of the stacked table that the items below the stack read, and the id
    // of the stack's first input, whose columns the stacked table's are (by position: its column
    // n is (that id, n)).
    ColumnsRead stackedColumnsRead(int &firstInputId) const;
    // The cells the transforms below add in place to each row, taking the table over one after
    // the other; 0 when none does. makerKnows: the cells an item's maker of the stream under way
    // adds, where it knows (-1: the item's kind tells).
    int cellsAddedBelow(const std::function<int(const Node *)> &makerKnows = {}) const;
    // The test of rows of the one transform reading the table (null when there is none or it
    // gives none); the input numbers its columns by position with its own id.
    std::shared_ptr<const RowPrefilter> rowTest(int inputId) const;

private:
    friend class RunPlanning;

    const Node *m_input = nullptr;
    bool m_unseenAfterRun = false;
    QList<TransformNode *> m_readers;
    // The items below, each the only one reading the table of the one before.
    QList<Node *> m_soleReaders;
    Stream m_stream = Stream::None;
    Node *m_output = nullptr;
    QList<TransformNode *> m_steps;
    TransformNode *m_grouping = nullptr;
    QList<Node *> m_others;
    Node *m_readFirst = nullptr;
    std::shared_ptr<StackAhead> m_stackAhead;
    int m_stackedAt = -1;
};

class RunPlan
{
public:
    // The planner: the plan of a run of the scene as it stands, every item's status set for the
    // run. unseenAfterRun: nobody looks at the tables once the run is over; keepsTables: the run
    // keeps every table to its end (not a batch run, which lets inputs go), so that a small table
    // may be read before its turn.
    static std::unique_ptr<RunPlan> make(const GraphScene &scene, bool unseenAfterRun, bool keepsTables);
    // The plan of one input read outside a planned run (scene may be null).
    static ReadPlan planRead(const Node &input, const GraphScene *scene, bool unseenAfterRun, bool keepsTables);

    // The input's part of the plan; an empty plan (nothing ahead, nothing unseen) for an item the
    // plan does not know.
    const ReadPlan &forInput(const Node *input) const;

private:
    QHash<const Node *, ReadPlan> m_reads;
};
