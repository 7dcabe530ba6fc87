// The texts every item produces: kind names, size texts, log lines, tooltips and summaries.
#include "graph/Node.h"

#include "data/Conversion.h"
#include "data/SystemInfo.h"
#include "data/TextHelpers.h"
#include "graph/GraphHelpers.h"

#include <QFileInfo>
#include <QLocale>


namespace {

// Escaping comes first; done the other way round, the line break tags would be escaped as well and
// show up as text.
QString escapeValue(const QString &value)
{
    QString escaped = value.toHtmlEscaped();
    escaped.replace(QLatin1String("\n"), QLatin1String("<br>"));
    return escaped;
}

// Zero takes the plural: "0 rows".
QString plural(qint64 count, const char *one, const char *many)
{
    return QString::fromLatin1(count == 1 ? one : many);
}

QString sizePattern(const QString &columns, qint64 columnCount, const QString &rows, qint64 rowCount)
{
    return QStringLiteral("%1 %2 x %3 %4")
        .arg(columns, plural(columnCount, "col", "cols"), rows, plural(rowCount, "row", "rows"));
}

} // namespace

// The ampersand marks the first letter as the keyboard shortcut in Qt menus and buttons. An
// unknown type gives an empty string, without an ampersand.
QString nodeTypeName(int type, bool withAccelerator)
{
    QString name;
    switch (type) {
    case Node::InputType: name = QStringLiteral("Input"); break;
    case Node::TransformType: name = QStringLiteral("Transform"); break;
    case Node::OutputType: name = QStringLiteral("Output"); break;
    case Node::NoteType: name = QStringLiteral("Note"); break;
    case Node::ChartType: name = QStringLiteral("Chart"); break;
    default: return QString();
    }
    return withAccelerator ? QLatin1Char('&') + name : name;
}

QString shortNumber(qint64 n, int base)
{
    // The powers are 32-bit ints on purpose: base 1000 cubed still fits.
    const int b = base;
    const int b2 = b * b;
    const int b3 = b2 * b;
    const QLocale locale;
    QString number;
    QString suffix;
    if (n >= b3) {
        number = locale.toString(double(n) / b3, 'f', 1);
        suffix = QStringLiteral("g");
    } else if (n >= b2) {
        number = locale.toString(double(n) / b2, 'f', 1);
        suffix = QStringLiteral("m");
    } else if (n >= b) {
        number = locale.toString(double(n) / b, 'f', 1);
        suffix = QStringLiteral("k");
    } else {
        number = locale.toString(n);
    }
    const QString point = locale.decimalPoint();
    const int pointAt = number.indexOf(point);
    // Keeps the number short. With base 1000, 12345 gives "12.3k", while 123456 gives "123.5",
    // which is longer than four characters and is cut, not rounded, to "123k". A lone zero decimal
    // goes too: 2000 gives "2k" rather than "2.0k".
    if (pointAt >= 0 && number.size() > 4)
        number.truncate(pointAt);
    else if (number.endsWith(point + QLatin1Char('0')))
        number.chop(point.size() + 1);
    return number + suffix;
}

// With escape off, the value has to be finished HTML, since it is inserted as it stands. The red
// span is added after escaping so that it survives as markup.
SummaryRow summaryEntry(const QString &label, const QString &value, bool red, bool escape)
{
    QString html = escape ? escapeValue(value) : value;
    if (red)
        html = QStringLiteral("<span style=\"color: red;\">%1</span>").arg(html);
    return {label, html};
}

QString Node::typeName() const
{
    return nodeTypeName(type(), false);
}

QString Node::sizeText() const
{
    const qint64 columns = columnCount();
    const qint64 rows = rowCount();
    return sizePattern(formatInteger(columns, true), columns, formatInteger(rows, true), rows);
}

// A preview shows the fixed size "100 cols x 100k rows" instead of its real counts.
QString Node::shortSizeText() const
{
    const qint64 columns = m_preview ? 100 : columnCount();
    const qint64 rows = m_preview ? 100000 : rowCount();
    return sizePattern(shortNumber(columns, 1000), columns, shortNumber(rows, 1000), rows);
}

