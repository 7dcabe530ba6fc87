// JsonReader: JSON text read into the columns and rows of a table.
//
// First the texts of cells and paths, then the walk of a parsed document (JsonWalk) and its
// flattening into rows (Flattener); then the ways around parsing a large text whole: JSON lines,
// a top-level array parsed element by element, and long arrays set aside (LongArrays). The public
// functions come last.
#include "io/JsonReader.h"

#include "data/CompactCells.h"
#include "data/Conversion.h"
#include "data/ReadTable.h"
#include "data/StaticTexts.h"
#include "data/StringPool.h"
#include "io/InputText.h"
#include "io/LargeReadMemory.h"
#include "io/TreeNode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace JsonReader {

namespace {

const QString objectNameColumn = QStringLiteral("_ObjectName_");

qint64 valuesParsedAtOnce = 0;

QString cleaned(QString text, const Options &options)
{
    InputText::clean(text, options.trim, options.simplify);
    return text;
}

// A value stays in its cell for as long as the table does: no room beyond its characters.
QString exactSize(QString text)
{
    if (text.capacity() > text.size())
        text.squeeze();
    return text;
}

QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers keep every digit: going through double would round those above 2^53.
        const QVariant variant = value.toVariant();
        if (variant.userType() == QMetaType::LongLong) {
            const qlonglong integer = variant.toLongLong();
            // Where the locale writes digits as they are, a whole number at or above zero is its
            // digits: a small one the shared text of them, a larger one a text of just their
            // length (the locale's form without its group separators kept the room they took).
            if (integer >= 0 && QLocale().zeroDigit() == QLatin1Char('0')) {
                if (integer < StaticTexts::numberLimit)
                    return StaticTexts::number(int(integer));
                return QString::number(integer);
            }
            return exactSize(formatInteger(integer, false));
        }
        return exactSize(formatDouble(value.toDouble(), false, -1, true));
    }
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

// A plain value's text in its cell: cleaned, and shared where it is a common value.
QString cellText(const QJsonValue &value, const Options &options)
{
    QString text = cleaned(scalarText(value), options);
    if (value.type() == QJsonValue::String)
        InputText::shareCommon(text);
    return text;
}

// The column path of a node: empty at depth 0 and 1 and for an object at depth 2; otherwise the
// parent's path followed by the node's name.
QString childPath(int kind, const QString &name, int depth, const QString &parentPath)
{
    if (depth <= 1 || (depth == 2 && kind == QJsonValue::Object))
        return QString();
    if (name.isEmpty())
        return parentPath;
    if (parentPath.isEmpty())
        return name;
    return dottedName(parentPath, name);
}

QString jsonPathText(const TreeNode *node)
{
    return node->jsonPath().join(QLatin1Char('.'));
}

// The pass of an object's member: plain values first, then objects, then arrays, so that a
// record's plain values are in its row before its arrays copy that row.
int memberPass(const QJsonValue &member)
{
    return member.isObject() ? 1 : member.isArray() ? 2 : 0;
}

// visit(name, member) for an object's members in the order of their passes, named by their keys.
template <typename Visit>
void forEachMember(const QJsonObject &object, const Options &options, Visit visit)
{
    for (int pass = 0; pass < 3; ++pass) {
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QJsonValue member = it.value();
            if (memberPass(member) != pass)
                continue;
            QString key = it.key();
            key.replace(QLatin1Char('.'), QLatin1Char('-'));
            visit(cleaned(key, options), member);
        }
    }
}

// The name of an array's element i: none when arrays make rows, else its number (which cleaning
// leaves as it is).
QString elementName(int i, const Options &options)
{
    if (options.arraysAsRows)
        return QString();
    return i < StaticTexts::numberLimit ? StaticTexts::number(i) : cleaned(QString::number(i), options);
}

// How flattening walks a tree of TreeNodes: Node is TreeNode for a tree that goes as it is
// flattened, const TreeNode for one that stays (see childrenToVisit).
template <typename Node>
struct TreeWalk
{
    using Item = Node;

    static qint64 serial(const TreeNode *node) { return node->serial(); }
    static int kind(const TreeNode *node) { return node->kind(); }
    static const QString &name(const TreeNode *node) { return node->name(); }
    static int elementIndex(const TreeNode *) { return -1; }
    static QString value(const TreeNode *node) { return node->value(); }
    static bool hasChildren(const TreeNode *node) { return node->hasChildren(); }
    static int childCount(const TreeNode *node) { return node->childList().size(); }
    template <typename Visit>
    static void forEachChild(Node *node, Visit visit)
    {
        for (Node *child : childrenToVisit(node)) {
            visit(child);
            visited(child);
        }
    }
};

