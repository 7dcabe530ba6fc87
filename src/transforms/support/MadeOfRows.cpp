#include "transforms/support/MadeOfRows.h"

#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowBuilder.h"
#include "data/RowCopies.h"
#include "data/RowPrefetch.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"

#include <algorithm>
#include <vector>

namespace {

// What one range of rows made: its part, its rows and the rows of it the kind left out.
struct Range
{
    std::unique_ptr<RowMaker::Part> part;
    int begin = 0;
    int count = 0;
    std::vector<int> leftOut;
};

// Goes over the table's rows in ranges on the cores, a part of the maker each: ranges gets one for
// every range of every step of forRowRanges, so that, taken in order, they follow the rows, and
// row(r, end, range) is called for each row r of a range ending before end. A step's rows can take
// seconds on a large table: the calling thread reports while the parts make them, and the parts
// look at the run's stop as they go.
template <typename Ranged, typename Row>
void inRanges(Transform &kind, const RowMaker &maker, int rows, std::vector<Ranged> &ranges, Row row)
{
    const qint64 step = Parallel::rowsPerStep();
    const int perStep = DerivedColumnSupport::partCount(rows);
    ranges.resize(size_t((rows + step - 1) / step) * size_t(perStep));
    const Parallel::Watch watch(kind.runStop(), [&kind] { kind.reportStillWorking(); });
    FormatSupport::forRowRanges(
        kind, rows,
        [&](int begin, int end, int index) {
            Ranged &range = ranges[size_t(begin / step) * size_t(perStep) + size_t(index)];
            range.part = maker.part();
            range.begin = begin;
            range.count = end - begin;
            for (int r = begin; r < end; ++r) {
                if (((r - begin) & 4095) == 4095)
                    Parallel::lookAtStop();
                row(r, end, range);
            }
        },
        true);
}

// The table without the rows left out, the others in their order, none of them copied. newRowOf,
// where given, takes each row's new place (-1 for a row left out).
void removeRows(Dataset &table, const std::vector<Range> &ranges, int leftOut, QVector<int> *newRowOf)
{
    if (newRowOf)
        newRowOf->resize(table.rowCount());
    RowList kept = RowList::ofEmptyRows(table.rowCount() - leftOut, table);
    const RowPlaces places = kept.places();
    qint64 at = 0;
    for (const Range &range : ranges) {
        auto next = range.leftOut.cbegin();
        for (int r = range.begin; r < range.begin + range.count; ++r) {
            if (next != range.leftOut.cend() && *next == r) {
                ++next;
                if (newRowOf)
                    (*newRowOf)[r] = -1;
                continue;
            }
            if (newRowOf)
                (*newRowOf)[r] = int(at);
            places.set(at++, table, RowIndex(r));
        }
    }
    setRowList(table, std::move(kept));
}

// The rows of table the maker keeps, asked of each where the table holds it, in ranges on the
// cores; each kept row shared with the table (fitted to its width where it is not), the parts
// folded in order. The rows left out are counted, and listed where followed is set.
void keepRows(Transform &kind, RowMaker &maker, const KeepsRows &keeper, Dataset &table, bool followed,
              QVector<int> &newRowOf)
{
    struct Kept
    {
        std::unique_ptr<RowMaker::Part> part;
        int begin = 0;
        int count = 0;
        std::vector<TableRow> rows;
        std::vector<int> leftOut;
    };
    const int rows = table.rowCount();
    const int width = table.columnCount();
    std::vector<Kept> ranges;
    RowList kept = RowList::madeFrom(table);
    inRanges(kind, maker, rows, ranges, [&](int r, int, Kept &range) {
        const RowView row = rowView(table, RowIndex(r));
        if (!keeper.keeps(row, *range.part)) {
            if (followed)
                range.leftOut.push_back(r);
            return;
        }
        // A row of another width is made of its cells, cut or filled with empty ones.
        if (row.size() == width) {
            range.rows.push_back(sharedRow(table, RowIndex(r)));
        } else {
            RowBuilder fitted(kept, width);
            for (int c = 0; c < width && c < row.size(); ++c)
                fitted.append(row.at(c));
            range.rows.push_back(fitted.finish());
        }
    });
    size_t total = 0;
    for (const Kept &range : ranges)
        total += range.rows.size();
    kept.reserve(int(total));
    if (followed)
        newRowOf.fill(-1, rows);
    for (Kept &range : ranges) {
        if (!range.part)
            continue;
        maker.fold(*range.part, range.begin, range.count);
        maker.countRowsMade(qint64(range.rows.size()));
        if (followed) {
            auto next = range.leftOut.cbegin();
            int at = kept.size();
            for (int r = range.begin; r < range.begin + range.count; ++r) {
                if (next != range.leftOut.cend() && *next == r)
                    ++next;
                else
                    newRowOf[r] = at++;
            }
        }
        for (TableRow &row : range.rows)
            kept.append(std::move(row));
        std::vector<TableRow>().swap(range.rows);
    }
    setRowList(table, std::move(kept));
}

// Row r of the table as its texts, as many as the names a maker starts on.
QStringList rowTexts(const Dataset &in, int r, int width)
{
    QStringList texts = rowView(in, RowIndex(r)).toList();
    while (texts.size() < width)
        texts.append(QString());
    return texts;
}

// The first rows a maker starts on, as many of the table's as there are up to sampleRows.
QList<QStringList> firstRows(const Dataset &in, int width)
{
    const int first = std::min(in.rowCount(), MadeRows::sampleRows);
    QList<QStringList> sample;
    sample.reserve(first);
    for (int r = 0; r < first; ++r)
        sample.append(rowTexts(in, r, width));
    return sample;
}

// The first pass of a maker that must know every row before it makes any (the most pieces of a
// value decide its result's columns), over the held table's rows, which it reads and changes none
// of: started on the table's names and first rows, the rows in ranges on the cores, the parts
// folded in order. False where the pass cannot read rows so or does not start.
bool passOver(Transform &kind, RowMaker &pass, const Dataset &in)
{
    const auto *reader = dynamic_cast<const KeepsRows *>(&pass);
    if (!reader)
        return false;
    QStringList names = in.columnNames();
    const int rows = in.rowCount();
    const QList<QStringList> sample = firstRows(in, names.size());
    pass.setSampleWhole(sample.size() >= rows);
    if (!pass.start(names, sample))
        return false;
    // The run's progress is that of the rows made after: the pass only says it still works.
    std::vector<Range> ranges(size_t(Parallel::rangeCount(rows, Parallel::minimumRowsPerRange)));
    {
        const Parallel::Watch watch(kind.runStop(), [&kind] { kind.reportStillWorking(); });
        Parallel::forRanges(rows, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int index) {
            Range &range = ranges[size_t(index)];
            range.part = pass.part();
            range.begin = int(begin);
            range.count = int(end - begin);
            for (qint64 r = begin; r < end; ++r) {
                if (((r - begin) & 4095) == 4095)
                    Parallel::lookAtStop();
                reader->keeps(rowView(in, RowIndex(int(r))), *range.part);
            }
        });
    }
    for (Range &range : ranges) {
        if (!range.part)
            continue;
        pass.fold(*range.part, range.begin, range.count);
        pass.countRowsMade(range.count);
    }
    return true;
}

