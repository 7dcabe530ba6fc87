// FirstPass: a read's rows made by a chain of kinds and let go, each part on its own thread, the
// parts taken in the order of the text, so that what the last kind learns is what it would
// learn of the whole table.
#include "graph/FirstPass.h"

#include "data/RowEditor.h"
#include "data/TableRow.h"

#include <algorithm>
#include <vector>

namespace {

// Makes the chain's rows of the rows [from, to), each as wide as width first.
void makeRange(const RowChain &chain, const RowPlaces &rows, qint64 from, qint64 to, RowChain::Scratch &made,
               int width)
{
    for (qint64 r = from; r < to; ++r) {
        rows.prefetch(r, to);
        RowEditor row = rows.edit(r);
        if (row.size() < width)
            row.resize(width);
        chain.make(rows, r, made);
    }
}

} // namespace

class FirstPass::MadePart : public RowSink::Part
{
public:
    std::unique_ptr<RowChain::Scratch> made;
    qint64 rows = 0;
};

FirstPass::FirstPass(std::unique_ptr<RowChain> chain, HeaderRule isHeader)
    : m_chain(std::move(chain)), m_isHeader(std::move(isHeader))
{
}

FirstPass::~FirstPass() = default;

std::unique_ptr<RowSink::Part> FirstPass::partRead(RowList &rows, int width) const
{
    // Rows are made only once the chain has seen the first, and as wide as those; a wider part
    // ends the pass. Rows whose making needs their place are made as they are taken.
    const int madeOf = m_width.load();
    if (rows.isEmpty() || madeOf < 0 || width > madeOf || m_chain->needsPlace())
        return nullptr;
    auto part = std::make_unique<MadePart>();
    part->made = m_chain->scratch();
    part->rows = rows.size();
    makeRange(*m_chain, rows.places(), 0, rows.size(), *part->made, madeOf);
    // The rows go here, on this thread.
    rows.takeRead();
    return part;
}

void FirstPass::takeRows(RowList &held, RowList &rows, Part *given, int width)
{
    auto *part = static_cast<MadePart *>(given);
    int from = 0;
    if (!hasStarted()) {
        from = start(held, rows, width);
        if (from < 0)
            return;
    }
    if (width > m_width.load())
        throw Abandoned();
    if (part) {
        m_chain->taken(*part->made, m_rowsTaken, part->rows);
        m_rowsTaken += part->rows;
    } else {
        makeRows(rows, from);
    }
    rows.takeRead();
}

int FirstPass::start(RowList &held, RowList &rows, int width)
{
    QStringList names;
    const int from = m_chain->startOnRowsRead(held, rows, width, m_isHeader, names);
    if (from < 0)
        return -1;
    // Only now may the parts read on other threads make their rows.
    m_width.store(width);
    // Rows held besides the first go first; the read keeps the first alone.
    if (held.size() > 1) {
        makeRows(held, 1);
        held.removeRows(1, held.size());
    }
    return from;
}

void FirstPass::makeRows(RowList &rows, int from)
{
    const int madeOf = m_width.load();
    const qint64 count = rows.size() - from;
    if (count <= 0)
        return;
    std::vector<MadePart> ranges(size_t(m_chain->rangeCount(count, rowsPerRange)));
    const RowPlaces places = rows.places().places(from); // (taken here, not on the threads)
    auto make = [&](qint64 begin, qint64 end, int index) {
        MadePart &range = ranges[size_t(index)];
        range.made = m_chain->scratch();
        range.rows = end - begin;
        makeRange(*m_chain, places, begin, end, *range.made, madeOf);
    };
    m_chain->forRanges(count, rowsPerRange, make);
    for (MadePart &range : ranges) {
        m_chain->taken(*range.made, m_rowsTaken, range.rows);
        m_rowsTaken += range.rows;
    }
}
