#pragma once

#include "io/ReadRows.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// How a kind groups the rows of its one input, by the positions of the columns as read: rows
// with equal cells in the key columns (compared in lower case unless caseSensitive) form a group,
// and the numbers of the summed columns are added up per group.
struct RowGrouping
{
    std::vector<int> keys;
    bool caseSensitive = true;
    std::vector<int> summed;

    bool operator==(const RowGrouping &other) const
    {
        return keys == other.keys && caseSensitive == other.caseSensitive && summed == other.summed;
    }
    // The widest position named, plus one: a table narrower than this has none of the column.
    int width() const;
};

// The groups of a table's rows: in the order of their first rows, each with its first row as
// read, its number of rows and, for every summed column, the sum of its rows' numbers added in
// row order and how many there were.
struct GroupedRows
{
    std::vector<QStringList> firstRows;
    std::vector<int> sizes;
    // By summed column, then by group.
    std::vector<std::vector<double>> sums;
    std::vector<std::vector<int>> numbers;
    // Every row grouped.
    qint64 rows = 0;
};

// A kind that groups the rows of its one input and can take them grouped while the input reads
// them, its table never held whole.
class GroupsRowsAhead
{
public:
    virtual ~GroupsRowsAhead() = default;
    // The grouping the kind would make of the table the input (of that id) reads next; false
    // where it cannot say before the table is read, or makes more of the rows than groups.
    virtual bool groupingAhead(int inputId, RowGrouping &grouping) const = 0;
    // The groups of the table's rows, made as it was read, for the kind's next run; the input
    // then holds its header, or the first row of a table without one (grouped too). Null: the
    // kind reads its input's table as usual.
    virtual void setGroupedAhead(std::shared_ptr<const GroupedRows> groups, const RowGrouping &grouping) = 0;
};

// The rows of a read grouped as the read goes, for runs after which nobody looks at the tables:
// each part of the read is grouped on its own thread and its rows go, and the parts' groups are
// folded in the order of the text, so that the groups, their first rows, sizes and sums are those
// of grouping the whole table. The read keeps its first row (the header, or the first row of a
// table without one).
class GroupAhead : public RowSink
{
public:
    // Whether the first row read is the header (asked once a second row is read).
    using HeaderRule = std::function<bool(const QStringList &first)>;

    GroupAhead(RowGrouping grouping, HeaderRule isHeader);
    ~GroupAhead() override;
    GroupAhead(const GroupAhead &) = delete;
    GroupAhead &operator=(const GroupAhead &) = delete;

    const RowGrouping &grouping() const { return m_grouping; }
    // Whether rows were grouped: until then every row read stays with the read.
    bool hasStarted() const { return m_started; }
    // The rows read that were grouped here and not kept: all but the first.
    qint64 rowsTaken() const { return m_rowsTaken; }
    // The groups once the read is done.
    std::shared_ptr<const GroupedRows> groups() const { return m_groups; }

    // RowSink
    std::unique_ptr<Part> partRead(QList<QStringList> &rows, int width) const override;
    void takeRows(QList<QStringList> &kept, QList<QStringList> &rows, Part *part, int width) override;

    class PartGroups;

private:
    // Groups the rows into part (as a part's rows past its first).
    void group(QList<QStringList>::const_iterator from, QList<QStringList>::const_iterator to, PartGroups &part) const;
    // Adds the groups of a part, in order, to those so far.
    void fold(PartGroups &part);
    // Groups the rows and adds them, here on the reading thread.
    void groupRows(QList<QStringList>::const_iterator from, QList<QStringList>::const_iterator to);

    RowGrouping m_grouping;
    HeaderRule m_isHeader;
    bool m_started = false;
    qint64 m_rowsTaken = 0;
    std::shared_ptr<GroupedRows> m_groups;
    QHash<QString, int> m_groupOfKey;
};
