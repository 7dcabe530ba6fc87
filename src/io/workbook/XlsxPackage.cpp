// XlsxPackage: the zip archive behind an xlsx book: its entries checked against hostile limits,
// parts read whole or inflated a piece at a time, relationships (plain ones read straight from the
// bytes as they come) and content types, new parts related to the workbook, and saving.
#include "io/workbook/XlsxPackage.h"

#include "io/workbook/CompoundFile.h"
#include "io/workbook/PlainRelationships.h"
#include "io/workbook/PlainXmlScanner.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsxParts.h"
#include "io/workbook/XlsxReader.h"
#include "io/workbook/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

using namespace XlsxParts;

namespace {

// Why a file that does not open as a zip archive is not read: one that begins as a zip archive
// but has no end record is cut short or damaged; a compound file that holds an encrypted package
// is a workbook protected by a password (only its names are read, from the file as it lies).
QString notOpenedReason(const QString &path, int zipError)
{
    // Only ZIP_ER_NOZIP earns a look at the file itself. Any other error code, or a file matching
    // neither case below, falls through to libzip's own text.
    if (zipError == ZIP_ER_NOZIP) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            if (file.peek(4) == QByteArray("PK\x03\x04", 4))
                return QStringLiteral("The file is cut short or damaged: it begins as a zip archive, but the "
                                      "archive's end record is missing");
            const qint64 size = file.size();
            // An empty file or one longer than an int can count is not mapped and gets the general
            // message. fromRawData wraps the mapping without copying it, so bytes and container
            // may be used only while file is alive.
            const uchar *mapped = size > 0 && size <= std::numeric_limits<int>::max() ? file.map(0, size) : nullptr;
            if (mapped) {
                const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(size));
                CompoundFile container;
                QString ignored;
                if (container.read(bytes, &ignored, CompoundFile::NamesOnly) && container.holdsEncryptedPackage())
                    return QStringLiteral("Cannot read the xlsx workbook: it is protected by a password");
            }
        }
    }
    zip_error_t ze;
    // The text belongs to the zip_error_t, so it is copied into a QString before zip_error_fini
    // releases it.
    zip_error_init_with_code(&ze, zipError);
    const QString text = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return QStringLiteral("The file is not an xlsx workbook (%1)").arg(text);
}

// Each Relationship element's id, type, target and whether it is external, to add().
template <typename Reader, typename Add>
void readRelationshipElements(Reader &r, const Add &add)
{
    // Works with either reader type, as long as it offers next(), name() and attributes().
    // Elements count at whatever depth they stand, and a missing TargetMode makes the relationship
    // internal.
    while (!r.atEnd()) {
        if (r.next() == Reader::StartElement && r.name() == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            add(toText(a.value(QLatin1String("Id"))), toText(a.value(QLatin1String("Type"))),
                toText(a.value(QLatin1String("Target"))), a.value(QLatin1String("TargetMode")) == QLatin1String("External"));
        }
    }
}

