#pragma once

#include "graph/RunPlan.h"
#include "graph/WritesAhead.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
// In order: prepare (before the read), sink and the read's questions (during it), readDone and
// handOn (after it); the destructor ends the stream, after the items below have run.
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

    // Asked as the input reads:
    // Which columns of the text anything below reads (by position, one flag each; empty: every
    // column), and the width below which they all are.
    const std::vector<char> &columnsRead() const { return m_columnsRead; }
    int allReadBelowWidth() const { return m_allReadBelowWidth; }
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
    JoinsRowsAhead *m_join = nullptr;
    std::pair<int, int> m_joinKeys{-1, -1};
    // Or the rows grouped as they are read for the kind below, which takes the groups.
    std::unique_ptr<GroupAhead> m_groups;
    GroupsRowsAhead *m_groupingKind = nullptr;
    // Or only the rows the kind below puts first kept, and its reader below, told of the others.
    std::unique_ptr<SelectAhead> m_selection;
    SelectsRowsAhead *m_selectingKind = nullptr;
    Transform *m_selectionReader = nullptr;
    // The items whose rows are written there, or grouped, each with what makes them.
    std::vector<std::pair<TransformNode *, std::shared_ptr<RowMaker>>> m_chain;
    // Or the rows sent to the grouping of the stack's inputs, and whether this read's part in it
    // is done.
    StackAhead *m_stacked = nullptr;
    bool m_stackedReadDone = false;
};
