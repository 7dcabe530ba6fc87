#pragma once

#include "data/TableTexts.h"
#include "data/CompactSlot.h"

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <cstring>
#include <utility>

// One cell of a table as read without copying its text: for comparing, hashing and scanning.
// Cheap to copy (32 bytes, made with two stores where the cell is a QString). It stays valid while the table it was taken from is neither written
// nor destroyed; a cell changed afterwards is not seen through it.
//
// A view sees a cell however it is held: a QString held elsewhere (a table of texts, a record
// being read, CellView::of), or a compact cell (CompactSlot): a number or a short text, whose
// characters the view carries itself, or a reference into its table's store (TableTexts).
// Equal texts are equal views and hash alike whatever their form. chars() is the only way to the
// characters, and since a view may carry them itself, chars() is taken only from a view that
// outlives its use (a named view, or within the expression that made it): taking it from a
// temporary does not compile. toString() gives the text to keep.
class CellView
{
public:
    // The form of a view of a QString held elsewhere, beside the three a compact slot has.
    static constexpr quint32 heldElsewhere = 3;

    // An empty cell.
    CellView() : CellView(s_empty) {}
    // The cell a compact row holds in slot, of a table whose texts are in texts (which may be
    // null when the slot is not a reference).
    CellView(const TableTexts *texts, quint32 slot) : m_slot(slot)
    {
        Q_ASSERT(CompactSlot::form(slot) != heldElsewhere);
        if (CompactSlot::isReference(slot)) {
            const QStringView text = texts->text(CompactSlot::id(slot));
            m_held = {text.data(), texts};
            m_size = int(text.size());
        } else {
            m_size = CompactSlot::write(slot, m_own);
        }
    }

    // A text held elsewhere (a row not in a table yet, a value a caller compares with cells),
    // seen as a cell. The text must outlive the view.
    static CellView of(const QString &text) { return CellView(text); }
    static CellView of(QString &&) = delete;

    int size() const { return m_slot == heldElsewhere ? m_text->size() : m_size; }
    bool isEmpty() const { return size() == 0; }
    QChar at(int i) const { return data()[i]; }
    QChar front() const { return data()[0]; }
    QChar back() const { return data()[size() - 1]; }

    // Built from the text's data and size: a null text gives an empty view like any other.
    QStringView chars() const &
    {
        if (m_slot == heldElsewhere)
            return QStringView(m_text->constData(), m_text->size());
        return QStringView(ownOrStored(), m_size);
    }
    QStringView chars() const && = delete;
    // The text to keep: the QString itself (shared) where the cell is held as one, else a text
    // made of the characters (one allocation; an empty cell gives a null text).
    QString toString() const
    {
        if (const QString *text = heldText())
            return *text;
        return m_size == 0 ? QString() : QString(ownOrStored(), m_size);
    }
    // Calls read with the cell's text as a QString and gives what it returns, for code that takes
    // one (parsers, hashes keyed by QString): the QString itself where the cell is held as one, so
    // that neither a copy is made nor the text's count written, else a text made for the call.
    // The reference lasts for the call only: a text to keep is copied from it.
    template <typename Read>
    decltype(auto) withText(Read &&read) const
    {
        if (const QString *text = heldText())
            return std::forward<Read>(read)(*text);
        const QString text = toString();
        return std::forward<Read>(read)(text);
    }
    // The cell's text as a QString that lasts while the cell's QString does and `made` is
    // neither changed nor destroyed: the QString itself where the cell is held as one (made is
    // left as it is), else made, set to a text of the characters. For code that keeps a reference
    // to the text past one call (a block of cells read together).
    const QString &textIn(QString &made) const
    {
        if (const QString *text = heldText())
            return *text;
        made = toString();
        return made;
    }

    // As QString's: a null text starts with, ends with and contains only a null text.
    bool startsWith(QStringView prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text().startsWith(prefix, cs);
    }
    bool endsWith(QStringView suffix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text().endsWith(suffix, cs);
    }
    bool contains(QStringView part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text().contains(part, cs);
    }
    // Where the cell's text is held, as a key: two cells of one key hold the same text while their
    // table is unchanged (cells of the same text may still have different keys). For caches of work
    // done on a text that find it again by where it is held rather than by its characters. A QString
    // is keyed by its data (so a cell and a copy of its text have one key), a text in a table's
    // store by its place there (one place whichever layer of the store it is read through), and a number or a short text held in its slot by the slot itself
    // (an odd number, never an address: CompactSlot::storageKey). The key of an empty cell says
    // nothing.
    const void *storageKey() const
    {
        if (const QString *text = heldText())
            return const_cast<QString *>(text)->data_ptr();
        if (CompactSlot::isReference(m_slot))
            return m_held.chars;
        return CompactSlot::storageKey(m_slot);
    }