// A parsed JSON value seen as the node jsonToTree makes of it, made only while it is flattened:
// a record of a million values is never held as a million nodes beside its row. Kind -1 stands
// for a holder whose one child is the value (the root, or an element's root).
struct JsonItem
{
    QJsonValue value;
    QString name;
    qint64 serial = 0;
    int kind = -1;
    // For an array that stands for a long array of the text (see LongArrays): its number.
    int longArray = -1;
    // For an element of an array of many made into columns: its place in the array, its column
    // being named by it under the array's path (TreeColumns::addElement).
    int element = -1;
};

// Long arrays of plain values in a text, each parsed a piece at a time when it is flattened rather
// than held whole beside the rows it makes (24 bytes a value, more than three times its text). The
// text is parsed with each of them replaced by a stand-in: an array of one string, a character no
// valid text holds unescaped (U+0001) and the long array's number, in a text that holds that
// character nowhere. The stand-in is an array like the array it stands for, so an object's members
// keep their order and an object's repeated keys their meaning.
class LongArrays
{
public:
    struct Array
    {
        int begin = 0; // past its '['
        int end = 0;   // at its ']'
        int count = 0;
    };

    // Whole values, up to a piece of about this many bytes, are parsed at once.
    static constexpr int pieceBytes = 1 << 16;

    // The long arrays of the text, of at least minimum values each; false when it has none, or
    // when the text is not one whose arrays can be told apart this way.
    bool find(const QByteArray &utf8, int minimum);
    // The text with each long array replaced by its stand-in.
    QByteArray standIns(const QByteArray &utf8) const;
    // The number of the long array the value stands for, or -1.
    int standsFor(const QJsonValue &value) const;
    int size() const { return int(m_arrays.size()); }
    const Array &at(int i) const { return m_arrays[size_t(i)]; }
    // Whether every piece of every long array parses to as many values as it holds: true when the
    // text read whole would parse (its stand-ins parsed), so that nothing is flattened before a
    // fault shows.
    bool piecesParse(const QByteArray &utf8) const;
    // visit(value) for the values of long array i, in order, a piece at a time; false (and no more
    // visits) when a piece does not parse. Given the text as its only holder's (ownText), the
    // whole pages of each piece go back to the system once its values are visited.
    template <typename Visit>
    bool forEachValue(const QByteArray &utf8, int i, Visit visit, char *ownText = nullptr) const
    {
        const Array &array = m_arrays[size_t(i)];
        const char *const data = utf8.constData();
        QByteArray piece;
        for (int at = array.begin; at < array.end;) {
            int count = 0;
            const int end = pieceEnd(utf8, at, array.end, count);
            piece.resize(0);
            piece.append('[');
            piece.append(data + at, end - at);
            piece.append(']');
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(piece, &error);
            if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != count)
                return false;
            valuesParsedAtOnce = std::max(valuesParsedAtOnce, qint64(count));
            const QJsonArray values = document.array();
            for (const QJsonValue &value : values)
                visit(value);
            if (ownText)
                giveBackPages(ownText + at, size_t(end - at));
            // Past the comma that ends the piece.
            at = end + 1;
        }
        return true;
    }

private:
    // Where the piece of values starting at at ends (at a comma between values, or at end), with
    // the count of its values.
    static int pieceEnd(const QByteArray &utf8, int at, int end, int &count);

    std::vector<Array> m_arrays;
};

// Nodes as jsonToTree would number, name and order them: a node's serial is its place in the
// order the tree would be built in, after the holders above it.
class JsonWalk
{
public:
    using Item = const JsonItem;

    JsonWalk(const Options &options, StringPool &names, qint64 firstSerial, const QByteArray *utf8 = nullptr,
             const LongArrays *longArrays = nullptr, char *ownText = nullptr)
        : m_options(options), m_names(names), m_nextSerial(firstSerial), m_utf8(utf8), m_longArrays(longArrays),
          m_ownText(ownText)
    {
    }

