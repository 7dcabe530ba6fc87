// TransformJoin: two tables side by side, rows paired by equal keys or by row number. Each block of
// result rows is counted, then filled by ranges on the cores, so that rows and order are those of
// one pass; JoinedRowsByKey joins the top rows as they are read to a bottom table read before.
#include "transforms/merge/TransformJoin.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/OtherStoreRows.h"
#include "transform/DataNode.h"
#include "transform/MadeWhileRead.h"
#include "transform/Parameter.h"
#include "transforms/support/KeyDiagnostics.h"
#include "transforms/support/MergeSupport.h"

#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowBuilder.h"
#include "data/RowPrefetch.h"
#include "data/TableAccess.h"
#include "data/TextIndex.h"

#include <QSet>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace {

namespace key = JoinKey;

// The header of two tables side by side: a table without a header shows its column numbers.
void setSideBySideHeader(Dataset &result, const Dataset &top, const Dataset &bottom)
{
    QList<ColumnId> ids = top.columnIds();
    ids.append(bottom.columnIds());
    result.setColumnIds(ids);
    if (top.hasHeader() || bottom.hasHeader())
        result.setHeader(top.columnNames() + bottom.columnNames());
}

// Appends, for every top row in order, outputs(r) result rows, which fill(r, places, end) writes
// in place from the row's first place on and returns the places after its last; outputs runs once
// per row, end is the top row after the range that fill runs for. Each block is counted and then
// filled by the cores, every range writing only its own slots, so the result holds exactly the
// rows, in exactly the order, of a single pass; counted(begin, end) runs on the calling thread
// once the block's rows [begin, end) are counted, before any of them is filled.
template <typename Outputs, typename Counted, typename Fill>
void appendInTopOrder(Transform &transform, RowList &rows, int topRows, double from,
                      double share, Outputs outputs, Counted counted, Fill fill)
{
    std::vector<qint64> slotOfPart;
    const qint64 rowsInBlock = Parallel::rowsPerStep();
    for (qint64 block = 0; block < topRows; block += rowsInBlock) {
        transform.reportProgress(from + share * double(block) / double(topRows));
        const qint64 blockEnd = std::min<qint64>(topRows, block + rowsInBlock);
        const qint64 blockRows = blockEnd - block;
        slotOfPart.assign(size_t(Parallel::rangeCount(blockRows, Parallel::minimumRowsPerRange)), 0);
        Parallel::forRanges(blockRows, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            qint64 made = 0;
            for (qint64 r = block + begin; r < block + end; ++r)
                made += outputs(int(r));
            slotOfPart[size_t(part)] = made;
        });
        counted(int(block), int(blockEnd));
        // Rows of no cells take the places first; the places are taken here, on the calling
        // thread, so the ranges below only ever write their own.
        qint64 next = rows.size();
        for (qint64 &slot : slotOfPart) {
            const qint64 made = slot;
            slot = next;
            next += made;
        }
        rows.appendEmptyRows(int(next - rows.size()));
        const RowPlaces first = rows.places();
        Parallel::forRanges(blockRows, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            RowPlaces out = first.places(slotOfPart[size_t(part)]);
            for (qint64 r = block + begin; r < block + end; ++r)
                out = fill(int(r), out, int(block + end));
        });
    }
}

// The bottom table's cells, as the rows made take them. Where the bottom's texts are in a store
// the rows' does not hold, the bottom rows that top rows meet are mapped to the rows' store before
// the rows that meet them are made, each once, by ranges on the cores (each range storing a text
// once): every range making rows then reads the one mapped row, and the store takes a text of the
// bottom once, not once for every thread whose rows meet it.
class BottomCells
{
public:
    // target: the list the rows are made in.
    BottomCells(const Dataset &bottom, int skipColumn, const RowList &target)
        : m_bottom(bottom), m_skip(skipColumn), m_target(target), m_maps(OtherStoreRows(target, bottom).maps())
    {
    }
    BottomCells(const BottomCells &) = delete;
    BottomCells &operator=(const BottomCells &) = delete;

