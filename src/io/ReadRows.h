#pragma once

#include "data/RowBlock.h"
#include "data/RowSink.h"
#include "data/TableRow.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QList>
#include <QVector>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class RowPrefilter;
class TableTexts;

// Collects the rows of a text reader as compact rows: cleans every value (trim, flatten
// whitespace), drops and counts empty rows, records how many values each row had, and encodes
// each row's slots at once (CompactCells' encoding: a number or a short text in its slot, any
// other text in the store, through the column's interning).
//
// Built for millions of cells: values arrive as views into the reader's buffer (UTF-8 bytes or
// UTF-16), and a value a thread met lately in its column is found by a hash of its raw bytes
// (SlotCache), without the store's lock and without making a text. Columns whose values rarely
// repeat stop being interned, so unique ids cost no index.
class ReadRows
{
public:
    // A read into a store of its own (makeCompact gives another).
    ReadRows(bool trim, bool simplify, bool ignoreEmptyRows);
    ~ReadRows();
    ReadRows(const ReadRows &) = delete;
    ReadRows &operator=(const ReadRows &) = delete;

    // Empty rows with the same cleaning for a part of the text parsed on another thread, in the
    // same store (a read whose rows go to a sink: each part in a store of its own). The parts of
    // one thread number follow one another (never two at once) and share that thread's caches.
    std::unique_ptr<ReadRows> partOfSameRead(int thread);
    // Called on the part's thread before it parses, and once it has parsed.
    void startPart();
    void endPart();
    // Once every part is appended: the caches of the parts are no longer needed.
    void endParts();
    // Takes over the rows of the part read next, as if they had been read here (the calling
    // thread, once the part's thread is done).
    void appendRows(ReadRows &next);
    // Room for about count rows of part, a part of this read made next, on the calling thread:
    // the part makes its handles in a list of its own (8 bytes a row, moved in order when it is
    // appended).
    void expectRowsOfPart(ReadRows &part, qint64 count);

    // From the second row kept on, the values of the columns not flagged here are still parsed,
    // counted and cleaned far enough to tell whether they are empty (empty rows are dropped
    // exactly as before), but each is kept as an empty cell: nothing is looked up or made for it.
    // The first row kept stays whole, as the header and its guess read it; when it has fewer
    // values than allBelowWidth, every column is read after all. Parts of the read take the same
    // columns, and each keeps (and judges by) its own first row.
    void readOnlyColumns(std::vector<char> flags, int allBelowWidth);
    // Where the columns read are told by the read's first row kept (its header) once it is read:
    // columnsOf is given that row's texts, on the calling thread, and gives the columns read from
    // then on as readOnlyColumns takes them, or false to read them as before. In a read in parts,
    // the parts begun before the one holding that row was appended read them as before.
    using ColumnsOfFirstRow =
        std::function<bool(const QStringList &first, std::vector<char> &flags, int &allBelowWidth)>;
    void readColumnsOfFirstRow(ColumnsOfFirstRow columnsOf) { m_columnsOfFirstRow = std::move(columnsOf); }
    // Every row is made with room for this many cells beyond the widest row so far, for kinds
    // below that take the table over and grow its rows in place. Parts of the read take the same.
    void setRowRoom(int cells) { m_rowRoom = cells; }
    int rowRoom() const { return m_rowRoom; }

    // From the second row kept on (in a read in parts, each part's), each row's values are held
    // as bytes until the row ends and the test has seen the values it reads: a row it refuses
    // counts as read (its values, its width, an empty row as empty) but none of its texts is
    // made and it is not kept. Rows are tested only when the first row kept has at least the
    // test's width of values, and only while the values come as UTF-8.
    void testRows(std::shared_ptr<const RowPrefilter> test);
    // The rows the test refused.
    qint64 rowsLeftOut() const { return m_rowsLeftOut; }

    // Rows go to the sink as the parts of a read in parts are appended, rather than all staying
    // here; handRestToSink hands it those read here (past the first) once the read is done. The
    // sink outlives the read; each part of the read makes its rows in a store of its own, let go
    // with them.
    void setSink(RowSink *sink) { m_sink = sink; }
    void handRestToSink();

    // Room for about this many rows at once, made on the calling thread, where the list would
    // otherwise grow by copies while it fills: for a read that can tell its rows from a sample. A
    // read whose rows go to a sink keeps none and makes no room; a part of a read in parts does.
    void expectRows(qint64 count);

