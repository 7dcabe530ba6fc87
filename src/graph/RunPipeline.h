#pragma once

#include "graph/RunPlan.h"
#include "graph/WritesAhead.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class FirstPass;
class GroupAhead;
class GroupsRowsAhead;
class JoinsRowsAhead;
class Node;
class RowMaker;
class RowPrefilter;
class RowSink;
class SelectAhead;
class SelectsRowsAhead;
class StackAhead;
class Transform;
class TransformNode;

// What one input's read does for the items below it, carried out: the owner of the stream from
// the file read to the file written. The plan (ReadPlan) says which way the rows may go; the
// pipeline asks the items and kinds it names for their part (the output's file, each kind's
// RowMaker, a grouping, a join's rows, an order's first rows), before any file is opened, and gives the input what to
// read into: the columns to read, the room in each row, a test of rows, and the sink the rows go
// to rather than to the input's table. The input reads and nothing else; once it has read, the
// pipeline hands each item below what the stream made of its rows (the file written, the rows a
// kind made and its maker's messages, the groups, the rows joined, the first rows of an order), and at its end takes back
// whatever was not used.
//
// Where a kind must know every row before it makes any (a split into as many columns as the most
// pieces of a value), the rows are first gone over once (firstPass), and the stream is opened only
// once that pass has learnt what the kind needs. Where a kind's start may want more of a column's
// first non-empty cells than the first rows hold (RowMaker::mayWantCells: a date format read of
// them), the pass starts a maker of the kind on the first rows and, where that wants cells, goes
// on only until it has found the rows holding them; the stream's maker of the kind is then started
// on the first rows and those (RowChain::setLaterRows), as a held table's would be.
//
// In order: prepare (before the read), the first pass and passDone, sink and the read's questions
// (during it), readDone and handOn (after it); the destructor ends the stream, after the items
// below have run.
class RunPipeline
{
public:
    using HeaderRule = WritesAhead::HeaderRule;

    // What the input's own rules let the pipeline do with its rows.
    struct InputRules
    {
        // The input's id: its columns are (id, position) to the kinds below.
        int inputId = -1;
        // Its rules read every column (a schema, the removal of empty columns).
        bool readsEveryColumn = false;
        // Its rows stay as read (no schema, no columns removed, no meta information): they may be
        // made with room, tested, and sent on.
        bool rowsAsRead = false;
        // Its read can send its rows on as they come (a delimited file, in a run of the items
        // below too).
        bool canStream = false;
        // Whether the first row read is the header, and whether it is sure to be, or not to be.
        HeaderRule isHeader;
        bool sureHeader = false;
        bool noHeader = false;
    };

    RunPipeline(ReadPlan plan, Node &input);
    ~RunPipeline();
    RunPipeline(const RunPipeline &) = delete;
    RunPipeline &operator=(const RunPipeline &) = delete;

    // Before the read: settles what the read does for the items below, and starts the stream
    // where every item and kind on its way takes part (nothing is opened otherwise).
    void prepare(const InputRules &rules);

    // Where the rows are to be gone over once before the read that sends them on: the sink of that
    // pass (null: none), and the columns it reads (as columnsRead and allReadBelowWidth do for the
    // read). Its rows are made with no room and the same test of rows.
    RowSink *firstPass() const;
    const std::vector<char> &passColumnsRead() const { return m_passColumnsRead; }
    int passAllBelowWidth() const { return m_passAllBelowWidth; }
    // The pass is over: whole when it went over every row. The kind learns of it and the stream
    // opens; else the stream ends, and the rows stay with the read.
    void passDone(bool whole);

    // Asked as the input reads:
    // Which columns of the text anything below reads (by position, one flag each; empty: every
    // column), and the width below which they all are.
    const std::vector<char> &columnsRead() const { return m_columnsRead; }
    int allReadBelowWidth() const { return m_allReadBelowWidth; }
    // Where the columns are told by the input's first row, its header, once it is read (a stack's
    // input after the first in a stacked stream, whose columns go under the stacked table's as
    // their names place them): whether they are, and given that row, those columns (as
    // columnsRead and allReadBelowWidth give them), false where the row cannot tell. The columns
    // read before it stay those of columnsRead. Asked on the reading thread.
    bool settlesColumnsAtFirstRow() const { return m_stacked && m_settlesAtFirstRow; }
    bool columnsOfFirstRow(const QStringList &first, std::vector<char> &flags, int &allBelowWidth) const;
    // The spare cells each row is made with, for the kinds below that grow it in place.
    int rowRoom() const { return m_rowRoom; }
    // The test of rows of the transform below (null: none).
    const std::shared_ptr<const RowPrefilter> &rowTest() const { return m_rowTest; }
    // Where the rows read go rather than to the input's table (null: they stay there).
    RowSink *sink() const;
    // Whether the sink took rows: until then every row read stays with the read.
    bool sinkStarted() const;
    // Whether the rows read on the reading thread alone go to the sink too, once the read ends.
    bool takesRestOfRead() const;
    // The read ended with rows this wide: throws RowSink::Abandoned where the sink cannot take
    // such a table (narrower than the columns grouped).
    void checkTableWidth(int width) const;
    // The sink gives up (RowSink::Abandoned): what it took goes, and the rows stay with the read.
    void abandon();
    // The rows read that went to the sink (all but the first), once the read is done.
    qint64 rowsTaken() const;

