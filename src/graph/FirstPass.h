#pragma once

#include "data/RowSink.h"
#include "transform/RowChain.h"
#include "transform/RowMaker.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// A read's rows gone over once before the read whose rows go on, for a kind below that must know
// every row it will be given before it makes any (the most pieces of a value decide the columns
// of its result), or more of some columns' first cells than its first rows hold. The rows are made
// by a chain: the kinds above that kind, each with a maker of its own, and that kind's pass
// (RowMaker::firstPass, or WantedCells), which changes no row and learns what its maker needs;
// then they go. As for the rows written ahead, the chain sees the first rows before it makes any,
// the first row must be the header, every row is made as wide as those, and a wider row read
// later ends the pass (RowSink::Abandoned is thrown): the rows are then read the usual way. A
// pass that has learnt enough before the last row ends there too (RowSink::Abandoned, and
// learntEnough says so).
class FirstPass : public RowSink
{
public:
    // Whether the first row read is the header (asked once enough rows are read).
    using HeaderRule = std::function<bool(const QStringList &first)>;
    // Whether the pass has learnt all it needs (asked once the chain started, and after each part
    // taken); none: it goes over every row.
    using Enough = std::function<bool()>;

    FirstPass(std::unique_ptr<RowChain> chain, HeaderRule isHeader, Enough enough = Enough());
    ~FirstPass() override;
    FirstPass(const FirstPass &) = delete;
    FirstPass &operator=(const FirstPass &) = delete;

    // Whether the chain started: until then every row read stays with the read.
    bool hasStarted() const { return m_width.load() >= 0; }
    // Whether it ended before the last row, having learnt enough.
    bool learntEnough() const { return m_learntEnough; }

    // RowSink
    std::unique_ptr<Part> partRead(RowList &rows, int width) const override;
    void takeRows(RowList &held, RowList &rows, Part *part, int width) override;

private:
    class MadePart;
    // Starts the chain once enough rows are read, the first row the header, and gives how many
    // of rows went to held as the first; -1 until then (the rows went to held).
    int start(RowList &held, RowList &rows, int width);
    // Makes the rows from that one on, ranges of them on the cores, and takes them in order.
    void makeRows(RowList &rows, int from);
    // Ends the pass where it has learnt enough.
    void endIfEnough();
    // Rows not worth a thread of their own.
    static constexpr qint64 rowsPerRange = 2048;

    std::unique_ptr<RowChain> m_chain;
    HeaderRule m_isHeader;
    Enough m_enough;
    bool m_learntEnough = false;
    // The width every row is made at; -1 until the chain started.
    std::atomic<int> m_width{-1};
    qint64 m_rowsTaken = 0;
};

// The pass of a kind whose start wants more of some columns' first non-empty cells than its first
// rows hold (RowMaker::cellsWanted), last in a first pass's chain: it starts a maker of that kind
// on the first rows as the kind is given them, and where that refuses for want of cells, finds
// the later rows that hold them, in their order, and has learnt enough once it holds as many of
// each column's cells as were wanted. It changes no row.
class WantedCells : public RowMaker
{
public:
    // wanting: a maker of the kind, of its own, never started before.
    explicit WantedCells(std::shared_ptr<RowMaker> wanting);

    // Whether the kind's start wanted cells; the later rows holding them, found so far.
    bool wanted() const { return m_wanted; }
    QList<QStringList> takeLaterRows() { return std::move(m_later); }
    // Whether nothing more is wanted: the kind started on the first rows, or every cell wanted
    // was found.
    bool enough() const { return m_started && m_stillWanting == 0; }

    // RowMaker
    bool start(QStringList &names, const QList<QStringList> &sample) override;
    std::unique_ptr<Part> part() const override;
    void make(RowEditor row, int index, Part &part) const override;
    void fold(Part &part, qint64 first, int rows) override;
    bool report(Transform &kind) const override;

private:
    class Found;

    const std::shared_ptr<RowMaker> m_wanting;
    CellsWanted m_cells;
    bool m_started = false;
    bool m_wanted = false;
    // The first rows it started on: the first rows of those it is then given.
    qint64 m_firstRows = 0;
    // By column wanted: its non-empty cells met so far, in the rows' order.
    std::vector<int> m_shown;
    int m_stillWanting = 0;
    QList<QStringList> m_later;
};
