// FirstPass: a read's rows made by a chain of kinds and let go, each part on its own thread, the
// parts taken in the order of the text, so that what the last kind learns is what it would
// learn of the whole table.
#include "graph/FirstPass.h"

#include "data/RowEditor.h"
#include "data/TableRow.h"

#include <algorithm>
#include <utility>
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

FirstPass::FirstPass(std::unique_ptr<RowChain> chain, HeaderRule isHeader, Enough enough)
    : m_chain(std::move(chain)), m_isHeader(std::move(isHeader)), m_enough(std::move(enough))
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
    endIfEnough();
}

void FirstPass::endIfEnough()
{
    if (!m_enough || !m_enough())
        return;
    m_learntEnough = true;
    throw Abandoned();
}

int FirstPass::start(RowList &held, RowList &rows, int width)
{
    QStringList names;
    const int from = m_chain->startOnRowsRead(held, rows, width, m_isHeader, names);
    if (from < 0)
        return -1;
    // Only now may the parts read on other threads make their rows.
    m_width.store(width);
    // The first rows may be all it needed.
    endIfEnough();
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

// The rows of a part that hold a cell wanted, each column's first cells of the part up to the count
// wanted: every row holding one of the first cells of the whole read is among them.
class WantedCells::Found : public RowMaker::Part
{
public:
    std::vector<int> shown;
    // Each with its place in the part.
    QList<std::pair<int, QStringList>> rows;
};

WantedCells::WantedCells(std::shared_ptr<RowMaker> wanting) : m_wanting(std::move(wanting)) {}

bool WantedCells::start(QStringList &names, const QList<QStringList> &sample)
{
    // The kind's maker names its result's columns; the rows of the pass keep those given.
    QStringList named = names;
    m_started = true;
    if (m_wanting->start(named, sample))
        return true;
    m_cells = m_wanting->cellsWanted();
    if (m_cells.columns.isEmpty() || m_cells.count <= 0)
        return false;
    m_wanted = true;
    m_firstRows = sample.size();
    m_shown.assign(size_t(m_cells.columns.size()), 0);
    m_stillWanting = m_cells.columns.size();
    // The first rows' cells count: the kind is given those rows anyway.
    for (const QStringList &row : sample) {
        int filled = 0;
        m_cells.countIn(row, m_shown, &filled);
        m_stillWanting -= filled;
    }
    return true;
}

std::unique_ptr<RowMaker::Part> WantedCells::part() const
{
    auto found = std::make_unique<Found>();
    found->shown.assign(size_t(m_cells.columns.size()), 0);
    return found;
}

void WantedCells::make(RowEditor row, int index, Part &part) const
{
    if (!m_wanted)
        return;
    auto &found = static_cast<Found &>(part);
    const RowView cells = row.view();
    // (A part holding some of the first rows counts their cells too: the cells it keeps still
    // take in those wanted after them.)
    if (m_cells.countIn(cells, found.shown))
        found.rows.append({index, cells.toList()});
}

void WantedCells::fold(Part &part, qint64 first, int)
{
    auto &found = static_cast<Found &>(part);
    // In the rows' order, the part's rows that hold cells still wanted once those before are
    // counted; the first rows, which the kind is given anyway and whose cells start counted, are
    // made again as rows of the read and go.
    for (auto &[index, row] : found.rows) {
        if (m_stillWanting == 0)
            break;
        if (first + index < m_firstRows)
            continue;
        int filled = 0;
        const bool holds = m_cells.countIn(row, m_shown, &filled);
        m_stillWanting -= filled;
        if (holds)
            m_later.append(std::move(row));
    }
    found.rows.clear();
    std::fill(found.shown.begin(), found.shown.end(), 0);
}

bool WantedCells::report(Transform &) const
{
    return true;
}
