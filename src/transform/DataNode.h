#pragma once

#include "settings/Options.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ColumnId;
class Dataset;
class RowList;

// What the transform framework sees of a canvas item: the table it holds and whether that table
// is current. Parameters point at such a node as their column source (never owning it) and
// transforms read their inputs through it. The canvas items implement it.
class DataNode
{
public:
    // Processing states as plain numbers, for code that stores them as int; the same values as
    // NodeStatus.
    enum Status { NeedsUpdating = 0, Updating = 1, UpToDate = 2, Error = 3 };

    virtual ~DataNode() = default;

    // The node's result table; it exists for every node, without columns before the first run.
    virtual const Dataset &dataset() const = 0;
    virtual int columnCount() const = 0;
    // Whether the node's result has a header row.
    virtual bool hasHeader() const = 0;
    // The canvas item's own status: one answer serves the graph and the framework.
    virtual NodeStatus status() const = 0;
    // "%1 column(s)" of the ids the dataset holds, with at most maxNames display names.
    virtual QString columnSummary(const QList<ColumnId> &ids, int maxNames) const = 0;

    // Identity and placement on the canvas, for the kinds whose inputs take roles by position
    // (top and bottom) and for their log lines. Canvas items override them.
    virtual int id() const { return -1; }
    virtual QString defaultName() const { return QString(); }
    // "%1 %2 x %3 %4": columns and rows, shortened.
    virtual QString shortSizeText() const { return QString(); }
    // The vertical canvas position; it grows downwards.
    virtual double canvasY() const { return 0.0; }

    // A run whose tables nobody looks at afterwards offers each table to the last transform to
    // read it, for the time that transform runs: a kind that changes rows may then take the
    // table and change its rows in place rather than copy each of them.
    bool offersDataset() const { return m_datasetOffered; }
    // clearedAfter: the run clears the table once that transform is done (a batch run); else it
    // keeps it to its end (the console run, whose process ends without freeing it).
    void setDatasetOffered(bool on, bool clearedAfter = true)
    {
        m_datasetOffered = on;
        m_clearedAfterOffer = clearedAfter;
    }
    bool isClearedAfterOffer() const { return m_datasetOffered && m_clearedAfterOffer; }
    // The table, rows and all, when it is offered (at most once per offer); the item then keeps
    // only its columns, header and ids until the run clears it. Without an offer, a copy, which
    // shares storage until written.
    virtual Dataset takeDataset();

    // The spare cells every row of the table was made with, beyond its columns: what a kind that
    // takes the table over may add to each row without moving it. 0 unless the item made its
    // rows with room for the kinds below.
    int rowRoom() const { return m_rowRoom; }
    void setRowRoom(int cells) { m_rowRoom = cells; }

protected:
    // takeDataset of an item that holds its table.
    Dataset takeOffered(Dataset &table);

private:
    bool m_datasetOffered = false;
    bool m_clearedAfterOffer = true;
    int m_rowRoom = 0;
};

// An input's table as a kind reads it and makes its result of it: the item's own table, read
// where it is; or, when the item offers it, the table taken over, to be changed in place.
class InputTable
{
public:
    explicit InputTable(DataNode *node, bool mayTake = true);
    ~InputTable();
    InputTable(const InputTable &) = delete;
    InputTable &operator=(const InputTable &) = delete;

    const Dataset &table() const { return *m_table; }
    // The table to change in place, when it was taken over; null when it is the item's own.
    Dataset *own() { return m_taken.get(); }
    // The rows of a table taken over, which leave it (its columns and header stay), so that
    // nothing else refers to them; empty when the table is the item's own.
    RowList takeRows();

private:
    std::unique_ptr<Dataset> m_taken;
    const Dataset *m_table;
};
