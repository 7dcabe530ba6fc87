// DocumentReader: a document file read into the scene.
//
// First the checks of the file's bytes before the parser sees them (internal subsets, a declared
// encoding, well-formed UTF-8, content refused, with the place of a fault) and the setting aside
// of long attribute lists; then ItemsById and LinkIndex, which find the items and joins that the
// connections name, and ReadSession, which reads one document's items, connections and batch
// settings in turn. DocumentReader's own functions come last.
#include "document/DocumentReader.h"

#include "charts/ChartNode.h"
#include "data/PathUtils.h"
#include "data/TextHelpers.h"
#include "data/XmlAttributeLists.h"
#include "graph/BatchSettings.h"
#include "graph/Connection.h"
#include "graph/DocumentTree.h"
#include "graph/DocumentValues.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "graph/UniqueAliases.h"
#include "io/InputNode.h"
#include "io/InputSchema.h"
#include "io/OutputNode.h"
#include "settings/FileType.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"

#include <QCoreApplication>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTextCodec>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

const int CurrentVersion = 83;

using Element = DocumentTree::Element;

using ParameterPairs = QList<QPair<QString, QString>>;

int clamped(int value, int low, int high, int fallback)
{
    return value < low || value > high ? fallback : value;
}

// Real documents nest five levels deep. The DOM parser recurses per level, so a crafted document
// nested tens of thousands of levels deep would take minutes and then overflow the stack; such
// text is refused before it reaches the parser.
const int MaxNestingDepth = 256;

// Whether the document type declaration that the text starts with carries an internal subset
// (declarations between brackets). Brackets inside the quoted public or system id do not count.
bool hasInternalSubset(const QStringRef &declaration)
{
    QChar quote;
    for (const QChar c : declaration) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            return true;
        } else if (c == QLatin1Char('>')) {
            return false;
        }
    }
    return false;
}

// The same for a declaration the stream reader could not read (parameter entities, which the DOM
// parser does read): the first document type declaration of the 8-bit or UTF-16 text.
bool rawDeclarationHasInternalSubset(const QByteArray &bytes)
{
    QByteArray text = bytes;
    // The zero halves of UTF-16 code units of ASCII text.
    text.replace('\0', QByteArray());
    const int start = text.indexOf("<!DOCTYPE");
    if (start < 0)
        return false;
    const QString declaration = QString::fromLatin1(text.mid(start));
    return hasInternalSubset(QStringRef(&declaration));
}

// The byte after the end of the first occurrence of token in [from, end), or null.
const char *pastToken(const char *from, const char *end, const char *token, size_t length)
{
    while (end - from >= qint64(length)) {
        const auto *found = static_cast<const char *>(std::memchr(from, token[0], size_t(end - from)));
        if (!found || end - found < qint64(length))
            return nullptr;
        if (std::memcmp(found, token, length) == 0)
            return found + length;
        from = found + 1;
    }
    return nullptr;
}

bool startsWith(const char *at, const char *end, const char *token, size_t length)
{
    return end - at >= qint64(length) && std::memcmp(at, token, length) == 0;
}

// The first byte of [from, end) outside quoted values that is stop or alsoStop, or null.
const char *firstUnquoted(const char *from, const char *end, char stop, char alsoStop)
{
    char quote = 0;
    for (const char *at = from; at < end; ++at) {
        const char c = *at;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == stop || c == alsoStop) {
            return at;
        }
    }
    return nullptr;
}

// Whether the declaration starting at from carries an internal subset; the same reading as
// hasInternalSubset, on bytes.
bool bytesHaveInternalSubset(const char *from, const char *end)
{
    const char *stop = firstUnquoted(from, end, '[', '>');
    return stop && *stop == '[';
}

// Whether an XML declaration at the start of the text names an encoding other than UTF-8: the
// stream reader would then read other characters than the bytes say.
bool declaresOtherEncoding(const char *from, const char *end)
{
    if (!startsWith(from, end, "<?xml", 5))
        return false;
    const char *close = pastToken(from, end, "?>", 2);
    if (!close)
        return true;
    const QByteArray declaration(from, int(close - from));
    const int name = declaration.indexOf("encoding");
    if (name < 0)
        return false;
    int quote = name + 8;
    while (quote < declaration.size() && (declaration.at(quote) == '=' || std::isspace(uchar(declaration.at(quote)))))
        ++quote;
    if (quote >= declaration.size() || (declaration.at(quote) != '"' && declaration.at(quote) != '\''))
        return true;
    const int closing = declaration.indexOf(declaration.at(quote), quote + 1);
    return closing < 0 || declaration.mid(quote + 1, closing - quote - 1).toLower() != "utf-8";
}

// A quick pass over 8-bit text for findRefusedContent below: true when the text certainly holds
// nothing it refuses, adding the pairs of attributes the stream reader would compare. It follows
// only the markup that decides nesting (tags, with quoted values, comments, character data and
// processing instructions); anything else it does not follow plainly (other text encodings, any
// internal subset, very long attribute lists, an unclosed construct, more end tags than start
// tags) sends the text to the full pass, which also finds where a refusal lies. On any stretch
// of well-formed markup it counts the nesting as the stream reader does, and the stream reader
// stops at the first error.
bool plainlyAcceptable(const QByteArray &bytes, qint64 *comparedPairs)
{
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
    if (std::memchr(at, '\0', size_t(bytes.size())))
        return false;
    // The full pass reads the first declaration of a document type anywhere when the text breaks
    // off before its prolog ends.
    const int firstType = bytes.indexOf("<!DOCTYPE");
    if (firstType >= 0 && bytesHaveInternalSubset(at + firstType, end))
        return false;
    if (startsWith(at, end, "\xef\xbb\xbf", 3))
        at += 3;
    if (declaresOtherEncoding(at, end))
        return false;
    int depth = 0;
    qint64 pairs = 0;
    bool elementSeen = false;
    bool typeSeen = false;
    while (at < end) {
        at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        if (startsWith(at, end, "<!--", 4)) {
            at = pastToken(at + 4, end, "-->", 3);
        } else if (startsWith(at, end, "<![CDATA[", 9)) {
            at = pastToken(at + 9, end, "]]>", 3);
        } else if (startsWith(at, end, "<?", 2)) {
            at = pastToken(at + 2, end, "?>", 2);
        } else if (startsWith(at, end, "<!DOCTYPE", 9)) {
            if (elementSeen || typeSeen || bytesHaveInternalSubset(at, end))
                return false;
            typeSeen = true;
            const char *close = firstUnquoted(at + 9, end, '>', '>');
            at = close ? close + 1 : nullptr;
        } else if (startsWith(at, end, "<!", 2)) {
            return false;
        } else if (startsWith(at, end, "</", 2)) {
            if (--depth < 0)
                return false;
            const auto *close = static_cast<const char *>(std::memchr(at, '>', size_t(end - at)));
            at = close ? close + 1 : nullptr;
        } else {
            elementSeen = true;
            int attributes = 0;
            const char *close = at + 1;
            while ((close = firstUnquoted(close, end, '>', '=')) && *close == '=') {
                // A long list is the full pass's to read.
                if (++attributes >= XmlAttributeLists::minimumCount)
                    return false;
                ++close;
            }
            if (!close)
                return false;
            pairs += XmlAttributeLists::comparedPairs(attributes);
            // An empty element counts one level deeper for as long as it lasts, as a start tag.
            if (depth + 1 > MaxNestingDepth)
                return false;
            if (close[-1] != '/')
                ++depth;
            at = close + 1;
        }
        if (!at)
            return false;
    }
    *comparedPairs += pairs;
    return true;
}

