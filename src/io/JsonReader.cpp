#include "io/JsonReader.h"

#include "data/Conversion.h"
#include "data/StaticTexts.h"
#include "data/StringPool.h"
#include "io/InputText.h"
#include "io/TreeNode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace JsonReader {

namespace {

const QString objectNameColumn = QStringLiteral("_ObjectName_");

QString cleaned(QString text, const Options &options)
{
    InputText::clean(text, options.trim, options.simplify);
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
            // Where the locale writes digits as they are, a small whole number is the shared
            // text of its digits.
            if (integer >= 0 && integer < StaticTexts::numberLimit && QLocale().zeroDigit() == QLatin1Char('0'))
                return StaticTexts::number(int(integer));
            return formatInteger(integer, false);
        }
        return formatDouble(value.toDouble(), false, -1, true);
    }
    case QJsonValue::String:
        return value.toString();
    default:
        return QString();
    }
}

// The column path of a node: empty at depth 0 and 1 and for an object at depth 2; otherwise the
// parent's path followed by the node's name.
QString childPath(const TreeNode *node, int depth, const QString &parentPath)
{
    if (depth <= 1 || (depth == 2 && node->kind() == QJsonValue::Object))
        return QString();
    if (node->name().isEmpty())
        return parentPath;
    if (parentPath.isEmpty())
        return node->name();
    return dottedName(parentPath, node->name());
}

QString jsonPathText(const TreeNode *node)
{
    return node->jsonPath().join(QLatin1Char('.'));
}

// Node is TreeNode for a tree that goes as it is flattened, const TreeNode for one that stays (see
// childrenToVisit).
template <typename Node>
struct Flattener
{
    const Progress &progress;
    TreeColumns &columns;
    bool arraysAsRows;
    double progressStart;
    double progressSpan;
    // As many as when the flattening started: a tree that goes must not change the fractions.
    qint64 nodeCount;

    void reportProgress(const TreeNode *node)
    {
        if (!progress || node->serial() % 1000 != 0)
            return;
        progress(progressStart + double(node->serial()) * progressSpan / double(nodeCount));
    }

    void flattenChildren(Node *node, int depth, const QString &path, TreeRows &rows)
    {
        for (Node *child : childrenToVisit(node)) {
            flatten(child, depth, path, rows);
            visited(child);
        }
    }

    void flatten(Node *node, int depth, const QString &parentPath, TreeRows &rows)
    {
        reportProgress(node);
        const QString path = childPath(node, depth, parentPath);
        const int kind = node->kind();
        if (kind >= 0 && kind <= 3) {
            const int column = columns.add(path);
            const int n = columns.size();
            for (QStringList &row : rows) {
                padRow(row, n);
                row[column] = node->value();
            }
            return;
        }
        if (kind == QJsonValue::Array) {
            if (!arraysAsRows) {
                flattenChildren(node, depth + 1, path, rows);
                return;
            }
            if (!node->hasChildren())
                return;
            TreeRows templateRows;
            templateRows.swap(rows);
            for (Node *child : childrenToVisit(node)) {
                TreeRows copy = templateRows;
                flatten(child, depth + 1, path, copy);
                visited(child);
                rows.append(copy);
            }
            return;
        }
        if (depth == 2) {
            TreeRows group;
            group.append(QStringList());
            if (!node->name().isEmpty()) {
                const int column = columns.add(objectNameColumn);
                padRow(group.first(), columns.size());
                group.first()[column] = node->name();
            }
            flattenChildren(node, depth + 1, path, group);
            rows.append(group);
            return;
        }
        flattenChildren(node, depth + 1, path, rows);
    }
};

template <typename Node>
void flattenTree(const Progress &progress, Node *node, TreeColumns &columns, TreeRows &rows, bool arraysAsRows,
                 double progressStart, double progressSpan)
{
    Flattener<Node> flattener{
        progress, columns, arraysAsRows, progressStart, progressSpan, std::max<qint64>(1, TreeNode::treeNodeCount)};
    const TreeNode *parent = node->parent();
    flattener.flatten(node, node->depth(), parent ? jsonPathText(parent) : QString(), rows);
}

// Flattens the object of one tree root into rows that start as one empty row.
// The root's nodes go as their values reach the rows.
void flattenRoot(const Progress &progress, TreeNode *root, TreeColumns &columns, TreeRows &out, bool arraysAsRows,
                 double start, double span)
{
    TreeRows rows;
    rows.append(QStringList());
    flattenTree(progress, root, columns, rows, arraysAsRows, start, span);
    out.append(rows);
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
            return false;
        }
        std::unique_ptr<TreeNode> root(new TreeNode(nullptr, QString(), QString(), -1));
        jsonToTree(document.object(), QString(), root.get(), options, names);
        flattenRoot(progress, root.get(), columns, rows, options.arraysAsRows, double(i) / n, 1.0 / n);
        anyRead = true;
    }
    return anyRead;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where each element of a top-level array lies in the text, found by a light scan that follows