// The maker started on the table's names and first rows, and where it wants more of a column's
// first non-empty cells than those rows hold, again on them and the later rows holding the cells
// it wants, each column's up to the count wanted: reads of the rest only, no copies.
bool startMaker(Transform &kind, RowMaker &maker, const Dataset &in, QStringList &names)
{
    const int width = names.size();
    const int rows = in.rowCount();
    QList<QStringList> sample = firstRows(in, width);
    const int first = sample.size();
    const QStringList before = names;
    maker.setSampleWhole(first >= rows);
    if (maker.start(names, sample))
        return true;
    const RowMaker::CellsWanted wanted = maker.cellsWanted();
    if (wanted.columns.isEmpty() || wanted.count <= 0 || first >= rows)
        return false;
    // Whether row r holds a cell of a column still wanting some, counting it.
    std::vector<int> shown(size_t(wanted.columns.size()), 0);
    int filled = 0;
    const int wanting = wanted.columns.size();
    const auto holdsWanted = [&](int r) { return wanted.countIn(rowView(in, RowIndex(r)), shown, &filled); };
    for (int r = 0; r < first; ++r)
        holdsWanted(r);
    for (int r = first; r < rows && filled < wanting; ++r) {
        if ((r & 65535) == 0)
            kind.reportStillWorking();
        if (holdsWanted(r))
            sample.append(rowTexts(in, r, width));
    }
    names = before;
    maker.setSampleWhole(true);
    return maker.start(names, sample);
}

} // namespace

