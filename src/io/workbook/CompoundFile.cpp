// CompoundFile: the storages and streams of an xls file read from its sectors (Reader), and
// written back with every stream it held, its directory in the format's name order.
#include "io/workbook/CompoundFile.h"

#include <QtEndian>

#include <algorithm>
#include <functional>

namespace {

constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr quint32 MaxRegularSector = 0xFFFFFFFA; // numbers from here on mark sectors, not place them
// Not of the format: the link of a sector in the part of the allocation table the file does not
// hold. A chain that reaches it goes on past what the file holds.
constexpr quint32 NotHeld = 0xFFFFFFFB;
constexpr int MiniSectorSize = 64;
constexpr quint32 MiniStreamCutoff = 4096;
const char Signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

quint16 u16At(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32At(const QByteArray &b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : FreeSect;
}

// Name order of siblings in the directory: shorter names first, then by upper-cased characters.
bool nameLess(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

class Reader
{
public:
    Reader(const QByteArray &bytes, CompoundFile::Contents contents)
        : m_bytes(bytes)
        , m_contents(contents)
    {
    }

    // Set once read: whether a sector something places in the file lies past its end, and whether
    // the file holds all of the directory.
    bool endsEarly() const { return m_endsEarly; }
    bool directoryWhole() const { return m_directoryWhole; }

    bool read(CompoundFile::Entry *root, QString *error)
    {
        if (!m_bytes.startsWith(QByteArray(Signature, 8))) {
            *error = QStringLiteral("the file is not a compound file");
            return false;
        }
        if (m_bytes.size() < 512) {
            m_endsEarly = true;
            *error = QStringLiteral("the file is cut short: it ends within its header");
            return false;
        }
        const int shift = u16At(m_bytes, 0x1E);
        if (shift != 9 && shift != 12) {
            *error = QStringLiteral("the compound file has an unknown sector size");
            return false;
        }
        m_sectorSize = 1 << shift;
        m_sectorCount = quint32((m_bytes.size() - 1) / m_sectorSize); // sectors after the header
        if (!readFat())
            return fail(error, m_endsEarly ? QStringLiteral("the file is cut short: it ends before its allocation table")
                                           : QStringLiteral("the compound file's allocation table is damaged"));
        // The entries of a directory cut short are those the file holds whole.
        bool directoryCut = false;
        m_directory = heldChain(u32At(m_bytes, 0x30), -1, &directoryCut);
        m_directoryWhole = !directoryCut;
        m_endsEarly = m_endsEarly || directoryCut;
        if (m_directory.size() < 128)
            return fail(error, !m_endsEarly             ? QStringLiteral("the compound file has no directory")
                               : m_directory.isEmpty() ? QStringLiteral("the file is cut short: it ends before its directory")
                                                       : QStringLiteral("the file is cut short: it ends within its directory"));
        m_directory.truncate(m_directory.size() / 128 * 128);
        const int rootType = quint8(m_directory.at(0x42));
        if (rootType != 5)
            return fail(error, m_endsEarly ? QStringLiteral("the file is cut short, and its directory has no root entry")
                                           : QStringLiteral("the compound file has no root entry"));
        if (m_contents == CompoundFile::Everything) {
            bool rootWhole = true;
            m_miniStream = streamData(0, true, &rootWhole);
            readMiniFat();
        }
        m_used.assign(size_t(m_directory.size() / 128), false);
        m_used[0] = true;
        root->name = entryName(0);
        root->storage = true;
        root->clsid = m_directory.mid(0x50, 16);
        root->stateBits = u32At(m_directory, 0x60);
        addChildren(u32At(m_directory, 0x4C), root, 0);
        return true;
    }

private:
    static bool fail(QString *error, const QString &text)
    {
        *error = text;
        return false;
    }

    // The bytes of a sector that the file holds: all of them but in a last sector cut short.
    int bytesHeld(quint32 index) const
    {
        const qint64 at = qint64(index + 1) * m_sectorSize;
        return int(std::max<qint64>(0, std::min<qint64>(m_sectorSize, m_bytes.size() - at)));
    }

    QByteArray sector(quint32 index) const
    {
        if (index >= m_sectorCount + 1)
            return QByteArray();
        const qint64 at = qint64(index + 1) * m_sectorSize;
        QByteArray data = m_bytes.mid(int(at), m_sectorSize);
        if (data.size() < m_sectorSize)
            data.append(QByteArray(m_sectorSize - data.size(), '\0')); // a short last sector
        return data;
    }

    // Follows a chain of the table, stopping at its end, at a bad link or after as many links as
    // the table has entries (a loop).
    static QByteArray chain(quint32 start, const std::vector<quint32> &table, int unit,
                            const std::function<QByteArray(quint32)> &unitAt, qint64 limit = -1)
    {
        QByteArray data;
        quint32 current = start;
        size_t steps = 0;
        while (current < table.size() && steps <= table.size()) {
            if (limit >= 0 && data.size() >= limit)
                break;
            const QByteArray piece = unitAt(current);
            if (piece.size() != unit)
                break;
            data += piece;
            current = table[current];
            ++steps;
        }
        return data;
    }

    bool readFat()
    {
        // Every sector of the table in its place, those past the end of the file too: what they
        // would say is not known, but the sectors after them keep their places in the table.
        std::vector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32At(m_bytes, 0x4C + 4 * i);
            if (s < MaxRegularSector)
                fatSectors.push_back(s);
            m_endsEarly = m_endsEarly || (s > m_sectorCount && s < MaxRegularSector);
        }
        quint32 difat = u32At(m_bytes, 0x44);
        quint32 difatCount = u32At(m_bytes, 0x48);
        const int perSector = m_sectorSize / 4;
        for (quint32 d = 0; d < difatCount && d <= m_sectorCount && difat <= m_sectorCount; ++d) {
            const QByteArray data = sector(difat);
            for (int k = 0; k < perSector - 1; ++k) {
                const quint32 s = u32At(data, 4 * k);
                if (s < MaxRegularSector)
                    fatSectors.push_back(s);
                m_endsEarly = m_endsEarly || (s > m_sectorCount && s < MaxRegularSector);
            }
            difat = u32At(data, 4 * (perSector - 1));
        }
        if (difatCount > 0 && difat < MaxRegularSector && difat > m_sectorCount)
            m_endsEarly = true;
        const quint32 declared = u32At(m_bytes, 0x2C);
        if (fatSectors.size() > declared && declared > 0)
            fatSectors.resize(declared);
        // Links beyond the file end nowhere: the table needs no more sectors than place those.
        const size_t needed = (size_t(m_sectorCount) + 1 + size_t(perSector) - 1) / size_t(perSector);
        if (fatSectors.size() > needed)
            fatSectors.resize(needed);
        m_fat.reserve(fatSectors.size() * size_t(perSector));
        // What a table sector cut short no longer holds is not known: the chains through it go
        // on past what the file holds.
        bool anyHeld = false;
        for (quint32 s : fatSectors) {
            const int held = s <= m_sectorCount ? bytesHeld(s) : 0;
            const QByteArray data = held > 0 ? sector(s) : QByteArray();
            m_endsEarly = m_endsEarly || held < m_sectorSize;
            anyHeld = anyHeld || held >= 4;
            for (int k = 0; k < perSector; ++k)
                m_fat.push_back(4 * k + 4 <= held ? u32At(data, 4 * k) : NotHeld);
        }
        if (!anyHeld)
            return false;
        // Links beyond the file end nowhere.
        if (m_fat.size() > size_t(m_sectorCount) + 1)
            m_fat.resize(size_t(m_sectorCount) + 1);
        return true;
    }

    void readMiniFat()
    {
        const QByteArray data =
            chain(u32At(m_bytes, 0x3C), m_fat, m_sectorSize, [this](quint32 s) { return sector(s); });
        const int count = data.size() / 4;
        const int sectors = m_miniStream.size() / MiniSectorSize;
        m_miniFat.reserve(size_t(std::min(count, sectors)));
        for (int i = 0; i < count && i < sectors; ++i)
            m_miniFat.push_back(u32At(data, 4 * i));
    }

    QString entryName(quint32 index) const
    {
        const qint64 at = qint64(index) * 128;
        const int bytes = std::min<int>(u16At(m_directory, at + 0x40), 64);
        QString name;
        for (int i = 0; i + 1 < bytes; i += 2) {
            const quint16 c = u16At(m_directory, at + i);
            if (c == 0)
                break;
            name.append(QChar(c));
        }
        return name;
    }

    // The bytes of a chain of sectors that the file holds, up to limit (all of them when
    // negative); *cut tells whether the file ends before the chain or the limit does: within a
    // last sector cut short, or at a link to a sector past its end.
    QByteArray heldChain(quint32 start, qint64 limit, bool *cut) const
    {
        qint64 offset = 0;
        qint64 held = -1; // the bytes up to the first sector the file holds only part of
        quint32 last = start;
        bool any = false;
        QByteArray data = chain(start, m_fat, m_sectorSize, [&](quint32 s) {
            const int present = bytesHeld(s);
            if (held < 0 && present < m_sectorSize)
                held = offset + present;
            offset += m_sectorSize;
            last = s;
            any = true;
            return sector(s);
        }, limit);
        const quint32 next = !any ? start : last < m_fat.size() ? m_fat[last] : FreeSect;
        *cut = false;
        if (held >= 0 && (limit < 0 || held < limit)) {
            data.truncate(int(held));
            *cut = true;
        } else if ((limit < 0 || data.size() < limit)
                   && (next == NotHeld || (next < MaxRegularSector && next > m_sectorCount))) {
            *cut = true; // the chain goes on past the end of the file, or the file ends in its table
        }
        return data;
    }

    // The bytes of a stream the file holds, up to its size; *whole tells whether that is all of
    // them. A stream ends where the file does: at a sector past its end, or within a last sector
    // cut short (which a stream ending before the cut reads whole). A small stream lies in the
    // mini stream, which holds what the file has of it.
    QByteArray streamData(quint32 index, bool root, bool *whole)
    {
        const qint64 at = qint64(index) * 128;
        const quint32 start = u32At(m_directory, at + 0x74);
        const quint32 size = u32At(m_directory, at + 0x78);
        // No stream is longer than the file that holds it.
        const qint64 limit = std::min<qint64>(size, m_bytes.size());
        QByteArray data;
        if (!root && size < MiniStreamCutoff) {
            data = chain(start, m_miniFat, MiniSectorSize, [this](quint32 s) {
                return m_miniStream.mid(int(s) * MiniSectorSize, MiniSectorSize);
            }, limit);
        } else {
            bool cut = false;
            data = heldChain(start, limit, &cut);
            m_endsEarly = m_endsEarly || cut;
        }
        data.truncate(int(limit));
        *whole = data.size() == qint64(size);
        return data;
    }

    // Walks a storage's sibling tree in order; entries met twice (a loop) are skipped.
    void addChildren(quint32 index, CompoundFile::Entry *parent, int depth)
    {
        if (depth > 64)
            return;
        std::vector<quint32> pending;
        std::vector<quint32> order;
        quint32 current = index;
        while (true) {
            while (current < m_used.size() && !m_used[current]) {
                m_used[current] = true;
                pending.push_back(current);
                current = u32At(m_directory, qint64(current) * 128 + 0x44);
            }
            if (pending.empty())
                break;
            current = pending.back();
            pending.pop_back();
            order.push_back(current);
            current = u32At(m_directory, qint64(current) * 128 + 0x48);
        }
        for (quint32 i : order) {
            const qint64 at = qint64(i) * 128;
            const int type = quint8(m_directory.at(int(at + 0x42)));
            if (type != 1 && type != 2)
                continue;
            CompoundFile::Entry entry;
            entry.name = entryName(i);
            entry.storage = type == 1;
            entry.clsid = m_directory.mid(int(at + 0x50), 16);
            entry.stateBits = u32At(m_directory, at + 0x60);
            if (entry.storage)
                addChildren(u32At(m_directory, at + 0x4C), &entry, depth + 1);
            else if (m_contents == CompoundFile::Everything)
                entry.data = streamData(i, false, &entry.whole);
            parent->children.push_back(std::move(entry));
        }
    }

    const QByteArray &m_bytes;
    const CompoundFile::Contents m_contents;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
    std::vector<bool> m_used;
    bool m_endsEarly = false;
    bool m_directoryWhole = true;
};

bool holdsWhole(const CompoundFile::Entry &entry)
{
    if (!entry.whole)
        return false;
    return std::all_of(entry.children.begin(), entry.children.end(), holdsWhole);
}

void putU16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void putU32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

struct FlatEntry
{
    const CompoundFile::Entry *entry = nullptr;
    quint32 left = NoStream, right = NoStream, child = NoStream;
    quint32 start = EndOfChain;
    quint32 size = 0;
};

} // namespace

bool CompoundFile::read(const QByteArray &bytes, QString *error, Contents contents)
{
    m_root = Entry();
    Reader reader(bytes, contents);
    const bool ok = reader.read(&m_root, error);
    m_endsEarly = reader.endsEarly();
    m_directoryWhole = reader.directoryWhole();
    return ok;
}

bool CompoundFile::holdsEncryptedPackage()
{
    return stream(QStringLiteral("EncryptionInfo")) && stream(QStringLiteral("EncryptedPackage"));
}

bool CompoundFile::streamsWhole() const
{
    return holdsWhole(m_root);
}

CompoundFile::Entry *CompoundFile::stream(const QString &name)
{
    for (Entry &e : m_root.children) {
        if (!e.storage && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

void CompoundFile::setStream(const QString &name, const QByteArray &data)
{
    if (Entry *e = stream(name)) {
        e->data = data;
        return;
    }
    Entry e;
    e.name = name;
    e.data = data;
    m_root.children.push_back(std::move(e));
}

QByteArray CompoundFile::write() const
{
    constexpr int SectorSize = 512;
    // Flatten the tree: each storage's children become a balanced tree of siblings in name order.
    std::vector<FlatEntry> flat;
    std::function<quint32(const std::vector<const Entry *> &, int, int)> siblings;
    std::function<void(quint32)> addChildrenOf = [&](quint32 parent) {
        std::vector<const Entry *> sorted;
        for (const Entry &c : flat[parent].entry->children)
            sorted.push_back(&c);
        std::sort(sorted.begin(), sorted.end(), [](const Entry *a, const Entry *b) { return nameLess(a->name, b->name); });
        flat[parent].child = siblings(sorted, 0, int(sorted.size()));
    };
    siblings = [&](const std::vector<const Entry *> &sorted, int from, int to) -> quint32 {
        if (from >= to)
            return NoStream;
        const int mid = (from + to) / 2;
        const quint32 index = quint32(flat.size());
        FlatEntry e;
        e.entry = sorted[size_t(mid)];
        flat.push_back(e);
        const quint32 left = siblings(sorted, from, mid);
        const quint32 right = siblings(sorted, mid + 1, to);
        flat[index].left = left;
        flat[index].right = right;
        if (sorted[size_t(mid)]->storage)
            addChildrenOf(index);
        return index;
    };
    FlatEntry rootEntry;
    rootEntry.entry = &m_root;
    flat.push_back(rootEntry);
    addChildrenOf(0);

    // Small streams go into the mini stream, the rest into sectors of their own.
    QByteArray mini;
    std::vector<quint32> miniFat;
    QByteArray body; // the sectors after the header, as they are laid out
    std::vector<quint32> fat;
    auto addSectors = [&](const QByteArray &data) -> quint32 {
        if (data.isEmpty())
            return EndOfChain;
        const quint32 first = quint32(fat.size());
        const int count = (data.size() + SectorSize - 1) / SectorSize;
        for (int i = 0; i < count; ++i)
            fat.push_back(i + 1 < count ? first + quint32(i) + 1 : EndOfChain);
        body += data;
        body.append(QByteArray(count * SectorSize - data.size(), '\0'));
        return first;
    };
    for (size_t i = 1; i < flat.size(); ++i) {
        const Entry *e = flat[i].entry;
        if (e->storage)
            continue;
        flat[i].size = quint32(e->data.size());
        if (e->data.isEmpty())
            continue;
        if (quint32(e->data.size()) < MiniStreamCutoff) {
            const quint32 first = quint32(miniFat.size());
            const int count = (e->data.size() + MiniSectorSize - 1) / MiniSectorSize;
            for (int k = 0; k < count; ++k)
                miniFat.push_back(k + 1 < count ? first + quint32(k) + 1 : EndOfChain);
            mini += e->data;
            mini.append(QByteArray(count * MiniSectorSize - e->data.size(), '\0'));
            flat[i].start = first;
        } else {
            flat[i].start = addSectors(e->data);
        }
    }
    flat[0].start = addSectors(mini);
    flat[0].size = quint32(mini.size());
    QByteArray miniFatBytes;
    for (quint32 v : miniFat) {
        char b[4];
        qToLittleEndian(v, b);
        miniFatBytes.append(b, 4);
    }
    const quint32 miniFatStart = addSectors(miniFatBytes);
    const int miniFatSectors = (miniFatBytes.size() + SectorSize - 1) / SectorSize;

    QByteArray directory;
    for (const FlatEntry &f : flat) {
        QByteArray e(128, '\0');
        const QString name = f.entry->name.left(31);
        for (int k = 0; k < name.size(); ++k)
            putU16(e, 2 * k, name.at(k).unicode());
        putU16(e, 0x40, quint16((name.size() + 1) * 2));
        e[0x42] = char(&f == &flat[0] ? 5 : (f.entry->storage ? 1 : 2));
        e[0x43] = 1; // black
        putU32(e, 0x44, f.left);
        putU32(e, 0x48, f.right);
        putU32(e, 0x4C, f.child);
        if (f.entry->clsid.size() == 16)
            e.replace(0x50, 16, f.entry->clsid);
        putU32(e, 0x60, f.entry->stateBits);
        putU32(e, 0x74, f.entry->storage && &f != &flat[0] ? 0 : f.start);
        putU32(e, 0x78, f.size);
        directory += e;
    }
    while (directory.size() % SectorSize)
        directory.append(QByteArray(128, '\0')); // unused entries
    for (int at = flat.size() * 128; at < directory.size(); at += 128) {
        putU32(directory, at + 0x44, NoStream);
        putU32(directory, at + 0x48, NoStream);
        putU32(directory, at + 0x4C, NoStream);
    }
    const quint32 directoryStart = addSectors(directory);

    // The allocation table covers itself and its extension sectors too.
    const int dataSectors = int(fat.size());
    int fatSectors = 1;
    int difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        const int needed = (dataSectors + fatSectors + difatSectors + 127) / 128;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const quint32 firstFat = quint32(dataSectors);
    const quint32 firstDifat = firstFat + quint32(fatSectors);
    for (int i = 0; i < fatSectors; ++i)
        fat.push_back(FatSect);
    for (int i = 0; i < difatSectors; ++i)
        fat.push_back(DifSect);
    fat.resize(size_t(fatSectors) * 128, FreeSect);

    QByteArray out(512, '\0');
    out.replace(0, 8, QByteArray(Signature, 8));
    putU16(out, 0x18, 0x003E);
    putU16(out, 0x1A, 0x0003);
    putU16(out, 0x1C, 0xFFFE);
    putU16(out, 0x1E, 9);
    putU16(out, 0x20, 6);
    putU32(out, 0x2C, quint32(fatSectors));
    putU32(out, 0x30, directoryStart);
    putU32(out, 0x38, MiniStreamCutoff);
    putU32(out, 0x3C, miniFatSectors ? miniFatStart : EndOfChain);
    putU32(out, 0x40, quint32(miniFatSectors));
    putU32(out, 0x44, difatSectors ? firstDifat : EndOfChain);
    putU32(out, 0x48, quint32(difatSectors));
    for (int i = 0; i < 109; ++i)
        putU32(out, 0x4C + 4 * i, i < fatSectors ? firstFat + quint32(i) : FreeSect);
    out.reserve(512 + body.size() + (fatSectors + difatSectors) * SectorSize);
    out += body;
    for (quint32 v : fat) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    for (int d = 0; d < difatSectors; ++d) {
        for (int k = 0; k < 127; ++k) {
            const int fatNumber = 109 + d * 127 + k;
            char b[4];
            qToLittleEndian(fatNumber < fatSectors ? firstFat + quint32(fatNumber) : FreeSect, b);
            out.append(b, 4);
        }
        char b[4];
        qToLittleEndian(d + 1 < difatSectors ? firstDifat + quint32(d + 1) : EndOfChain, b);
        out.append(b, 4);
    }
    return out;
}