QString Node::sizeTextCopy() const
{
    return sizeText();
}

QString Node::processedLogLine() const
{
    // All seven texts go in through one arg call, so a name containing "%2" is printed as it is.
    QString line = QStringLiteral("  Processed %1 '%2' Id=%3 (%4) in %5 [%6], %7")
                       .arg(typeName(), displayName(), QString::number(id()), shortSizeText(),
                            formatSeconds(processingTime()), statusDetail(), nodeStatusName(status()));
    if (hasWarnings())
        line += QStringLiteral(" - has warnings");
    return line;
}

// The order matters: an error is reported before the check for columns, so a failed item without
// data still shows its own message instead of "No data".
QString Node::statusDetail() const
{
    if (type() == NoteType)
        return QString();
    if (status() == NodeStatus::Error)
        return statusText();
    if (!dataset().hasColumns())
        return QStringLiteral("No data");
    return statusText();
}

// Ids the dataset does not know are dropped, and the rest are listed in dataset order rather than
// in the order given. The count covers every id found, repeated and unnamed ones included, while
// the names stop at maxNames: five columns with a limit of 2 give "5 columns (a,b,...)".
QString Node::columnSummary(const QList<ColumnId> &ids, int maxNames) const
{
    const Dataset &data = dataset();
    QList<int> indexes;
    for (const ColumnId &columnId : ids) {
        const int index = data.indexOfColumnId(columnId).value();
        if (index >= 0)
            indexes.append(index);
    }
    std::sort(indexes.begin(), indexes.end());
    QStringList names;
    for (int index : qAsConst(indexes)) {
        if (index >= data.columnCount())
            continue;
        const QString name = elideText(data.columnName(ColumnIndex(index)), 30, true);
        if (name.isEmpty())
            continue;
        // Tested only when another name is waiting, so the dots appear only if something is really
        // left out. A negative maxNames never matches and lists all names.
        if (names.size() == maxNames) {
            names.append(QStringLiteral("..."));
            break;
        }
        names.append(name);
    }
    QString result = QStringLiteral("%1 %2").arg(indexes.size()).arg(plural(indexes.size(), "column", "columns"));
    if (!names.isEmpty())
        result += QStringLiteral(" (%1)").arg(names.join(QLatin1Char(',')));
    return result;
}

// The size rows appear only once the item is processed; before that the summary holds just its
// identity and status.
SummaryRows Node::summaryHtml(bool brief) const
{
    SummaryRows rows;
    const QString idText = formatInteger(id(), false);
    const QString statusName = nodeStatusName(status());
    if (brief) {
        rows << summaryEntry(QStringLiteral("Name"), defaultName()) << summaryEntry(QStringLiteral("Id"), idText)
             << summaryEntry(QStringLiteral("Status"), statusName);
        if (isProcessed())
            rows << summaryEntry(QStringLiteral("Size"), sizeText());
        return rows;
    }
    rows << summaryEntry(QStringLiteral("Type"), typeName()) << summaryEntry(QStringLiteral("Name"), defaultName())
         << summaryEntry(QStringLiteral("Id"), idText) << summaryEntry(QStringLiteral("Status"), statusName);
    if (isProcessed()) {
        const qint64 columns = columnCount();
        const qint64 rowTotal = rowCount();
        rows << summaryEntry(QStringLiteral("Dataset columns"), formatInteger(columns, true))
             << summaryEntry(QStringLiteral("Dataset rows"), formatInteger(rowTotal, true))
             << summaryEntry(QStringLiteral("Dataset values"), formatInteger(columns * rowTotal, true));
    }
    return rows;
}

