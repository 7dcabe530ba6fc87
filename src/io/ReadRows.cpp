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

// True when the UTF-8 bytes spell exactly the UTF-16 text. Invalid sequences never match.
bool equalsUtf8(const QString &text, const char *p, int n)
{
    const int size = text.size();
    if (size > n)
        return false;
    const ushort *u = reinterpret_cast<const ushort *>(text.constData());
    int j = 0;
    int i = 0;
    while (i < n) {
        const uchar c = uchar(p[i]);
        if (c < 0x80) {
            if (j >= size || u[j] != c)
                return false;
            ++i;
            ++j;
            continue;
        }
        uint cp;
        int extra;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n)
                return false;
            const uchar cc = uchar(p[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            if (j + 1 >= size || u[j] != QChar::highSurrogate(cp) || u[j + 1] != QChar::lowSurrogate(cp))
                return false;
            j += 2;
        } else {
            if (j >= size || u[j] != cp)
                return false;
            ++j;
        }
    }
    return j == size;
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
        return lookup(hashBytes(p, size_t(n)), [&](const QString &s) { return equalsUtf8(s, p, n); },
                      [&]() { return QString::fromUtf8(p, n); });
    }

    QString intern(const char16_t *p, int n)
    {
        if (!m_enabled)
            return QString(reinterpret_cast<const QChar *>(p), n);
        return lookup(
            hashBytes(p, size_t(n) * 2),
            [&](const QString &s) { return s.size() == n && std::memcmp(s.constData(), p, size_t(n) * 2) == 0; },
            [&]() { return QString(reinterpret_cast<const QChar *>(p), n); });
    }

private:
    struct Entry
    {
        quint32 hash = 0;
        QString text;
    };

    template <typename Equal, typename Make>
    QString lookup(quint32 hash, Equal equal, Make make)
    {
        if (m_table.empty())
            m_table.resize(1024);
        ++m_lookups;
        const size_t mask = m_table.size() - 1;
        size_t slot = hash & mask;
        while (!m_table[slot].text.isNull()) {
            const Entry &entry = m_table[slot];
            if (entry.hash == hash && equal(entry.text))
                return entry.text;
            slot = (slot + 1) & mask;
        }
        QString text = make();
        m_table[slot].hash = hash;
        m_table[slot].text = text;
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
            m_table[slot].hash = entry.hash;
            m_table[slot].text = std::move(entry.text);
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
