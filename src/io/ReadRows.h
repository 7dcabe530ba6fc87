#pragma once

#include "data/RowBlock.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QList>
#include <QVector>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

class RowPrefilter;
class TableTexts;

// Takes the rows of a read as they come, in the order of the text, in place of the read's own
// list: for a read whose rows are written out while it goes on rather than kept.
class RowSink
{
public:
    // What a part of the read made of its rows on its own thread.
    class Part
    {
    public:
        virtual ~Part() = default;
    };

    virtual ~RowSink() = default;
    // On the thread of a part of the read once its rows are whole; width is the part's widest
    // row. It may let the rows go. Called on several threads at once.
    virtual std::unique_ptr<Part> partRead(QList<QStringList> &rows, int width) const = 0;
    // On the reading thread, part by part in order: rows follow those in kept and are to be taken
    // (into kept or written out); part is what partRead made of them (null for rows read on this
    // thread), width the widest row read so far.
    virtual void takeRows(QList<QStringList> &kept, QList<QStringList> &rows, Part *part, int width) = 0;
};

// Collects the rows of a text reader: cleans every value (trim, flatten whitespace), drops and
// counts empty rows, records how many values each row had, and shares equal cell texts.
//
// Built for millions of cells: values arrive as views into the reader's buffer (UTF-8 bytes or
// UTF-16), are looked up by a hash of their raw bytes in one table for all columns (and, in a
// read on several threads, for all threads), and a new text is made only for a value not seen
// before. Columns whose values rarely repeat stop being interned, so unique ids cost no table.
// Rows are built in place and moved into the list.
class ReadRows
{
public:
    ReadRows(bool trim, bool simplify, bool ignoreEmptyRows);
    ~ReadRows();
    ReadRows(const ReadRows &) = delete;
    ReadRows &operator=(const ReadRows &) = delete;

    // Empty rows with the same cleaning for a part of the text parsed on another thread; every
    // part shares its texts with the others. The parts of one thread number follow one another
    // (never two at once) and share that thread's table of the most frequent values.
    std::unique_ptr<ReadRows> partOfSameRead(int thread);
    // The length of the text the parts read, told before the first part is made: the table of
    // texts they share begins at a size in proportion to it.
    void setPartsTextLength(qint64 bytes) { m_partsTextLength = bytes; }
    // Called on the part's thread before it parses, and once it has parsed.
    void startPart();
    void endPart();
    // Once every part is appended: the tables of the parts are no longer needed.
    void endParts();
    // Takes over the rows of the part read next, as if they had been read here (the calling
    // thread, once the part's thread is done).
    void appendRows(ReadRows &next);
    // Room for about count rows of part, a part of this read made next (parts are appended in
    // the order they are made), on the calling thread. Where this read keeps its rows and its list
    // has room set aside for them (expectRows), the part gets slots of this list and writes its
    // rows straight there, rows beyond them to a list of its own; appending the part moves them
    // into place. Else the part makes room in a list of its own. Either way the rows are those of
    // the part: a list of the part's own beside this read's would hold every row twice over while
    // the parts are appended.
    void expectRowsOfPart(ReadRows &part, qint64 count);
    // Rows of parts that stood in a list apart (of the part's own, or kept aside until they fit
    // into place) before they were appended, over every read since the start: for tests.
    static qint64 rowsAppendedFromListsApart() { return s_rowsFromListsApart.load(); }

    // From the second row kept on, the values of the columns not flagged here are still parsed,
    // counted and cleaned far enough to tell whether they are empty (empty rows are dropped
    // exactly as before), but each is kept as an empty text: nothing is looked up or made for it.
    // The first row kept stays whole, as the header and its guess read it; when it has fewer
    // values than allBelowWidth, every column is read after all. Parts of the read take the same
    // columns, and each keeps (and judges by) its own first row.
    void readOnlyColumns(std::vector<char> flags, int allBelowWidth);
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
    // sink outlives the read.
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

    // The rows are made compact, each row's slots at once (CompactCells' encoding: a number or a
    // short text in its slot, any other text in store, through the column's interning), rather
    // than as lists of texts; told before the first value. Parts of the read make theirs in the
    // same store. Cells, rows, counts and order are those of lists. A read whose rows go to a sink
    // keeps lists.
    void makeCompact(std::shared_ptr<TableTexts> store);
    bool isCompact() const { return m_store != nullptr; }