// A run of blanks this long in the text the structure is scanned in (a blanked attribute list) is
// cut to one blank.
const int LongBlankRun = 256;

// Where a run of blanks was cut to one: the character offset of the blank kept, in the text as cut,
// and how many characters went.
struct BlankCut
{
    qint64 at;
    qint64 removed;
};

// Whether the bytes are well-formed UTF-8 throughout (no overlong forms, surrogates or code points
// past U+10FFFF), so that the stream reader decodes each lead byte to one character, two for a
// four-byte form.
bool wellFormedUtf8(const QByteArray &bytes)
{
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.constData());
    const unsigned char *const end = at + bytes.size();
    while (at < end) {
        const unsigned lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int trailing = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
            trailing = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            trailing = 2;
        else if (lead >= 0xf0 && lead <= 0xf4)
            trailing = 3;
        else
            return false;
        if (end - at <= trailing)
            return false;
        const unsigned second = at[1];
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90)
            || (lead == 0xf4 && second > 0x8f))
            return false;
        for (int i = 1; i <= trailing; ++i) {
            if ((at[i] & 0xc0) != 0x80)
                return false;
        }
        at += trailing + 1;
    }
    return true;
}

// The characters the stream reader decodes from well-formed UTF-8 bytes.
qint64 utf8Characters(const char *from, const char *end)
{
    qint64 characters = 0;
    for (; from < end; ++from) {
        const auto byte = static_cast<unsigned char>(*from);
        if ((byte & 0xc0) != 0x80)
            characters += byte >= 0xf0 ? 2 : 1;
    }
    return characters;
}

// Cuts every run of LongBlankRun blanks or more of a blanked UTF-8 text to one blank, in place, and
// says where. The stream reader keeps the white space of a tag as it reads it, and a blanked list of
// 10 MB took it 32 MiB beside its decoded copy of the text; what it finds stays the same, and the
// places it reports are mapped back (mappedPosition) to those of the text as written (original, of
// the same bytes where nothing was blanked), where a blanked character may have taken several bytes.
std::vector<BlankCut> cutBlankRuns(QByteArray &bytes, const QByteArray &original)
{
    std::vector<BlankCut> cuts;
    char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    const char *read = begin;
    char *write = begin;
    qint64 characters = 0;
    while (read < end) {
        if (*read == ' ') {
            const char *runEnd = read;
            while (runEnd < end && *runEnd == ' ')
                ++runEnd;
            const qint64 length = runEnd - read;
            if (length >= LongBlankRun) {
                const char *written = original.constData() + (read - begin);
                cuts.push_back({characters, utf8Characters(written, written + length) - 1});
                *write++ = ' ';
                ++characters;
            } else {
                std::memmove(write, read, size_t(length));
                write += length;
                characters += length;
            }
            read = runEnd;
            continue;
        }
        const unsigned char byte = static_cast<unsigned char>(*read);
        if ((byte & 0xc0) != 0x80)
            characters += byte >= 0xf0 ? 2 : 1;
        *write++ = *read++;
    }
    bytes.truncate(int(write - begin));
    return cuts;
}

// The reader's line and column in the text before its blanks were cut: the line is the same (no
// line break goes), and the column gains what was cut between the line's start and the reader.
void mappedPosition(const QXmlStreamReader &reader, const std::vector<BlankCut> &cuts, int *line, int *column)
{
    *line = int(reader.lineNumber());
    qint64 shown = reader.columnNumber();
    const qint64 offset = reader.characterOffset();
    const qint64 lineStart = offset - shown;
    for (const BlankCut &cut : cuts) {
        if (cut.at >= lineStart && cut.at < offset)
            shown += cut.removed;
    }
    *column = int(shown);
}

// What the text holds that the DOM parser must never see, with where it was found (line and
// column, 1-based); false when there is nothing. Documents are written with a bare document type:
// an internal subset could declare entities that the DOM parser expands without limit (a document
// of a few kilobytes growing to gigabytes), so any internal subset is refused. Far deeper nesting
// than any document has is refused too. Well-formedness is left to the DOM parser: the scan stops
// at the first error.
bool findRefusedContent(const QByteArray &bytes, QString *reason, int *line, int *column, qint64 *comparedPairs,
                        qint64 *blanksCut)
{
    if (plainlyAcceptable(bytes, comparedPairs))
        return false;
    const QString subsetRefused = QStringLiteral("document type declarations with an internal subset are not allowed");
    // Attributes play no part here, and the stream reader's cost for an element grows with the
    // square of its attribute count: long lists are blanked first, lines and columns unchanged.
    QByteArray scanned = bytes;
    QString decoded;
    std::vector<BlankCut> cuts;
    if (scanned.contains('\0')) {
        if (QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr)) {
            decoded = codec->toUnicode(bytes);
            XmlAttributeLists::take(decoded);
        }
    } else if (XmlAttributeLists::blank(scanned)) {
        const char *const text = scanned.constData();
        const char *const textEnd = text + scanned.size();
        if (!startsWith(text, textEnd, "\xef\xbb\xbf", 3) && !declaresOtherEncoding(text, textEnd)
            && wellFormedUtf8(bytes)) {
            cuts = cutBlankRuns(scanned, bytes);
            for (const BlankCut &cut : cuts)
                *blanksCut += cut.removed;
        }
    }
    QXmlStreamReader reader;
    if (decoded.isNull())
        reader.addData(scanned);
    else
        reader.addData(decoded);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    bool prologRead = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            prologRead = true;
            if (hasInternalSubset(reader.text()) || !reader.entityDeclarations().isEmpty()
                || !reader.notationDeclarations().isEmpty()) {
                *reason = subsetRefused;
                mappedPosition(reader, cuts, line, column);
                return true;
            }
        } else if (token == QXmlStreamReader::StartElement) {
            prologRead = true;
            *comparedPairs += XmlAttributeLists::comparedPairs(int(reader.attributes().size()));
            if (++depth > MaxNestingDepth) {
                *reason = QStringLiteral("elements nested more than %1 levels deep").arg(MaxNestingDepth);
                mappedPosition(reader, cuts, line, column);
                return true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Invalid) {
            if (!prologRead && rawDeclarationHasInternalSubset(bytes)) {
                *reason = subsetRefused;
                mappedPosition(reader, cuts, line, column);
                return true;
            }
            break;
        }
    }
    return false;
}