// strings and brackets: true with the elements' offsets and lengths when the text is one array
// and nothing after it. The scan does not check the elements; a text it takes for an array may
// still be malformed, which parsing them tells.
bool arrayElements(const QByteArray &utf8, std::vector<std::pair<int, int>> &elements)
{
    constexpr int maxDepth = 1024;
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    const char *p = begin;
    auto skipSpace = [&]() {
        while (p < end && isJsonSpace(*p))
            ++p;
    };
    // Past the string whose opening quote p is at; false when it does not end. A quote ends it
    // unless an odd run of backslashes leads up to it.
    auto skipString = [&]() {
        ++p;
        while (true) {
            const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
            if (!quote)
                return false;
            const char *run = quote;
            while (run > p && run[-1] == '\\')
                --run;
            p = quote + 1;
            if ((quote - run) % 2 == 0)
                return true;
        }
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
    if (!arrayElements(utf8, elements) || elements.size() < 2)
        return false;
    const int n = int(elements.size());
    std::unique_ptr<TreeNode> root(new TreeNode(nullptr, QString(), QString(), -1));
    // Each element parsed as an array of one, nested exactly as deep as in the document.
    QByteArray one;
    for (int i = 0; i < n; ++i) {
        one.resize(0);
        one.append('[');
        one.append(utf8.constData() + elements[size_t(i)].first, elements[size_t(i)].second);
        one.append(']');
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(one, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
            columns = TreeColumns();
            rows.clear();
            return false;
        }
        std::unique_ptr<TreeNode> elementRoot(new TreeNode(root.get(), QString(), QString(), -1));
        jsonToTree(document.array().at(0), QString(), elementRoot.get(), options, names);
        flattenRoot(progress, elementRoot.get(), columns, rows, options.arraysAsRows, double(i) / n, 1.0 / n);
    }
    utf8 = QByteArray();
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
        new TreeNode(parent, nodeName, cleaned(scalarText(value), options), int(value.type()));
        return;
    case QJsonValue::Array: {
        auto *node = new TreeNode(parent, nodeName, QString(), QJsonValue::Array);
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            // Cleaning leaves digits as they are.
            const QString childName = options.arraysAsRows ? QString()
                                      : i < StaticTexts::numberLimit ? StaticTexts::number(i)
                                                               : cleaned(QString::number(i), options);
            jsonToTree(array.at(i), childName, node, options, names);
        }
        return;
    }
    case QJsonValue::Object: {
        auto *node = new TreeNode(parent, nodeName, QString(), QJsonValue::Object);
        const QJsonObject object = value.toObject();
        // Plain values first, then objects, then arrays: a record's plain values must be in its
        // row before its arrays copy that row.
        for (int pass = 0; pass < 3; ++pass) {
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                const QJsonValue member = it.value();
                const int memberPass = member.isObject() ? 1 : member.isArray() ? 2 : 0;
                if (memberPass != pass)
                    continue;
                QString key = it.key();
                key.replace(QLatin1Char('.'), QLatin1Char('-'));
                jsonToTree(member, cleaned(key, options), node, options, names);
            }
        }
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
    if (readArrayByElements(utf8, options, columns, rows, progress, names))
        return true;
    TreeNode::treeNodeCount = 0;
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        // The document holds all it needs: the bytes go before its trees and rows are made.
        utf8 = QByteArray();
        if (document.isArray()) {
            QJsonArray array = document.array();
            const int n = array.size();
            std::unique_ptr<TreeNode> root(new TreeNode(nullptr, QString(), QString(), -1));
            for (int i = 0; i < n; ++i) {
                // Each element's tree goes as soon as it is flattened: memory follows the
                // largest element, not the document.
                std::unique_ptr<TreeNode> elementRoot(new TreeNode(root.get(), QString(), QString(), -1));
                jsonToTree(array.at(i), QString(), elementRoot.get(), options, names);
                // The last tree holds what is left of the document, which goes before the
                // columns and rows of that tree are made.
                if (i == n - 1) {
                    array = QJsonArray();
                    document = QJsonDocument();
                }
                flattenRoot(progress, elementRoot.get(), columns, rows, options.arraysAsRows, double(i) / n,
                            1.0 / n);
            }
            return true;
        }
        if (document.isObject()) {
            std::unique_ptr<TreeNode> root(new TreeNode(nullptr, QString(), QString(), -1));
            jsonToTree(document.object(), QString(), root.get(), options, names);
            document = QJsonDocument();
            flattenRoot(progress, root.get(), columns, rows, options.arraysAsRows, 0.0, 1.0);
            return true;
        }
        error = QStringLiteral("Array or object expected at top-level in JSON");
        return false;
    }
    if (parseError.error == QJsonParseError::GarbageAtEnd || parseError.error == QJsonParseError::IllegalValue) {
        QString text = QString::fromUtf8(utf8);
        utf8 = QByteArray();
        return readLines(std::move(text), options, columns, rows, error, progress, names);
    }
    error = QStringLiteral("Error parsing JSON: %1").arg(parseError.errorString());
    if (parseError.offset > 0)
        error += QStringLiteral(" at offset %1").arg(parseError.offset);
    error += QLatin1Char('.');
    return false;
}

} // namespace JsonReader