    static qint64 serial(const JsonItem *item) { return item->serial; }
    static int kind(const JsonItem *item) { return item->kind; }
    static const QString &name(const JsonItem *item) { return item->name; }
    static int elementIndex(const JsonItem *item) { return item->element; }
    QString value(const JsonItem *item) const
    {
        if (item->kind == QJsonValue::Null)
            return QStringLiteral("null");
        if (item->kind >= QJsonValue::Bool && item->kind <= QJsonValue::String)
            return cellText(item->value, m_options);
        return QString();
    }
    // The slot of the cell value() gives, encoded into store at column: a whole number's digits
    // written straight into it, without the text value() makes (for one below a million, the
    // process's shared text of it, made once and kept).
    quint32 slotOf(const JsonItem *item, TableTexts &store, int column) const
    {
        if (item->kind == QJsonValue::Double) {
            const QVariant variant = item->value.toVariant();
            const qlonglong whole = variant.userType() == QMetaType::LongLong ? variant.toLongLong() : -1;
            // As scalarText writes it: the digits alone.
            if (whole >= 0 && QLocale().zeroDigit() == QLatin1Char('0')) {
                QChar buffer[20];
                return CompactCells::encode(store, column, StaticTexts::digits(qulonglong(whole), buffer));
            }
        }
        if (item->kind == QJsonValue::Null)
            return CompactCells::encode(store, column, QStringView(u"null"));
        const QString text = cleaned(scalarText(item->value), m_options);
        return CompactCells::encode(store, column, QStringView(text));
    }
    bool hasChildren(const JsonItem *item) const
    {
        if (item->longArray >= 0)
            return m_longArrays->at(item->longArray).count > 0;
        if (item->kind == QJsonValue::Array)
            return !item->value.toArray().isEmpty();
        return item->kind == QJsonValue::Object ? !item->value.toObject().isEmpty() : item->kind == -1;
    }
    int childCount(const JsonItem *item) const
    {
        if (item->longArray >= 0)
            return m_longArrays->at(item->longArray).count;
        if (item->kind == QJsonValue::Array)
            return item->value.toArray().size();
        return item->kind == QJsonValue::Object ? item->value.toObject().size() : item->kind == -1 ? 1 : 0;
    }

    template <typename Visit>
    void forEachChild(const JsonItem *item, Visit visit)
    {
        if (item->kind == -1) {
            visitChild(item->value, QString(), visit);
        } else if (item->longArray >= 0) {
            int i = 0;
            const bool numbered = numberedElements(m_longArrays->at(item->longArray).count);
            // Every piece parsed once already (LongArrays::piecesParse).
            m_longArrays->forEachValue(
                *m_utf8, item->longArray,
                [&](const QJsonValue &value) {
                    visitElement(value, i, numbered, visit);
                    ++i;
                },
                m_ownText);
        } else if (item->kind == QJsonValue::Array) {
            const QJsonArray array = item->value.toArray();
            const bool numbered = numberedElements(array.size());
            for (int i = 0; i < array.size(); ++i)
                visitElement(array.at(i), i, numbered, visit);
        } else if (item->kind == QJsonValue::Object) {
            forEachMember(item->value.toObject(), m_options,
                          [&](const QString &name, const QJsonValue &member) { visitChild(member, name, visit); });
        }
    }

    // The nodes jsonToTree makes of the value (of the text it was parsed from, a long array's
    // values counted for its stand-in).
    qint64 nodeCount(const QJsonValue &value) const
    {
        switch (value.type()) {
        case QJsonValue::Undefined:
            return 0;
        case QJsonValue::Array: {
            const int longArray = m_longArrays ? m_longArrays->standsFor(value) : -1;
            if (longArray >= 0)
                return 1 + m_longArrays->at(longArray).count;
            qint64 count = 1;
            const QJsonArray array = value.toArray();
            for (const QJsonValue &element : array)
                count += nodeCount(element);
            return count;
        }
        case QJsonValue::Object: {
            qint64 count = 1;
            const QJsonObject object = value.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it)
                count += nodeCount(it.value());
            return count;
        }
        default:
            return 1;
        }
    }

private:
    // Whether the elements of an array of count are named by their places (see JsonItem::element):
    // those of an array of many, made into columns.
    bool numberedElements(int count) const { return !m_options.arraysAsRows && count >= manyChildren; }

    // Element i of an array; numbered, a plain value's column is named by i alone, without a text
    // of its name.
    template <typename Visit>
    void visitElement(const QJsonValue &value, int i, bool numbered, Visit visit)
    {
        const bool plain = !value.isArray() && !value.isObject();
        if (numbered && plain)
            visitChild(value, QString(), visit, false, i);
        else
            visitChild(value, elementName(i, m_options), visit, false);
    }

    // pooled: whether the name is shared with equal names met before. An element's name is its
    // number: below a million the process's shared text, above it a text that only makes the
    // element's column name (a pool would keep thousands of them for nothing).
    template <typename Visit>
    void visitChild(const QJsonValue &value, const QString &name, Visit visit, bool pooled = true, int element = -1)
    {
        if (value.type() == QJsonValue::Undefined)
            return;
        JsonItem child;
        child.value = value;
        child.name = name;
        if (pooled && (child.name.isEmpty() || !StaticTexts::isStatic(child.name)))
            shareName(m_names, child.name);
        child.serial = m_nextSerial++;
        child.element = element;
        child.kind = value.type() == QJsonValue::Null ? 0 : int(value.type());
        if (m_longArrays && child.kind == QJsonValue::Array)
            child.longArray = m_longArrays->standsFor(value);
        visit(&child);
    }

    const Options &m_options;
    StringPool &m_names;
    qint64 m_nextSerial;
    const QByteArray *m_utf8;
    const LongArrays *m_longArrays;
    // Each long array is visited once: the pieces read go back as they are.
    char *m_ownText;
};