// The bytes with every U+001F byte replaced by the UTF-8 form of U+E01F, in one pass: a document
// keeps one in every stored position, and replacing them one at a time moves the rest of the text
// on each.
QByteArray withSeparatorsSwapped(const QByteArray &bytes)
{
    const int count = int(bytes.count('\x1f'));
    if (count == 0)
        return bytes;
    static const char swapped[] = "\xee\x80\x9f";
    QByteArray result;
    result.reserve(bytes.size() + count * (int(sizeof swapped) - 2));
    const char *from = bytes.constData();
    const char *const end = from + bytes.size();
    while (from < end) {
        const auto *found = static_cast<const char *>(std::memchr(from, '\x1f', size_t(end - from)));
        const char *stop = found ? found : end;
        result.append(from, int(stop - from));
        if (!found)
            break;
        result.append(swapped, int(sizeof swapped) - 1);
        from = found + 1;
    }
    return result;
}

// Every attribute name the reading below asks for, on any element. A name missing here is lost
// only on an element of thousands of attributes; a test pads every element of full documents to
// find such a name.
const QSet<QByteArray> &namesRead()
{
    static const QSet<QByteArray> names = [] {
        static const char *const list[] = {
        "alias", "arrow", "auto_fixed_widths", "bom", "chart_custom_points_size", "chart_custom_title",
        "chart_facets_across", "chart_image_height", "chart_image_type", "chart_image_width", "chart_layout",
        "chart_legend_position", "chart_line_thickness", "chart_opacity", "chart_pdf_orientation",
        "chart_pdf_resolution", "chart_pdf_size", "chart_point_size_option", "chart_show_Line_data_points",
        "chart_show_x_axis", "chart_show_x_axis_grid", "chart_show_y_axis", "chart_show_y_axis_grid", "chart_theme",
        "chart_title_option", "chart_type", "chart_x_as", "chart_x_axis_custom_title", "chart_x_axis_label_angle",
        "chart_x_axis_label_format", "chart_x_axis_label_precision", "chart_x_axis_max_range_custom_value",
        "chart_x_axis_max_range_option", "chart_x_axis_min_range_custom_value", "chart_x_axis_min_range_option",
        "chart_x_axis_nice_values", "chart_x_axis_scale", "chart_x_axis_show_labels", "chart_x_axis_title_option",
        "chart_x_column", "chart_y_axis_custom_title", "chart_y_axis_label_angle", "chart_y_axis_label_format",
        "chart_y_axis_label_precision", "chart_y_axis_max_range_custom_value", "chart_y_axis_max_range_option",
        "chart_y_axis_min_range_custom_value", "chart_y_axis_min_range_option", "chart_y_axis_nice_values",
        "chart_y_axis_same_range_all_facets", "chart_y_axis_scale", "chart_y_axis_show_labels",
        "chart_y_axis_title_option", "chart_y_columns", "color", "comment", "custom_delimiter", "delimiter",
        "enable_output", "enabled", "encoding", "end_id", "excel_manual_col_formats", "excel_output",
        "excel_style_template_path", "excel_use_style_template", "file_comment", "file_type", "fixed_widths",
        "header", "html_encode", "id", "ignore_empty", "ignore_empty_cols", "ignore_excel_hidden",
        "ignore_excel_hidden_cols", "ignore_excel_hidden_rows", "ignore_repeated_delim", "ignored_rows",
        "json_arrays_as_rows", "json_manual_col_types", "json_types", "line_endings", "medium", "meta_col_name",
        "meta_text", "mode", "multi_file_column", "multi_file_confirm", "name", "overwrite_sheet", "path", "pos",
        "pos_v12", "quote", "remove_empty", "row", "schema_col_name", "schema_extra_cols", "schema_in_use",
        "schema_missing_cols", "schema_missing_value", "schema_reorder_cols", "show_meta", "simplify",
        "single_or_multi", "start_id", "text", "trim", "value", "verbose", "watching", "worksheet", "write_file",
        "write_header", "write_header_first_append_only", "xml_above_root", "xml_below_root", "xml_root", "xml_row",
        };
        QSet<QByteArray> set;
        for (const char *name : list)
            set.insert(QByteArray(name));
        return set;
    }();
    return names;
}

// Lists this long never come from saving; below it the parser reads them as they are.
const int SetAsideMinimum = 4096;

// The parser builds and later frees an object for every attribute, and a list of hundreds of
// thousands costs it far more per attribute than a short one (memory, not work). Lists that long
// are blanked in the text it is given, and of each only the names read are put back on its
// element, the last value of a name given twice winning as with the parser. False, with nothing
// read, when the text must go to the parser as it is: nothing was taken out, the parser found an
// error (reported from the text as it is, with its own lines and columns), or the elements do not
// match the tags taken out.
bool parsedSettingAside(const QByteArray &bytes, DocumentTree *tree, qint64 *setAside)
{
    const char *begin = bytes.constData();
    const char *const end = begin + bytes.size();
    if (startsWith(begin, end, "\xef\xbb\xbf", 3))
        begin += 3;
    if (std::memchr(bytes.constData(), '\0', size_t(bytes.size())) || declaresOtherEncoding(begin, end))
        return false;
    QByteArray text = bytes;
    qint64 startTags = 0;
    const std::vector<XmlAttributeLists::SetAside> lists =
        XmlAttributeLists::setAside(text, namesRead(), SetAsideMinimum, &startTags);
    QString ignored;
    int line = 0;
    int column = 0;
    if (lists.empty() || !tree->parse(text, &ignored, &line, &column))
        return false;
    // The elements in document order, which is the order of their start tags.
    int previous = -1;
    for (const XmlAttributeLists::SetAside &list : lists) {
        if (list.element <= previous || list.element >= tree->elementCount())
            return false;
        previous = int(list.element);
        Element element = tree->element(previous);
        if (element.tagName() != list.tag)
            return false;
        for (const XmlAttributeLists::Attribute &attribute : list.kept)
            element.setAttribute(attribute.name, attribute.value);
    }
    if (tree->elementCount() != startTags)
        return false;
    *setAside = qint64(lists.size());
    return true;
}

QString formatErrorMessage(const QString &parserMessage, int line, int column)
{
    return QStringLiteral("Format error '%1' detected at line %2 column %3.\nContact support if you are sure this a %4 "
                          "file.")
        .arg(parserMessage)
        .arg(line)
        .arg(column)
        .arg(QStringLiteral("Mirovane"));
}

QString folderOf(const QString &documentPath)
{
    return QFileInfo(normalizeStoredPath(documentPath)).absolutePath();
}

// Calls read on each element named tag in the first group element of root, in order. Nothing
// else reads below a group element, so once an element is read, its attributes and those of
// everything before it in the group are given up: the room they held serves the items made next.
template <typename Read>
void readEach(DocumentTree *tree, const Element &root, const QString &group, const QString &tag, Read read)
{
    const Element parent = firstChildElement(root, group);
    int released = parent.ordinal() + 1;
    for (Element e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        read(e);
        const int end = e.endOrdinal();
        tree->release(released, end);
        released = end;
    }
}