// Reads a relationships part as it is inflated, handing each relationship to add, as long as the
// part keeps to the form writers produce: the usual declaration, the root in its namespace, and
// Relationship elements with plain ASCII values in double quotes. Whatever this reads, the plain
// scanner reads alike. False on anything else (after adding some relationships perhaps), for
// the whole part's reading to take it.
template <typename Add>
bool readPlainRelationshipsInPieces(PartPieces &part, const Add &add, const std::function<void(qint64)> &held)
{
    // Bytes before p are consumed, those from p on are still to be read. A call of need() may move
    // or reallocate the buffer, so no pointer or absolute offset into it may be kept across one.
    QByteArray buffer;
    int p = 0;
    // At least n bytes from p, or false when the part ends before.
    const auto need = [&](int n) {
        while (buffer.size() - p < n) {
            // Consumed bytes are dropped only once they fill half the buffer, which keeps the cost
            // of shifting the rest low. With 100 bytes held and p at 60, the 40 unread ones move
            // to the front and p becomes 0.
            if (p > 0 && p >= buffer.size() / 2) {
                buffer.remove(0, p);
                p = 0;
            }
            if (!part.readTo(buffer))
                return false;
            held(buffer.size());
        }
        return true;
    };
    // Compares without moving p; the caller steps over the text itself. A part that ends too early
    // gives false just as different text does.
    const auto at = [&](const char *text) {
        const int n = int(std::strlen(text));
        return need(n) && std::memcmp(buffer.constData() + p, text, size_t(n)) == 0;
    };
    // Goes on into the next piece when the spaces run up to the end of the buffer, and stops
    // quietly at the end of the part. Tabs and carriage returns are not skipped, so a part using
    // them between elements is refused by the next comparison.
    const auto skipSpace = [&] {
        do {
            while (p < buffer.size() && (buffer.at(p) == ' ' || buffer.at(p) == '\n'))
                ++p;
        } while (p == buffer.size() && need(1));
    };
    // The declaration may be absent; one written differently stays unread and makes the root
    // comparison fail. 55 is the length of the text compared here.
    if (at("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
        p += 55;
    skipSpace();
    static const char root[] = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    if (!at(root))
        return false;
    // sizeof counts the terminating zero of the literal, hence the one less.
    p += int(sizeof root) - 1;
    for (;;) {
        skipSpace();
        if (at("</Relationships>")) {
            p += 16;
            break;
        }
        if (!at("<Relationship "))
            return false;
        // Values hold no ">": the element ends at the first one.
        int close = buffer.indexOf('>', p);
        // The search resumes where the last piece ended instead of starting over. It remembers a
        // distance from p, since need() may reset p: with p at 300 and 400 bytes held, 100 are
        // searched, need(101) moves them to the front, and the search goes on at 100.
        while (close < 0) {
            const int searched = buffer.size() - p;
            if (!need(searched + 1))
                return false;
            close = buffer.indexOf('>', p + searched);
        }
        // Only self-closing elements are taken. A start tag with a separate end tag is left to the
        // full reading.
        if (buffer.at(close - 1) != '/')
            return false;
        QString values[4]; // Id, Type, Target, TargetMode
        bool seen[4] = {};
        static const char *const names[4] = {"Id", "Type", "Target", "TargetMode"};
        // 13 is the length of "<Relationship", so q starts on the space after it, and end is the
        // closing slash. Both pointers stay valid because need() is not called again before the
        // element is finished.
        const char *q = buffer.constData() + p + 13;
        const char *end = buffer.constData() + close - 1;
        // Each attribute must have a space before it. Any other character after a value ends this
        // loop short of end, and the check after it refuses the element.
        while (q < end && *q == ' ') {
            while (q < end && *q == ' ')
                ++q;
            if (q == end)
                break;
            const char *name = q;
            while (q < end && ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
                ++q;
            int which = 0;
            // Finds the attribute by length and bytes together, so a name that is only the
            // beginning of a known one does not match; which ends at 4 for an unknown name.
            while (which < 4 && (std::strlen(names[which]) != size_t(q - name)
                                 || std::memcmp(names[which], name, size_t(q - name)) != 0))
                ++which;
            // An unknown or repeated attribute refuses the whole part. The length test comes
            // before q[0] and q[1] are looked at, so neither is read beyond the element.
            if (which == 4 || seen[which] || end - q < 2 || q[0] != '=' || q[1] != '"')
                return false;
            q += 2;
            const char *value = q;
            // Stops at whatever would need decoding or a stricter look, such as an entity, a
            // control character or a byte outside ASCII. Only a closing quote is then accepted, so
            // the value can be copied as it stands.
            while (q < end && *q >= 0x20 && *q < 0x7F && *q != '"' && *q != '<' && *q != '&' && *q != ']'
                   && *q != '\'')
                ++q;
            if (q == end || *q != '"')
                return false;
            seen[which] = true;
            values[which] = QString::fromUtf8(value, int(q - value));
            ++q;
        }
        if (q != end)
            return false;
        // An attribute that was not there arrives as an empty string, and without a TargetMode the
        // relationship is internal.
        add(values[0], values[1], values[2], values[3] == QLatin1String("External"));
        p = close + 1;
    }
    // Only white space after the root.
    for (;;) {
        while (p < buffer.size() && (buffer.at(p) == ' ' || buffer.at(p) == '\n'))
            ++p;
        if (p < buffer.size())
            return false;
        // Everything held was white space, so the buffer starts empty for each further piece and
        // does not grow with trailing blanks.
        buffer.clear();
        p = 0;
        if (!part.readTo(buffer))
            break;
    }
    // Reaching the end is not enough: complete() has the last word. If it gives false, the
    // relationships already added must be dropped by the caller.
    return part.complete();
}

} // namespace

// These switches and counters are shared by all packages in the process, hence atomic. With plain
// scanning off, readRelationships skips both byte-level attempts and works from the decoded text.
std::atomic<bool> XlsxPackage::s_plainScanning{true};
std::atomic<bool> XlsxPackage::s_partPieces{true};
std::atomic<int> XlsxPackage::s_pieceBytes{XlsxPackage::DefaultPieceBytes};
std::atomic<qint64> XlsxPackage::s_mostPartBytesHeld{0};
std::atomic<int> XlsxPackage::s_wholePartsRead{0};
std::atomic<qint64> XlsxPackage::s_linkTargetBytesHeld{0};

void XlsxPackage::setPartPieces(bool on, int pieceBytes)
{
    s_partPieces = on;
    // A size of zero or less becomes 1, so that a piece is never asked to hold nothing.
    s_pieceBytes = std::max(1, pieceBytes);
}

XlsxPackage::XlsxPackage(Workbook *book)
    : m_book(book)
{
}

XlsxPackage::~XlsxPackage()
{
    // Discarding closes the archive without writing anything back to its file.
    if (m_zip)
        zip_discard(m_zip);
}

// Gives false in every case, so that a caller can record the error and leave in one statement:
// return fail(...).
bool XlsxPackage::fail(const QString &text)
{
    m_book->setError(text);
    return false;
}

void XlsxPackage::initEmpty()
{
    // Sets the state a book has when no file is behind it: the content types, and a workbook part
    // kept as head, named children and tail.
    m_defaults = {{QStringLiteral("rels"), QString::fromLatin1(RelsContent)},
                  {QStringLiteral("xml"), QStringLiteral("application/xml")}};
    m_overrides = {{QStringLiteral("/xl/workbook.xml"), QString::fromLatin1(WorkbookContent)}};
    m_workbookPart = QStringLiteral("xl/workbook.xml");
    m_workbookRels.clear();
    m_workbookXml = SplitXml();
    m_workbookXml.head = QString::fromLatin1(XmlDeclaration)
        + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\">").arg(QLatin1String(MainNs), QLatin1String(RelNs));
    m_workbookXml.children = {{QStringLiteral("bookViews"), QByteArrayLiteral("<bookViews><workbookView/></bookViews>")},
                              {QStringLiteral("sheets"), QByteArray()}};
    m_workbookXml.tail = QStringLiteral("</workbook>");
    // Empty part names here and for the shared strings mean that the new book has neither part
    // yet.
    m_stylesPart.clear();
    m_stylesXml = SplitXml();
    m_fills = defaultFills();
    m_borders = defaultBorders();
    m_sharedStringsPart.clear();
    m_workbookChanged = true;
}

int XlsxPackage::entryIndex(const QString &name) const
{
    // The exact spelling wins; only when it is missing does the lower-case index decide, as
    // writers do not always spell a part alike in its name and in the references to it. The result
    // is -1 when neither knows the name.
    const auto exact = m_entryIndex.constFind(name);
    if (exact != m_entryIndex.constEnd())
        return *exact;
    return m_foldedIndex.value(name.toLower(), -1);
}

QString XlsxPackage::entryName(const QString &name) const
{
    // Gives the spelling the archive uses, or the name unchanged when there is no such entry.
    const int index = entryIndex(name);
    return index < 0 ? name : m_entries.at(index);
}

bool XlsxPackage::hasEntry(const QString &name) const
{
    return entryIndex(name) >= 0;
}

bool XlsxPackage::checkEntries()
{
    // Adds to the entry list and both indexes without clearing them, so they must be empty before
    // the call. Nothing is inflated here: the limits are checked against the sizes the archive
    // declares.
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0 || count > MaxEntries)
        return fail(QStringLiteral("The file holds too many parts to be a workbook"));
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry without a name is an error, while a size the archive does not state counts as
        // 0.
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(QStringLiteral("The workbook package is damaged"));
        // Some writers separate the folders of a part's name with backslashes.
        const QString name = QString::fromUtf8(st.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        // A zip bomb declares huge parts that pack into almost nothing.
        if (size > MaxPartBytes)
            return fail(QStringLiteral("The part '%1' of the workbook is too big to read").arg(name));
        // Parts of up to 1 MiB are exempt from the ratio. A packed size of 0 is taken as 1 to
        // avoid dividing by zero: 2 MiB declared over 0 packed bytes gives a ratio of 2097152.
        if (size > 1024 * 1024 && size / std::max<qint64>(packed, 1) > Workbook::MaxCompressionRatio)
            return fail(QStringLiteral("The part '%1' of the workbook is compressed suspiciously well; not read").arg(name));
        total += size;
        if (total > Workbook::MaxUncompressedBytes)
            return fail(QStringLiteral("The workbook is too big to read"));
        // When names repeat, the last entry holds the exact name, but the first one keeps the
        // folded name.
        m_entryIndex.insert(name, int(i));
        const QString folded = name.toLower();
        if (!m_foldedIndex.contains(folded))
            m_foldedIndex.insert(folded, int(i));
        // Appended once per round, so a position in m_entries equals the entry's index in the
        // archive; entryName and notePart rely on that.
        m_entries.append(name);
    }
    return true;
}

