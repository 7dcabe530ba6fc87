#pragma once

#include "data/NumberReader.h"
#include "data/RowSink.h"
#include "transform/GroupsRowsAhead.h"
#include "transform/RowChain.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The rows of a read grouped as the read goes, for runs after which nobody looks at the tables:
// each part of the read is grouped on its own thread and its rows go, and the parts' groups are
// folded in the order of the text, so that the groups, their first rows, sizes and sums are those
// of grouping the whole table. The read keeps its first row (the header, or the first row of a
// table without one). Where the first rows make nearly as many groups as rows, the read is
// abandoned (RowSink::Abandoned is thrown) and must be made again the usual way.
//
// Rows may be made by a chain of kinds before they are grouped (the grouping then names the
// columns of the rows the chain makes): as for a file written ahead, the chain sees the first rows
// before it makes any, every row is made as wide as those, and a wider row read later abandons
// the read.
//
// With a chain, the groups may go on over the reads of several tables, one after the other (the
// inputs of a stack): the rows of each read after the first are made by the same chain and added
// to the same groups, once the names of that read's columns are known and the chain took them
// (NextNames, which places them); the groups are then those of the rows of every read, in turn.
//
// A kept column whose largest or smallest cells compare as dates where its type is a date is
// typed as the whole table's column would be, by its first cells (Extremes::dateFormat): until
// the rows grouped hold them, its cells that are not empty are held apart, few as they are, and
// kept once it is typed.
class GroupAhead : public RowSink
{
public:
    // Whether the first row read is the header (asked once a second row is read).
    using HeaderRule = std::function<bool(const QStringList &first)>;
    // Before the rows of a next read are made: whether the chain takes a table of these names.
    using NextNames = std::function<bool(const QStringList &names)>;

    GroupAhead(RowGrouping grouping, HeaderRule isHeader);
    ~GroupAhead() override;
    GroupAhead(const GroupAhead &) = delete;
    GroupAhead &operator=(const GroupAhead &) = delete;

    // The rows read are made by the chain before they are grouped (set before the read).
    void setChain(std::unique_ptr<RowChain> chain);
    // Once a read is done, with a chain: the rows of the next read go to the same groups, its
    // first row the header (sureHeader: the first row is the header even alone). Its rows are
    // made once takesNames took the names of its columns; the read is abandoned otherwise, or
    // where its first row is no header. A read after the first is not judged by its groups.
    void continueWith(HeaderRule isHeader, bool sureHeader, NextNames takesNames);

    const RowGrouping &grouping() const { return m_grouping; }
    // Whether the groups are those the kind would make of the table read, this wide: a table
    // narrower than the columns grouped is grouped as the kind finds it.
    bool groupsTableOfWidth(int width) const;
    // Whether rows were grouped: until then every row read stays with the read.
    bool hasStarted() const { return m_started; }
    // The rows of this read that were taken here and not held: all but the first (rows a kind
    // of the chain left out among them).
    qint64 rowsTaken() const { return m_rowsRead - m_rowsReadBefore; }
    // Whether this read gave no row at all.
    bool tookNothing() const { return !m_anyRow; }
    // The groups once the read is done (with a chain over several reads, the last): a kept column
    // still to be typed is typed by every cell read.
    std::shared_ptr<const GroupedRows> groups();

    // RowSink
    std::unique_ptr<Part> partRead(RowList &rows, int width) const override;
    void takeRows(RowList &held, RowList &rows, Part *part, int width) override;
    // With a chain that makes its rows wider than they are read (a copy of columns): the cells
    // it appends, once it started.
    int rowRoom() const override { return m_rowRoom; }