// The items read, by id, for the connections to find: a list of pairs put in order of ids once,
// at the first look-up, rather than a tree of a node per item (48 bytes each, held to the read's
// end). Of several items of one id the last read is found, as a map filled in that order finds it.
class ItemsById
{
public:
    void add(int id, Node *node)
    {
        m_items.push_back({id, node});
        m_sorted = false;
    }
    // The item of that id, null when none has it.
    Node *find(int id)
    {
        sort();
        const auto found = std::lower_bound(m_items.begin(), m_items.end(), id,
                                            [](const Item &item, int wanted) { return item.first < wanted; });
        return found != m_items.end() && found->first == id ? found->second : nullptr;
    }
    // The largest id read; none: the lowest int.
    int largestId() const
    {
        int largest = std::numeric_limits<int>::min();
        for (const Item &item : m_items)
            largest = std::max(largest, item.first);
        return largest;
    }
    bool isEmpty() const { return m_items.empty(); }

private:
    using Item = std::pair<int, Node *>;

    void sort()
    {
        if (m_sorted)
            return;
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const Item &a, const Item &b) { return a.first < b.first; });
        // Of equal ids the last, read last, stays.
        size_t write = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i + 1 < m_items.size() && m_items[i + 1].first == m_items[i].first)
                continue;
            m_items[write++] = m_items[i];
        }
        m_items.resize(write);
        m_sorted = true;
    }

    std::vector<Item> m_items;
    bool m_sorted = true;
};

// What the connections read so far give each item, for the checks of the next ones: whether two
// items are joined already, how many inputs and outputs each has, and what lies below an item.
// Held in flat arrays by the item's place in the read (some 36 bytes an item and 24 a connection),
// where a record per item of a set and a list weighed about 300 bytes at the read's peak.
class LinkIndex
{
public:
    explicit LinkIndex(const QList<Node *> &nodes)
    {
        const size_t count = size_t(nodes.size());
        m_places.reserve(count);
        for (int i = 0; i < nodes.size(); ++i)
            m_places.push_back({nodes.at(i), i});
        std::sort(m_places.begin(), m_places.end());
        m_firstOut.assign(count, -1);
        m_lastOut.assign(count, -1);
        m_inputs.assign(count, 0);
        m_outputs.assign(count, 0);
        m_seen.assign(count, 0);
        // Items are made without connections; whatever they have is recorded once.
        for (int i = 0; i < nodes.size(); ++i) {
            const QList<Connection *> incoming = nodes.at(i)->connections(Node::Incoming);
            const QList<Connection *> outgoing = nodes.at(i)->connections(Node::Outgoing);
            m_inputs[size_t(i)] = incoming.size();
            m_outputs[size_t(i)] = outgoing.size();
            for (Connection *connection : outgoing) {
                const int end = place(connection->endNode());
                if (end >= 0)
                    addEdge(i, end);
            }
        }
    }

    // The item's place among those read; -1 for any other.
    int place(const Node *node) const
    {
        const auto found = std::lower_bound(m_places.begin(), m_places.end(), std::make_pair(node, 0));
        return found != m_places.end() && found->first == node ? found->second : -1;
    }
    bool isLinked(int from, int to) const
    {
        if (m_slots.empty())
            return false;
        const quint64 key = keyOf(from, to);
        for (size_t slot = slotOf(key);; slot = (slot + 1) & (m_slots.size() - 1)) {
            if (m_slots[slot] == key)
                return true;
            if (m_slots[slot] == Empty)
                return false;
        }
    }
    int inputCount(int to) const { return m_inputs[size_t(to)]; }
    int outputCount(int from) const { return m_outputs[size_t(from)]; }
    void link(int from, int to)
    {
        ++m_inputs[size_t(to)];
        ++m_outputs[size_t(from)];
        addEdge(from, to);
    }
    // Whether target lies downstream of from, following the connections recorded; one visit per
    // item, however the items are joined, each visit counted in *visits.
    bool reaches(int from, int target, qint64 *visits)
    {
        ++m_pass;
        m_seen[size_t(from)] = m_pass;
        std::vector<int> pending{from};
        while (!pending.empty()) {
            const int item = pending.back();
            pending.pop_back();
            ++*visits;
            for (int e = m_firstOut[size_t(item)]; e != -1; e = m_edges[size_t(e)].next) {
                const int next = m_edges[size_t(e)].to;
                if (next == target)
                    return true;
                if (m_seen[size_t(next)] != m_pass) {
                    m_seen[size_t(next)] = m_pass;
                    pending.push_back(next);
                }
            }
        }
        return false;
    }

private:
    static constexpr quint64 Empty = ~quint64(0);
    struct Edge
    {
        int to;
        int next; // the next output of the same item, in the order read; -1 after the last
    };

    static quint64 keyOf(int from, int to) { return quint64(quint32(from)) << 32 | quint32(to); }
    size_t slotOf(quint64 key) const
    {
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
    }
    void insertKey(quint64 key)
    {
        size_t slot = slotOf(key);
        while (m_slots[slot] != Empty && m_slots[slot] != key)
            slot = (slot + 1) & (m_slots.size() - 1);
        m_slots[slot] = key;
    }
    void addEdge(int from, int to)
    {
        // The set of joined pairs stays at most half full.
        if (2 * (m_edges.size() + 1) > m_slots.size()) {
            std::vector<quint64> old(std::max<size_t>(16, 2 * m_slots.size()), Empty);
            old.swap(m_slots);
            for (quint64 key : old) {
                if (key != Empty)
                    insertKey(key);
            }
        }
        insertKey(keyOf(from, to));
        const int edge = int(m_edges.size());
        m_edges.push_back({to, -1});
        if (m_lastOut[size_t(from)] == -1)
            m_firstOut[size_t(from)] = edge;
        else
            m_edges[size_t(m_lastOut[size_t(from)])].next = edge;
        m_lastOut[size_t(from)] = edge;
    }

    std::vector<std::pair<const Node *, int>> m_places;
    std::vector<int> m_firstOut;
    std::vector<int> m_lastOut;
    std::vector<int> m_inputs;
    std::vector<int> m_outputs;
    std::vector<Edge> m_edges;
    std::vector<quint64> m_slots;
    // Which pass of reaches() saw each item last.
    std::vector<quint32> m_seen;
    quint32 m_pass = 0;
};

class ReadSession
{
public:
    ReadSession(GraphScene *scene, const QString &path, const DocumentReader::Services &services,
                DocumentReader::Result *result)
        : m_scene(scene), m_path(path), m_services(services), m_result(result)
    {
    }

    // Reads the document's items and settings; the document is emptied once they are read.
    void read(DocumentTree *document, BatchSettings *batch);

private:
    void readMeta(const Element &root);
    void nameUnnamed(int type);
    void readInput(const Element &e);
    void readOutput(const Element &e);
    QString documentRelative(const QString &path) const;
    void readTransform(const Element &e);
    void readChart(const Element &e);
    void readNote(const Element &e);
    // The id of an item element; -1 when the element is to be skipped.
    int itemId(const Element &e);
    void dropConnection(int start, int end, const QString &reason);
    void readConnection(const Element &e);
    void readBatch(const Element &root, BatchSettings *batch);
    void bindParameters();
    void buildReport();
    void place(Node *node, const Element &e, bool legacyPosition);
    QString relocatedInputPath(const QString &path);
    QString relocatedOutputPath(const QString &path);
    QString writtenFilePath(const QString &stored);
    bool isRelocating() const { return !m_storedPath.isEmpty() && m_storedPath != m_path; }