    // Whether rows are mapped before their cells are appended, and how many are.
    bool maps() const { return m_maps; }
    int mappedCount() const { return int(m_mapped.size()); }
    // Maps these bottom rows after those mapped before (numbered on from mappedCount), by ranges
    // on the cores.
    void map(const std::vector<int> &rows)
    {
        const size_t first = m_mapped.size();
        m_mapped.resize(first + rows.size());
        Parallel::forRanges(qint64(rows.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            OtherStoreRows cells(m_target, m_bottom);
            for (qint64 i = begin; i < end; ++i) {
                if (((i - begin) & 4095) == 4095)
                    Parallel::lookAtStop();
                m_mapped[first + size_t(i)] = cells.sharedRow(rows[size_t(i)]);
            }
        });
    }
    // Appends the bottom row's cells but the key column's, each by its slot; where rows are
    // mapped, those of the row mapped so numbered.
    void append(RowEditor &row, int bottomRow, int mapped) const
    {
        row.appendRowWithout(m_maps ? m_mapped[size_t(mapped)].view() : rowView(m_bottom, RowIndex(bottomRow)), m_skip);
    }

private:
    const Dataset &m_bottom;
    const int m_skip;
    const RowList &m_target;
    const bool m_maps;
    std::vector<TableRow> m_mapped;
};

// The rows of a table grouped by their key: the groups in order of first appearance, each with
// its rows ascending. Lookups and marks may come from several threads at once; the groups
// themselves are built before and never change.
class PartnerGroups
{
public:
    PartnerGroups(const Dataset &table, int column, bool caseSensitive)
        : m_caseSensitive(caseSensitive), m_groupOfRow(size_t(table.rowCount()))
    {
        const int rows = table.rowCount();
        m_index.reserve(rows);
        std::vector<int> sizes;
        for (int r = 0; r < rows; ++r) {
            const CellView cell = cellView(table, RowIndex(r), ColumnIndex(column));
            const int group = MergeSupport::insertKey(m_index, cell, caseSensitive);
            if (group == int(sizes.size()))
                sizes.push_back(0);
            m_groupOfRow[size_t(r)] = group;
            ++sizes[size_t(group)];
        }
        m_start.assign(sizes.size() + 1, 0);
        for (size_t g = 0; g < sizes.size(); ++g)
            m_start[g + 1] = m_start[g] + sizes[g];
        m_members.resize(size_t(rows));
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        for (int r = 0; r < rows; ++r)
            m_members[size_t(next[size_t(m_groupOfRow[size_t(r)])]++)] = r;
        m_matched.reset(new std::atomic<bool>[sizes.size() + 1]);
        for (size_t g = 0; g <= sizes.size(); ++g)
            m_matched[g].store(false, std::memory_order_relaxed);
    }

    // The group of a cell's key, -1 when no row has it. The key is only copied when folded.
    int find(const CellView &cell) const
    {
        return MergeSupport::findKey(m_index, cell, m_caseSensitive);
    }
    int groupOfRow(int row) const { return m_groupOfRow[size_t(row)]; }
    int groupCount() const { return int(m_start.size()) - 1; }
    int size(int group) const { return m_start[size_t(group) + 1] - m_start[size_t(group)]; }
    const int *begin(int group) const { return m_members.data() + m_start[size_t(group)]; }
    const int *end(int group) const { return m_members.data() + m_start[size_t(group) + 1]; }

    // A read first: a mark already made costs no write to a line other threads read.
    void markMatched(int group)
    {
        if (!m_matched[size_t(group)].load(std::memory_order_relaxed))
            m_matched[size_t(group)].store(true, std::memory_order_relaxed);
    }
    bool isMatched(int group) const { return m_matched[size_t(group)].load(std::memory_order_relaxed); }

    // The keys of the groups marked, as their rows show them folded.
    QSet<QString> matchedKeys() const
    {
        QSet<QString> keys;
        for (int g = 0; g < m_index.size(); ++g) {
            if (isMatched(g))
                keys.insert(m_index.text(g));
        }
        return keys;
    }

private:
    bool m_caseSensitive;
    // The keys, numbered by group.
    TextIndex m_index;
    std::vector<int> m_groupOfRow;
    std::vector<int> m_start;
    std::vector<int> m_members;
    std::unique_ptr<std::atomic<bool>[]> m_matched;
};

// The names of a join by key's columns: the bottom's key column shows in the top's.
QStringList keyJoinNames(const QStringList &topNames, const Dataset &bottom, int bottomKey)
{
    QStringList names = topNames + bottom.columnNames();
    names.removeAt(topNames.size() + bottomKey);
    return names;
}

} // namespace