MadeRows::Outcome MadeRows::run(Transform &kind, RowMaker &maker, DataNode &input, Dataset &out, bool mayTake)
{
    maker.setOptionsRevision(kind.optionsRevision());
    const Dataset &in = input.dataset();
    const int width = in.columnCount();
    const QStringList before = in.columnNames();
    QStringList names = before;
    HoldsTable *const holding = dynamic_cast<HoldsTable *>(&maker);
    PlacesColumns *const placing = dynamic_cast<PlacesColumns *>(&maker);
    MarksTable *const marking = dynamic_cast<MarksTable *>(&maker);
    if (holding)
        holding->holdTable(in);
    if (const std::shared_ptr<RowMaker> pass = maker.firstPass()) {
        if (!passOver(kind, *pass, in))
            return Outcome::Refused;
        maker.learn(*pass);
    }
    if (!startMaker(kind, maker, in, names))
        return Outcome::Refused;
    const KeepsRows *const keeper = dynamic_cast<const KeepsRows *>(&maker);
    const bool keeping = keeper && !placing && !maker.needsPlace() && names.size() == width;
    // A maker that only keeps rows shares those it keeps: the input's table is read where it is,
    // and stays whole.
    out = keeping || !mayTake ? in : input.takeDataset();
    const int rows = out.rowCount();
    // Each input row's place in the result, where rows are left out and something follows them.
    QVector<int> newRowOf;
    if (rows > 0 && keeping) {
        // The fails noted by a Verify above follow their rows.
        const bool followed = !out.verifyResults().isEmpty();
        keepRows(kind, maker, *keeper, out, followed, newRowOf);
        if (followed && out.rowCount() < rows)
            out.remapVerifyResultRows(newRowOf);
    } else if (rows > 0 && placing && placing->changesNoRow()) {
        // The rows pass as they are: one part counts them all.
        const std::unique_ptr<RowMaker::Part> part = maker.part();
        maker.fold(*part, 0, rows);
        maker.countRowsMade(rows);
    } else if (rows > 0) {
        // A range for every range of every step of forRowRanges, so that the ranges, taken in
        // order, follow the rows. Every row's place is known: rows that need theirs are made on
        // the cores too.
        const bool placed = maker.needsPlace();
        const int wider = names.size();
        const bool grows = wider > width;
        std::vector<Range> ranges;
        RowCopies::makeOwn(out);
        inRanges(kind, maker, rows, ranges, [&](int r, int end, Range &range) {
            RowMaker::Part &part = *range.part;
            prefetchRowsToCopy(out, r, end);
            RowEditor row = editRow(out, RowIndex(r));
            // A row that grows is made its own once, at the size it grows to.
            if (grows)
                row.reserve(wider);
            if (placed)
                maker.placedMake(row, r, part);
            else
                maker.make(row, r - range.begin, part);
            if (part.takeLeftOut())
                range.leftOut.push_back(r);
        });
        // The kind is given every row of the table: a range's first is its place there.
        int leftOut = 0;
        for (Range &range : ranges) {
            if (!range.part)
                continue;
            maker.fold(*range.part, range.begin, range.count);
            maker.countRowsMade(range.count - int(range.leftOut.size()));
            leftOut += int(range.leftOut.size());
        }
        if (leftOut > 0) {
            // The fails noted by a Verify above follow their rows, as the fails noted here do.
            const bool followed = marking || !out.verifyResults().isEmpty();
            removeRows(out, ranges, leftOut, followed ? &newRowOf : nullptr);
            out.remapVerifyResultRows(newRowOf);
        }
    }
    placeMadeColumns(out, maker, before, names);
    if (marking)
        marking->markTable(out, newRowOf);
    if (kind.hasMadeAhead())
        return Outcome::MadeAhead;
    return maker.madeOf(kind) && maker.report(kind) ? Outcome::Made : Outcome::ReportRefused;
}

std::shared_ptr<RowMaker> MadeOfRows::rowMaker(const DataNode *input) const
{
    std::shared_ptr<RowMaker> rows = namesColumnsAsRead(input) ? maker() : nullptr;
    if (rows)
        rows->setOptionsRevision(optionsRevision());
    return rows;
}

Dataset MadeOfRows::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1 || !inputs.first())
        return out;
    const std::shared_ptr<RowMaker> rows = maker();
    if (!rows)
        return executeRefused(inputs);
    const MadeRows::Outcome outcome = MadeRows::run(*this, *rows, *inputs.first(), out, takesInput(*inputs.first()));
    if (outcome == MadeRows::Outcome::Refused)
        return executeRefused(inputs);
    // The options cannot change while the kind runs over a table.
    MIROVANE_CHECK(outcome != MadeRows::Outcome::ReportRefused, return out);
    return out;
}

Dataset MadeOfRows::executeRefused(const QList<DataNode *> &)
{
    const bool madeOfRows = false;
    MIROVANE_CHECK(madeOfRows, return Dataset());
    return Dataset();
}