template <typename Walk>
struct Flattener
{
    using Node = typename Walk::Item;

    Walk &walk;
    const Progress &progress;
    TreeColumns &columns;
    bool arraysAsRows;
    double progressStart;
    double progressSpan;
    // As many as when the flattening started: a tree that goes must not change the fractions.
    qint64 nodeCount;
    // Where the rows go to a table as compact rows (JsonWalk only): the values of long arrays'
    // elements are encoded into store as they are flattened, kept beside the rows they go into
    // (Cells, a ReadTable::RowCells by row), never a text a value in the row.
    TableTexts *store;
    // The room a run of encoded cells starts with: the count of the array being flattened.
    int runRoom;

    using Cells = std::vector<ReadTable::RowCells>;

    // The encoded cell at column of row r, or null.
    static quint32 *encodedAt(Cells &rowCells, int r, int column)
    {
        if (size_t(r) >= rowCells.size())
            return nullptr;
        ReadTable::RowCells &cells = rowCells[size_t(r)];
        auto after = std::upper_bound(cells.begin(), cells.end(), column,
                                      [](int c, const ReadTable::EncodedCells &run) { return c < run.column; });
        if (after == cells.begin())
            return nullptr;
        ReadTable::EncodedCells &run = *(after - 1);
        return column < run.column + int(run.encoded.size()) ? &run.encoded[size_t(column - run.column)] : nullptr;
    }

    // Row r's cell at column is slot, whatever it held.
    void setEncoded(Cells &rowCells, int r, int column, quint32 slot)
    {
        if (size_t(r) >= rowCells.size())
            rowCells.resize(size_t(r) + 1);
        ReadTable::RowCells &cells = rowCells[size_t(r)];
        if (!cells.empty() && cells.back().column + int(cells.back().encoded.size()) == column) {
            cells.back().encoded.push_back(slot);
            return;
        }
        if (quint32 *at = encodedAt(rowCells, r, column)) {
            *at = slot;
            return;
        }
        ReadTable::EncodedCells run;
        run.column = column;
        run.encoded.reserve(size_t(std::max(1, runRoom)));
        run.encoded.push_back(slot);
        auto after = std::upper_bound(cells.begin(), cells.end(), column,
                                      [](int c, const ReadTable::EncodedCells &other) { return c < other.column; });
        cells.insert(after, std::move(run));
    }

    void reportProgress(Node *node)
    {
        const qint64 serial = walk.serial(node);
        if (!progress || serial % 1000 != 0)
            return;
        progress(progressStart + double(serial) * progressSpan / double(nodeCount));
    }

    void flattenChildren(Node *node, int depth, const QString &path, TreeRows &rows, Cells *cells)
    {
        const int count = walk.childCount(node);
        makeRoomForChildren(columns, rows, count);
        const int room = runRoom;
        if (count >= manyChildren)
            runRoom = count;
        walk.forEachChild(node, [&](Node *child) { flatten(child, depth, path, rows, cells); });
        runRoom = room;
    }

    // cells: the encoded cells of rows, where values may be encoded (store set).
    void flatten(Node *node, int depth, const QString &parentPath, TreeRows &rows, Cells *cells)
    {
        reportProgress(node);
        const int kind = walk.kind(node);
        if (kind >= 0 && kind <= 3) {
            // An element of an array of many below the top: its column's name is made at the end
            // (the same as childPath's).
            const int element = walk.elementIndex(node);
            const int column = element >= 0 && depth > 1 ? columns.addElement(parentPath, element)
                                                         : columns.add(childPath(kind, walk.name(node), depth, parentPath));
            const int n = columns.size();
            if constexpr (std::is_same<Walk, JsonWalk>::value) {
                if (cells && element >= 0) {
                    const quint32 slot = walk.slotOf(node, *store, ReadTable::internedColumn(column));
                    for (int r = 0; r < rows.size(); ++r) {
                        QStringList &row = rows[r];
                        padRow(row, n);
                        if (!row.at(column).isNull())
                            row[column] = QString();
                        setEncoded(*cells, r, column, slot);
                    }
                    return;
                }
            }
            const QString value = walk.value(node);
            for (int r = 0; r < rows.size(); ++r) {
                QStringList &row = rows[r];
                padRow(row, n);
                // A cell encoded before is replaced by the value, encoded as well.
                if (cells) {
                    if (quint32 *at = encodedAt(*cells, r, column)) {
                        *at = CompactCells::encode(*store, ReadTable::internedColumn(column), QStringView(value));
                        continue;
                    }
                }
                row[column] = value;
            }
            return;
        }
        const QString path = childPath(kind, walk.name(node), depth, parentPath);
        if (kind == QJsonValue::Array) {
            if (!arraysAsRows) {
                flattenChildren(node, depth + 1, path, rows, cells);
                return;
            }
            if (!walk.hasChildren(node))
                return;
            // (Arrays as rows: no element is numbered, so no cell is encoded.)
            TreeRows templateRows;
            templateRows.swap(rows);
            walk.forEachChild(node, [&](Node *child) {
                TreeRows copy = templateRows;
                flatten(child, depth + 1, path, copy, nullptr);
                rows.append(copy);
            });
            return;
        }
        if (depth == 2) {
            TreeRows group;
            Cells groupCells;
            group.append(QStringList());
            if (!walk.name(node).isEmpty()) {
                const int column = columns.add(objectNameColumn);
                padRow(group.first(), columns.size());
                group.first()[column] = walk.name(node);
            }
            flattenChildren(node, depth + 1, path, group, cells ? &groupCells : nullptr);
            if (cells && !groupCells.empty()) {
                cells->resize(size_t(rows.size()));
                for (ReadTable::RowCells &rowCells : groupCells)
                    cells->push_back(std::move(rowCells));
            }
            rows.append(group);
            return;
        }
        flattenChildren(node, depth + 1, path, rows, cells);
    }
};