    // The read is done: the transforms reading the table count the rows its test left out.
    void readDone(qint64 rowsLeftOut);
    // The input is up to date: each item below is handed what the stream made of the rows, for
    // its next run. Else (an error) the stream ends.
    void handOn(bool inputUpToDate);

private:
    void startWritten();
    void startGrouped();
    void startChained();
    // Sets up the first pass for the kind of the chain's step number learner, whose maker is
    // makers[learner] and whose pass is learns (its firstPass, or a WantedCells): the kinds before
    // it make the pass's rows with the makers they gave, and give new ones in makers for the rows
    // sent on. False where that cannot be.
    bool startPass(size_t learner, std::vector<std::shared_ptr<RowMaker>> &makers, std::shared_ptr<RowMaker> learns);
    // Opens what the chain's rows go to (the output's file, or the grouping at its end).
    void openChain();
    void startJoined();
    void startSelected();
    void startStacked(const InputRules &rules);
    // The input takes no part in its stack's grouping as read: nor does any input after it.
    void declineStacked();
    // Reads the table the plan lets this input read before itself, where it is small enough for
    // that not to be seen; true when every other table the stream reads is then up to date.
    bool readOthersFirst();
    // The columns the items below read, as the plan finds them, numbered by the input's id.
    void settleColumnsRead(int inputId);
    // Flags of the columns read (empty: every column), for the input of that id; false where
    // every column is to be read.
    static bool columnsFlagged(const ColumnsRead &read, int inputId, std::vector<char> &flags);
    // Ends whatever was started and gives every item back its usual run.
    void end();
    // The grouping the rows read go to: this read's own, or its stack's (null: none).
    GroupAhead *groups() const;

    ReadPlan m_plan;
    Node &m_input;
    HeaderRule m_isHeader;
    std::vector<char> m_columnsRead;
    int m_allReadBelowWidth = 0;
    int m_rowRoom = 0;
    std::shared_ptr<const RowPrefilter> m_rowTest;
    // The output's file written while the input reads, and the output.
    std::unique_ptr<FileWrittenAhead> m_file;
    WritesAhead *m_fileOutput = nullptr;
    // The join whose rows are written there (null: the rows read, or made, are), and its keys.
    TransformNode *m_joinItem = nullptr;
    std::pair<int, int> m_joinKeys{-1, -1};
    // Or the rows grouped as they are read for the kind below, which takes the groups.
    std::unique_ptr<GroupAhead> m_groups;
    TransformNode *m_groupingItem = nullptr;
    // Or only the rows the kind below puts first kept, and its reader below, told of the others.
    std::unique_ptr<SelectAhead> m_selection;
    TransformNode *m_selectingItem = nullptr;
    TransformNode *m_selectionReader = nullptr;
    // The items whose rows are written there, or grouped, each with what makes them.
    std::vector<std::pair<TransformNode *, std::shared_ptr<RowMaker>>> m_chain;
    // Or the rows sent to the grouping of the stack's inputs, and whether this read's part in it
    // is done.
    StackAhead *m_stacked = nullptr;
    bool m_stackedReadDone = false;
    // The stacked table's columns read below the stack (as columnsRead gives them), for an input
    // after the first, whose columns are told by its first row.
    std::vector<char> m_stackedColumnsRead;
    int m_stackedAllBelowWidth = 0;
    bool m_settlesAtFirstRow = false;
    // The first pass, and what the chain opens once it is done (see openChain).
    class ChainToOpen;
    std::unique_ptr<FirstPass> m_pass;
    std::unique_ptr<ChainToOpen> m_toOpen;
    // The pass's maker of the kind that learns of it.
    std::shared_ptr<RowMaker> m_passLearns;
    std::vector<char> m_passColumnsRead;
    int m_passAllBelowWidth = 0;
    int m_inputId = -1;
};