class JoinedRowsByKey::Groups : public PartnerGroups
{
public:
    using PartnerGroups::PartnerGroups;
};

JoinedRowsByKey::JoinedRowsByKey(const Dataset &bottom, int bottomKey, bool caseSensitive, int topKey)
    : m_bottom(bottom), m_bottomKey(bottomKey), m_topKey(topKey),
      m_groups(std::make_unique<Groups>(bottom, bottomKey, caseSensitive))
{
}

JoinedRowsByKey::~JoinedRowsByKey() = default;

const int *JoinedRowsByKey::partners(const QString &topKey, int &count) const
{
    return partners(CellView::of(topKey), count);
}

const int *JoinedRowsByKey::partners(const CellView &topKey, int &count) const
{
    const int group = m_groups->find(topKey);
    count = group < 0 ? 0 : m_groups->size(group);
    return group < 0 ? nullptr : m_groups->begin(group);
}

QStringList JoinedRowsByKey::bottomCells(int bottomRow) const
{
    QStringList cells = rowView(m_bottom, RowIndex(bottomRow)).toList();
    cells.removeAt(m_bottomKey);
    return cells;
}

int JoinedRowsByKey::bottomRows() const
{
    return m_bottom.rowCount();
}

QStringList JoinedRowsByKey::names(const QStringList &topNames, bool topHeader) const
{
    if (topHeader || m_bottom.hasHeader())
        return keyJoinNames(topNames, m_bottom, m_bottomKey);
    QStringList numbers;
    for (int c = 0; c < topNames.size() + m_bottom.columnCount() - 1; ++c)
        numbers.append(QString::number(c + 1));
    return numbers;
}

QSet<QString> TransformJoin::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"joins", "denormalise", "denormalize", "two", "2", "common", "keys",
                             "side", "horizontally", "unique", "ids", "inner", "outer", "left",
                             "right", "enrich"})
        words.insert(QLatin1String(word));
    return words;
}

QString TransformJoin::description() const
{
    return QStringLiteral("Merge 2 input datasets side by side using common (key) columns or row "
                          "numbers. The bottom dataset (by vertical position) is joined to the "
                          "right of the top dataset.");
}

void TransformJoin::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);

    const QStringList modes = {QStringLiteral("Key"), QStringLiteral("Row number")};
    auto *by =
        new Parameter(ParameterKind::Selection, QLatin1String(key::By), QStringLiteral("By"), modes.first(), modes);
    by->setToolTip(QStringLiteral("Choose how to join the 2 datsets."));
    applySavedDefault(useSavedDefaults, by);
    addParameter(by);

    auto *column1 = new Parameter(ParameterKind::Column, QLatin1String(key::Column1),
                                  QStringLiteral("Top key column"), inputs.isEmpty() ? nullptr : inputs.at(0));
    column1->setToolTip(QStringLiteral("Select a common (key) column in top input dataset."));
    addParameter(column1);

    auto *include1 = new Parameter(ParameterKind::Bool, QLatin1String(key::IncludeNonMatching1),
                                   QStringLiteral("include top non-matching rows"), false);
    include1->setToolTip(QStringLiteral(
        "Check to include rows in the top input dataset with no matching value in the bottom "
        "input dataset ('left join')."));
    applySavedDefault(useSavedDefaults, include1);
    addParameter(include1);

    auto *column2 = new Parameter(ParameterKind::Column, QLatin1String(key::Column2),
                                  QStringLiteral("Bottom key column"),
                                  inputs.size() < 2 ? nullptr : inputs.at(1));
    column2->setToolTip(QStringLiteral("Select a common (key) column in the bottom input data."));
    addParameter(column2);

    auto *include2 = new Parameter(ParameterKind::Bool, QLatin1String(key::IncludeNonMatching2),
                                   QStringLiteral("include bottom non-matching rows"), false);
    include2->setToolTip(QStringLiteral(
        "Check to include rows in the bottom input dataset with no matching value in the top "
        "input dataset ('right join')."));
    applySavedDefault(useSavedDefaults, include2);
    addParameter(include2);

    auto *caseSensitive =
        new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive), QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching of keys."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);

    auto *report =
        new Parameter(ParameterKind::Bool, QLatin1String(key::DetailedReport), QStringLiteral("detailed report"), false);
    report->setToolTip(QStringLiteral(
        "Report on duplicate keys in each dataset, overlap of keys in both datasets and leading "
        "and trailing whitespace in keys. This slows down the join."));
    applySavedDefault(useSavedDefaults, report);
    addParameter(report);

    if (useSavedDefaults && !KeyDiagnostics::guessKeyColumns(column1, column2, true)) {
        column1->defaultToOnlyColumn();
        column2->defaultToOnlyColumn();
    }
}

