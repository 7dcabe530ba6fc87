#include "io/ReadRows.h"

#include "io/InputText.h"

#include <cstring>

namespace {

inline quint32 hashBytes(const void *data, size_t length)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    quint64 h = 0x9E3779B97F4A7C15ull ^ (length * 0xff51afd7ed558ccdull);
    while (length >= 8) {
        quint64 v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
        p += 8;
        length -= 8;
    }
    quint64 v = 0;
    std::memcpy(&v, p, length);
    h = (h ^ v) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return quint32(h ^ (h >> 32));
}

inline bool isAsciiSpace(uchar c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Lead bytes of the UTF-8 forms of the non-ASCII white-space characters.
inline bool mayStartUnicodeSpace(uchar c)
{
    return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3;
}

} // namespace

class ReadRows::Interner
{
public:
    QString intern(const char *p, int n)
    {
        if (!m_enabled)
            return QString::fromUtf8(p, n);
        return lookup(p, size_t(n), [&]() { return QString::fromUtf8(p, n); });
    }

    QString intern(const char16_t *p, int n)
    {
        if (!m_enabled)
            return QString(reinterpret_cast<const QChar *>(p), n);
        return lookup(p, size_t(n) * 2, [&]() { return QString(reinterpret_cast<const QChar *>(p), n); });
    }

private:
    // The key is the value's raw bytes, compared without touching the shared text: a probe that
    // reads only the table stays in the cache while the rows stream through memory.
    struct Entry
    {
        quint32 hash = 0;
        QByteArray key;
        QString text;
    };

    template <typename Make>
    QString lookup(const void *bytes, size_t length, Make make)
    {
        if (m_table.empty())
            m_table.resize(1024);
        ++m_lookups;
        const quint32 hash = hashBytes(bytes, length);
        const size_t mask = m_table.size() - 1;
        size_t slot = hash & mask;
        while (!m_table[slot].text.isNull()) {
            const Entry &entry = m_table[slot];
            if (entry.hash == hash && size_t(entry.key.size()) == length &&
                std::memcmp(entry.key.constData(), bytes, length) == 0)
                return entry.text;
            slot = (slot + 1) & mask;
        }
        QString text = make();
        Entry &entry = m_table[slot];
        entry.hash = hash;
        entry.key = QByteArray(static_cast<const char *>(bytes), int(length));
        entry.text = text;
        ++m_size;
        if (m_size * 2 > m_table.size())
            grow();
        checkWorth();
        return text;
    }

    void grow()
    {
        std::vector<Entry> old;
        old.swap(m_table);
        m_table.resize(old.size() * 2);
        const size_t mask = m_table.size() - 1;
        for (Entry &entry : old) {
            if (entry.text.isNull())
                continue;
            size_t slot = entry.hash & mask;
            while (!m_table[slot].text.isNull())
                slot = (slot + 1) & mask;
            m_table[slot] = std::move(entry);
        }
    }

    // A column whose values are mostly new (ids, e-mail addresses) gains nothing from sharing:
    // drop its table and make plain texts from then on.
    void checkWorth()
    {
        if (m_lookups < m_nextCheck)
            return;
        m_nextCheck *= 2;
        if (double(m_size) > 0.5 * double(m_lookups)) {
            m_enabled = false;
            std::vector<Entry>().swap(m_table);
        }
    }

    std::vector<Entry> m_table;
    size_t m_size = 0;
    qint64 m_lookups = 0;
    qint64 m_nextCheck = 16384;
    bool m_enabled = true;
};

ReadRows::ReadRows(bool trim, bool simplify, bool ignoreEmptyRows)
    : m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows)
{
}

ReadRows::~ReadRows() = default;

ReadRows::Interner &ReadRows::interner(int column)
{
    while (int(m_interners.size()) <= column)
        m_interners.emplace_back(new Interner);
    return *m_interners[size_t(column)];
}

void ReadRows::appendCell(QString &&text)
{
    if (!text.isEmpty())
        m_rowHasText = true;
    m_row.append(std::move(text));
}

void ReadRows::addValue(const char *p, int n)
{
    if (m_trim) {
        while (n > 0 && isAsciiSpace(uchar(*p))) {
            ++p;
            --n;
        }
        while (n > 0 && isAsciiSpace(uchar(p[n - 1])))
            --n;
    }
    if (m_trim || m_simplify) {
        bool slow = false;
        for (int i = 0; i < n; ++i) {
            const uchar c = uchar(p[i]);
            if (c < 0x80 ? (m_simplify && c >= 9 && c <= 13) : mayStartUnicodeSpace(c)) {
                slow = true;
                break;
            }
        }
        if (slow) {
            QString text = QString::fromUtf8(p, n);
            InputText::clean(text, m_trim, m_simplify);
            const QByteArray bytes = text.toUtf8();
            const int column = m_row.size();
            appendCell(bytes.isEmpty() ? QString() : interner(column).intern(bytes.constData(), bytes.size()));
            return;
        }
    }
    const int column = m_row.size();
    appendCell(n == 0 ? QString() : interner(column).intern(p, n));
}

void ReadRows::addValue(const char16_t *p, int n)
{
    const QChar *q = reinterpret_cast<const QChar *>(p);
    if (m_trim) {
        while (n > 0 && q->isSpace()) {
            ++q;
            --n;
        }
        while (n > 0 && q[n - 1].isSpace())
            --n;
    }
    if (m_simplify) {
        for (int i = 0; i < n; ++i) {
            if (q[i] != QLatin1Char(' ') && q[i].isSpace()) {
                QString text(q, n);
                InputText::flatten(text);
                const int column = m_row.size();
                appendCell(text.isEmpty() ? QString()
                                          : interner(column).intern(reinterpret_cast<const char16_t *>(text.constData()),
                                                                    text.size()));
                return;
            }
        }
    }
    const int column = m_row.size();
    appendCell(n == 0 ? QString() : interner(column).intern(reinterpret_cast<const char16_t *>(q), n));
}

void ReadRows::addValue(QString text)
{
    InputText::clean(text, m_trim, m_simplify);
    appendCell(std::move(text));
}

void ReadRows::endRow()
{
    const qint64 values = m_row.size();
    ValueCount &count = m_valueCounts[values];
    if (count.rows == 0)
        count.firstPosition = m_recordedRows;
    ++count.rows;
    ++m_recordedRows;
    if (m_ignoreEmptyRows && !m_rowHasText) {
        ++m_emptyRowsIgnored;
        m_row.clear();
        return;
    }
    if (m_row.size() > m_columnCount)
        m_columnCount = m_row.size();
    m_rows.append(QStringList());
    m_rows.last().swap(m_row);
    m_row.reserve(m_columnCount);
    m_rowHasText = false;
}

void ReadRows::finish()
{
    for (QStringList &row : m_rows) {
        if (row.size() < m_columnCount) {
            row.reserve(m_columnCount);
            while (row.size() < m_columnCount)
                row.append(QString());
        }
    }
}

QList<QStringList> ReadRows::takeRows()
{
    QList<QStringList> out;
    out.swap(m_rows);
    return out;
}