bool XlsxPackage::readEntry(const QString &name, QByteArray *out)
{
    const int entry = entryIndex(name);
    if (entry < 0 || !m_zip)
        return fail(QStringLiteral("The workbook lacks its part '%1'").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(entry), 0, &st) != 0)
        return fail(QStringLiteral("The workbook package is damaged"));
    const qint64 size = qint64(st.size);
    if (size > MaxPartBytes)
        return fail(QStringLiteral("The part '%1' of the workbook is too big to read").arg(name));
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(entry), 0);
    if (!file)
        return fail(QStringLiteral("Cannot read the part '%1': %2").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
    // The buffer takes the declared size first, and zip_fread may fill it over several calls. The
    // read succeeds only if exactly that many bytes arrive; an early end or an error leaves the
    // loop with done below size.
    out->resize(int(size));
    qint64 done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, out->data() + done, zip_uint64_t(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = done == size;
    // The error text and the check both need the open file, so they are taken before zip_fclose.
    QString error = ok ? QString() : QString::fromUtf8(zip_file_strerror(file));
    const PartCheck check = ok ? checkOfWhole(*out, file) : PartCheck();
    zip_fclose(file);
    if (!ok)
        return fail(QStringLiteral("Cannot read the part '%1': %2").arg(name, error));
    // A checksum that does not match does not fail the read: the bytes are still handed out, and
    // notePart records the damage as a warning.
    notePart(entry, check);
    return true;
}

PartPieces XlsxPackage::openPieces(const QString &name)
{
    const int entry = entryIndex(name);
    // The callback keeps a pointer to this package, so the pieces must not outlive it. A missing
    // entry is passed on as -1, and callers ask isOpen() before reading.
    return PartPieces(m_zip, entry, MaxPartBytes, s_pieceBytes, [this, entry](const PartCheck &check) { notePart(entry, check); });
}

void XlsxPackage::notePart(int entry, const PartCheck &check)
{
    // Recorded on every read, before the early return, so it follows the latest check even for a
    // part already known to be damaged.
    m_notUtf8.insert(entry, check.notUtf8);
    if (check.checksumMatches || m_damaged.contains(entry))
        return;
    // A part may be read several times; the set keeps its warning to one. The book's m_damage
    // keeps the text of the first damaged part only.
    m_damaged.insert(entry);
    const QString damage = QStringLiteral("The part '%1' is damaged: its checksum does not match").arg(m_entries.value(entry));
    m_book->addWarning(damage);
    if (m_book->m_damage.isEmpty())
        m_book->m_damage = damage;
}

bool XlsxPackage::readXml(const QString &name, QString *out)
{
    QByteArray bytes;
    if (!readEntry(name, &bytes))
        return false;
    *out = partText(bytes);
    return true;
}

QString XlsxPackage::relsPathFor(const QString &partName)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the whole name is the
    // file, so an empty name gives "_rels/.rels", the package's own relationships.
    const int slash = partName.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : partName.left(slash + 1);
    const QString file = partName.mid(slash + 1);
    return dir + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

QString XlsxPackage::resolveTarget(const QString &sourcePart, const QString &target)
{
    // A leading slash counts from the package root, anything else from the folder of the source
    // part: "../drawings/d.xml" seen from "xl/worksheets/s.xml" is "xl/drawings/d.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : sourcePart.left(slash + 1);
    QString path = QDir::cleanPath(dir + target);
    // A target that climbs above the root is held at the root: "../../a.xml" from
    // "xl/workbook.xml" cleans to "../a.xml" and ends as "a.xml".
    while (path.startsWith(QLatin1String("../")))
        path = path.mid(3);
    return path;
}

QString XlsxPackage::relativeTarget(const QString &sourcePart, const QString &partName)
{
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : sourcePart.left(slash + 1);
    // The reverse of resolveTarget: from "xl/workbook.xml", "xl/styles.xml" becomes "styles.xml".
    // A part outside the source's folder, or any part when the source lies at the root, gets an
    // absolute target with a leading slash.
    if (!dir.isEmpty() && partName.startsWith(dir))
        return partName.mid(dir.size());
    return QLatin1Char('/') + partName;
}

QSet<QString> XlsxPackage::relIds(const QVector<Relationship> &rels)
{
    QSet<QString> ids;
    for (const Relationship &rel : rels)
        ids.insert(rel.id);
    return ids;
}

QString XlsxPackage::nextRelId(QSet<QString> &taken, int &next)
{
    // Both arguments carry over to the next call: the id is marked as taken and next moves past
    // it, so a run of new ids does not search from the start each time.
    for (;; ++next) {
        const QString id = QStringLiteral("rId%1").arg(next);
        if (!taken.contains(id)) {
            taken.insert(id);
            ++next;
            return id;
        }
    }
}

QString XlsxPackage::uniqueRelId(const QVector<Relationship> &rels)
{
    QSet<QString> taken = relIds(rels);
    // Starting after the count usually hits a free number at once. With rId1, rId2 and rId7 the
    // first try is rId4, and the taken set covers lists numbered otherwise.
    int next = rels.size() + 1;
    return nextRelId(taken, next);
}

bool XlsxPackage::readRelationships(const QString &partName, QVector<Relationship> *rels, bool *present)
{
    // A sheet may link hundreds of thousands of cells, each through a relationship of the same
    // type: one text serves them all.
    struct List : RelationshipSink
    {
        explicit List(QVector<Relationship> *rels) : rels(rels) {}
        void add(QString id, QString type, QString target, bool external) override
        {
            // Assigning the previous string makes both share one buffer, and the new copy is
            // freed. Only the last relationship is compared, which is enough for long runs of one
            // type.
            if (!rels->isEmpty() && rels->constLast().type == type)
                type = rels->constLast().type;
            rels->append({std::move(id), std::move(type), std::move(target), external});
        }
        void clear() override { rels->clear(); }
        QVector<Relationship> *rels;
    } list(rels);
    return readRelationships(partName, list, present);
}

bool XlsxPackage::readRelationships(const QString &partName, RelationshipSink &sink, bool *present)
{
    sink.clear();
    const QString path = relsPathFor(partName);
    *present = hasEntry(path);
    // A part without relationships is normal: the call succeeds with an empty sink, and present
    // tells the two cases apart.
    if (!*present)
        return true;
    const auto add = [&sink](QString id, QString type, QString target, bool external) {
        sink.add(std::move(id), std::move(type), std::move(target), external);
    };
    // The attempts go from cheapest to most general: in pieces, the whole bytes by the plain
    // scanner, the decoded text by PlainRelationships, and last the XML reader. An attempt that
    // gives up after adding something must clear the sink, or relationships would arrive twice.
    if (s_plainScanning && s_partPieces) {
        PartPieces part = openPieces(path);
        if (part.isOpen()
            && readPlainRelationshipsInPieces(part, add, [](qint64 held) { notePartBytesHeld(s_mostPartBytesHeld, held); }))
            return true;
        sink.clear();
    }
    QByteArray bytes;
    if (!readEntry(path, &bytes))
        return false;
    ++s_wholePartsRead;
    notePartBytesHeld(s_mostPartBytesHeld, bytes.size());
    // The scanner works on single bytes, so UTF-16 goes straight to the decoded text.
    if (s_plainScanning && !isUtf16(bytes)) {
        PlainXmlScanner scanner(bytes.constData(), bytes.constData() + bytes.size());
        readRelationshipElements(scanner, add);
        // Whether the scanner met something it does not handle is known only after the scan, when
        // relationships have already been added; hence the clear below.
        if (!scanner.isUnusual())
            return true;
        sink.clear();
    }
    const QString xml = partText(bytes);
    // Releases the raw bytes before parsing, so that they are not held along with the decoded
    // text.
    bytes = QByteArray();
    QVector<PlainRelationships::Entry> plain;
    if (PlainRelationships::read(xml, &plain)) {
        for (const PlainRelationships::Entry &entry : qAsConst(plain))
            add(entry.id, entry.type, entry.target, entry.targetMode == QLatin1String("External"));
        return true;
    }
    OffsetReader r(xml);
    readRelationshipElements(r, add);
    // Elements before the error have already reached the sink, so its contents must not be used
    // when this returns false.
    if (r.reader().hasError())
        return fail(QStringLiteral("The part '%1' is not valid XML: %2").arg(path, r.reader().errorString()));
    return true;
}

bool XlsxPackage::readContentTypes()
{
    QString xml;
    if (!readXml(QStringLiteral("[Content_Types].xml"), &xml))
        return false;
    OffsetReader r(xml);
    // The old lists go only once the part has been read, so a missing part leaves them as they
    // were.
    m_defaults.clear();
    m_overrides.clear();
    while (!r.reader().atEnd()) {
        if (r.next() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.reader().attributes();
        if (r.reader().name() == QLatin1String("Default"))
            m_defaults.append({a.value(QLatin1String("Extension")).toString(), a.value(QLatin1String("ContentType")).toString()});
        else if (r.reader().name() == QLatin1String("Override"))
            m_overrides.append({a.value(QLatin1String("PartName")).toString(), a.value(QLatin1String("ContentType")).toString()});
    }
    if (r.reader().hasError())
        return fail(QStringLiteral("The workbook's content types are not valid XML: %1").arg(r.reader().errorString()));
    return true;
}

bool XlsxPackage::load(const QString &path)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!m_zip)
        return fail(notOpenedReason(path, error));
    m_path = path;
    // The entries come first, because readContentTypes finds its part through the indexes they
    // fill. The archive stays open after loading, so that loadSheet can read from it later.
    if (!checkEntries() || !readContentTypes())
        return false;
    return XlsxReader(*this).readBook();
}