QList<EnabledOption> TransformJoin::parameterEnabledStates() const
{
    const Parameter *by = parameter(key::By);
    if (!by)
        return {};
    const int enabled = by->selectedIndex() != 1 ? 1 : 0;
    QList<EnabledOption> states;
    for (const char *name : {key::Column1, key::Column2, key::CaseSensitive, key::DetailedReport})
        states.append({QLatin1String(name), enabled});
    return states;
}

bool TransformJoin::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    const QList<Parameter *> list = parameters();
    if (inputs.isEmpty() || list.size() < 4)
        return false;
    return MergeSupport::swapKeysByPosition(list.at(1), list.at(3));
}

int TransformJoin::cellsAddedToTop(int bottomWidth) const
{
    const Parameter *by = parameter(key::By);
    const Parameter *report = parameter(key::DetailedReport);
    if (!by || !report)
        return -1;
    if (by->selectedIndex() == 1)
        return bottomWidth;
    return report->boolValue() ? -1 : std::max(0, bottomWidth - 1);
}

int TransformJoin::cellsAddedInPlace(int input, const QList<int> &inputWidths) const
{
    // A run reads its inputs from left to right and, in a column, from the top down: the top
    // table is mostly read before the bottom one, whose width is then unknown. Tables joined to
    // add a few columns are the common case; room for two cells costs a row of 9 to 12 columns
    // one allocator size class (16 to 24 bytes), and where the bottom brings more the join copies
    // the top rows instead.
    constexpr int unknownBottomCells = 2;
    if (input != 0 || inputWidths.size() != 2)
        return -1;
    const int bottomWidth = inputWidths.at(1);
    const int added = cellsAddedToTop(std::max(0, bottomWidth));
    return added < 0 || bottomWidth >= 0 ? added : unknownBottomCells;
}

bool TransformJoin::joinsTopRowByRow(const DataNode *top) const
{
    const Parameter *by = parameter(key::By);
    const Parameter *include1 = parameter(key::IncludeNonMatching1);
    const Parameter *include2 = parameter(key::IncludeNonMatching2);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *report = parameter(key::DetailedReport);
    const Parameter *topKey = parameterForNode(top);
    // The top key is still the number the document gives: the top's columns are known only once
    // it is read.
    return by && include1 && include2 && caseSensitive && report && topKey && by->selectedIndex() == 0
           && !include1->boolValue() && !include2->boolValue() && !report->boolValue()
           && namesColumnsAsRead(top) && topKey->columnNumberAsRead() > 0;
}

std::unique_ptr<JoinedRows> TransformJoin::rowsJoinedAhead(const DataNode *top, const DataNode *bottom) const
{
    const Parameter *topKey = parameterForNode(top);
    const Parameter *bottomKey = parameterForNode(bottom);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    // The bottom's key names a column of the table read in full before.
    if (!joinsTopRowByRow(top) || !bottomKey || bottomKey == topKey)
        return nullptr;
    const int bottomNumber = bottomKey->columnNumberIn(bottom->dataset());
    if (bottomNumber < 1)
        return nullptr;
    return std::make_unique<JoinedRowsByKey>(bottom->dataset(), bottomNumber - 1, caseSensitive->boolValue(),
                                        topKey->columnNumberAsRead() - 1);
}