    GraphScene *m_scene;
    QString m_path;
    const DocumentReader::Services &m_services;
    DocumentReader::Result *m_result;
    int m_version = CurrentVersion;
    QString m_storedPath;
    ItemsById m_idMap;
    QList<Node *> m_placed;
    // Made when the first connection is checked, gone once all are read.
    std::unique_ptr<LinkIndex> m_links;
    std::vector<std::pair<TransformNode *, ParameterPairs>> m_pending;
    QMap<QString, int> m_deprecated;
    QMap<QString, int> m_unknown;
};

void ReadSession::read(DocumentTree *document, BatchSettings *batch)
{
    const Element root = document->documentElement();
    readMeta(root);
    readEach(document, root, QStringLiteral("inputs"), QStringLiteral("input"),
             [this](const Element &e) { readInput(e); });
    nameUnnamed(Node::InputType);
    readEach(document, root, QStringLiteral("transforms"), QStringLiteral("transform"),
             [this](const Element &e) { readTransform(e); });
    buildReport();
    readEach(document, root, QStringLiteral("outputs"), QStringLiteral("output"),
             [this](const Element &e) { readOutput(e); });
    nameUnnamed(Node::OutputType);
    readEach(document, root, QStringLiteral("charts"), QStringLiteral("chart"),
             [this](const Element &e) { readChart(e); });
    readEach(document, root, QStringLiteral("notes"), QStringLiteral("note"),
             [this](const Element &e) { readNote(e); });
    readEach(document, root, QStringLiteral("connections"), QStringLiteral("connection"),
             [this](const Element &e) { readConnection(e); });
    // The record of what was connected served only the checks of the connections read: its room
    // goes before every transform makes its options.
    m_links.reset();
    readBatch(root, batch);
    // The rest needs nothing of the text: its room goes before every transform makes its options.
    *document = DocumentTree();
    m_scene->setSnapToGrid(m_result->snapToGrid);
    // The items read are all the connected ones: no walk over the whole scene in stacking order.
    Connection::spreadAttachments(m_placed);
    bindParameters();
    if (!m_idMap.isEmpty())
        Node::raiseIdCounterAbove(m_idMap.largestId());
}

// Files read or written without an alias get one from their file's name, unique among the items
// placed so far; the topmost item first, as the scene lists them. The scene holds only what this
// read placed, and an item placed later lies above those placed before.
void ReadSession::nameUnnamed(int type)
{
    QSet<QString> taken;
    for (const Node *node : qAsConst(m_placed))
        taken.insert(node->alias());
    UniqueAliases aliases(std::move(taken));
    for (int i = m_placed.size() - 1; i >= 0; --i) {
        Node *node = m_placed.at(i);
        if (node->type() != type || !node->alias().isEmpty())
            continue;
        QString path;
        if (auto *input = qobject_cast<InputNode *>(node))
            path = input->isFile() ? input->path() : QString();
        else if (auto *output = qobject_cast<OutputNode *>(node))
            path = output->path();
        if (!path.isEmpty())
            node->setAlias(aliases.take(path));
    }
    m_result->aliasCandidatesTried += aliases.candidatesTried();
}

void ReadSession::readMeta(const Element &root)
{
    const Element meta = firstChildElement(root, QStringLiteral("meta"));
    bool ok = false;
    m_version = childValue(meta, QStringLiteral("version"), QString::number(CurrentVersion)).toInt(&ok);
    if (!ok)
        m_version = 0;
    m_result->version = m_version;
    m_result->locale = childValue(meta, QStringLiteral("locale"));
    m_result->laterVersion = m_version > CurrentVersion;
    m_result->snapToGrid = childIntValue(meta, QStringLiteral("snap_to_grid"), 0) != 0;
    m_result->notes = childValue(meta, QStringLiteral("notes"));
    m_storedPath = childValue(meta, QStringLiteral("doc_path"));
    m_result->autoRun = childIntValue(meta, QStringLiteral("auto_run_on"), 1) != 0;
}

void ReadSession::place(Node *node, const Element &e, bool legacyPosition)
{
    QPointF position;
    if (hasAttribute(e, QStringLiteral("pos_v12")) || !legacyPosition)
        position = pointAttribute(e, QStringLiteral("pos_v12"));
    else
        position = pointAttribute(e, QStringLiteral("pos"));
    m_scene->addNode(node);
    node->setPos(position);
    m_idMap.add(node->id(), node);
    m_placed.append(node);
}

