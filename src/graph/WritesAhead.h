#pragma once

#include "data/RowSink.h"

#include <QStringList>

#include <functional>
#include <memory>

class JoinedRows;
class RowChain;

// An output's file written while its one input reads (see RunPipeline): the rows read go to it
// as a sink, and the input keeps its first row (the header, or the first row of a table without
// one). Nothing is kept of the file until the output commits it; dropped, it leaves no trace.
class FileWrittenAhead : public RowSink
{
public:
    // Whether rows were written: until then every row read stays with the read.
    virtual bool hasStarted() const = 0;
    // The rows read that went to the file: all but the first.
    virtual qint64 rowsTaken() const = 0;
    // The rows written: those made of the rows taken, and of a first row that is no header when
    // rows are made (the read keeps it besides).
    virtual qint64 rowsWritten() const = 0;
};

// An output item that can write its file while its one input reads, in a run after which nobody
// looks at the tables. An item implements it only when it can.
class WritesAhead
{
public:
    // Whether the first row read is the header (asked once a second row is read).
    using HeaderRule = std::function<bool(const QStringList &first)>;

    virtual ~WritesAhead() = default;
    // Whether startWriteAhead would open a file now, as the output's options stand: asked before
    // the kinds on the way are.
    virtual bool canWriteAhead() const = 0;
    // The file the output is about to write, opened for the rows read: each row written as read,
    // or made by the chain's kinds (chain), or joined to a table read before (join), at most one
    // of the two given. Null where the output does not write so (its type, its options, a
    // placeholder in its path) or cannot open the file: nothing was opened then.
    virtual std::unique_ptr<FileWrittenAhead> startWriteAhead(HeaderRule isHeader, std::unique_ptr<RowChain> chain,
                                                              std::unique_ptr<JoinedRows> join) = 0;
    // The file written ahead, which the output's next run finishes in place of writing its
    // input's table (null: none). The pipeline that made it keeps it until then.
    virtual void setWrittenAhead(FileWrittenAhead *file) = 0;
};