template <typename Node>
void flattenTree(const Progress &progress, Node *node, TreeColumns &columns, TreeRows &rows, bool arraysAsRows,
                 double progressStart, double progressSpan)
{
    TreeWalk<Node> walk;
    Flattener<TreeWalk<Node>> flattener{walk,
                                        progress,
                                        columns,
                                        arraysAsRows,
                                        progressStart,
                                        progressSpan,
                                        std::max<qint64>(1, TreeNode::treeNodeCount),
                                        nullptr,
                                        0};
    const TreeNode *parent = node->parent();
    flattener.flatten(node, node->depth(), parent ? jsonPathText(parent) : QString(), rows, nullptr);
}

// Flattens one parsed value into rows that start as one empty row, as the tree jsonToTree makes
// of it would be under depth holders (the root, and for an element of a top-level array the
// element's root), but straight from the parsed value.
// Gives the count of the value's nodes.
qint64 flattenValue(const Progress &progress, const QJsonValue &value, int depth, const Options &options,
                    StringPool &names, TreeColumns &columns, TreeRows &out, double start, double span,
                    const QByteArray *utf8 = nullptr, const LongArrays *longArrays = nullptr,
                    char *ownText = nullptr)
{
    JsonWalk walk(options, names, depth + 1, utf8, longArrays, ownText);
    JsonItem holder;
    holder.value = value;
    holder.serial = depth;
    const qint64 nodes = walk.nodeCount(value);
    TreeRows rows;
    std::vector<ReadTable::RowCells> cells;
    Flattener<JsonWalk> flattener{walk,
                                  progress,
                                  columns,
                                  options.arraysAsRows,
                                  start,
                                  span,
                                  std::max<qint64>(1, depth + 1 + nodes),
                                  options.rowsAsRead ? &options.rowsAsRead->texts() : nullptr,
                                  0};
    rows.append(QStringList());
    flattener.flatten(&holder, depth, QString(), rows, options.rowsAsRead ? &cells : nullptr);
    if (options.rowsAsRead) {
        for (int r = 0; r < rows.size(); ++r)
            options.rowsAsRead->add(rows[r], size_t(r) < cells.size() ? std::move(cells[size_t(r)]) : ReadTable::RowCells());
        rows = TreeRows();
    } else {
        out.append(rows);
    }
    return nodes;
}

// Takes the text: it goes once it is cut into lines, and each line once it is read.
bool readLines(QString text, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
               const Progress &progress, StringPool &names)
{
    QStringList lines = splitLines(text, true);
    text = QString();
    const int n = lines.size();
    bool anyRead = false;
    for (int i = 0; i < n; ++i) {
        QString line;
        line.swap(lines[i]);
        line = std::move(line).trimmed();
        if (line.isEmpty())
            continue;
        if (line.at(0) == QChar(0x1E))
            line.remove(0, 1);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            const int offset = parseError.error != QJsonParseError::NoError ? parseError.offset : 0;
            error = QStringLiteral("Error parsing JSON lines: at line %1 offset %2: %3")
                        .arg(i + 1)
                        .arg(offset)
                        .arg(parseError.errorString());
            rows.clear();
            if (options.rowsAsRead)
                options.rowsAsRead->clear();
            return false;
        }
        valuesParsedAtOnce = std::max(valuesParsedAtOnce, flattenValue(progress, document.object(), 0, options, names,
                                                                       columns, rows, double(i) / n, 1.0 / n));
        anyRead = true;
    }
    return anyRead;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Past the string whose opening quote p is at, or null when it does not end. A quote ends it