QString ReadSession::relocatedInputPath(const QString &path)
{
    if (!isRelocating() || path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString candidate = rebasePath(path, folderOf(m_storedPath), folderOf(m_path));
    if (!candidate.isEmpty() && candidate != path && QFileInfo::exists(candidate)) {
        m_result->relocated = true;
        return candidate;
    }
    return path;
}

// Outputs and charts write into a folder: a stored absolute path whose folder is gone follows the
// moved document when the matching folder beside it exists.
QString ReadSession::relocatedOutputPath(const QString &path)
{
    if (!isRelocating() || path.isEmpty() || !QFileInfo(path).isAbsolute()
        || QFileInfo(pathDirectoryPart(path)).isDir())
        return path;
    const QString candidate = rebasePath(path, folderOf(m_storedPath), folderOf(m_path));
    if (!candidate.isEmpty() && candidate != path && QFileInfo(pathDirectoryPart(candidate)).isDir()) {
        m_result->relocated = true;
        return candidate;
    }
    return path;
}

int ReadSession::itemId(const Element &e)
{
    const int id = intAttribute(e, QStringLiteral("id"), -1);
    // Ids are handed out by counting up from the largest one read; the largest int leaves no id
    // after it, so such an item cannot be kept.
    if (id == std::numeric_limits<int>::max()) {
        const QString message =
            QStringLiteral("Item '%1' with id %2 not added: the id is too large.").arg(e.tagName()).arg(id);
        m_result->messages.append(message);
        emit m_scene->showLogMessage(message);
        return -1;
    }
    return id;
}

void ReadSession::readInput(const Element &e)
{
    const int id = itemId(e);
    if (id == -1)
        return;
    const QString path =
        relocatedInputPath(documentRelative(normalizeStoredPath(stringAttribute(e, QStringLiteral("path")))));
    const QString text = stringAttribute(e, QStringLiteral("text"));
    const int medium = clamped(intAttribute(e, QStringLiteral("medium"), path.isEmpty() && !text.isEmpty() ? 1 : 0),
                               0, 1, 0);
    int fileType = intAttribute(e, QStringLiteral("file_type"), -1);
    if (fileType < 0 || fileType > 10) {
        if (!path.isEmpty())
            fileType = m_services.settings
                ? static_cast<int>(m_services.settings->inputFormatForExtension(nullptr, path, fileTypeFromInt(0), false))
                : 0;
        else
            fileType = static_cast<int>(guessInputType(text));
    }
    bool hiddenCols = boolAttribute(e, QStringLiteral("ignore_excel_hidden_cols"), false);
    bool hiddenRows = boolAttribute(e, QStringLiteral("ignore_excel_hidden_rows"), false);
    if (m_version < 72) {
        hiddenCols = hiddenRows = boolAttribute(e, QStringLiteral("ignore_excel_hidden"), false);
    }
    InputSchema schema;
    schema.inUse = boolAttribute(e, QStringLiteral("schema_in_use"), false);
    schema.columnNames = stringListAttribute(e, QStringLiteral("schema_col_name"));
    schema.missingValues = stringListAttribute(e, QStringLiteral("schema_missing_value"));
    schema.missingColumnsPolicy = intAttribute(e, QStringLiteral("schema_missing_cols"), 0);
    schema.outOfOrderPolicy = intAttribute(e, QStringLiteral("schema_reorder_cols"), 0);
    schema.extraColumnsPolicy = intAttribute(e, QStringLiteral("schema_extra_cols"), 0);

    auto *node = new InputNode(
        medium, id, fileType, stringAttribute(e, QStringLiteral("comment")), stringAttribute(e, QStringLiteral("alias")),
        path, stringAttribute(e, QStringLiteral("worksheet")),
        clamped(intAttribute(e, QStringLiteral("delimiter"), 1), 0, 9, 0),
        charAttribute(e, QStringLiteral("custom_delimiter"), QLatin1Char('*')),
        stringAttribute(e, QStringLiteral("encoding"), QStringLiteral("Automatic")), text,
        boolAttribute(e, QStringLiteral("header"), false), boolAttribute(e, QStringLiteral("ignore_repeated_delim"), false),
        clamped(intAttribute(e, QStringLiteral("quote"), 0), 0, 2, 0),
        clamped(intAttribute(e, QStringLiteral("auto_fixed_widths"), 1), 0, 1, 1),
        intListAttribute(e, QStringLiteral("fixed_widths")), boolAttribute(e, QStringLiteral("trim"), false),
        boolAttribute(e, QStringLiteral("simplify"), false), boolAttribute(e, QStringLiteral("ignore_empty"), true),
        intAttribute(e, QStringLiteral("ignored_rows"), 0), boolAttribute(e, QStringLiteral("ignore_empty_cols"), false),
        hiddenCols, hiddenRows, clamped(intAttribute(e, QStringLiteral("show_meta"), 0), 0, 3, 0),
        stringAttribute(e, QStringLiteral("meta_text")),
        stringAttribute(e, QStringLiteral("meta_col_name"), QStringLiteral("Meta Info")), schema,
        clamped(intAttribute(e, QStringLiteral("json_arrays_as_rows"), 1), 0, 1, 1),
        boolAttribute(e, QStringLiteral("watching"), false));
    place(node, e, true);
}

// Relative paths in a document are relative to the document's own folder.
QString ReadSession::documentRelative(const QString &path) const
{
    return resolveRelativePath(path, QFileInfo(m_path).absolutePath());
}

// The file an output or chart writes. A path with variables is left as it stands: it is made
// absolute when it is written, once they are expanded, since a variable may give a whole folder.
QString ReadSession::writtenFilePath(const QString &stored)
{
    const QString path = relocatedOutputPath(normalizeStoredPath(stored));
    return path.contains(QLatin1Char('{')) ? path : documentRelative(path);
}

void ReadSession::readOutput(const Element &e)
{
    const int id = itemId(e);
    if (id == -1)
        return;
    const QString path = writtenFilePath(stringAttribute(e, QStringLiteral("path")));
    int fileType = intAttribute(e, QStringLiteral("file_type"), -1);
    if (fileType < 0 || fileType > 10)
        fileType = m_services.settings
            ? static_cast<int>(m_services.settings->outputFormatForExtension(nullptr, path, fileTypeFromInt(0), false))
            : 0;
    OutputOptions options;
    options.columnOptionsPending = true;
    options.singleOrMulti = OutputFilesMode(intAttribute(e, QStringLiteral("single_or_multi"), 0) == 1 ? 1 : 0);
    options.multiFileColumnText = stringAttribute(e, QStringLiteral("multi_file_column"));
    options.multiFileConfirm = boolAttribute(e, QStringLiteral("multi_file_confirm"), true);
    options.lineEndings = LineEnding(clamped(intAttribute(e, QStringLiteral("line_endings"), 0), 0, 4, 0));
    options.quoting = OutputQuoting(clamped(intAttribute(e, QStringLiteral("quote"), defaultQuotingForFile(path)), 0, 2, 0));
    options.excelOutput = ExcelFormatsMode(clamped(intAttribute(e, QStringLiteral("excel_output"), 0), 0, 2, 0));
    options.excelUseStyleTemplate = boolAttribute(e, QStringLiteral("excel_use_style_template"), false);
    options.excelStyleTemplatePath = stringAttribute(e, QStringLiteral("excel_style_template_path"));
    options.excelFormatsText = stringAttribute(e, QStringLiteral("excel_manual_col_formats"));
    options.jsonTypes = JsonTypesMode(clamped(intAttribute(e, QStringLiteral("json_types"), 0), 0, 2, 0));
    options.jsonTypesText = stringAttribute(e, QStringLiteral("json_manual_col_types"));
    options.bom = boolAttribute(e, QStringLiteral("bom"), true);
    options.xmlAboveRoot = stringAttribute(e, QStringLiteral("xml_above_root"));
    options.xmlRoot = stringAttribute(e, QStringLiteral("xml_root"), QStringLiteral("root"));
    options.xmlBelowRoot = stringAttribute(e, QStringLiteral("xml_below_root"));
    options.xmlRow = stringAttribute(e, QStringLiteral("xml_row"), QStringLiteral("record"));
    options.htmlEncode = boolAttribute(e, QStringLiteral("html_encode"), true);
    options.writeMode = WriteMode(clamped(intAttribute(e, QStringLiteral("enable_output"), 1), 0, 3, 1));
    options.overwriteSheet = clamped(intAttribute(e, QStringLiteral("overwrite_sheet"), 1), 0, 1, 0);
    options.writeHeader = boolAttribute(e, QStringLiteral("write_header"), true);
    options.writeHeaderFirstAppendOnly = boolAttribute(e, QStringLiteral("write_header_first_append_only"), true);
    options.removeEmpty = boolAttribute(e, QStringLiteral("remove_empty"), true);
    if (hasAttribute(e, QStringLiteral("file_comment")) || m_version >= 61)
        options.fileComment = stringAttribute(e, QStringLiteral("file_comment"));
    else
        options.fileComment = QStringLiteral(" File created by %1 %2 at %3 %4 ")
                                  .arg(QStringLiteral("Mirovane"), QStringLiteral("{version}"), QStringLiteral("{date}"),
                                       QStringLiteral("{time}"));
    auto *node = new OutputNode(id, stringAttribute(e, QStringLiteral("comment")),
                                stringAttribute(e, QStringLiteral("alias")), FileType(fileType), path,
                                stringAttribute(e, QStringLiteral("worksheet")),
                                Delimiter(clamped(intAttribute(e, QStringLiteral("delimiter"), 1), 0, 9, 0)),
                                charAttribute(e, QStringLiteral("custom_delimiter"), QLatin1Char('*')),
                                stringAttribute(e, QStringLiteral("encoding"), QStringLiteral("UTF-8")), options);
    place(node, e, true);
}

void ReadSession::readTransform(const Element &e)
{
    const int id = itemId(e);
    if (id == -1)
        return;
    const QString name = stringAttribute(e, QStringLiteral("name"));
    std::unique_ptr<Transform> transform = m_services.registry ? m_services.registry->create(name) : nullptr;
    if (!transform) {
        if (name == QLatin1String("Replace") || name == QLatin1String("Trim") || name == QLatin1String("Rename"))
            ++m_deprecated[name];
        else
            ++m_unknown[name];
        return;
    }
    ParameterPairs pairs;
    const Element parameters = firstChildElement(e, QStringLiteral("parameters"));
    for (Element p = parameters.firstChildElement(QStringLiteral("parameter")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("parameter"))) {
        QString key = stringAttribute(p, QStringLiteral("name"));
        // The value reaches the parameter as stored: it splits lists before decoding their items.
        QString value = rawAttribute(p, QStringLiteral("value"));
        transform->upgradeStoredOption(key, value, m_version);
        pairs.append({key, value});
    }
    auto *node = new TransformNode(id, stringAttribute(e, QStringLiteral("comment")), transform.release());
    place(node, e, true);
    m_pending.emplace_back(node, std::move(pairs));
}

void ReadSession::buildReport()
{
    QStringList lines;
    auto countText = [](const QString &name, int count) {
        return QStringLiteral("'%1' (%2 %3)").arg(name).arg(count).arg(count == 1 ? QStringLiteral("occurrence")
                                                                                   : QStringLiteral("occurrences"));
    };
    if (!m_deprecated.isEmpty()) {
        lines.append(QStringLiteral("The following deprecated transforms were not added:"));
        for (auto it = m_deprecated.cbegin(); it != m_deprecated.cend(); ++it) {
            QString line = countText(it.key(), it.value());
            if (it.key() == QLatin1String("Replace"))
                line += QStringLiteral(" - use the newer 'Replace' transform.");
            else if (it.key() == QLatin1String("Trim"))
                line += QStringLiteral(" - use the newer 'Whitespace' transform.");
            else
                line += QStringLiteral(" - use the newer 'Rename' transform.");
            lines.append(line);
        }
    }
    QString report = lines.join(QLatin1Char('\n'));
    if (!m_unknown.isEmpty()) {
        if (!report.isEmpty())
            report += QLatin1String("\n\n");
        QStringList unknown{QStringLiteral("The following unknown transforms were not added:")};
        for (auto it = m_unknown.cbegin(); it != m_unknown.cend(); ++it)
            unknown.append(countText(it.key(), it.value()));
        report += unknown.join(QLatin1Char('\n'));
    }
    m_result->transformReport = report;
}

// Chart options are taken as stored, without range checks: the chart item copes with any value.
void ReadSession::readChart(const Element &e)
{
    const int id = itemId(e);
    if (id == -1)
        return;
    auto axis = [&e](const QString &letter, const QString &title) {
        auto name = [&letter](const char *pattern) { return QString::fromLatin1(pattern).arg(letter); };
        return ChartAxisSettings(
            boolAttribute(e, name("chart_show_%1_axis"), true), boolAttribute(e, name("chart_show_%1_axis_grid"), true),
            enumFromInt<AxisTitleMode>(intAttribute(e, name("chart_%1_axis_title_option"), 2)),
            stringAttribute(e, name("chart_%1_axis_custom_title"), title),
            enumFromInt<AxisScale>(intAttribute(e, name("chart_%1_axis_scale"), 0)),
            enumFromInt<AutoCustomChoice>(intAttribute(e, name("chart_%1_axis_min_range_option"), 0)),
            realAttribute(e, name("chart_%1_axis_min_range_custom_value"), 0.0),
            enumFromInt<AutoCustomChoice>(intAttribute(e, name("chart_%1_axis_max_range_option"), 0)),
            realAttribute(e, name("chart_%1_axis_max_range_custom_value"), 10.0),
            boolAttribute(e, name("chart_%1_axis_nice_values"), true),
            boolAttribute(e, name("chart_%1_axis_show_labels"), true),
            intAttribute(e, name("chart_%1_axis_label_angle"), 0),
            enumFromInt<NumberFormatLetter>(intAttribute(e, name("chart_%1_axis_label_format"), 0)),
            intAttribute(e, name("chart_%1_axis_label_precision"), 2));
    };
    const QString path = writtenFilePath(stringAttribute(e, QStringLiteral("path")));
    auto *node = new ChartNode(
        id, stringAttribute(e, QStringLiteral("comment")),
        enumFromInt<ChartType>(intAttribute(e, QStringLiteral("chart_type"), 0)),
        ColumnId::fromString(rawAttribute(e, QStringLiteral("chart_x_column"))),
        enumFromInt<XAxisAs>(intAttribute(e, QStringLiteral("chart_x_as"), 0)),
        boolAttribute(e, QStringLiteral("chart_y_axis_same_range_all_facets"), false),
        ColumnId::listFromString(rawAttribute(e, QStringLiteral("chart_y_columns"))),
        enumFromInt<ChartLayout>(intAttribute(e, QStringLiteral("chart_layout"), 0)),
        intAttribute(e, QStringLiteral("chart_facets_across"), 2), boolAttribute(e, QStringLiteral("write_file"), false),
        path, QString(), enumFromInt<ImageType>(intAttribute(e, QStringLiteral("chart_image_type"), 0)),
        QSize(intAttribute(e, QStringLiteral("chart_image_width"), 1024),
              intAttribute(e, QStringLiteral("chart_image_height"), 1024)),
        enumFromInt<PageSize>(intAttribute(e, QStringLiteral("chart_pdf_size"), int(defaultPageSize()))),
        enumFromInt<PageOrientation>(intAttribute(e, QStringLiteral("chart_pdf_orientation"), 0)),
        axis(QStringLiteral("x"), QStringLiteral("$(X)")), axis(QStringLiteral("y"), QStringLiteral("$(Y)")),
        enumFromInt<ChartTheme>(intAttribute(e, QStringLiteral("chart_theme"), 0)),
        enumFromInt<AxisTitleMode>(intAttribute(e, QStringLiteral("chart_title_option"), 0)),
        stringAttribute(e, QStringLiteral("chart_custom_title"), ChartNode::defaultCustomTitle()),
        enumFromInt<ChartLegendPosition>(intAttribute(e, QStringLiteral("chart_legend_position"), 0)),
        realAttribute(e, QStringLiteral("chart_line_thickness"), 2.0), intAttribute(e, QStringLiteral("chart_opacity"), 100),
        boolAttribute(e, QStringLiteral("chart_show_Line_data_points"), false),
        enumFromInt<AutoCustomChoice>(intAttribute(e, QStringLiteral("chart_point_size_option"), 0)),
        realAttribute(e, QStringLiteral("chart_custom_points_size"), 15.0),
        intAttribute(e, QStringLiteral("chart_pdf_resolution"), 150), stringAttribute(e, QStringLiteral("alias")));
    place(node, e, false);
}

void ReadSession::readNote(const Element &e)
{
    const int id = itemId(e);
    if (id == -1)
        return;
    auto *node = new NoteNode(id, stringAttribute(e, QStringLiteral("comment")), intAttribute(e, QStringLiteral("arrow"), 0),
                              colorAttribute(e, QStringLiteral("color"), QColor(Qt::white)));
    place(node, e, false);
}

void ReadSession::dropConnection(int start, int end, const QString &reason)
{
    const QString message = QStringLiteral("Connection from item %1 to item %2 not added: %3").arg(start).arg(end).arg(reason);
    m_result->messages.append(message);
    emit m_scene->showLogMessage(message);
}

void ReadSession::readConnection(const Element &e)
{
    const int start = intAttribute(e, QStringLiteral("start_id"), -1);
    const int end = intAttribute(e, QStringLiteral("end_id"), -1);
    // Connections naming no item or the same item at both ends are left out silently.
    if (start == -1 || end == -1 || start == end)
        return;
    Node *startNode = m_idMap.find(start);
    Node *endNode = m_idMap.find(end);
    if (!startNode || !endNode)
        return;
    // Every walk over the graph relies on it staying acyclic, with no repeated connection and
    // no item fed more inputs than it takes: a document breaking that loses the connection.
    // The checks run on the session's own record of what it connected, so that a document of
    // thousands of items costs no walk over each item's connection list.
    // Made at the first connection to check: a document without any never holds it.
    if (!m_links)
        m_links = std::make_unique<LinkIndex>(m_placed);
    const int from = m_links->place(startNode);
    const int to = m_links->place(endNode);
    if (m_links->isLinked(from, to))
        dropConnection(start, end, QStringLiteral("the items are already connected."));
    else if (m_links->inputCount(to) >= endNode->maxInputs())
        dropConnection(start, end, QStringLiteral("the item takes no further inputs."));
    else if (m_links->outputCount(from) >= startNode->maxOutputs())
        dropConnection(start, end, QStringLiteral("the item has no outputs."));
    else if (endNode == startNode || m_links->reaches(to, from, &m_result->cycleCheckVisits))
        dropConnection(start, end, QStringLiteral("it would close a cycle."));
    else {
        m_scene->addItem(new Connection(startNode, endNode));
        m_links->link(from, to);
    }
}

void ReadSession::readBatch(const Element &root, BatchSettings *batch)
{
    if (!batch)
        return;
    batch->clear();
    const Element values = firstChildElement(root, QStringLiteral("batch_values"));
    for (const Element &e : values.descendants(QStringLiteral("batch_value"))) {
        const int row = intAttribute(e, QStringLiteral("row"), 0);
        if (row < 0)
            continue;
        batch->setValue(row, stringAttribute(e, QStringLiteral("alias")), stringAttribute(e, QStringLiteral("value")));
    }
    const Element logging = firstChildElement(root, QStringLiteral("batch_logging"));
    batch->setLogging(boolAttribute(logging, QStringLiteral("verbose"), false),
                      boolAttribute(logging, QStringLiteral("enabled"), false),
                      stringAttribute(logging, QStringLiteral("path")), boolAttribute(logging, QStringLiteral("mode"), false));
}

void ReadSession::bindParameters()
{
    for (auto &entry : m_pending) {
        TransformNode *node = entry.first;
        Transform *transform = node->transform();
        if (!transform)
            continue;
        QList<DataNode *> inputs;
        for (Node *input : inputsOf(node))
            inputs.append(input);
        // The options are made when first asked for: a large document holds only what it stored.
        transform->deferParameters(inputs, entry.second, m_version);
        entry.second = ParameterPairs();
    }
}

} // namespace

