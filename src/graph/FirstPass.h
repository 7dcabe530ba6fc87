#pragma once

#include "data/RowSink.h"
#include "transform/RowChain.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// A read's rows gone over once before the read whose rows go on, for a kind below that must know
// every row it will be given before it makes any (the most pieces of a value decide the columns
// of its result). The rows are made by a chain: the kinds above that kind, each with a maker of
// its own, and that kind's pass (RowMaker::firstPass), which changes no row and learns what its
// maker needs; then they go. As for the rows written ahead, the chain sees the first rows before
// it makes any, the first row must be the header, every row is made as wide as those, and a
// wider row read later ends the pass (RowSink::Abandoned is thrown): the rows are then read the
// usual way.
class FirstPass : public RowSink
{
public:
    // Whether the first row read is the header (asked once enough rows are read).
    using HeaderRule = std::function<bool(const QStringList &first)>;

    FirstPass(std::unique_ptr<RowChain> chain, HeaderRule isHeader);
    ~FirstPass() override;
    FirstPass(const FirstPass &) = delete;
    FirstPass &operator=(const FirstPass &) = delete;

    // Whether the chain started: until then every row read stays with the read.
    bool hasStarted() const { return m_width.load() >= 0; }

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
    // Rows not worth a thread of their own.
    static constexpr qint64 rowsPerRange = 2048;

    std::unique_ptr<RowChain> m_chain;
    HeaderRule m_isHeader;
    // The width every row is made at; -1 until the chain started.
    std::atomic<int> m_width{-1};
    qint64 m_rowsTaken = 0;
};