// unless an odd run of backslashes leads up to it.
const char *pastString(const char *p, const char *end)
{
    ++p;
    while (true) {
        const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
        if (!quote)
            return nullptr;
        const char *run = quote;
        while (run > p && run[-1] == '\\')
            --run;
        p = quote + 1;
        if ((quote - run) % 2 == 0)
            return p;
    }
}

// Before every 1000th element of a top-level array: the read goes on (Options::stillReading).
void elementReached(const Options &options, int element)
{
    if (options.stillReading && element % 1000 == 0)
        options.stillReading();
}

// Where each element of a top-level array lies in the text, found by a light scan that follows
// strings and brackets: true with the elements' offsets and lengths when the text is one array
// and nothing after it. The scan does not check the elements; a text it takes for an array may
// still be malformed, which parsing them tells. The scan of a large text takes seconds: it tells
// that the read goes on as the elements' parse does.
bool arrayElements(const QByteArray &utf8, const Options &options, std::vector<std::pair<int, int>> &elements)
{
    constexpr int maxDepth = 1024;
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    const char *p = begin;
    auto skipSpace = [&]() {
        while (p < end && isJsonSpace(*p))
            ++p;
    };
    // Past the string whose opening quote p is at; false when it does not end.
    auto skipString = [&]() {
        p = pastString(p, end);
        return p != nullptr;
    };
    skipSpace();
    if (p == end || *p != '[')
        return false;
    ++p;
    skipSpace();
    if (p < end && *p == ']') {
        ++p;
        skipSpace();
        return p == end;
    }
    while (p < end) {
        const char *start = p;
        if (*p == '"') {
            if (!skipString())
                return false;
        } else if (*p == '[' || *p == '{') {
            int depth = 0;
            while (p < end) {
                const char c = *p;
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                if (c == '[' || c == '{') {
                    // Deeper than the parser goes: the document read whole says so.
                    if (++depth > maxDepth)
                        return false;
                } else if (c == ']' || c == '}') {
                    --depth;
                }
                ++p;
                if (depth == 0)
                    break;
            }
            if (depth != 0)
                return false;
        } else {
            while (p < end && *p != ',' && *p != ']' && !isJsonSpace(*p))
                ++p;
        }
        if (p == start)
            return false;
        elements.emplace_back(int(start - begin), int(p - start));
        elementReached(options, int(elements.size()));
        skipSpace();
        if (p == end)
            return false;
        if (*p == ']') {
            ++p;
            skipSpace();
            return p == end;
        }
        if (*p != ',')
            return false;
        ++p;
        skipSpace();
    }
    return false;
}

// A top-level array read one element at a time: each is parsed alone, so that the parsed form of
// the whole document is never held (it takes many times the text). Gives the rows the document
// parsed whole gives; false, with nothing added, when the text is not plainly one array whose
// every element parses, to be read whole as before.
bool readArrayByElements(QByteArray &utf8, const Options &options, TreeColumns &columns, TreeRows &rows,
                         const Progress &progress, StringPool &names)
{
    if (columns.size() > 0 || !rows.isEmpty())
        return false;
    std::vector<std::pair<int, int>> elements;
    // An array of one element is parsed whole as well, without a copy of it.
    if (!arrayElements(utf8, options, elements) || elements.size() < 2)
        return false;
    const int n = int(elements.size());
    // Each element parsed as an array of one, nested exactly as deep as in the document.
    QByteArray one;
    for (int i = 0; i < n; ++i) {
        elementReached(options, i);
        one.resize(0);
        one.append('[');
        one.append(utf8.constData() + elements[size_t(i)].first, elements[size_t(i)].second);
        one.append(']');
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(one, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
            columns = TreeColumns();
            rows.clear();
            if (options.rowsAsRead)
                options.rowsAsRead->clear();
            return false;
        }
        valuesParsedAtOnce = std::max(valuesParsedAtOnce, flattenValue(progress, document.array().at(0), 1, options,
                                                                       names, columns, rows, double(i) / n, 1.0 / n));
    }
    utf8 = QByteArray();
    return true;
}

// A character no valid text holds unescaped, nor escaped where it holds no "\u0001".
constexpr char standInMark = '\x01';