    // The slot as a compact row holds the cell (heldElsewhere for a QString), and the store a
    // referenced text is in (else null).
    quint32 slot() const { return m_slot; }
    const TableTexts *texts() const { return CompactSlot::isReference(m_slot) ? m_held.holder : nullptr; }
    // The whole number a compact cell holds as a value in its slot.
    bool number(qint32 &value) const
    {
        if (!CompactSlot::isNumber(m_slot))
            return false;
        value = CompactSlot::number(m_slot);
        return true;
    }

    // As QString::compare of the two texts.
    int compare(const CellView &other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return chars().compare(other.chars(), cs);
    }

    friend bool operator==(const CellView &a, const CellView &b)
    {
        if (((a.m_slot | b.m_slot) & 2) == 0)
            return a.m_slot == b.m_slot; // both held in their slots: one form for each text
        const QStringView x = a.chars(), y = b.chars();
        return x.size() == y.size() && sameCharacters(x.data(), y.data(), x.size());
    }
    friend bool operator!=(const CellView &a, const CellView &b) { return !(a == b); }
    friend bool operator==(const CellView &a, const QString &b)
    {
        const QStringView x = a.chars();
        return x.size() == b.size() && sameCharacters(x.data(), b.constData(), x.size());
    }
    friend bool operator!=(const CellView &a, const QString &b) { return !(a == b); }
    friend bool operator==(const QString &a, const CellView &b) { return b == a; }
    friend bool operator!=(const QString &a, const CellView &b) { return !(b == a); }
    friend bool operator==(const CellView &a, QLatin1String b) { return a.chars() == b; }
    friend bool operator!=(const CellView &a, QLatin1String b) { return !(a == b); }
    friend bool operator<(const CellView &a, const CellView &b) { return a.chars() < b.chars(); }

    // The hash a QString of the same text has, so that a view finds its text's entry in a table
    // keyed by QString (and the other way round).
    friend uint qHash(const CellView &cell, uint seed = 0) noexcept { return qHash(cell.chars(), seed); }

private:
    friend class RowView;
    friend class RowEditor;

    // The QString's size and characters are read where they are asked for, so that a view made
    // for its storage key alone (a cache, a numbering by where texts are held) reads no more than
    // the text's address.
    explicit CellView(const QString &text) : m_text(&text), m_slot(heldElsewhere), m_size(0) {}

    // The QString the cell is, where it is held as one.
    const QString *heldText() const
    {
        return m_slot == heldElsewhere ? m_text : nullptr;
    }
    // The text as toString() gives it, null where that is: a null QString, an empty compact cell.
    QStringView text() const
    {
        if (const QString *held = heldText())
            return QStringView(*held);
        return m_size == 0 ? QStringView() : QStringView(ownOrStored(), m_size);
    }
    const QChar *data() const { return m_slot == heldElsewhere ? m_text->constData() : ownOrStored(); }
    // A compact cell's characters: a reference points to them, a number or a short text carries
    // them.
    const QChar *ownOrStored() const
    {
        return CompactSlot::isReference(m_slot) ? m_held.chars : reinterpret_cast<const QChar *>(m_own);
    }

    static bool sameCharacters(const QChar *a, const QChar *b, int size)
    {
        return a == b || std::memcmp(a, b, size_t(size) * sizeof(QChar)) == 0;
    }

    // Read without a guard, where a function's static would test one at every default view (an
    // array of them made for a block of rows).
    static inline const QString s_empty{};

    // A referenced text: where its characters are, and the table's store they were read from.
    struct Held
    {
        const QChar *chars;
        const TableTexts *holder;
    };
    union {
        const QString *m_text; // heldElsewhere
        Held m_held;
        char16_t m_own[CompactSlot::charactersMaximum];
    };
    quint32 m_slot;
    int m_size; // of a compact cell (a QString tells its own)
};

static_assert(sizeof(CellView) <= 32, "a cell's view stays within 32 bytes");

Q_DECLARE_TYPEINFO(CellView, Q_PRIMITIVE_TYPE);

// A text as code that reads either a QString or a table's cell takes it: the QString as it is, a
// cell's text for the call (CellView::withText), for readers (Qt's date and pattern parsers) that
// have only a QString form.
template <typename Read>
decltype(auto) withCellText(const QString &text, Read &&read)
{
    return read(text);
}
template <typename Read>
decltype(auto) withCellText(const CellView &cell, Read &&read)
{
    return cell.withText(std::forward<Read>(read));
}
