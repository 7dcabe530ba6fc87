#include "graph/IONode.h"

#include "data/PathUtils.h"
#include "data/TextHelpers.h"
#include "graph/GraphHelpers.h"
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
    // JSON, XML, vCard and YAML carry their own structure; every other type, known or not, has
    // the header option.
    return m_fileType != 4 && m_fileType != 5 && m_fileType != 6 && m_fileType != 7;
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
    if (!data.hasColumns() || !data.hasHeader())
        return;
    // The names in order, each run of equal ones a repeated name: nothing is allocated per name,
    // and a table may have a million columns. The lines come in plain code-unit order.
    const QStringList &header = data.header();
    std::vector<const QString *> names;
    names.reserve(size_t(header.size()));
    for (const QString &name : header)
        names.push_back(&name);
    std::sort(names.begin(), names.end(), [](const QString *a, const QString *b) { return *a < *b; });
    QStringList lines;
    for (size_t i = 0; i < names.size();) {
        size_t end = i + 1;
        while (end < names.size() && *names[end] == *names[i])
            ++end;
        if (end - i > 1)
            lines.append(QStringLiteral("'%1' occurs %2 times").arg(*names[i]).arg(end - i));
        i = end;
    }
    if (lines.isEmpty())
        return;
    addWarning(QStringLiteral("Duplicate column header names:"));
    addWarnings(lines);
}