    // Once the read is done (a read in parts: once endParts has been called).
    const QList<QStringList> &rows() const { return m_rows; }
    QList<QStringList> takeRows();
    // The same for a compact read, and the store of its texts.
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
    class SharedTexts;
    class HeldRow;
    class SlotWriter;
    // Trims p and n in place when asked to; true when the value needs the full cleaning, whose
    // result is then in text.
    bool cleanedFully(const char *&p, int &n, QString &text) const;
    // The text a value becomes, made in text's own storage where it can be.
    void cleanedText(const char *p, int n, QString &text) const;
    bool hasText(const char *p, int n) const;
    // At the end of a held row: false when the test refuses it, which is then counted; else its
    // values are added.
    bool keepsHeldRow();
    // The values held so far go the usual way, and no later row is held.
    void stopTesting();
    // The row's values counted among the recorded rows.
    void recordValues(qint64 values);
    // On one thread, a value of the first row kept that is made without a look-up.
    bool firstRowPastLookups(int column) const;
    QString intern(int column, const char *utf8, int length);
    QString intern(int column, const char16_t *utf16, int length);
    void appendCell(QString &&text);
    // The same for a text known to be non-empty, the row's flag already set.
    Q_ALWAYS_INLINE void appendCellText(QString &&text);
    bool readsColumn(int column) const
    {
        return !m_skipsColumns || (size_t(column) < m_readColumns->size() && (*m_readColumns)[size_t(column)]);
    }
    // A value of a column not read: only whether it held text counts.
    void appendUnread(bool hasText);
    // An empty cell: of a column not read, or past a row that has text already.
    void appendEmpty();
    // A cell of a compact read: a text, a value's bytes (UTF-8) or its characters.
    Q_NEVER_INLINE void appendCompactText(const QString &text);
    Q_NEVER_INLINE void appendCompactBytes(const char *p, int n);
    Q_NEVER_INLINE void addCompactValue(const char *p, int n);
    Q_NEVER_INLINE void appendCompactChars(int column, const char16_t *p, int n);
    // The values of the row so far.
    int rowSize() const { return m_store ? int(m_cells.size()) : m_row.size(); }
    // The rows read so far, of a part in the slots of the whole read's list first.
    int rowCount() const { return m_store ? m_compactRows.size() : m_slotsUsed + m_rows.size(); }
    QStringList &rowAt(int i) { return i < m_slotsUsed ? m_slots[i] : m_rows[i - m_slotsUsed]; }
    // The whole read's list past the rows in place holds no slot any more: with pending (rows of
    // parts that could not be moved into their place) appended to it, it is as if every part had
    // been appended to the list.
    void settleSlots();

    bool m_trim;
    bool m_simplify;
    bool m_ignoreEmptyRows;
    QStringList m_row;
    bool m_rowHasText = false;
    QList<QStringList> m_rows;
    // Room was made in m_rows (which the first part appended then must not replace).
    bool m_rowsReserved = false;
    bool m_isPart = false;
    int m_columnCount = 0;
    int m_shortestRow = std::numeric_limits<int>::max(); // among the rows kept
    qint64 m_emptyRowsIgnored = 0;
    qint64 m_recordedRows = 0;
    QMap<qint64, ValueCount> m_valueCounts;
    std::shared_ptr<Tables> m_tables;
    // A read parsed in parts: the texts of all parts, and each thread's own table in front.
    std::shared_ptr<SharedTexts> m_shared;
    std::vector<std::shared_ptr<Tables>> m_threadTables;
    qint64 m_partsTextLength = 0;
    // The columns read (null: all), and whether this part has kept its first row.
    std::shared_ptr<const std::vector<char>> m_readColumns;
    int m_readAllBelowWidth = 0;
    bool m_skipsColumns = false;
    int m_rowRoom = 0;
    // The test rows go through while they are read (null: none), and whether rows are held for it.
    std::unique_ptr<HeldRow> m_held;
    bool m_testing = false;
    qint64 m_rowsLeftOut = 0;
    // A part writing into slots of the whole read's list: the first slot, where it stands in that
    // list, and how many there are and are used.
    QStringList *m_slots = nullptr;
    int m_slotsStart = 0;
    int m_slotsRoom = 0;
    int m_slotsUsed = 0;
    // The whole read while parts have slots in its list: the rows in place at its front, how many
    // rows the list was reserved for, the parts with slots not yet appended, rows of parts kept
    // aside until those are, and whether slots are still given out.
    bool m_inSlots = false;
    int m_rowsInPlace = 0;
    int m_reservedRows = 0;
    int m_partsInSlots = 0;
    QList<QStringList> m_pending;
    bool m_slotsClosed = false;
    static std::atomic<qint64> s_rowsFromListsApart;
    RowSink *m_sink = nullptr;
    std::unique_ptr<RowSink::Part> m_sinkPart;
    // A compact read: the store of the texts (null: lists), the row's slots so far, the rows, and
    // what encodes values for this read or part.
    std::shared_ptr<TableTexts> m_store;
    std::vector<quint32> m_cells;
    QVector<CompactRow> m_compactRows;
    std::unique_ptr<SlotWriter> m_writer;
};
