#pragma once

#include "transform/GroupsRowsAhead.h"
#include "transform/SelectsRowsAhead.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>

class RowMaker;

// What a run's pipeline made of an item's input rows while the input read them, handed to the
// item for its kind's next run, and to the kind for the length of that run
// (Transform::madeWhileRead). The input's table then holds less than every row it read (its header
// alone, or the rows a selection kept). All of it serves one run, but for the rows left out, which
// stay true while the input's table stays as read.
struct MadeWhileRead
{
    // The kind's rows, made and written on by its maker (null: none), and how many; the maker's
    // report is the kind's.
    std::shared_ptr<RowMaker> maker;
    qint64 rows = 0;
    // The input's rows grouped as read (null: none), and the grouping that made them.
    std::shared_ptr<const GroupedRows> groups;
    RowGrouping grouping;
    // What a selection learned of the rows the input's table does not hold.
    std::optional<SelectedRows> selected;
    // The rows a join wrote as its top read (-1: none), made with these key columns.
    qint64 joined = -1;
    int joinedTopKey = -1;
    int joinedBottomKey = -1;
    // The rows read that the input's table does not hold: left out by a test of rows as read, or
    // let go by a selection. The kind counts them among the rows it read.
    qint64 rowsLeftOutAbove = 0;

    // The run served: what was made for it goes, the rows left out stay.
    void runServed()
    {
        MadeWhileRead served;
        served.rowsLeftOutAbove = rowsLeftOutAbove;
        *this = std::move(served);
    }
};
