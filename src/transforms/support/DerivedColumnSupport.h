#pragma once

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/RowCopies.h"
#include "data/StringPool.h"
#include "transform/DataNode.h"

#include <QString>
#include <QStringList>

class Transform;

// Pieces shared by the kinds that add one derived column at the right of their input.
namespace DerivedColumnSupport {

// Emits progress before every 1000th row, row 0 included, as from + row / rowCount * share.
void reportRow(Transform &transform, int row, int rowCount, double from = 0.0, double share = 1.0);

// The singular word for a count of one, else the plural.
QString countWord(qint64 count, const QString &singular, const QString &plural);

// "+ %1 other" or "+ %1 others": the rest of a problem list.
QString othersLine(qint64 rest);

// Gives the last column the name; the other columns keep their display names, so a table without
// a header gets their numbers as names.
void nameLastColumn(Dataset &dataset, const QString &name);

// Runs work(begin, end, part) over the rows [0, rowCount), block after block, each block spread
// over the cores; afterBlock() runs on the calling thread after each block, to merge what the
// parts found in row order. Progress goes from `from` to `from + share`, before every 1000th row
// as a plain row loop reports it. A block that gets one range (a small table, or not parallel)
// runs on the calling thread in pieces that end at every 1000th row, with progress before each;
// the ranges of one part always come in row order.
template <typename Work, typename AfterBlock>
void forRowBlocks(Transform &transform, int rowCount, double from, double share, Work work,
                  AfterBlock afterBlock, bool parallel = true)
{
    const qint64 blockRows = Parallel::rowsPerStep();
    for (qint64 block = 0; block < rowCount; block += blockRows) {
        const qint64 blockEnd = std::min<qint64>(rowCount, block + blockRows);
        if (!parallel || Parallel::rangeCount(blockEnd - block, Parallel::minimumRowsPerRange) <= 1) {
            for (qint64 begin = block; begin < blockEnd;) {
                const qint64 end = std::min(blockEnd, (begin / 1000 + 1) * 1000);
                reportRow(transform, int(begin), rowCount, from, share);
                work(int(begin), int(end), 0);
                begin = end;
            }
        } else {
            // The block's reports go out before its work, each as the loop above would give
            // it, so that progress is the same whatever the number of cores.
            for (qint64 row = (block + 999) / 1000 * 1000; row < blockEnd; row += 1000)
                reportRow(transform, int(row), rowCount, from, share);
            Parallel::forRanges(blockEnd - block, Parallel::minimumRowsPerRange,
                                [&](qint64 begin, qint64 end, int part) {
                                    work(int(block + begin), int(block + end), part);
                                });
        }
        afterBlock();
    }
}

// A copy of the text in storage of its own (a null text stays null). Threads that each take one
// share no count of references, which they would otherwise all write for every copy they make.
inline QString ownCopy(const QString &text)
{
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}
QStringList ownCopies(const QStringList &texts);

// How many parts forRowBlocks may use at once: one state per part needs no locking.
inline int partCount(int rowCount)
{
    return Parallel::rangeCount(std::min<qint64>(rowCount, Parallel::rowsPerStep()), Parallel::minimumRowsPerRange);
}

// Lets equal texts of a new column share one storage, as interning would give them; a column of
// mostly different texts (averages, products of unique values) gains nothing from a pool, which
// is then dropped and later texts are kept as they come. One per thread.
class CellSharer
{
public:
    void intern(QString &text)
    {
        // A shared number or a literal is kept for good, counted by no copy: a pool saves nothing.
        if (optimizeForValue == 1 || !m_interning || text.data_ptr()->ref.isStatic())
            return;
        m_pool.intern(text);
        if (++m_internLookups == m_nextInternCheck)
            checkInterningWorth();
    }
    // A text of the characters, looked up before any storage is made for it, so that a text
    // seen before costs no allocation; while sharing pays, as intern judges it. Empty characters
    // are made as they are, never looked up.
    QString shared(QStringView characters)
    {
        if (optimizeForValue == 1 || !m_interning || characters.isEmpty())
            return characters.toString();
        QString text = m_pool.intern(characters);
        if (++m_internLookups == m_nextInternCheck)
            checkInterningWorth();
        return text;
    }

private:
    void checkInterningWorth();

    StringPool m_pool;
    bool m_interning = true;
    qint64 m_internLookups = 0;
    qint64 m_nextInternCheck = 16384;
};

// The input's table with one more column at the right, its rows made in place by ranges on
// several threads: every row is allocated once, at its final size, by the thread that sets it.
// A table taken over from its input grows its own rows instead; a row set may then no longer be
// read through references taken before.
class ParallelColumnBuilder
{
public:
    // Takes a slot for every row; calling thread only.
    explicit ParallelColumnBuilder(const Dataset &input);
    explicit ParallelColumnBuilder(InputTable &input);

    // Row r: the input's row and the cell at its right. Threads may set different rows at once.
    void set(int row, const QString &cell) const
    {
        copyRow(row);
        addCell(row, cell);
    }
    void set(int row, QString &&cell) const
    {
        copyRow(row);
        addCell(row, std::move(cell));
    }
    // The same for a cell shared by many rows (one QString copied into each): a compact row takes
    // the slot the same text took lately through recent (the calling thread's own).
    void set(int row, const QString &cell, RecentTextSlots &recent) const
    {
        copyRow(row);
        if (m_own) {
            appendToOwnRow(row, cell, recent);
            return;
        }
        m_first.edit(row).appendText(cell, recent);
    }
    // set in two steps, for cells that are made while the rows are copied: the input's row with
    // room for the cell, then the cell.
    void copyRow(int row) const
    {
        if (m_own) {
            makeRoomInOwnRow(row);
            return;
        }
        RowCopies::copyRowInto(m_first.edit(row), m_input, row, 1);
    }
    void addCell(int row, const QString &cell) const
    {
        if (m_own) {
            appendToOwnRow(row, cell);
            return;
        }
        m_first.edit(row).appendText(cell);
    }
    // A text made for the row moved in: no count of it written.
    void addCell(int row, QString &&cell) const
    {
        if (m_own) {
            appendToOwnRow(row, std::move(cell));
            return;
        }
        m_first.edit(row).appendText(std::move(cell));
    }
    // The input's table, column identities, header and pools included, with the new column: a
    // null identity and, when the table has a header, an empty name. Every row must have been
    // set. Calling thread only.
    Dataset finish();
    // The rows alone, for a table made otherwise; every row must have been set. Calling thread
    // only.
    RowList takeRows();

private:
    // The taken table's row through its editor: out of line, so that the copies of kept rows,
    // the path of most runs, stay small enough to be inlined into the kinds' loops.
    void makeRoomInOwnRow(int row) const;
    void appendToOwnRow(int row, const QString &cell) const;
    void appendToOwnRow(int row, QString &&cell) const;
    void appendToOwnRow(int row, const QString &cell, RecentTextSlots &recent) const;

    const Dataset &m_input;
    InputTable *m_source = nullptr;
    Dataset *m_own = nullptr; // the source's table when taken over
    RowList m_rows;
    RowPlaces m_first;
};

} // namespace DerivedColumnSupport
