#pragma once

#include "io/ReadRows.h"
#include "transforms/GroupsRowsAhead.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The rows of a read grouped as the read goes, for runs after which nobody looks at the tables:
// each part of the read is grouped on its own thread and its rows go, and the parts' groups are
// folded in the order of the text, so that the groups, their first rows, sizes and sums are those
// of grouping the whole table. The read keeps its first row (the header, or the first row of a
// table without one). Where the first rows make nearly as many groups as rows, the read is
// abandoned (WriteAhead::Abandoned is thrown) and must be made again the usual way.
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
    // The rows after which the number of groups is judged.
    static constexpr qint64 judgedAfterRows = 16384;
    bool m_started = false;
    bool m_judged = false;
    qint64 m_rowsTaken = 0;
    std::shared_ptr<GroupedRows> m_groups;
    QHash<QString, int> m_groupOfKey;
};