    // staysPut: the bytes stay where they are until the part (or the read) ends, so that a row
    // held for the test needs no copy of them.
    void addValue(const char *utf8, int length, bool staysPut = false);
    void addValue(const char16_t *utf16, int length, bool staysPut = false);
    void addValue(QString text);
    // Ends the current row: drops it when empty and asked to, else appends it.
    void endRow();
    // Pads every row to the widest row's number of values.
    void finish();

    // The rows are made in this store, told before the first value; parts of the read make
    // theirs there too (but for a read whose rows go to a sink).
    void makeCompact(std::shared_ptr<TableTexts> store);

    // Once the read is done (a read in parts: once endParts has been called): the rows, and the
    // store of their texts.
    QVector<CompactRow> takeCompactRows();
    const std::shared_ptr<TableTexts> &texts() const { return m_store; }
    int columnCount() const { return m_columnCount; }
    qint64 emptyRowsIgnored() const { return m_emptyRowsIgnored; }
    qint64 recordedRows() const { return m_recordedRows; }

    struct ValueCount
    {
        qint64 rows = 0;
        qint64 firstPosition = 0; // 0-based among the recorded rows
    };
    // By number of values: how many recorded rows had it and the first of them. Dropped empty
    // rows are recorded too.
    const QMap<qint64, ValueCount> &valueCounts() const { return m_valueCounts; }

private:
    class Tables;
    class HeldRow;
    class SlotWriter;
    // Trims p and n in place when asked to; true when the value needs the full cleaning, whose
    // result is then in text.
    bool cleanedFully(const char *&p, int &n, QString &text) const;
    // The text a value becomes.
    void cleanedText(const char *p, int n, QString &text) const;
    bool hasText(const char *p, int n) const;
    // At the end of a held row: false when the test refuses it, which is then counted; else its
    // values are added.
    bool keepsHeldRow();
    // The values held so far go the usual way, and no later row is held.
    void stopTesting();
    // The row's values counted among the recorded rows.
    void recordValues(qint64 values);
    bool readsColumn(int column) const
    {
        return !m_skipsColumns || (size_t(column) < m_readColumns->size() && (*m_readColumns)[size_t(column)]);
    }
    // The texts of the row kept last.
    QStringList lastRowTexts();
    // The columns read from now on, as the read's first row kept tells them.
    void settleColumns(const QStringList &first);
    // A value of a column not read: only whether it held text counts.
    void appendUnread(bool hasText);
    // An empty cell: of a column not read, or past a row that has text already.
    void appendEmpty();
    // A cell: a text (made already: cleaned fully, or given), a value's bytes (UTF-8, cleaned and
    // not empty) or its characters.
    void appendCell(const QString &text);
    void appendBytes(const char *p, int n);
    void appendChars(int column, const char16_t *p, int n);
    // The values of the row so far.
    int rowSize() const { return int(m_cells.size()); }

    bool m_trim;
    bool m_simplify;
    bool m_ignoreEmptyRows;
    bool m_rowHasText = false;
    bool m_isPart = false;
    int m_columnCount = 0;
    int m_shortestRow = std::numeric_limits<int>::max(); // among the rows kept
    qint64 m_emptyRowsIgnored = 0;
    qint64 m_recordedRows = 0;
    QMap<qint64, ValueCount> m_valueCounts;
    std::shared_ptr<Tables> m_tables;
    // A read parsed in parts: each thread's caches.
    std::vector<std::shared_ptr<Tables>> m_threadTables;
    // The columns read (null: all), and whether this part has kept its first row.
    std::shared_ptr<const std::vector<char>> m_readColumns;
    int m_readAllBelowWidth = 0;
    bool m_skipsColumns = false;
    // What tells the columns read by the read's first row (null: nothing); whether a row was kept
    // (by this part, or by the read and the parts appended to it), and, in a part begun before
    // that row was known, the texts of its own first row.
    ColumnsOfFirstRow m_columnsOfFirstRow;
    bool m_keptFirstRow = false;
    bool m_keepsFirstTexts = false;
    QStringList m_firstTexts;
    int m_rowRoom = 0;
    // The test rows go through while they are read (null: none), and whether rows are held for it.
    std::unique_ptr<HeldRow> m_held;
    bool m_testing = false;
    qint64 m_rowsLeftOut = 0;
    RowSink *m_sink = nullptr;
    std::unique_ptr<RowSink::Part> m_sinkPart;
    // The store of the texts, the row's slots so far, the rows, and what encodes values for this
    // read or part.
    std::shared_ptr<TableTexts> m_store;
    std::vector<quint32> m_cells;
    QVector<CompactRow> m_rows;
    std::unique_ptr<SlotWriter> m_writer;
};
