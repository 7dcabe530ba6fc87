#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"

#include <QString>
#include <QStringList>

#include <iterator>
#include <memory>

// One row of a table, read only: cheap to copy, indexed by column, its cells seen as CellViews.
// Valid while the table it was taken from is neither written nor destroyed (as CellView). A
// table's compact row (its slots and its table's store) or a row of QStrings held elsewhere (a
// record being read, a header, RowView::of) is viewed alike.
class RowView
{
public:
    // A row of no cells.
    RowView() : m_list(&s_noCells) {}

    // Texts held elsewhere (a row not in a table, a record a reader is making) seen as a row. The
    // list must outlive the view.
    static RowView of(const QStringList &texts) { return RowView(texts); }
    static RowView of(QStringList &&) = delete;

    int size() const { return m_texts ? m_size : m_list->size(); }
    bool isEmpty() const { return size() == 0; }
    // A cell of a row of texts is two stores, made where it is asked for; a compact cell is made
    // out of line, so that the call stays small enough to be inlined in every loop over cells.
    CellView at(ColumnIndex column) const
    {
        const int c = column.value();
        if (Q_LIKELY(!m_texts))
            return CellView(m_list->at(c));
        return compactAt(c);
    }
    CellView operator[](ColumnIndex column) const { return at(column); }
    // The slot of a compact row's cell that holds its value in the slot (no reference to the
    // store): false for a reference and for a row of texts. Read without making the cell's
    // characters, for a reader that takes numbers straight from their slots.
    bool valueSlot(ColumnIndex column, quint32 &slot) const
    {
        if (!m_texts)
            return false;
        slot = m_slots[column.value()];
        return !CompactSlot::isReference(slot);
    }
    // The slot of a compact row's cell, whatever its form, and the store of the row's texts:
    // false for a row of texts. Two cells of the same slot and store hold the same text.
    bool slotAt(ColumnIndex column, quint32 &slot, const TableTexts *&texts) const
    {
        if (!m_texts)
            return false;
        slot = m_slots[column.value()];
        texts = m_texts;
        return true;
    }
    // The cell's text to keep (shared with the table's where it holds the cell as text).
    QString text(ColumnIndex column) const { return m_texts ? at(column).toString() : m_list->at(column.value()); }
    // The texts of the row, to hand to code that takes a list: shares them with the table where
    // it holds the row as a list.
    QStringList toList() const
    {
        if (!m_texts)
            return *m_list;
        QStringList texts;
        texts.reserve(m_size);
        for (int c = 0; c < m_size; ++c)
            texts.append(text(c));
        return texts;
    }
    // Calls read with each cell's characters (a QStringView), in column order: a row of QStrings
    // read straight from its list.
    template <typename Read>
    void forEachChars(Read &&read) const
    {
        if (!m_texts) {
            for (const QString &text : *m_list)
                read(QStringView(text.constData(), text.size()));
            return;
        }
        forEachCompactChars(read);
    }
    // Whether every cell is empty (a row of no cells is).
    bool hasOnlyEmptyCells() const
    {
        if (m_texts) {
            for (int c = 0; c < m_size; ++c) {
                if (m_slots[c] != CompactSlot::Empty)
                    return false;
            }
            return true;
        }
        for (const QString &text : *m_list) {
            if (!text.isEmpty())
                return false;
        }
        return true;
    }

    friend bool operator==(const RowView &a, const RowView &b)
    {
        if (!a.m_texts && !b.m_texts)
            return *a.m_list == *b.m_list;
        const int size = a.size();
        if (size != b.size())
            return false;
        for (int c = 0; c < size; ++c) {
            if (a.at(c) != b.at(c))
                return false;
        }
        return true;
    }
    friend bool operator!=(const RowView &a, const RowView &b) { return !(a == b); }

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CellView;
        using difference_type = int;
        using pointer = void;
        using reference = CellView;

        const_iterator() = default;
        CellView operator*() const
        {
            if (Q_LIKELY(!m_texts))
                return CellView(*m_text);
            return compactCell();
        }
        CellView operator[](int n) const { return *(*this + n); }
        const_iterator &operator++() { return *this += 1; }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            *this += 1;
            return before;
        }
        const_iterator &operator--() { return *this += -1; }
        const_iterator &operator+=(int n)
        {
            if (m_texts) {
                m_slot += n;
            } else {
                m_text += n;
            }
            return *this;
        }
        const_iterator operator+(int n) const
        {
            const_iterator moved = *this;
            return moved += n;
        }
        const_iterator operator-(int n) const { return *this + (-n); }
        int operator-(const_iterator other) const { return m_texts ? int(m_slot - other.m_slot) : int(m_text - other.m_text); }
        bool operator==(const_iterator other) const { return m_text == other.m_text && m_slot == other.m_slot; }
        bool operator!=(const_iterator other) const { return !(*this == other); }
        bool operator<(const_iterator other) const { return m_texts ? m_slot < other.m_slot : m_text < other.m_text; }

    private:
        friend class RowView;
        // A list of QStrings holds each text in its slot (as RowEditor relies on too).
        explicit const_iterator(const QString *text) : m_text(text) {}
        const_iterator(const quint32 *slot, const TableTexts *texts) : m_slot(slot), m_texts(texts) {}
        Q_NEVER_INLINE CellView compactCell() const { return CellView(m_texts, *m_slot); }
        const QString *m_text = nullptr;
        const quint32 *m_slot = nullptr;
        const TableTexts *m_texts = nullptr;
    };

    const_iterator begin() const
    {
        return m_texts ? const_iterator(m_slots, m_texts) : const_iterator(textsOf(*m_list));
    }
    const_iterator end() const
    {
        return m_texts ? const_iterator(m_slots + m_size, m_texts) : const_iterator(textsOf(*m_list) + m_list->size());
    }

private:
    friend class RowEditor;
    friend struct TableStorage;
    friend class TableRow;
    friend class RowPlaces;
    friend class RowList;
    friend class OtherStoreRows;

    explicit RowView(const QStringList &cells) : m_list(&cells) {}

    Q_NEVER_INLINE CellView compactAt(int c) const { return CellView(m_texts, m_slots[c]); }
    template <typename Read>
    Q_NEVER_INLINE void forEachCompactChars(Read &read) const
    {
        for (int c = 0; c < m_size; ++c) {
            const CellView cell(m_texts, m_slots[c]);
            read(cell.chars());
        }
    }
    // A compact row: its slots, and the store of the table's texts.
    RowView(const quint32 *cells, int size, const TableTexts *texts)
        : m_slots(cells), m_texts(texts), m_size(size)
    {
    }

    static const QString *textsOf(const QStringList &list)
    {
        static_assert(sizeof(QString) == sizeof(void *) && !QTypeInfo<QString>::isLarge && !QTypeInfo<QString>::isStatic,
                      "a list of QStrings keeps each text in its slot");
        const QListData::Data *d = reinterpret_cast<const QListData &>(list).d;
        return reinterpret_cast<const QString *>(d->array + d->begin);
    }

    // Read without a guard, where a function's static would test one at every default view (an
    // array of them made for a block of rows).
    static inline const QStringList s_noCells{};

    union {
        const QStringList *m_list;
        const quint32 *m_slots;
    };
    // The store of a compact row's texts; null for a row of QStrings.
    const TableTexts *m_texts = nullptr;
    // The cells of a compact row (a list knows its own).
    int m_size = 0;
};

static_assert(sizeof(RowView) <= 24, "a row's view stays within 24 bytes");

Q_DECLARE_TYPEINFO(RowView, Q_PRIMITIVE_TYPE);