bool LongArrays::find(const QByteArray &utf8, int minimum)
{
    m_arrays.clear();
    if (utf8.contains(standInMark) || utf8.contains("\\u0001"))
        return false;
    constexpr int maxDepth = 1024;
    struct Open
    {
        char close;
        int begin;
        int count = 0;
        // Plain values only, each after a comma (but the first), no comma after the last.
        bool plain = true;
        bool expectValue = true;
    };
    std::vector<Open> open;
    const char *const begin = utf8.constData();
    const char *const end = begin + utf8.size();
    // A value starts in the array on top.
    auto valueStarts = [&](bool isPlain) {
        if (open.empty() || open.back().close != ']')
            return;
        Open &array = open.back();
        if (!array.expectValue)
            array.plain = false;
        array.expectValue = false;
        array.plain = array.plain && isPlain;
        ++array.count;
    };
    for (const char *p = begin; p < end;) {
        const char c = *p;
        if (isJsonSpace(c)) {
            ++p;
        } else if (c == '"') {
            valueStarts(true);
            p = pastString(p, end);
            if (!p)
                return false;
        } else if (c == '[' || c == '{') {
            valueStarts(false);
            if (int(open.size()) >= maxDepth)
                return false;
            Open opened;
            opened.close = c == '[' ? ']' : '}';
            opened.begin = int(p - begin) + 1;
            open.push_back(opened);
            ++p;
        } else if (c == ']' || c == '}') {
            if (open.empty() || open.back().close != c)
                return false;
            const Open closed = open.back();
            open.pop_back();
            // Not the top level's: that one is read by its elements, or whole.
            if (c == ']' && !open.empty() && closed.plain && !(closed.expectValue && closed.count > 0)
                && closed.count >= std::max(1, minimum))
                m_arrays.push_back({closed.begin, int(p - begin), closed.count});
            ++p;
        } else if (c == ',') {
            if (!open.empty() && open.back().close == ']') {
                if (open.back().expectValue)
                    open.back().plain = false;
                open.back().expectValue = true;
            }
            ++p;
        } else if (c == ':') {
            ++p;
        } else {
            // A number, a literal, or whatever else the parser is left to judge.
            valueStarts(true);
            ++p;
            while (p < end && !isJsonSpace(*p) && *p != ',' && *p != ']' && *p != '}' && *p != '[' && *p != '{'
                   && *p != '"' && *p != ':')
                ++p;
        }
    }
    return open.empty() && !m_arrays.empty();
}

QByteArray LongArrays::standIns(const QByteArray &utf8) const
{
    QByteArray text;
    int from = 0;
    for (size_t i = 0; i < m_arrays.size(); ++i) {
        text.append(utf8.constData() + from, m_arrays[i].begin - from);
        text.append("\"\\u0001");
        text.append(QByteArray::number(qulonglong(i)));
        text.append('"');
        from = m_arrays[i].end;
    }
    text.append(utf8.constData() + from, utf8.size() - from);
    return text;
}

int LongArrays::standsFor(const QJsonValue &value) const
{
    if (!value.isArray())
        return -1;
    const QJsonArray array = value.toArray();
    if (array.size() != 1 || !array.at(0).isString())
        return -1;
    const QString mark = array.at(0).toString();
    if (mark.size() < 2 || mark.at(0) != QLatin1Char(standInMark))
        return -1;
    bool ok = false;
    const int i = QStringView(mark).mid(1).toInt(&ok);
    return ok && i >= 0 && size_t(i) < m_arrays.size() ? i : -1;
}

int LongArrays::pieceEnd(const QByteArray &utf8, int at, int end, int &count)
{
    const char *const data = utf8.constData();
    const int wanted = int(std::min<qint64>(end, qint64(at) + pieceBytes));
    count = 1;
    for (int p = at; p < end; ++p) {
        const char c = data[p];
        if (c == '"') {
            // Past the closing quote (the text's strings all end: find made sure).
            for (++p;; ++p) {
                if (data[p] == '\\')
                    ++p;
                else if (data[p] == '"')
                    break;
            }
        } else if (c == ',') {
            if (p >= wanted)
                return p;
            ++count;
        }
    }
    return end;
}

bool LongArrays::piecesParse(const QByteArray &utf8) const
{
    for (size_t i = 0; i < m_arrays.size(); ++i) {
        if (!forEachValue(utf8, int(i), [](const QJsonValue &) {}))
            return false;
    }
    return true;
}

// A text of long arrays read with each parsed a piece at a time: the rows the text parsed whole
// gives. False, with nothing added, when it has none or does not parse, to be read whole as before.
// True: the text is read, and the long arrays' pages of it are gone where nothing else held it.
bool readWithLongArrays(QByteArray &utf8, const Options &options, TreeColumns &columns, TreeRows &rows,
                        const Progress &progress, StringPool &names)
{
    LongArrays longArrays;
    if (columns.size() > 0 || !rows.isEmpty() || !longArrays.find(utf8, options.longArray))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(longArrays.standIns(utf8), &parseError);
    if (parseError.error != QJsonParseError::NoError || !(document.isArray() || document.isObject())
        || !longArrays.piecesParse(utf8))
        return false;
    char *const ownText = utf8.isDetached() ? utf8.data() : nullptr;
    // Held at once: the text's values but those of its long arrays, and a piece of them.
    qint64 nodes = 0;
    if (document.isArray()) {
        const QJsonArray array = document.array();
        const int n = array.size();
        for (int i = 0; i < n; ++i) {
            elementReached(options, i);
            nodes += flattenValue(progress, array.at(i), 1, options, names, columns, rows, double(i) / n, 1.0 / n,
                                  &utf8, &longArrays, ownText);
        }
    } else {
        nodes = flattenValue(progress, document.object(), 0, options, names, columns, rows, 0.0, 1.0, &utf8,
                             &longArrays, ownText);
    }
    for (int i = 0; i < longArrays.size(); ++i)
        nodes -= longArrays.at(i).count - 1;
    valuesParsedAtOnce = std::max(valuesParsedAtOnce, nodes);
    return true;
}

} // namespace