bool XlsxPackage::loadSheet(int index)
{
    return XlsxReader(*this).loadSheet(index);
}

void XlsxPackage::setOverride(const QString &partName, const QString &contentType)
{
    // Part names are compared without regard to case, and an existing entry keeps its place and
    // its spelling. Names here begin with a slash, unlike entry names.
    for (auto &o : m_overrides) {
        if (o.first.compare(partName, Qt::CaseInsensitive) == 0) {
            o.second = contentType;
            return;
        }
    }
    m_overrides.append({partName, contentType});
}

void XlsxPackage::removeOverride(const QString &partName)
{
    // Runs backwards so that a removal does not shift the entries still to be looked at; every
    // match goes, not just the first.
    for (int i = m_overrides.size() - 1; i >= 0; --i) {
        if (m_overrides.at(i).first.compare(partName, Qt::CaseInsensitive) == 0)
            m_overrides.remove(i);
    }
}

QString XlsxPackage::addWorkbookPart(const QString &partName, const char *type, const char *contentType)
{
    Relationship rel;
    rel.id = uniqueRelId(m_workbookRels);
    rel.type = QString::fromLatin1(type);
    // The two lists name the part differently: with the workbook at "xl/workbook.xml",
    // "xl/styles.xml" gets the target "styles.xml" but the override "/xl/styles.xml".
    rel.target = relativeTarget(m_workbookPart, partName);
    m_workbookRels.append(rel);
    setOverride(QLatin1Char('/') + partName, QString::fromLatin1(contentType));
    m_workbookChanged = true;
    return rel.id;
}

