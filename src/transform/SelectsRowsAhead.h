#pragma once

#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// How a kind orders the rows of its one input, by the positions of the columns as read: each key
// a column and a direction, the first key first; rows of equal keys keep their order. Intelligent:
// a key column whose first values read as dates (in one of dateFormats) or numbers is ordered as
// such, as the kind's sort types it; otherwise every key is ordered as text, code unit by code
// unit (case-folded unless caseSensitive).
struct RowOrdering
{
    struct Key
    {
        int column = 0;
        bool ascending = true;
    };
    std::vector<Key> keys;
    bool caseSensitive = true;
    bool intelligent = true;
    QStringList dateFormats;
};

// What a selection made while the input read tells the kind of the rows it never held.
struct SelectedRows
{
    // The rows of the input, held or not.
    qint64 rows = 0;
    // Whether every row was in order already: the kind then moves none.
    bool inOrder = true;
};

// A kind that orders the rows of its one input, for a run where its one reader keeps only the
// first rows of its result (KeepsFirstRows) and nobody looks at its table: the input then keeps,
// as it reads, only the rows that come first in that order (and the first rows, which type the
// keys), in the order read.
class SelectsRowsAhead
{
public:
    virtual ~SelectsRowsAhead() = default;
    // The order the kind would put the table the input (of that id) reads next in; false where it
    // cannot say before the table is read, or makes of the rows more than an order (a rank).
    virtual bool orderingAhead(int inputId, RowOrdering &ordering) const = 0;
    // What the selection learned of the rows reaches the kind's run in Transform::madeWhileRead,
    // the input's table holding only some of its rows.
};

// A kind whose result is the first rows of its one input: how many it keeps, or -1 where its
// options keep others (or it cannot say before its input is read).
class KeepsFirstRows
{
public:
    virtual ~KeepsFirstRows() = default;
    virtual qint64 firstRowsKept() const = 0;
};