void jsonToTree(const QJsonValue &value, const QString &name, TreeNode *parent, const Options &options,
                StringPool &names)
{
    QString nodeName = name;
    if (nodeName.isEmpty() || !StaticTexts::isStatic(nodeName))
        shareName(names, nodeName);
    switch (value.type()) {
    case QJsonValue::Undefined:
        return;
    case QJsonValue::Null:
        new TreeNode(parent, nodeName, QStringLiteral("null"), 0);
        return;
    case QJsonValue::Bool:
    case QJsonValue::Double:
    case QJsonValue::String:
        // Values are not pooled here: the table shares equal cell texts when the rows go in.
        new TreeNode(parent, nodeName, cellText(value, options), int(value.type()));
        return;
    case QJsonValue::Array: {
        auto *node = new TreeNode(parent, nodeName, QString(), QJsonValue::Array);
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i)
            jsonToTree(array.at(i), elementName(i, options), node, options, names);
        return;
    }
    case QJsonValue::Object: {
        auto *node = new TreeNode(parent, nodeName, QString(), QJsonValue::Object);
        forEachMember(value.toObject(), options, [&](const QString &name, const QJsonValue &member) {
            jsonToTree(member, name, node, options, names);
        });
        return;
    }
    }
}

void flattenJsonTree(const Progress &progress, const TreeNode *node, TreeColumns &columns, TreeRows &rows,
                     bool arraysAsRows, double progressStart, double progressSpan)
{
    flattenTree(progress, node, columns, rows, arraysAsRows, progressStart, progressSpan);
}

bool read(const QString &text, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
          const Progress &progress)
{
    return readUtf8(text.toUtf8(), options, columns, rows, error, progress);
}

bool readUtf8(QByteArray utf8, const Options &options, TreeColumns &columns, TreeRows &rows, QString &error,
              const Progress &progress)
{
    // Equal names share one text while the read runs.
    StringPool names;
    TreeNode::treeNodeCount = 0;
    error.clear();
    valuesParsedAtOnce = 0;
    // The rows handed over as read and still held as lists are encoded once the text and its
    // parsed form are gone, before the columns' names are made.
    auto read = [&]() {
        utf8 = QByteArray();
        if (options.rowsAsRead)
            options.rowsAsRead->encodeHeld();
        return true;
    };
    if (readArrayByElements(utf8, options, columns, rows, progress, names))
        return read();
    if (readWithLongArrays(utf8, options, columns, rows, progress, names))
        return read();
    TreeNode::treeNodeCount = 0;
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        // The document holds all it needs: the bytes go before its trees and rows are made.
        utf8 = QByteArray();
        // Flattened straight from the parsed document, which takes far less than a tree of it.
        if (document.isArray()) {
            {
                const QJsonArray array = document.array();
                const int n = array.size();
                for (int i = 0; i < n; ++i) {
                    elementReached(options, i);
                    valuesParsedAtOnce +=
                        flattenValue(progress, array.at(i), 1, options, names, columns, rows, double(i) / n, 1.0 / n);
                }
            }
            document = QJsonDocument();
            return read();
        }
        if (document.isObject()) {
            valuesParsedAtOnce = flattenValue(progress, document.object(), 0, options, names, columns, rows, 0.0, 1.0);
            document = QJsonDocument();
            return read();
        }
        error = QStringLiteral("Array or object expected at top-level in JSON");
        return false;
    }
    if (parseError.error == QJsonParseError::GarbageAtEnd || parseError.error == QJsonParseError::IllegalValue) {
        QString text = QString::fromUtf8(utf8);
        utf8 = QByteArray();
        return readLines(std::move(text), options, columns, rows, error, progress, names) && read();
    }
    error = QStringLiteral("Error parsing JSON: %1").arg(parseError.errorString());
    if (parseError.offset > 0)
        error += QStringLiteral(" at offset %1").arg(parseError.offset);
    error += QLatin1Char('.');
    return false;
}

qint64 mostValuesParsedAtOnce()
{
    return valuesParsedAtOnce;
}

} // namespace JsonReader