QByteArray XlsxPackage::writeContentTypes() const
{
    QByteArray out = XmlDeclaration;
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto &d : m_defaults) {
        out += "<Default";
        appendAttr(out, "Extension", d.first);
        appendAttr(out, "ContentType", d.second);
        out += "/>";
    }
    for (const auto &o : m_overrides) {
        out += "<Override";
        appendAttr(out, "PartName", o.first);
        appendAttr(out, "ContentType", o.second);
        out += "/>";
    }
    out += "</Types>";
    return out;
}

QByteArray XlsxPackage::writeRelationships(const QVector<Relationship> &rels) const
{
    QByteArray out = XmlDeclaration;
    out += "<Relationships xmlns=\"";
    out += PackageRelNs;
    out += "\">";
    for (const Relationship &rel : rels) {
        out += "<Relationship";
        appendAttr(out, "Id", rel.id);
        appendAttr(out, "Type", rel.type);
        appendAttr(out, "Target", rel.target);
        // Written only for external targets; a relationship without the attribute reads back as
        // internal.
        if (rel.external)
            out += " TargetMode=\"External\"";
        out += "/>";
    }
    out += "</Relationships>";
    return out;
}

bool XlsxPackage::save(const QString &path)
{
    return XlsxWriter(*this).save(path);
}

bool XlsxPackage::adoptSaved(const QString &path)
{
    int error = 0;
    // The old archive is let go before the new one is opened, so parts are read from the saved
    // file from here on. Entry indexes of the old archive mean nothing in the new one, which is
    // why the lists are cleared before checkEntries fills them.
    if (m_zip)
        zip_discard(m_zip);
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    m_entries.clear();
    m_entryIndex.clear();
    m_foldedIndex.clear();
    if (m_zip && !checkEntries())
        return false;
    m_path = path;
    // What the book holds now becomes the base for later changes: the text count is taken anew and
    // the changed flags are reset.
    m_loadedTextCount = int(m_book->textCount());
    m_workbookChanged = false;
    m_book->m_stylesChanged = false;
    for (Workbook::SheetEntry &entry : m_book->m_sheets) {
        // An entry may have no Worksheet object, and then there is no flag to reset.
        if (entry.sheet)
            entry.sheet->m_changed = false;
    }
    return true;
}