void DocumentReader::clearGraph(GraphScene *scene)
{
    // Each item removed is looked for in the lists of items waiting to be polished and to be
    // indexed, which makes deleting many at once cost the square of their count: the waiting is
    // ended first, and the index stands aside while the items go.
    scene->polishItems();
    const QGraphicsScene::ItemIndexMethod method = scene->itemIndexMethod();
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    const QList<Node *> nodes = scene->nodes();
    // Options still waiting to be made are never made for items that go.
    for (Node *node : nodes) {
        if (auto *item = qgraphicsitem_cast<TransformNode *>(node); item && item->transform())
            item->transform()->dropDeferredParameters();
    }
    for (Node *node : nodes)
        node->disconnectAndDelete();
    scene->setItemIndexMethod(method);
}

bool DocumentReader::readDocument(GraphScene *scene, const QString &path, BatchSettings *batch,
                                  const Services &services, Result *result)
{
    Result local;
    Result *out = result ? result : &local;
    *out = Result();
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out->errorMessage = QStringLiteral("Can't open file '%1'.").arg(shownPath);
        return false;
    }
    if (file.size() == 0) {
        out->errorMessage = QStringLiteral("File '%1' is empty (size=0).").arg(shownPath);
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // The format keeps raw U+001F list separators that a strict parser refuses; they stand in for
    // themselves through a private-use character while parsing.
    bytes = withSeparatorsSwapped(bytes);
    // Only the elements and their attributes are kept: a DOM node tree takes kilobytes for an
    // item's element of a few attributes, more than the item made from it.
    DocumentTree document;
    QString parseError;
    int line = 0;
    int column = 0;
    QString refusal;
    if (findRefusedContent(bytes, &refusal, &line, &column, &out->attributePairsCompared, &out->blanksCut)) {
        out->errorMessage = formatErrorMessage(refusal, line, column);
        return false;
    }
    bool parsed = parsedSettingAside(bytes, &document, &out->attributeListsSetAside);
    if (!parsed)
        parsed = document.parse(bytes, &parseError, &line, &column);
    bytes = QByteArray();
    if (!parsed) {
        out->errorMessage = formatErrorMessage(parseError, line, column);
        return false;
    }
    if (document.doctypeName() != QLatin1String("Mirovane")) {
        out->errorMessage = QStringLiteral("Incorrect document type.");
        return false;
    }
    if (document.documentElement().tagName() != QLatin1String("root")) {
        out->errorMessage = QStringLiteral("Document root not found.");
        return false;
    }

    if (services.resetForNewDocument) {
        services.resetForNewDocument();
    } else {
        clearGraph(scene);
        if (batch)
            batch->clear();
    }
    QCoreApplication::processEvents();

    ReadSession session(scene, path, services, out);
    session.read(&document, batch);
    return true;
}
