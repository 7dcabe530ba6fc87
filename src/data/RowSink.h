#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class RowList;

// Takes the rows of a read as they come, in the order of the text, in place of the read's own
// list: for a read whose rows are written out while it goes on rather than kept. The rows are
// compact rows as the read made them (RowList::ofRead), read through views and changed through
// editors; each part of a read in parts makes its rows in a store of its own, which goes with
// them.
class RowSink
{
public:
    // What a part of the read made of its rows on its own thread.
    class Part
    {
    public:
        virtual ~Part() = default;
    };

    // Thrown by a sink that cannot take the rows after all (a row wider than those written, keys
    // that hardly repeat): what it took goes, and the text is read again with every row kept.
    struct Abandoned
    {
    };

    virtual ~RowSink() = default;
    // On the thread of a part of the read once its rows are whole; width is the part's widest
    // row. It may let the rows go. Called on several threads at once.
    virtual std::unique_ptr<Part> partRead(RowList &rows, int width) const = 0;
    // On the reading thread, part by part in order: rows follow those in held (the rows the read
    // holds as its table) and are to be taken (into held, whose store is the read's, or written
    // out); part is what partRead made of them (null for rows read on this thread), width the
    // widest row read so far.
    virtual void takeRows(RowList &held, RowList &rows, Part *part, int width) = 0;
    // The cells past its width that each row read from now on is best made with room for: those
    // the sink appends to every row it takes (0: none). Asked on the reading thread as each part
    // of the read is made; a row without the room grows when the cells are appended.
    virtual int rowRoom() const { return 0; }

    // The names of the columns of a table read, as the table names them: the header's, or the
    // columns' numbers where it has none or a name is empty.
    static QStringList namesRead(const QStringList &first, bool header, int width);
    // The texts of the rows [from, to), each as wide as width, for the first rows a maker sees.
    static QList<QStringList> textsOf(const RowList &rows, int from, int to, int width);
};
