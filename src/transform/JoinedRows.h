#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CellView;
class DataNode;

// The rows of a top table joined by key to a bottom table read before it, one top row at a time:
// for a run that writes the result while the top table is read rather than holding it. Each top
// row makes one row per bottom row with its key, in the bottom's order; a row without one makes
// none.
class JoinedRows
{
public:
    virtual ~JoinedRows() = default;

    virtual int topKey() const = 0;
    virtual int bottomKey() const = 0;
    // The bottom rows whose key is the top row's key, in order: count of them from the first.
    virtual const int *partners(const QString &topKey, int &count) const = 0;
    virtual const int *partners(const CellView &topKey, int &count) const = 0;
    // The cells of a bottom row that its result rows show: all but the key.
    virtual QStringList bottomCells(int bottomRow) const = 0;
    virtual int bottomRows() const = 0;
    // The names of the result's columns, the top's named as Dataset::columnNames names them.
    virtual QStringList names(const QStringList &topNames, bool topHeader) const = 0;
};

// A kind that can join the rows of its top input to its bottom table while the top reads: a run
// whose tables nobody looks at afterwards then writes the join's one output as the top's rows
// come, and never holds the top table. A kind implements it only when it takes part.
class JoinsRowsAhead
{
public:
    virtual ~JoinsRowsAhead() = default;
    // Whether the options join each top row by key alone: the matched rows, without the report.
    // Asked as the top is about to read, before the bottom is.
    virtual bool joinsTopRowByRow(const DataNode *top) const = 0;
    // How the top input's rows can be joined while it is read, its bottom input already read:
    // null unless the options join by key, keeping matched rows alone, without the report.
    virtual std::unique_ptr<JoinedRows> rowsJoinedAhead(const DataNode *top, const DataNode *bottom) const = 0;
    // The rows joined as the top read reach the kind's run in Transform::madeWhileRead.
};