Dataset TransformJoin::execute(const QList<DataNode *> &inputs)
{
    const qint64 joinedAhead = madeWhileRead().joined;
    if (inputs.size() == 1) {
        setResultMessage(QStringLiteral("Connect a second dataset"));
        return inputs.first()->dataset();
    }
    if (inputs.size() != 2)
        return Dataset();

    const Parameter *by = parameter(key::By);
    const Parameter *topKey = parameterForNode(inputs.at(0));
    const Parameter *bottomKey = parameterForNode(inputs.at(1));
    const Parameter *include1 = parameter(key::IncludeNonMatching1);
    const Parameter *include2 = parameter(key::IncludeNonMatching2);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    const Parameter *report = parameter(key::DetailedReport);
    MIROVANE_CHECK(by && topKey && bottomKey && include1 && include2 && caseSensitive && report,
                   return Dataset());

    // The detailed report reads the top table again once its rows are in the result. A top row
    // made without room for the bottom's cells moves as it grows and frees its old list: taking
    // it over then pays only where the run would free the top table right after anyway, and
    // costs more than a copy where it keeps it to the end.
    const Dataset &bottom = inputs.at(1)->dataset();
    const int added = cellsAddedToTop(bottom.columnCount());
    InputTable topInput(inputs.at(0), added >= 0 && (inputs.at(0)->isClearedAfterOffer()
                                                      || inputs.at(0)->rowRoom() >= added));
    const Dataset &top = topInput.table();
    if (by->selectedIndex() == 1) {
        MIROVANE_CHECK(joinedAhead < 0, return Dataset());
        return joinByRowNumber(topInput, bottom, include1->boolValue(), include2->boolValue());
    }

    const int topNumber = topKey->columnNumberIn(top);
    const int bottomNumber = bottomKey->columnNumberIn(bottom);
    if (joinedAhead >= 0) {
        // The top's rows are gone: joined on other terms they could not be joined again, and the
        // file written ahead must not be kept.
        MIROVANE_CHECK(topNumber - 1 == madeWhileRead().joinedTopKey
                           && bottomNumber - 1 == madeWhileRead().joinedBottomKey && !include1->boolValue()
                           && !include2->boolValue() && !report->boolValue(),
                       return Dataset());
        return keyJoinResult(RowList::madeFrom(top), joinedAhead, joinedAhead, top, bottom, bottomNumber - 1);
    }
    if (topNumber < 1 || bottomNumber < 1) {
        setResultMessage(QStringLiteral("No changes"));
        return top;
    }
    return joinByKey(topInput, bottom, topNumber - 1, bottomNumber - 1, *topKey, *bottomKey,
                     include1->boolValue(), include2->boolValue(), caseSensitive->boolValue(),
                     report->boolValue());
}

Dataset TransformJoin::joinByRowNumber(InputTable &topInput, const Dataset &bottom, bool includeTop,
                                       bool includeBottom)
{
    const Dataset &top = topInput.table();
    Dataset *ownTop = topInput.own();
    const int topRows = top.rowCount();
    const int bottomRows = bottom.rowCount();
    int count = qMin(topRows, bottomRows);
    if (includeTop && includeBottom)
        count = qMax(topRows, bottomRows);
    else if (includeTop)
        count = topRows;
    else if (includeBottom)
        count = bottomRows;

    Dataset result;
    const int topColumns = top.columnCount();
    const int bottomColumns = bottom.columnCount();
    result.setColumnCount(topColumns + bottomColumns);
    RowList rows = RowList::madeFrom(top);
    rows.appendEmptyRows(count);
    const RowPlaces places = rows.places();
    OtherStoreRows bottomCells(rows, bottom);
    int topUsed = 0;
    int bottomUsed = 0;
    for (int r = 0; r < count; ++r) {
        if (r % 1000 == 0)
            reportProgress(double(r) / count);
        if (r < topRows && ownTop)
            places.set(r, *ownTop, RowIndex(r));
        RowEditor row = places.edit(r);
        row.reserve(topColumns + bottomColumns);
        if (r < topRows) {
            if (!ownTop)
                row.appendRow(rowView(top, RowIndex(r)));
            ++topUsed;
        } else {
            row.resize(row.size() + topColumns);
        }
        if (r < bottomRows) {
            row.appendRow(bottomCells.row(r));
            ++bottomUsed;
        } else {
            row.resize(row.size() + bottomColumns);
        }
    }
    setRowList(result, std::move(rows));
    if (result.columnCount() > 0) {
        setSideBySideHeader(result, top, bottom);
        result.makeColumnIdsUnique();
    }

    using MergeSupport::countWithWord;
    const QString row = QStringLiteral("row");
    const QString rowsWord = QStringLiteral("rows");
    setResultMessage(QStringLiteral("%1 joined").arg(countWithWord(count, row, rowsWord)));
    addInfoMessage(QStringLiteral("%1 used from %2 in top dataset")
                       .arg(countWithWord(topUsed, row, rowsWord), formatInteger(topRows, true)));
    addInfoMessage(QStringLiteral("%1 used from %2 in bottom dataset")
                       .arg(countWithWord(bottomUsed, row, rowsWord), formatInteger(bottomRows, true)));
    return result;
}