    class PartGroups;

private:
    struct UnreadCell;
    struct PartKept;
    struct KeptSoFar;
    // How a part reads the cells of the kept columns, by kept column: the date format (empty:
    // numbers, or not yet typed), and where a number is read for a summed column too (-1: none).
    struct KeptReads
    {
        std::vector<QString> formats;
        std::vector<int> summedAt;
    };
    KeptReads keptReadsOfPart(PartGroups &part) const;
    // Keeps the cells of the kept columns of a row of group g in part: r its place among the
    // rows, index its place among those grouped in the part, at its first number.
    void keep(const RowView &row, qint64 r, qint64 index, int g, size_t at, const KeptReads &reads,
              const NumberReader &reader, PartGroups &part) const;
    // Copies the texts of the cells a part kept that its fold may take (soFar: what the groups
    // kept when the part began, null for nothing).
    void keptTexts(const RowPlaces &rows, const KeptReads &reads, const KeptSoFar *soFar, PartGroups &part) const;
    // What the groups kept so far, as last shared with the parts (null before), and its share.
    std::shared_ptr<const KeptSoFar> knownKept() const;
    void shareKeptSoFar(bool groupsShared);
    // A new group's start in every kept column.
    void addKeptGroup();
    // Adds what a part kept of kept column k (its groups' places among all given) to the groups.
    void foldKept(size_t k, PartKept &part, const std::vector<int> &groupOf, qint64 firstRow);
    // Types kept column k by the cells held apart (see above), and keeps them.
    void tellType(size_t k);
    // Keeps a cell of typed column k in its group.
    void keepUnread(size_t k, const UnreadCell &cell);

    // Groups the rows [from, to) into part (as a part's rows past its first).
    void group(const RowPlaces &rows, qint64 from, qint64 to, PartGroups &part) const;
    // Adds the groups of a part, in order, to those so far.
    void fold(PartGroups &part);
    // Groups the rows [from, to) and adds them, here on the reading thread.
    void groupRows(RowList &rows, int from, int to);
    // With a chain: starts it once enough rows are read, the first row the header, and gives
    // how many of rows went to held as the first; -1 until then (the rows went to held).
    int startChain(RowList &held, RowList &rows, int width);
    // With a chain, a read after the first: as startChain, once its names are known.
    int startNext(RowList &held, RowList &rows, int width);
    // Makes the rows from that one on through the chain, each as wide as madeOf first, ranges of
    // them on the cores, and adds their groups in order.
    void makeAndGroup(RowList &rows, int from, int madeOf);
    // Abandons the read where the first rows made nearly as many groups.
    void judgeGroups();
    // The groups known so far by their keys, as last shared with the parts (null before).
    std::shared_ptr<const QHash<QString, int>> knownGroups() const;
    // Shares the groups known with the parts grouped next, once enough were added since: true
    // where it did.
    bool shareKnownGroups();
    // Rows not worth a thread of their own.
    static constexpr qint64 rowsPerRange = 2048;

    RowGrouping m_grouping;
    HeaderRule m_isHeader;
    bool m_started = false;
    bool m_judged = false;
    // The rows grouped (made, with a chain), and the rows taken, of every read and of those
    // before this one.
    qint64 m_rowsTaken = 0;
    qint64 m_rowsRead = 0;
    qint64 m_rowsReadBefore = 0;
    bool m_anyRow = false;
    // For a read after the first (null for the first).
    NextNames m_takesNames;
    bool m_sureHeader = false;
    std::shared_ptr<GroupedRows> m_groups;
    QHash<QString, int> m_groupOfKey;
    // By kept column: how the parts begun now read its cells (a date format's place in the
    // grouping's, or readAsNumbers, readAsUntold), and its cells held until it is typed.
    std::unique_ptr<std::atomic<int>[]> m_readAs;
    std::vector<std::vector<UnreadCell>> m_unread;
    const NumberReader m_reader;
    // The groups known when a part begins, read on every thread: a part hands over neither the
    // key nor the first row of a group found there, and its fold looks up only the others.
    mutable std::mutex m_knownMutex;
    std::shared_ptr<const QHash<QString, int>> m_known;
    int m_knownCount = 0;
    std::shared_ptr<const KeptSoFar> m_keptSoFar;
    std::unique_ptr<RowChain> m_chain;
    // With a chain, the width of the rows made of, once it started; -1 until then.
    std::atomic<int> m_width{-1};
    // The cells the chain appends to a row read, as its first rows told (kept for the reads
    // after the first, which it makes alike).
    int m_rowRoom = 0;
};
