/*
 * Turns the slots of a compact source row into slots of the target's store. start() decides once,
 * at construction, whether mapping is needed; while m_target stays null, rows come straight from
 * the source. Otherwise mappedRow() passes each slot through slotOf(), which calls stored() for an
 * id not yet in the table, so a text is appended on its first use.
 */
#include "data/OtherStoreRows.h"

#include "data/RowBlock.h"
#include "data/TableAccess.h"

OtherStoreRows::OtherStoreRows(const RowList &target, const Dataset &source) : m_source(&source)
{
    start(target.texts());
}

OtherStoreRows::OtherStoreRows(const RowPlaces &target, const Dataset &source) : m_source(&source)
{
    start(target.m_texts);
}

OtherStoreRows::OtherStoreRows(const Dataset &target, const Dataset &source) : m_source(&source)
{
    start(TableStorage::writableTexts(target));
}

OtherStoreRows::~OtherStoreRows()
{
    if (m_target && m_run.end)
        m_target->giveBack(m_run);
}

void OtherStoreRows::start(TableTexts *target)
{
    if (!target || !TableStorage::texts(*m_source))
        return;
    m_sourceTexts = TableStorage::texts(*m_source).get();
    // The layers of the source's store from the top down: the first the target's store holds
    // holds every id below the start of the layer above it.
    const TableTexts *above = nullptr;
    for (const TableTexts *layer = m_sourceTexts; layer; above = layer, layer = layer->parent().get()) {
        if (target->holds(layer)) {
            if (!above)
                return; // the whole source's store: its slots are the target's
            // Only ids from this layer's start upward are mapped; slotOf() returns references
            // below it unchanged.
            m_heldBelow = above->start();
            break;
        }
    }
    m_target = target;
}

RowView OtherStoreRows::mappedRow(int r)
{
    const CompactRow &row = TableStorage::compactRows(*m_source).at(r);
    const int size = row.size();
    // The buffer only grows, so a shorter row leaves old slots behind its end; the view carries
    // the row's own size.
    if (m_row.size() < size_t(size))
        m_row.resize(size_t(size));
    const quint32 *from = row.slotData();
    quint32 *to = m_row.data();
    for (int c = 0; c < size; ++c)
        to[c] = slotOf(from[c]);
    return RowView(to, size, m_target);
}

TableRow OtherStoreRows::sharedRow(int r)
{
    if (!m_target)
        return ::sharedRow(*m_source, RowIndex(r));
    // Mapped before m_row.data() is read, since the resize may move the buffer.
    const RowView mapped = mappedRow(r);
    return TableRow(CompactRow::of(m_row.data(), mapped.size(), mapped.size()), m_target);
}

quint32 OtherStoreRows::stored(quint32 id)
{
    const quint32 slot = CompactSlot::ofId(m_target->append(m_run, m_sourceTexts->text(id)));
    // Kept at most half full: a lookup meets a free entry soon.
    if (2 * (m_used + 1) > m_capacity) {
        // The capacity stays a power of two, as the mask needs; with 256 entries, the 129th id (2
        // * 129 > 256) doubles it to 512.
        const quint32 capacity = m_capacity ? 2 * m_capacity : 256;
        std::vector<quint64> entries(capacity, 0);
        for (const quint64 entry : m_entries) {
            if (!entry)
                continue;
            quint32 at = hashOf(quint32(entry >> 32) - 1) & (capacity - 1);
            while (entries[at])
                at = (at + 1) & (capacity - 1);
            entries[at] = entry;
        }
        m_entries.swap(entries);
        m_capacity = capacity;
    }
    quint32 at = hashOf(id) & (m_capacity - 1);
    while (m_entries[at])
        at = (at + 1) & (m_capacity - 1);
    // Storing id + 1 keeps the entry for id 0 from being 0, which marks a free one.
    m_entries[at] = (quint64(id + 1) << 32) | slot;
    ++m_used;
    return slot;
}
