#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"

#include <QString>
#include <QStringList>

#include <iterator>

// One row of a table, read only: cheap to copy, indexed by column, its cells seen as CellViews.
// Valid while the table it was taken from is neither written nor destroyed (as CellView).
class RowView
{
public:
    // A row of no cells.
    RowView() : m_cells(&noCells()) {}

    // Texts held elsewhere (a row not in a table, a record a reader is making) seen as a row. The
    // list must outlive the view.
    static RowView of(const QStringList &texts) { return RowView(texts); }
    static RowView of(QStringList &&) = delete;

    int size() const { return m_cells->size(); }
    bool isEmpty() const { return m_cells->isEmpty(); }
    CellView at(ColumnIndex column) const { return CellView(m_cells->at(column.value())); }
    CellView operator[](ColumnIndex column) const { return at(column); }
    // The cell's text to keep (shared with the table's where it holds the cell as text).
    QString text(ColumnIndex column) const { return m_cells->at(column.value()); }
    // The texts of the row, to hand to code that takes a list: shares them with the table where
    // it holds the row as a list.
    QStringList toList() const { return *m_cells; }
    // Whether every cell is empty (a row of no cells is).
    bool hasOnlyEmptyCells() const
    {
        for (const QString &text : *m_cells) {
            if (!text.isEmpty())
                return false;
        }
        return true;
    }

    friend bool operator==(RowView a, RowView b) { return *a.m_cells == *b.m_cells; }
    friend bool operator!=(RowView a, RowView b) { return !(a == b); }

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CellView;
        using difference_type = int;
        using pointer = void;
        using reference = CellView;

        const_iterator() = default;
        CellView operator*() const { return CellView(*m_text); }
        CellView operator[](int n) const { return CellView(m_text[n]); }
        const_iterator &operator++()
        {
            ++m_text;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_text;
            return before;
        }
        const_iterator &operator--()
        {
            --m_text;
            return *this;
        }
        const_iterator &operator+=(int n)
        {
            m_text += n;
            return *this;
        }
        const_iterator operator+(int n) const { return const_iterator(m_text + n); }
        const_iterator operator-(int n) const { return const_iterator(m_text - n); }
        int operator-(const_iterator other) const { return int(m_text - other.m_text); }
        bool operator==(const_iterator other) const { return m_text == other.m_text; }
        bool operator!=(const_iterator other) const { return m_text != other.m_text; }
        bool operator<(const_iterator other) const { return m_text < other.m_text; }

    private:
        friend class RowView;
        explicit const_iterator(QStringList::const_iterator text) : m_text(text) {}
        QStringList::const_iterator m_text;
    };

    const_iterator begin() const { return const_iterator(m_cells->cbegin()); }
    const_iterator end() const { return const_iterator(m_cells->cend()); }

private:
    friend class RowEditor;

    explicit RowView(const QStringList &cells) : m_cells(&cells) {}

    static const QStringList &noCells()
    {
        static const QStringList none;
        return none;
    }

    const QStringList *m_cells;
};

Q_DECLARE_TYPEINFO(RowView, Q_PRIMITIVE_TYPE);
