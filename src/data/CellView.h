#pragma once

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <utility>

// One cell of a table as read without copying its text: for comparing, hashing and scanning.
// Cheap to copy. It stays valid while the table it was taken from is neither written nor
// destroyed; a cell changed afterwards is not seen through it.
//
// How a table holds a cell is its own affair: chars() is the only way to the characters, and a
// view may carry them itself rather than point into the table. So chars() is taken only from a
// view that outlives its use (a named view, or within the expression that made it): taking it
// from a temporary does not compile. toString() gives the text to keep.
class CellView
{
public:
    // An empty cell.
    CellView() : m_text(&emptyText()) {}

    // A text held elsewhere (a row not in a table yet, a value a caller compares with cells),
    // seen as a cell. The text must outlive the view.
    static CellView of(const QString &text) { return CellView(text); }
    static CellView of(QString &&) = delete;

    int size() const { return m_text->size(); }
    bool isEmpty() const { return m_text->isEmpty(); }
    QChar at(int i) const { return m_text->at(i); }
    QChar front() const { return m_text->front(); }
    QChar back() const { return m_text->back(); }

    // Built from the text's data and size: a null text gives an empty view like any other.
    QStringView chars() const & { return QStringView(m_text->constData(), m_text->size()); }
    QStringView chars() const && = delete;
    // The text to keep: it shares the table's storage wherever the table holds the cell as text.
    QString toString() const { return *m_text; }
    // Calls read with the cell's text as a QString and gives what it returns, for code that takes
    // one (parsers, hashes keyed by QString): the table's own text where it holds the cell as text,
    // so that neither a copy is made nor the text's count written, else a text made for the call.
    // The reference lasts for the call only: a text to keep is copied from it.
    template <typename Read>
    decltype(auto) withText(Read &&read) const
    {
        return std::forward<Read>(read)(*m_text);
    }

    bool startsWith(QStringView prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return QStringView(*m_text).startsWith(prefix, cs);
    }
    bool endsWith(QStringView suffix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return QStringView(*m_text).endsWith(suffix, cs);
    }
    bool contains(QStringView part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return QStringView(*m_text).contains(part, cs);
    }
    // Where the cell's text is held, as a key: two cells of one key hold the same text while their
    // table is unchanged (cells of the same text may still have different keys). For caches of work
    // done on a text that find it again by where it is held rather than by its characters. The key
    // of an empty cell says nothing.
    const void *storageKey() const { return const_cast<QString *>(m_text)->data_ptr(); }

    // As QString::compare of the two texts.
    int compare(CellView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return QStringView(*m_text).compare(QStringView(*other.m_text), cs);
    }

    friend bool operator==(CellView a, CellView b) { return *a.m_text == *b.m_text; }
    friend bool operator!=(CellView a, CellView b) { return !(a == b); }
    friend bool operator==(CellView a, const QString &b) { return *a.m_text == b; }
    friend bool operator!=(CellView a, const QString &b) { return !(a == b); }
    friend bool operator==(const QString &a, CellView b) { return a == *b.m_text; }
    friend bool operator!=(const QString &a, CellView b) { return !(a == *b.m_text); }
    friend bool operator==(CellView a, QLatin1String b) { return *a.m_text == b; }
    friend bool operator!=(CellView a, QLatin1String b) { return !(a == b); }
    friend bool operator<(CellView a, CellView b) { return *a.m_text < *b.m_text; }

    // The hash a QString of the same text has, so that a view finds its text's entry in a table
    // keyed by QString (and the other way round).
    friend uint qHash(CellView cell, uint seed = 0) noexcept { return qHash(QStringView(*cell.m_text), seed); }

private:
    friend class RowView;
    friend class RowEditor;

    explicit CellView(const QString &text) : m_text(&text) {}

    static const QString &emptyText()
    {
        static const QString empty;
        return empty;
    }

    const QString *m_text;
};

Q_DECLARE_TYPEINFO(CellView, Q_PRIMITIVE_TYPE);
