#pragma once

#include "data/TableRow.h"
#include "data/RowSink.h"
#include "transform/SelectsRowsAhead.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The rows of a read that come first in an order, selected as the read goes, for runs after which
// nobody looks at the tables and whose kind below keeps only that many of the ordered rows. The
// read keeps its first row (the header), the first rows of the table (those its keys are typed
// by: a hundred, and fifty values of each key's column) and, of all rows, those that come first
// in the order, ties broken by the order read; every row keeps its place among those held. So
// the kind that orders the table held puts its first rows, and types its keys, as it would order
// the whole table.
//
// Each part of the read is narrowed on its own thread to its own first rows, then the parts are
// folded in the order of the text into the rows held. Whether every row read was in order already
// is told on the way. A table without a header, whose key column lies past its first rows, or
// whose key columns hold too few values to be typed among its first rows abandons the read
// (RowSink::Abandoned is thrown), which must then be made again the usual way.
class SelectAhead : public RowSink
{
public:
    // Whether the first row read is the header (asked once enough rows are read).
    using HeaderRule = std::function<bool(const QStringList &first)>;

    SelectAhead(RowOrdering ordering, qint64 kept, HeaderRule isHeader);
    ~SelectAhead() override;
    SelectAhead(const SelectAhead &) = delete;
    SelectAhead &operator=(const SelectAhead &) = delete;

    // Whether rows were selected: until then every row read stays with the read.
    bool hasStarted() const { return m_started.load(); }
    // The rows read that were let go.
    qint64 rowsTaken() const { return m_rowsTaken; }
    // What the selection tells of every row read, once the read is done.
    SelectedRows selected() const { return {m_rowsSeen, m_inOrder}; }

    // RowSink
    std::unique_ptr<Part> partRead(RowList &rows, int width) const override;
    void takeRows(RowList &held, RowList &rows, Part *part, int width) override;

    class PartSelection;
    // A key of the order once its column is typed.
    struct TypedKey
    {
        int column = 0;
        bool ascending = true;
        int kind = 0;
        QString dateFormat;
    };

private:
    // The first rows of the part (places [0, size)), its order and its edges, on any thread.
    std::unique_ptr<PartSelection> select(RowList &rows) const;
    // Types the keys once the rows held tell them; false while too few are held.
    bool startWhenTyped(RowList &held, int width);
    // Adds the part's rows (those it selected, in rows) to the rows held.
    void fold(RowList &held, RowList &rows, PartSelection &part);

    RowOrdering m_ordering;
    qint64 m_kept = 0;
    HeaderRule m_isHeader;
    std::atomic<bool> m_started{false};
    std::vector<TypedKey> m_keys;
    // The rows held past the first: the first rows of the table (m_firstRows of them), then the
    // others selected. Each one's number among the rows read, and whether it is among the first
    // in the order.
    int m_firstRows = 0;
    std::vector<qint64> m_heldIndex;
    std::vector<char> m_heldSelected;
    int m_heldCount = 0;
    qint64 m_rowsSeen = 0;
    qint64 m_rowsTaken = 0;
    bool m_inOrder = true;
    // The last row read so far, to compare with the next part's first.
    RowList m_lastRow;
    bool m_hasLast = false;
};
