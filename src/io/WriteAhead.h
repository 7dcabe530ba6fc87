#pragma once

#include "graph/WritesAhead.h"
#include "io/ReadRows.h"
#include "io/TableWriter.h"
#include "io/WriteOptions.h"
#include "transform/RowChain.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DelimitedUtf8Rows;
class JoinedRows;
class WriterBuffer;

// The rows written of each row read, in place of the row itself, where a kind between the input
// and the output makes a row's rows of that row alone.
class RowsAhead
{
public:
    // What a thread making rows keeps from one row to the next.
    using Scratch = RowChain::Scratch;

    virtual ~RowsAhead() = default;
    // Once the first row is known, whether it is the header, and the width of every row read:
    // the names of the rows written (given the top's as the table names them). The rows read
    // right after the first are next (not yet as wide as the others): at least rowsSeenFirst of
    // them, or one, where the table has them. False when the rows cannot be made for such a
    // table.
    virtual bool start(const QStringList &first, bool header, int width, QStringList &names,
                       const QList<QStringList> &next) = 0;
    // How many rows after the first start would see, where there are that many.
    virtual int rowsSeenFirst() const { return 0; }
    // Whether rows may be made before start (to be made again should the width change).
    virtual bool makesBeforeStart() const { return true; }
    // Before any row is made: the rows are written as these write them (what many rows share
    // may be encoded once).
    virtual void writtenAs(const DelimitedUtf8Rows & /*rows*/) {}
    // Whether making rows may make new texts (rather than only write those of the row read).
    virtual bool makesTexts() const { return true; }
    virtual std::unique_ptr<Scratch> scratch() const = 0;
    // Appends the rows made of the row read at `at` (as wide as the rows read) and gives their
    // number; the row may be changed through its editor (rows.edit). Called on several threads at
    // once, each with a scratch of its own.
    virtual qint64 make(const RowPlaces &rows, qint64 at, Scratch &scratch, DelimitedUtf8Rows &out,
                        int *replaced) const = 0;
    // Whether a row's rows depend on its place among all rows (RowMaker::needsPlace): a part's
    // rows are then made on their thread only as far as makeBefore goes, kept, and made the rest
    // of the way (makeRest) as the part is taken, in order, on the thread that takes the parts;
    // make does both there.
    virtual bool needsPlace() const { return false; }
    // False when the row made no row.
    virtual bool makeBefore(const RowPlaces & /*rows*/, qint64 /*at*/, Scratch & /*scratch*/) const { return true; }
    virtual qint64 makeRest(const RowPlaces &rows, qint64 at, Scratch &scratch, DelimitedUtf8Rows &out,
                            int *replaced) const
    {
        return make(rows, at, scratch, out, replaced);
    }
    // The rows made with a scratch went to the file, after those of every scratch before: rows
    // read, the first of them the read's row number first (0 for the first after the header).
    virtual void taken(Scratch &, qint64 /*first*/, qint64 /*rows*/) {}

    // The rows a join makes of the top rows read, the bottom table read before.
    static std::unique_ptr<RowsAhead> joined(std::unique_ptr<JoinedRows> join);
    // The rows kinds make one after the other, each of a row of the one before (the first of the
    // row read) alone, the table read having a header.
    static std::unique_ptr<RowsAhead> chained(std::unique_ptr<RowChain> chain);
};
// A delimited output's file written while its one input reads, for runs after which nobody looks
// at the tables: each part of the read is encoded on its own thread and written in order as it is
// appended, and its rows go, so that only the parts in flight are ever held. The input keeps its
// first row (the header, or the first row of a table without one).
//
// The file is the one the output writes from the whole table, byte for byte: the first row stays
// until a second one shows whether it is a header, and every row is made as wide as the first
// part's widest. A wider row read later would have to widen rows already written: then the read
// is abandoned (RowSink::Abandoned is thrown) and must be made again the usual way. Nothing is kept of the
// file until commit; dropped uncommitted, it leaves no trace.
class WriteAhead : public FileWrittenAhead
{
public:
    using HeaderRule = WritesAhead::HeaderRule;

