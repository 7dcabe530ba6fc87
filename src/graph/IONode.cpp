#include "graph/IONode.h"

#include "data/PathUtils.h"
#include "data/StringPool.h"
#include "data/TextHelpers.h"
#include "graph/GraphHelpers.h"
#include "graph/GraphScene.h"
#include "settings/FileType.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace {

constexpr int CustomDelimiter = 8;

} // namespace

IONode::IONode(int medium, int id, int fileType, const QString &comment, const QString &alias, const QString &path,
               const QString &worksheet, int delimiter, QChar customDelimiter, const QString &encoding)
    : Node(id, comment, alias)
    , m_medium(medium)
    , m_fileType(fileType)
    , m_path(path)
    , m_worksheet(worksheet)
    , m_delimiter(delimiter)
    , m_customDelimiter(customDelimiter)
    , m_encoding(encoding)
{
}

bool IONode::isExcel() const
{
    return isExcelFileType(FileType(m_fileType));
}

bool IONode::isDelimitedText() const
{
    return m_fileType == 0;
}

bool IONode::isMarkupFormat() const
{
    return isMarkupFileType(FileType(m_fileType));
}

bool IONode::supportsHeader() const
{
    return fileTypeHasHeaderOption(FileType(m_fileType));
}

QString IONode::fileSuffix() const
{
    return fileSuffixLower(m_path);
}

QString IONode::displayPath(bool withSheet) const
{
    const QString native = QDir::toNativeSeparators(m_path);
    if (withSheet && isExcel())
        return appendBracketPart(native, m_worksheet);
    return native;
}

QString IONode::displayName() const
{
    if (isClipboard())
        return Node::displayName();
    return displayPath(true);
}

QVariantList IONode::properties() const
{
    QVariantList result = Node::properties();
    result << m_fileType << m_path << m_worksheet;
    if (m_delimiter == CustomDelimiter)
        result << QVariant(m_customDelimiter);
    else
        result << m_delimiter;
    result << m_encoding;
    return result;
}

void IONode::setPathAndSheet(const QString &path, const QString &worksheet)
{
    m_path = path;
    m_worksheet = worksheet;
}

void IONode::checkDuplicateHeaders()
{
    const Dataset &data = dataset();
    // One name repeats nothing (and may be a whole file of one value, not worth hashing).
    if (data.columnCount() < 2 || !data.hasHeader())
        return;
    // Each name is looked up in an open-addressing table, at most three quarters full, of the
    // first positions of the names: nothing is allocated per name, and a table may have a million
    // columns. A slot whose name was met again holds -(k + 2) instead, k the name's place among
    // the repeated ones, which alone keep a count.
    const QStringList &header = data.header();
    size_t slotCount = 16;
    while (slotCount * 3 < size_t(header.size()) * 4)
        slotCount *= 2;
    const size_t mask = slotCount - 1;
    std::vector<int> firstAt(slotCount, -1);
    // Beside each slot, the top byte of its name's hash: a probe compares two names only when
    // those agree, not on every step of a cluster (a byte a slot, where a name's text is a cache
    // miss away).
    std::vector<quint8> tagAt(slotCount, 0);
    struct Repeated
    {
        int first;
        int occurrences;
    };
    std::vector<Repeated> repeated;
    auto firstOf = [&](int held) { return held >= 0 ? held : repeated[size_t(-held - 2)].first; };
    for (int i = 0; i < header.size(); ++i) {
        const uint hash = StringPool::hash(header.at(i));
        const quint8 tag = quint8(hash >> 24);
        size_t slot = hash & mask;
        while (firstAt[slot] != -1 && (tagAt[slot] != tag || header.at(firstOf(firstAt[slot])) != header.at(i)))
            slot = (slot + 1) & mask;
        int &held = firstAt[slot];
        if (held == -1) {
            held = i;
            tagAt[slot] = tag;
        } else if (held >= 0) {
            repeated.push_back({held, 2});
            held = -int(repeated.size()) - 1;
        } else {
            ++repeated[size_t(-held - 2)].occurrences;
        }
    }
    // The lines in plain code-unit order of the names.
    std::sort(repeated.begin(), repeated.end(),
              [&header](const Repeated &a, const Repeated &b) { return header.at(a.first) < header.at(b.first); });
    QStringList lines;
    for (const Repeated &name : repeated)
        lines.append(QStringLiteral("'%1' occurs %2 times").arg(header.at(name.first)).arg(name.occurrences));
    if (lines.isEmpty())
        return;
    addWarning(QStringLiteral("Duplicate column header names:"));
    addWarnings(lines);
}

QHash<QString, QString> inputAliasLocations(const GraphScene *scene)
{
    QHash<QString, QString> locations;
    if (!scene)
        return locations;
    for (Node *node : scene->nodesOfType(Node::InputType)) {
        auto *input = qobject_cast<IONode *>(node);
        if (!input || !input->isFile() || input->alias().isEmpty() || locations.contains(input->alias()))
            continue;
        locations.insert(input->alias(), input->displayPath(true));
    }
    return locations;
}
