#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class RowList;
class RowMaker;
class RowPlaces;

// Kinds that make each row of one row (see RowMaker), one after the other: each row read made
// into the row the last kind makes of it, for a table read with a header. Each part of the rows
// is made with a scratch of its own, on its own thread; the parts are taken in the order of the
// rows.
class RowChain
{
public:
    // What a thread making rows keeps from one row to the next.
    class Scratch
    {
    public:
        virtual ~Scratch() = default;
    };

    explicit RowChain(std::vector<std::shared_ptr<RowMaker>> makers);
    ~RowChain();
    RowChain(const RowChain &) = delete;
    RowChain &operator=(const RowChain &) = delete;

    // The first rows the kinds see before they make any: enough, as a rule, for the decisions
    // they make of a column's first cells (a kind that finds too few makes no rows).
    static constexpr int sampleRows = 256;

    // Once the first row is known, whether it is the header, and the width of every row read:
    // turns the names of the table read into those of the rows made; next, the rows read right
    // after the first (sampleRows of them where there are that many). False when the rows cannot
    // be made so.
    bool start(bool header, int width, QStringList &names, const QList<QStringList> &next);
    // For the kind at place `kind` in the chain, whose start wants more of some columns' first
    // non-empty cells than its first rows hold (RowMaker::cellsWanted): the later rows, as that
    // kind is given them, that hold those cells. start then gives them to it after its first rows,
    // the sample being whole as far as those cells go; the kinds after it see the first rows alone.
    void setLaterRows(size_t kind, QList<QStringList> rows);
    // The same, for the rows of a read handed to a sink (see RowSink::takeRows): the rows given
    // stay held until, with those held before, they are enough to start on; the first row held
    // must be the header. The place in rows of the first row still to make, the rows held besides
    // the first coming before it (-1: too few rows yet, all held), and the names of the rows made.
    // Throws RowSink::Abandoned where the first row is no header or the rows cannot be made so.
    int startOnRowsRead(RowList &held, RowList &rows, int width,
                        const std::function<bool(const QStringList &)> &isHeader, QStringList &names);
    std::unique_ptr<Scratch> scratch() const;
    // Turns the row read at `at`, as wide as the rows read, into the last kind's row of it, in
    // its place; false when a kind left it out (the row is then no row of the result). Where a
    // kind needs the row's place (needsPlace), only on the thread that takes the parts, in order.
    bool make(const RowPlaces &rows, qint64 at, Scratch &scratch) const
    {
        return makeBefore(rows, at, scratch) && makeRest(rows, at, scratch);
    }
    // Whether a kind needs the place of each row among all rows (RowMaker::needsPlace).
    bool needsPlace() const { return m_placedFrom < m_makers.size(); }
    // The chain's rows made in ranges of count rows: rangeCount of them, each made by
    // make(begin, end, index) on the cores, or one on the calling thread where a kind needs each
    // row's place, so that the rows are made in order.
    int rangeCount(qint64 count, qint64 rowsPerRange) const;
    void forRanges(qint64 count, qint64 rowsPerRange, const std::function<void(qint64, qint64, int)> &make) const;
    // The row made by the kinds before the first that needs its place (on any thread), and by
    // that kind and those after it, once the rows of every part before are taken (taken).
    bool makeBefore(const RowPlaces &rows, qint64 at, Scratch &scratch) const;
    bool makeRest(const RowPlaces &rows, qint64 at, Scratch &scratch) const;
    // The rows made with a scratch follow those of every scratch before (first: the place of the
    // first of them among the rows after the header; the chain counts each kind's rows itself,
    // those a kind left out being none of the next kind's). Throws RowSink::Abandoned once a kind
    // was given more rows than it makes its rows of (RowMaker::mostRows): the rows made are not
    // its run's.
    void taken(Scratch &scratch, qint64 first, qint64 rows);

private:
    class Parts;
    std::vector<std::shared_ptr<RowMaker>> m_makers;
    // The kind given later rows at start (none: size_t(-1)), and those rows.
    size_t m_laterFor = size_t(-1);
    QList<QStringList> m_later;
    // By kind: the rows it was given in the parts taken so far.
    std::vector<qint64> m_given;
    // The first kind that needs each row's place (the number of kinds for none).
    size_t m_placedFrom = 0;
};