    // Opens the file (see isOpen) for the rows written as writeDelimited would, with these options.
    WriteAhead(const QString &path, const WriteOptions &options, HeaderRule isHeader);
    ~WriteAhead() override;
    WriteAhead(const WriteAhead &) = delete;
    WriteAhead &operator=(const WriteAhead &) = delete;

    // Rows are made of each row read as these make them rather than written as read (set before
    // the read).
    void setRowsMade(std::unique_ptr<RowsAhead> made);

    bool isOpen() const { return m_open; }
    const QString &path() const { return m_path; }
    // FileWrittenAhead
    bool hasStarted() const override { return m_width.load() >= 0; }
    qint64 rowsTaken() const override { return m_rowsTaken; }
    qint64 rowsWritten() const override { return m_rowsWritten; }
    // Ends the file and puts it in place of the old one, as writeTable would report it.
    WriteResult commit();

    // RowSink
    std::unique_ptr<Part> partRead(RowList &rows, int width) const override;
    void takeRows(RowList &held, RowList &rows, Part *part, int width) override;

private:
    class EncodedPart;
    class FileThread;
    // Hands bytes to the file after those handed before: to the file's own thread where there is
    // one. memory holds them from `from` on (size of them); what it holds is given back to the
    // spare memory once they are written.
    void writeBytes(QByteArray memory, qint64 from, qint64 size);
    // Keeps memory whose bytes are written for a later part's bytes (any thread).
    void keepSpare(QByteArray &&memory);
    // Writes the header and, for a table without one, the first row (held's first): the rows are
    // then width wide. The rows read right after the first are next.
    void start(RowList &held, int width, const QList<QStringList> &next);
    // Makes and writes the rows from that one on.
    void writeRows(RowList &rows, int from);
    // Rows not worth a thread of their own.
    static constexpr qint64 rowsPerRange = 2048;
    // Bytes written of rows read, so that the parts read next make room for theirs at once.
    void learnRowBytes(qint64 bytes, qint64 rows);
    // Beyond the bytes a part's rows are expected to take: the room of a long row's encoding.
    static constexpr qint64 roomBeyondRows = 64 * 1024;
    // Appends the rows written of the row read at `at`, made width wide first, and gives their
    // number.
    qint64 encode(const RowPlaces &rows, qint64 at, int width, RowsAhead::Scratch *scratch, DelimitedUtf8Rows &out,
                  int *replaced) const;

    QString m_path;
    WriteOptions m_options;
    HeaderRule m_isHeader;
    QSaveFile m_file;
    std::unique_ptr<QTextStream> m_stream;
    std::unique_ptr<WriterBuffer> m_out;
    bool m_open = false;
    // The width of every row written; -1 until the first rows are.
    std::atomic<int> m_width{-1};
    qint64 m_rowsWritten = 0;
    qint64 m_rowsTaken = 0;
    std::unique_ptr<RowsAhead> m_made;
    int m_replaced = 0;
    qint64 m_lone = 0; // lone surrogates written as U+FFFD
    // The bytes of a row written, on average so far (0 until rows are written).
    std::atomic<qint64> m_bytesPerRow{0};
    qint64 m_bytesLearned = 0;
    qint64 m_rowsLearned = 0;
    // The memory of bytes written, for the parts read next: a part's bytes take a megabyte or
    // two, and fresh pages for every one cost more than their encoding.
    mutable std::mutex m_spareMutex;
    mutable std::vector<QByteArray> m_spare;
    // Writes the bytes of the parts to the file while the read goes on (null: none could be
    // started, the reading thread writes). Last, so that it ends before the file goes.
    std::unique_ptr<FileThread> m_fileThread;
};