Dataset TransformJoin::joinByKey(InputTable &topInput, const Dataset &bottom, int topKey, int bottomKey,
                                 const Parameter &topKeyParameter, const Parameter &bottomKeyParameter,
                                 bool includeTop, bool includeBottom, bool caseSensitive, bool detailed)
{
    const Dataset &top = topInput.table();
    // A top table of the join's own gives each row to the last result row made of it, which
    // grows in place; the ranges then move rows on several threads, so its list is made the
    // join's own here, and each range reads ahead only among the rows it moves itself.
    Dataset *ownTop = topInput.own();
    if (ownTop && ownTop->hasRows())
        editRow(*ownTop, RowIndex(0));
    const int topColumns = top.columnCount();
    const int bottomColumns = bottom.columnCount();
    const int width = topColumns + bottomColumns - 1;
    const int topRows = top.rowCount();
    const int bottomRows = bottom.rowCount();

    // The bottom rows grouped by key, each group's rows in ascending order: one hash lookup per
    // top row gives the same partners, in the same order, as an ordered multi-map would.
    PartnerGroups groups(bottom, bottomKey, caseSensitive);

    // Each top row's group (-1: no partner), found while the rows are counted; groups with a
    // partner are marked.
    std::vector<int> topGroup(size_t(topRows), -1);
    // Rows are built once, at their final size, already without the bottom key column.
    RowList rows = RowList::madeFrom(top);
    rows.reserve(topRows);
    std::unique_ptr<BottomCells> bottomCells(new BottomCells(bottom, bottomKey, rows));
    // Where bottom rows are mapped: by group, the number of its first row's mapped row (-1 before
    // a top row meets it), and the rows of the groups a block meets first.
    std::vector<int> firstMapped(bottomCells->maps() ? size_t(groups.groupCount()) : 0, -1);
    std::vector<int> firstMet;
    appendInTopOrder(*this, rows, topRows, 0.0, includeTop ? 0.9 : 1.0,
        [&](int r) {
            prefetchRowList(top, r);
            const int group = groups.find(cellView(top, RowIndex(r), ColumnIndex(topKey)));
            topGroup[size_t(r)] = group;
            if (group < 0)
                return 0;
            groups.markMatched(group);
            return groups.size(group);
        },
        [&](int begin, int end) {
            if (!bottomCells->maps())
                return;
            firstMet.clear();
            for (int r = begin; r < end; ++r) {
                const int group = topGroup[size_t(r)];
                if (group < 0 || firstMapped[size_t(group)] >= 0)
                    continue;
                firstMapped[size_t(group)] = bottomCells->mappedCount() + int(firstMet.size());
                firstMet.insert(firstMet.end(), groups.begin(group), groups.end(group));
            }
            bottomCells->map(firstMet);
        },
        [&](int r, RowPlaces out, int end) {
            // Every text of the row is counted once more for each row made of it, but for the
            // row that takes it over.
            if (!ownTop || r + 8 < end)
                prefetchRows(top, r);
            const int group = topGroup[size_t(r)];
            if (group < 0)
                return out;
            const RowView topRow = rowView(top, RowIndex(r));
            const int *first = groups.begin(group);
            const int *last = groups.end(group) - 1;
            const int mapped = bottomCells->maps() ? firstMapped[size_t(group)] : 0;
            for (const int *b = first; b <= last; ++b, out = out.places(1)) {
                const bool takesRow = ownTop && b == last;
                if (takesRow)
                    out.set(0, *ownTop, RowIndex(r));
                RowEditor row = out.edit(0);
                // A row made here is taken at its final size; one taken over grows as the bottom's
                // cells go in.
                if (!takesRow)
                    row.appendRow(topRow, bottomColumns - 1);
                bottomCells->append(row, *b, mapped + int(b - first));
            }
            return out;
        });
    const qint64 pairs = rows.size();
    bottomCells.reset();
    if (includeTop) {
        appendInTopOrder(*this, rows, topRows, 0.9, 0.1,
            [&](int r) { return topGroup[size_t(r)] < 0 ? 1 : 0; }, [](int, int) {},
            [&](int r, RowPlaces out, int) {
                if (topGroup[size_t(r)] >= 0)
                    return out;
                if (ownTop)
                    out.set(0, *ownTop, RowIndex(r));
                RowEditor row = out.edit(0);
                row.reserve(width);
                if (!ownTop)
                    row.appendRow(rowView(top, RowIndex(r)));
                row.resize(row.size() + bottomColumns - 1);
                return out.places(1);
            });
    }
    std::vector<int>().swap(topGroup);
    if (includeBottom) {
        RowBuilder builder(rows, width);
        OtherStoreRows unmatched(rows, bottom);
        for (int b = 0; b < bottomRows; ++b) {
            if (groups.isMatched(groups.groupOfRow(b)))
                continue;
            const RowView bottomRow = unmatched.row(b);
            for (int c = 0; c < topColumns; ++c)
                builder.appendEmpty();
            for (int c = 0; c < bottomColumns; ++c) {
                if (c != bottomKey)
                    builder.append(bottomRow.at(ColumnIndex(c)));
            }
            // Every result row shows its key in the top key column.
            builder.set(ColumnIndex(topKey), bottomRow.at(ColumnIndex(bottomKey)));
            rows.append(builder.finish());
        }
    }
    QSet<QString> matchedKeys;
    if (detailed)
        matchedKeys = groups.matchedKeys();

    Dataset result = keyJoinResult(std::move(rows), 0, pairs, top, bottom, bottomKey);
    if (detailed) {
        const QString topLabel = topKeyParameter.label();
        const QString bottomLabel = bottomKeyParameter.label();
        const int topOnly = KeyDiagnostics::reportKeyMisses(*this, topLabel, top, ColumnIndex(topKey),
                                                            matchedKeys, caseSensitive);
        const int bottomOnly = KeyDiagnostics::reportKeyMisses(*this, bottomLabel, bottom, ColumnIndex(bottomKey),
                                                               matchedKeys, caseSensitive);
        addInfoMessage(QStringLiteral("%1 unique keys appear in both datasets")
                           .arg(formatInteger(matchedKeys.size(), true)));
        addInfoMessage(QStringLiteral("%1 top only").arg(formatInteger(topOnly, true)));
        addInfoMessage(QStringLiteral("%1 bottom only").arg(formatInteger(bottomOnly, true)));
        KeyDiagnostics::reportDuplicateKeys(*this, topLabel, top, ColumnIndex(topKey), caseSensitive);
        KeyDiagnostics::reportDuplicateKeys(*this, bottomLabel, bottom, ColumnIndex(bottomKey), caseSensitive);
        KeyDiagnostics::reportKeyWhitespace(*this, topLabel, top, ColumnIndex(topKey));
        KeyDiagnostics::reportKeyWhitespace(*this, bottomLabel, bottom, ColumnIndex(bottomKey));
    }
    return result;
}

Dataset TransformJoin::keyJoinResult(RowList rows, qint64 made, qint64 pairs, const Dataset &top,
                                     const Dataset &bottom, int bottomKey)
{
    const int topColumns = top.columnCount();
    Dataset result;
    result.setColumnCount(topColumns + bottom.columnCount() - 1);
    setRowList(result, std::move(rows));
    QList<ColumnId> ids = top.columnIds();
    ids.append(bottom.columnIds());
    ids.removeAt(topColumns + bottomKey);
    result.setColumnIds(ids);
    if (top.hasHeader() || bottom.hasHeader())
        result.setHeader(keyJoinNames(top.columnNames(), bottom, bottomKey));
    result.makeColumnIdsUnique();

    setResultMessage(QStringLiteral("%1 joined")
                         .arg(MergeSupport::countWithWord(result.rowCount() + made, QStringLiteral("row"),
                                                          QStringLiteral("rows"))));
    addInfoMessage(QStringLiteral("%1 rows have keys in both datasets").arg(formatInteger(pairs, true)));
    return result;
}