// The brief form carries the comment, warnings and info, cut to the length; the full form leaves
// them out and gives the time of the last run instead. The processing time goes into both, but
// only for an item that is up to date.
SummaryRows Node::messagesHtml(bool brief, bool wide) const
{
    SummaryRows rows;
    const int length = wide ? 128 : 64;
    if (brief) {
        if (!comment().isEmpty())
            rows << summaryEntry(QStringLiteral("Comment"), elideText(comment(), length, true).trimmed());
        if (isProcessed()) {
            if (hasWarnings())
                rows << summaryEntry(QStringLiteral("Warnings"),
                                     elideText(warningsText(true, QString()), length, true).trimmed(), true);
            if (hasInfo())
                rows << summaryEntry(QStringLiteral("Info"), elideText(infoText(true), length, true).trimmed());
        }
    } else if (status() == NodeStatus::UpToDate && lastProcessed().isValid()) {
        rows << summaryEntry(QStringLiteral("Last processed"), formatDateTime(lastProcessed()));
    }
    if (status() == NodeStatus::UpToDate)
        rows << summaryEntry(QStringLiteral("Processing time"), formatSeconds(processingTime()));
    return rows;
}

SummaryRows Node::fileInfoHtml(const QString &path, bool readable, bool writable) const
{
    SummaryRows rows;
    rows << summaryEntry(QStringLiteral("File location"), path);
    QFileInfo info(path);
    // Without caching, each question below asks the file system again, so a file that has just
    // been written shows its current size and times.
    info.setCaching(false);
    QString sizeText;
    QString created;
    QString modified;
    if (info.exists()) {
        if (readable)
            rows << summaryEntry(QStringLiteral("File readable"), info.isReadable() ? QStringLiteral("Yes") : QStringLiteral("No"));
        if (writable)
            rows << summaryEntry(QStringLiteral("File writable"), info.isWritable() ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Base 1024 here, unlike the row and column counts: 1536 bytes read "1.5k bytes".
        sizeText = QStringLiteral("%1 bytes").arg(shortNumber(info.size(), 1024));
        // Not every file system records a creation time; the text is then empty.
        created = QLocale().toString(info.birthTime(), QLocale::LongFormat);
        modified = QLocale().toString(info.lastModified(), QLocale::LongFormat);
    } else {
        sizeText = created = modified = QStringLiteral("File not found");
    }
    rows << summaryEntry(QStringLiteral("File size"), sizeText) << summaryEntry(QStringLiteral("File created"), created)
         << summaryEntry(QStringLiteral("File modified"), modified);
    return rows;
}

// Puts the summary, the item's own table and the messages, in that order, into one HTML table.
// Labels and values are wrapped first and then elided, each on its own.
QString Node::toolTipHtml(bool brief, bool wide, int wrapAt, int elideAt, int maxLength) const
{
    const SummaryRows rows = summaryHtml(brief) + infoTable(brief, wide) + messagesHtml(brief, wide);
    const QString td = QStringLiteral("td");
    const QString tr = QStringLiteral("tr");
    QString body;
    int total = 0;
    bool any = false;
    for (const SummaryRow &row : rows) {
        QString label = row.first.trimmed();
        if (!label.isEmpty() && label.at(0).isLetter())
            label[0] = label.at(0).toUpper();
        const QString labelCell = htmlElement(td, QStringLiteral("%1: ").arg(elideText(wrapText(label, wrapAt, false), elideAt, true)));
        const QString valueCell = htmlElement(td, elideText(wrapText(row.second, wrapAt, false), elideAt, true));
        // Counts the cell markup as well as the visible text, so maxLength limits the HTML rather
        // than what the reader sees.
        total += labelCell.size() + valueCell.size();
        any = true;
        // The first row that would pass the limit is replaced by a row of dots, and the rest are
        // dropped even if a shorter one would fit. A negative maxLength means no limit.
        if (maxLength < 0 || total <= maxLength) {
            body += htmlElement(tr, labelCell + valueCell);
        } else {
            const QString ellipsis = htmlElement(td, QStringLiteral("…"));
            body += htmlElement(tr, ellipsis + ellipsis);
            break;
        }
    }
    if (!any)
        return QString();
    return QStringLiteral("<table>") + body + QStringLiteral("</table>");
}
