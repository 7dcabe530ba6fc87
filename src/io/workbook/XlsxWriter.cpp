// XlsxWriter: a workbook written back into its package: the workbook part, the styles, the shared
// strings and each changed sheet generated around what the reader kept, their elements in the
// order the format wants, and the file put in place once it is whole and on the disk.
#include "io/workbook/XlsxWriter.h"

#include "io/WriterBuffer.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsxParts.h"
#include "io/workbook/XlsxText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

using namespace XlsxParts;

namespace {

// The rank of each element name in the order given, from 1; -1 for a name not in it.
QHash<QString, int> ranksOf(std::initializer_list<const char *> names)
{
    // Ranks start at 1, so a name in the list always ranks above the -1 that the rank functions
    // give for an unknown one, and above the starting lastRank of 0 in orderChildren.
    QHash<QString, int> ranks;
    int i = 0;
    for (const char *n : names)
        ranks.insert(QString::fromLatin1(n), ++i);
    return ranks;
}

// Top-level element order of a worksheet; new elements go where the format wants them.
int worksheetRank(const QString &name)
{
    // The table is static, so it is built once, at the first call, and later lookups are plain
    // hash reads. Some ranks it gives are cols 5, sheetData 6, mergeCells 15, hyperlinks 19 and
    // pageMargins 21.
    static const QHash<QString, int> ranks =
        ranksOf({"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
                 "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
                 "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
                 "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
                 "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags",
                 "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects",
                 "controls", "webPublishItems", "tableParts", "extLst"});
    return ranks.value(name, -1);
}

// The same for the top-level children of the styles part; orderChildren takes it as its rank
// function. An unknown name gives -1 here too.
int stylesRank(const QString &name)
{
    static const QHash<QString, int> ranks =
        ranksOf({"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                 "tableStyles", "colors", "extLst"});
    return ranks.value(name, -1);
}

// The same for the workbook part. It matters only when the kept part has no sheets element, since
// an existing one is replaced in its old place.
int workbookRank(const QString &name)
{
    static const QHash<QString, int> ranks =
        ranksOf({"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
                 "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
                 "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
                 "fileRecoveryPr", "webPublishObjects", "extLst"});
    return ranks.value(name, -1);
}

// Gives a part one fixed XML declaration. The kept declaration is cut off first, since it can name
// another encoding while the callers write the result as UTF-8, and a second declaration would
// make the part malformed. A head that comes without a declaration gets one.
QString normalizedHead(const QString &head)
{
    QString rest = head;
    if (rest.startsWith(QLatin1String("<?xml"))) {
        const int end = rest.indexOf(QLatin1String("?>"));
        if (end >= 0)
            rest = rest.mid(end + 2);
    }
    // The blanks between the old declaration and the root go as well, so the root tag follows
    // directly on whatever XmlDeclaration ends with.
    int blanks = 0;
    while (blanks < rest.size() && rest.at(blanks).isSpace())
        ++blanks;
    return QString::fromLatin1(XmlDeclaration) + rest.mid(blanks);
}

// Where each child goes: the old children in their order, the regenerated ones in their old place
// or, when new, before the first child the format wants after them.
QVector<QPair<QString, int>> orderChildren(const QStringList &original, const QStringList &generated,
                                           int (*rank)(const QString &))
{
    // Each entry: the name, and the index of the raw original child or -1 for a regenerated one.
    QVector<QPair<QString, int>> result;
    QSet<QString> placed;
    // Only names the caller really generates may be passed. An old child whose name is in this set
    // loses its raw bytes to the regenerated element.
    const QSet<QString> generatedSet(generated.begin(), generated.end());
    for (int i = 0; i < original.size(); ++i) {
        const QString &name = original.at(i);
        if (generatedSet.contains(name)) {
            // The first old child of a regenerated name marks the place. Further children of the
            // same name are dropped, because the regenerated element stands for all of them.
            if (!placed.contains(name)) {
                placed.insert(name);
                result.append({name, -1});
            }
            continue;
        }
        result.append({name, i});
    }
    for (const QString &name : generated) {
        if (placed.contains(name))
            continue;
        // Example for a sheet: the old children are sheetData (6) and pageMargins (21), and
        // mergeCells (15) is new. 6 is not above 15 but 21 is, so mergeCells goes in at index 1,
        // between the two. With no higher rank found it goes to the end.
        const int myRank = rank(name);
        int insertAt = result.size();
        int lastRank = 0;
        for (int i = 0; i < result.size(); ++i) {
            const int r = rank(result.at(i).first);
            // A child the table does not know takes the rank of the known one before it, so it
            // stays attached to that neighbour and a new element is not pushed between them. At
            // the very start this rank is 0, and new elements then go after it.
            const int effective = r < 0 ? lastRank : r;
            lastRank = effective;
            if (effective > myRank) {
                insertAt = i;
                break;
            }
        }
        result.insert(insertAt, {name, -1});
    }
    return result;
}

} // namespace

// The book is taken from the package at construction, so the package must already hold its
// workbook when a writer is made for it.
XlsxWriter::XlsxWriter(XlsxPackage &package)
    : m_package(package)
    , m_book(package.m_book)
{
}

// Writes one font entry of the styles part. The prefix p has to carry its own colon, as it is put
// straight before the element names. Optional elements are left out when the font has no value for
// them; the size is written in every case.
QByteArray XlsxWriter::fontElement(const WorkbookFont &font, const QString &p)
{
    QByteArray out;
    out += '<' + p.toUtf8() + "font>";
    if (font.bold())
        out += '<' + p.toUtf8() + "b/>";
    if (font.italic())
        out += '<' + p.toUtf8() + "i/>";
    if (font.strikeOut())
        out += '<' + p.toUtf8() + "strike/>";
    if (font.underline())
        out += '<' + p.toUtf8() + "u/>";
    out += '<' + p.toUtf8() + "sz val=\"";
    XlsxText::appendDouble(out, font.size());
    out += "\"/>";
    // A font can carry a colour in several forms but only one is written: an indexed colour wins
    // over an RGB one, and that over a theme colour. Index and theme are tested with >= 0 because
    // 0 is a valid value for both.
    if (font.colorIndex() >= 0) {
        out += '<' + p.toUtf8() + "color indexed=\"";
        XlsxText::appendInt(out, font.colorIndex());
        out += "\"/>";
    } else if (!font.colorRgb().isEmpty()) {
        out += '<' + p.toUtf8() + "color";
        appendAttr(out, "rgb", font.colorRgb());
        out += "/>";
    } else if (font.colorTheme() >= 0) {
        out += '<' + p.toUtf8() + "color theme=\"";
        XlsxText::appendInt(out, font.colorTheme());
        out += '"';
        // A tint goes only with a theme colour, and 0 means no change, so it is left out.
        if (font.colorTint() != 0.0) {
            out += " tint=\"";
            XlsxText::appendDouble(out, font.colorTint());
            out += '"';
        }
        out += "/>";
    }
    // A font read without a name keeps to the one the reader of the file gives it.
    if (!font.name().isEmpty()) {
        out += '<' + p.toUtf8() + "name";
        appendAttr(out, "val", font.name());
        out += "/>";
    }
    if (font.family() > 0) {
        out += '<' + p.toUtf8() + "family val=\"";
        XlsxText::appendInt(out, font.family());
        out += "\"/>";
    }
    if (!font.scheme().isEmpty()) {
        out += '<' + p.toUtf8() + "scheme";
        appendAttr(out, "val", font.scheme());
        out += "/>";
    }
    out += "</" + p.toUtf8() + "font>";
    return out;
}

// Builds a key from what an xf entry holds besides its font and number format: fill, border,
// alignment, protection and the style xf id. Two formats with equal keys are the same in these
// parts. Using the first fill and border for missing ones matches writeStyles, where an empty fill
// or border gets index 0.
QByteArray XlsxWriter::xfForm(const XlsxPackage &package, const WorkbookFormat &format)
{
    // A format without a fill or border of its own is written with the book's first.
    const QString fill = format.fillXml().isEmpty() ? package.m_fills.value(0) : format.fillXml();
    const QString border = format.borderXml().isEmpty() ? package.m_borders.value(0) : format.borderXml();
    QByteArray form = fill.toUtf8();
    // The NUL byte keeps the five parts apart. XML text cannot hold it, so text that moves from
    // the end of one part to the start of the next cannot yield the same key.
    for (const QString &part : {border, format.alignmentXml(), format.protectionXml()}) {
        form += '\0';
        form += part.toUtf8();
    }
    form += '\0';
    form += QByteArray::number(format.styleXfId());
    return form;
}

// Rebuilds only the sheets element, in the order of the book's sheet list, and puts it among the
// kept children. It relies on each entry already having its relId and sheetId, so save calls it
// after new sheets have been registered.
QByteArray XlsxWriter::writeWorkbookXml() const
{
    const QString &p = m_package.m_workbookXml.prefix;
    // Each sheet element uses r:id, so the prefix r has to be bound. When the kept root does not
    // bind it in exactly this form, the sheets element declares it itself.
    const bool declaresR = m_package.m_workbookXml.head.contains(QLatin1String("xmlns:r=\"") + QLatin1String(RelNs));
    QByteArray sheets = '<' + p.toUtf8() + "sheets";
    if (!declaresR)
        appendAttr(sheets, "xmlns:r", QString::fromLatin1(RelNs));
    sheets += '>';
    for (const Workbook::SheetEntry &entry : m_book->m_sheets) {
        sheets += '<' + p.toUtf8() + "sheet";
        appendAttr(sheets, "name", entry.name);
        appendAttr(sheets, "sheetId", QString::number(entry.sheetId));
        if (entry.hidden)
            sheets += " state=\"hidden\"";
        appendAttr(sheets, "r:id", entry.relId);
        sheets += "/>";
    }
    sheets += "</" + p.toUtf8() + "sheets>";

    QStringList names;
    for (const Child &child : m_package.m_workbookXml.children)
        names.append(child.name);
    QByteArray out = normalizedHead(m_package.m_workbookXml.head).toUtf8();
    // An index below 0 marks the regenerated element, and sheets is the only one here. Any other
    // index points at a kept child, whose raw bytes go out untouched.
    for (const auto &child : orderChildren(names, {QStringLiteral("sheets")}, workbookRank))
        out += child.second < 0 ? sheets : m_package.m_workbookXml.children.at(child.second).raw;
    out += m_package.m_workbookXml.tail.toUtf8();
    return out;
}

// Builds cellXfs first, because walking the formats is what collects the number formats in use and
// appends new fills and borders to the package's lists. Those lists are turned into XML only
// afterwards; the other way round, an xf could point past the end of the written fills or borders.
// The method therefore changes m_fills and m_borders.
QByteArray XlsxWriter::writeStyles()
{
    const QString p = m_package.m_stylesXml.prefix;
    const QByteArray pb = p.toUtf8();
    // Number formats: keep the ids of loaded custom codes, give new codes free ids from 164.
    QHash<QString, int> codeIds = m_package.m_customNumberFormats;
    QSet<int> usedIds;
    for (int id : qAsConst(codeIds))
        usedIds.insert(id);
    int nextId = 164;
    QVector<QPair<int, QString>> numberFormats;
    QSet<QString> listed;
    // Returns the id of a code and gives out a new one at its first use. Example: with 164 and 166
    // loaded, the first new code gets 165 and the second 167, since nextId steps over used ids.
    // The new pair goes into codeIds, so formats that share a code share its id.
    auto idFor = [&](const QString &code) {
        auto it = codeIds.constFind(code);
        if (it != codeIds.constEnd())
            return *it;
        while (usedIds.contains(nextId))
            ++nextId;
        usedIds.insert(nextId);
        codeIds.insert(code, nextId);
        return nextId;
    };
    // Loaded codes are all listed again under their old ids, even when no format of the book uses
    // them, since kept parts of the styles such as dxfs or cellStyleXfs may refer to them.
    for (auto it = m_package.m_customNumberFormats.constBegin(); it != m_package.m_customNumberFormats.constEnd(); ++it) {
        numberFormats.append({it.value(), it.key()});
        listed.insert(it.key());
    }
    QHash<QString, int> fillIndex, borderIndex;
    for (int i = 0; i < m_package.m_fills.size(); ++i)
        fillIndex.insert(m_package.m_fills.at(i), i);
    for (int i = 0; i < m_package.m_borders.size(); ++i)
        borderIndex.insert(m_package.m_borders.at(i), i);
    // Finds a piece of XML in the list or appends it, and returns its place. Empty XML means index
    // 0, the first fill or border. List and index change together; a list entry missing from the
    // index would be appended a second time.
    auto indexIn = [](QStringList &list, QHash<QString, int> &index, const QString &xml) {
        if (xml.isEmpty())
            return 0;
        auto it = index.constFind(xml);
        if (it != index.constEnd())
            return *it;
        list.append(xml);
        index.insert(xml, list.size() - 1);
        return list.size() - 1;
    };

    QByteArray xfs = '<' + pb + "cellXfs count=\"";
    // The entries are written in the order of m_formats, one for each format, because cells, rows
    // and columns store their style as a place in that list. Skipping or merging an entry would
    // shift the style of every later one.
    XlsxText::appendInt(xfs, qint64(m_book->m_formats.size()));
    xfs += "\">";
    for (const auto &format : m_book->m_formats) {
        int numFmtId = format->numberFormatId();
        // A format with a code of its own gets its id from the code. Only without a code does the
        // stored id count.
        if (!format->numberFormatCode().isEmpty()) {
            numFmtId = idFor(format->numberFormatCode());
            // The listed set keeps a code from getting a second numFmt entry: loaded codes are in
            // it from the start, and a new code enters it at its first format.
            if (!listed.contains(format->numberFormatCode())) {
                listed.insert(format->numberFormatCode());
                numberFormats.append({numFmtId, format->numberFormatCode()});
            }
        }
        // A negative result of the lookup becomes 0, so the entry then refers to the first font
        // and not to an invalid index.
        const int fontId = std::max(0, m_book->fontIndex(format->font()));
        const int fillId = indexIn(m_package.m_fills, fillIndex, format->fillXml());
        const int borderId = indexIn(m_package.m_borders, borderIndex, format->borderXml());
        xfs += '<' + pb + "xf numFmtId=\"";
        XlsxText::appendInt(xfs, numFmtId);
        xfs += "\" fontId=\"";
        XlsxText::appendInt(xfs, fontId);
        xfs += "\" fillId=\"";
        XlsxText::appendInt(xfs, fillId);
        xfs += "\" borderId=\"";
        XlsxText::appendInt(xfs, borderId);
        xfs += "\" xfId=\"";
        XlsxText::appendInt(xfs, format->styleXfId());
        xfs += '"';
        // Index 0 is the default of each list, so the apply flags are set only for values that
        // differ from it.
        if (numFmtId != 0)
            xfs += " applyNumberFormat=\"1\"";
        if (fontId != 0)
            xfs += " applyFont=\"1\"";
        if (fillId != 0)
            xfs += " applyFill=\"1\"";
        if (borderId != 0)
            xfs += " applyBorder=\"1\"";
        if (!format->alignmentXml().isEmpty())
            xfs += " applyAlignment=\"1\"";
        if (!format->protectionXml().isEmpty())
            xfs += " applyProtection=\"1\"";
        if (format->alignmentXml().isEmpty() && format->protectionXml().isEmpty()) {
            xfs += "/>";
        } else {
            xfs += '>' + format->alignmentXml().toUtf8() + format->protectionXml().toUtf8() + "</" + pb + "xf>";
        }
    }
    xfs += "</" + pb + "cellXfs>";

    // Holds the finished elements by name. What is not in here at the end keeps its old bytes from
    // the package.
    QHash<QString, QByteArray> generated;
    if (!numberFormats.isEmpty()) {
        QByteArray nf = '<' + pb + "numFmts count=\"";
        XlsxText::appendInt(nf, numberFormats.size());
        nf += "\">";
        for (const auto &f : qAsConst(numberFormats)) {
            nf += '<' + pb + "numFmt numFmtId=\"";
            XlsxText::appendInt(nf, f.first);
            nf += '"';
            appendAttr(nf, "formatCode", f.second);
            nf += "/>";
        }
        nf += "</" + pb + "numFmts>";
        generated.insert(QStringLiteral("numFmts"), nf);
    }
    QByteArray fonts = '<' + pb + "fonts count=\"";
    XlsxText::appendInt(fonts, qint64(m_book->m_fonts.size()));
    fonts += "\">";
    for (const auto &font : m_book->m_fonts)
        fonts += fontElement(*font, p);
    fonts += "</" + pb + "fonts>";
    generated.insert(QStringLiteral("fonts"), fonts);
    // The items are complete elements already, kept as text, so they are joined without escaping.
    auto listXml = [&](const char *name, const QStringList &items) {
        QByteArray out = '<' + pb + name + " count=\"";
        XlsxText::appendInt(out, items.size());
        out += "\">";
        for (const QString &item : items)
            out += item.toUtf8();
        out += "</" + pb + name + '>';
        return out;
    };
    generated.insert(QStringLiteral("fills"), listXml("fills", m_package.m_fills));
    generated.insert(QStringLiteral("borders"), listXml("borders", m_package.m_borders));
    generated.insert(QStringLiteral("cellXfs"), xfs);

    QStringList names;
    for (const Child &child : qAsConst(m_package.m_stylesXml.children))
        names.append(child.name);
    // The xf entries above refer to style formats through xfId, so a part without cellStyleXfs
    // gets one plain entry for id 0. An existing list is left as it is.
    if (!names.contains(QLatin1String("cellStyleXfs")))
        generated.insert(QStringLiteral("cellStyleXfs"),
                         '<' + pb + "cellStyleXfs count=\"1\"><" + pb + "xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></" + pb + "cellStyleXfs>");
    if (!names.contains(QLatin1String("cellStyles")))
        generated.insert(QStringLiteral("cellStyles"),
                         '<' + pb + "cellStyles count=\"1\"><" + pb + "cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></" + pb + "cellStyles>");
    QStringList order = {QStringLiteral("numFmts"), QStringLiteral("fonts"), QStringLiteral("fills"),
                         QStringLiteral("borders"), QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"),
                         QStringLiteral("cellStyles")};
    // Names without generated XML must leave the list: orderChildren would drop the old child of
    // that name and generated.value would put nothing in its place. An existing cellStyleXfs, for
    // example, would vanish. The loop runs backwards so that removing an entry does not shift
    // those still to be checked.
    for (int i = order.size() - 1; i >= 0; --i) {
        if (!generated.contains(order.at(i)))
            order.removeAt(i);
    }
    QString head = m_package.m_stylesXml.head;
    QString tail = m_package.m_stylesXml.tail;
    // An empty head means the package has no styles part yet, so a bare root with the main
    // namespace is used.
    if (head.isEmpty()) {
        head = QStringLiteral("<styleSheet xmlns=\"%1\">").arg(QLatin1String(MainNs));
        tail = QStringLiteral("</styleSheet>");
    }
    QByteArray out = normalizedHead(head).toUtf8();
    for (const auto &child : orderChildren(names, order, stylesRank))
        out += child.second < 0 ? generated.value(child.first) : m_package.m_stylesXml.children.at(child.second).raw;
    out += tail.toUtf8();
    return out;
}

// The order of the entries is fixed: a text cell stores the index of its string in m_texts, and
// writeSheet writes that number as the cell's value. Entry i of the table must therefore be text i
// of the book.
QByteArray XlsxWriter::writeSharedStrings()
{
    const std::vector<QString> &texts = m_book->m_texts;
    QByteArray out;
    QString prefix;
    int from = 0;
    if (!m_package.m_sharedStringsPart.isEmpty() && m_package.hasEntry(m_package.m_sharedStringsPart) && m_package.m_loadedTextCount > 0) {
        // Keep the loaded entries as they were (rich text included); add the new ones at the end.
        QString xml;
        if (m_package.readXml(m_package.m_sharedStringsPart, &xml)) {
            const int close = xml.lastIndexOf(QLatin1String("</"));
            const int rootStart = xml.indexOf(QRegularExpression(QStringLiteral("<[A-Za-z_][\\w.-]*:?sst[\\s>]")));
            const int rootEnd = rootStart < 0 ? -1 : xml.indexOf(QLatin1Char('>'), rootStart);
            if (close > 0 && rootStart >= 0 && rootEnd > rootStart && rootEnd < close) {
                QString root = xml.mid(rootStart, rootEnd - rootStart + 1);
                const QStringRef tag = QStringRef(&root).mid(1);
                // The prefix is kept with its colon. For a root named x:sst the colon is at
                // position 2 of the root text, and the first two characters after the opening
                // bracket are the x and the colon. The colon test compares positions because a
                // colon after the root's name belongs to an attribute such as xmlns:r.
                const int colon = root.indexOf(QLatin1Char(':'));
                if (colon > 0 && colon < root.indexOf(QLatin1String("sst")))
                    prefix = tag.left(colon).toString();
                root.replace(QRegularExpression(QStringLiteral("\\s(count|uniqueCount)=\"[^\"]*\"")), QString());
                root.insert(root.size() - (root.endsWith(QLatin1String("/>")) ? 2 : 1),
                            QStringLiteral(" count=\"%1\" uniqueCount=\"%1\"").arg(texts.size()));
                if (root.endsWith(QLatin1String("/>"))) {
                    root.chop(2);
                    root += QLatin1Char('>');
                    out = normalizedHead(xml.left(rootStart) + root).toUtf8();
                } else {
                    out = normalizedHead(xml.left(rootStart) + root).toUtf8() + xml.mid(rootEnd + 1, close - rootEnd - 1).toUtf8();
                }
                from = m_package.m_loadedTextCount;
            }
        }
    }
    const QByteArray pb = prefix.toUtf8();
    // from is still 0 when no loaded entries were carried over. The table is then started afresh
    // without a prefix, and the loop below writes every text of the book.
    if (from == 0) {
        out = XmlDeclaration;
        out += "<sst xmlns=\"";
        out += MainNs;
        out += "\" count=\"";
        XlsxText::appendInt(out, qint64(texts.size()));
        out += "\" uniqueCount=\"";
        XlsxText::appendInt(out, qint64(texts.size()));
        out += "\">";
    }
    for (size_t i = size_t(from); i < texts.size(); ++i) {
        const QString &text = texts[i];
        out += '<' + pb + "si><" + pb + 't';
        // An XML consumer may trim or fold blanks at the ends of a text unless the element asks
        // for them to be preserved.
        if (XlsxText::needsSpacePreserved(text))
            out += " xml:space=\"preserve\"";
        out += '>';
        XlsxText::appendEscaped(out, text);
        out += "</" + pb + "t></" + pb + "si>";
    }
    out += "</" + pb + "sst>";
    return out;
}

// Returns the whole sheet part as bytes: the elements the Worksheet models are made anew and the
// other kept children are copied raw. rels is both input and output: its hyperlink relationships
// are replaced by those of the present links, so the caller must write the relationships after
// this call.
QByteArray XlsxWriter::writeSheet(Worksheet *sheet, const QString &partName, QVector<Relationship> *rels)
{
    SplitXml split = m_package.m_sheetXml.value(partName);
    // A sheet that has no kept XML starts from a minimal skeleton. Its two children are ordinary
    // kept ones, so orderChildren places the generated elements around them.
    if (split.head.isEmpty()) {
        split.head = QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">").arg(QLatin1String(MainNs), QLatin1String(RelNs));
        split.tail = QStringLiteral("</worksheet>");
        split.children = {{QStringLiteral("sheetFormatPr"), QByteArrayLiteral("<sheetFormatPr defaultRowHeight=\"15\"/>")},
                          {QStringLiteral("pageMargins"),
                           QByteArrayLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>")}};
    }
    const QByteArray pb = split.prefix.toUtf8();
    QHash<QString, QByteArray> generated;

    QByteArray dimension = '<' + pb + "dimension ref=\"";
    // The end row and column are exclusive, hence the - 1. An empty sheet has an end row of 0 and
    // gets A1.
    if (sheet->endRow() > 0)
        dimension += XlsxText::rangeRef(sheet->firstUsedRow(), sheet->firstUsedColumn(), sheet->endRow() - 1,
                                        sheet->endColumn() - 1).toLatin1();
    else
        dimension += "A1";
    dimension += "\"/>";
    generated.insert(QStringLiteral("dimension"), dimension);

    if (!sheet->m_columns.isEmpty()) {
        QByteArray cols = '<' + pb + "cols>";
        for (const Worksheet::ColumnLayout &c : qAsConst(sheet->m_columns)) {
            cols += '<' + pb + "col min=\"";
            // Columns are held 0-based and written 1-based, both ends inclusive: a layout from 0
            // to 2 becomes min 1, max 3.
            XlsxText::appendInt(cols, c.first + 1);
            cols += "\" max=\"";
            XlsxText::appendInt(cols, c.last + 1);
            cols += "\" width=\"";
            // A negative width means the column has none of its own. The sheet's default is then
            // written without customWidth, so that it does not count as set by hand.
            XlsxText::appendDouble(cols, c.width >= 0.0 ? c.width : sheet->m_defaultColumnWidth);
            cols += '"';
            if (c.width >= 0.0)
                cols += " customWidth=\"1\"";
            if (c.hidden)
                cols += " hidden=\"1\"";
            if (c.format) {
                cols += " style=\"";
                XlsxText::appendInt(cols, c.format);
                cols += '"';
            }
            cols += "/>";
        }
        cols += "</" + pb + "cols>";
        generated.insert(QStringLiteral("cols"), cols);
    }

    if (!sheet->m_merges.isEmpty()) {
        QByteArray merges = '<' + pb + "mergeCells count=\"";
        XlsxText::appendInt(merges, sheet->m_merges.size());
        merges += "\">";
        for (const Worksheet::Range &m : qAsConst(sheet->m_merges)) {
            merges += '<' + pb + "mergeCell ref=\"";
            merges += XlsxText::rangeRef(m.firstRow, m.firstColumn, m.lastRow, m.lastColumn).toLatin1();
            merges += "\"/>";
        }
        merges += "</" + pb + "mergeCells>";
        generated.insert(QStringLiteral("mergeCells"), merges);
    }

    // Links to outside the workbook go through relationships; rebuild those, keep all others.
    for (int i = rels->size() - 1; i >= 0; --i) {
        // Running from the end keeps the remaining indexes valid while entries are removed.
        if (rels->at(i).type == QLatin1String(HyperlinkType))
            rels->remove(i);
    }
    if (!sheet->m_links.isEmpty()) {
        const bool declaresR = split.head.contains(QLatin1String("xmlns:r=\"") + QLatin1String(RelNs));
        QByteArray links = '<' + pb + "hyperlinks";
        if (!declaresR)
            appendAttr(links, "xmlns:r", QString::fromLatin1(RelNs));
        links += '>';
        // The ids taken are gathered once for all the links, not once per link.
        QSet<QString> takenIds = XlsxPackage::relIds(*rels);
        // Only a starting point for the search for a free id. After the removal above the count
        // may well name an id still in use, which is why the taken ids are passed along with it.
        int nextId = rels->size() + 1;
        for (const Worksheet::Link &link : qAsConst(sheet->m_links)) {
            links += '<' + pb + "hyperlink";
            appendAttr(links, "ref", XlsxText::rangeRef(link.range.firstRow, link.range.firstColumn,
                                                        link.range.lastRow, link.range.lastColumn));
            const QString location = link.location();
            const QString tooltip = link.tooltip();
            // An address that differs from the location needs a relationship to hold it, marked
            // external. When the two are equal the link is described by its location alone and
            // needs no id.
            if (link.address != location) {
                Relationship rel;
                rel.id = XlsxPackage::nextRelId(takenIds, nextId);
                rel.type = QString::fromLatin1(HyperlinkType);
                rel.target = link.address;
                rel.external = true;
                rels->append(rel);
                appendAttr(links, "r:id", rel.id);
            }
            if (!location.isEmpty())
                appendAttr(links, "location", location);
            if (!tooltip.isEmpty())
                appendAttr(links, "tooltip", tooltip);
            links += "/>";
        }
        links += "</" + pb + "hyperlinks>";
        generated.insert(QStringLiteral("hyperlinks"), links);
    }

    QStringList names;
    for (const Child &child : qAsConst(split.children))
        names.append(child.name);
    const QStringList order = {QStringLiteral("dimension"), QStringLiteral("cols"), QStringLiteral("sheetData"),
                               QStringLiteral("mergeCells"), QStringLiteral("hyperlinks")};
    QStringList present;
    for (const QString &name : order) {
        // sheetData has no entry in generated because it is written straight into the output
        // below. It is listed in every case, so its place is found even for a sheet without cells.
        if (name == QLatin1String("sheetData") || generated.contains(name))
            present.append(name);
    }

    QByteArray out;
    // About 28 bytes per cell is typical; reserving avoids repeated growth on big sheets.
    qint64 cellCount = 0;
    // Reserves 36 bytes for a cell, 24 for a row and 4096 for the rest. 1000 rows of 10 cells give
    // 360000 + 24000 + 4096 = 388096 bytes. The sum is done in 64 bits and capped at 1 GiB before
    // it is narrowed to int; the cap bounds only the reservation, and the array still grows past
    // it if needed.
    for (const Worksheet::Row &row : sheet->m_rows)
        cellCount += qint64(row.cells.size());
    out.reserve(int(std::min<qint64>(cellCount * 36 + qint64(sheet->m_rows.size()) * 24 + 4096, qint64(1) << 30)));
    out += normalizedHead(split.head).toUtf8();
    for (const auto &child : orderChildren(names, present, worksheetRank)) {
        if (child.second >= 0) {
            out += split.children.at(child.second).raw;
            continue;
        }
        if (child.first != QLatin1String("sheetData")) {
            out += generated.value(child.first);
            continue;
        }
        out += '<' + pb + "sheetData>";
        // The tags are put together once for the sheet, prefix included, so the cell loop only
        // copies bytes.
        const QByteArray rowOpen = '<' + pb + "row r=\"";
        const QByteArray rowClose = "</" + pb + "row>";
        const QByteArray cellOpen = '<' + pb + "c r=\"";
        const QByteArray cellBare = '<' + pb + "c";
        const QByteArray cellClose = "</" + pb + "c>";
        const QByteArray valueOpen = '<' + pb + "v>";
        const QByteArray valueClose = "</" + pb + "v>";
        // Upper bound for a cell without formula or error text. The prefix occurs up to four
        // times, in the cell's opening and closing tags and in those of its value. Anything added
        // to the output of a cell has to fit in here, as the raw writes below do not check bounds.
        const int perCell = 96 + 4 * pb.size();
        auto put = [](char *p, const QByteArray &text) {
            std::memcpy(p, text.constData(), size_t(text.size()));
            return p + text.size();
        };
        // Cells are written straight into the buffer: room for a row is made once, then filled.
        char *p = nullptr;
        // Grows the array and points p at the old end. The resize may move the storage, so any
        // pointer taken before it is void.
        auto reserveRoom = [&](qint64 bytes) {
            const int start = out.size();
            out.resize(int(std::min<qint64>(qint64(start) + bytes, qint64(INT_MAX - 64))));
            p = out.data() + start;
        };
        // Cuts the array back to the bytes really written. It must run before anything is appended
        // to out, or the unused room would end up in the file between the two.
        auto settle = [&]() { out.resize(int(p - out.constData())); };
        for (size_t r = 0; r < sheet->m_rows.size(); ++r) {
            const Worksheet::Row &row = sheet->m_rows[r];
            // Rows with nothing to tell are left out. This is allowed because each written row
            // carries its number.
            if (row.cells.empty() && !row.hasLayout && !row.format)
                continue;
            // The 1-based row number is formatted once and reused in the references of the row's
            // cells.
            char rowNumber[24];
            const int rowNumberSize = int(XlsxText::writeInt(rowNumber, qint64(r) + 1) - rowNumber);
            // 160 bytes cover the row's own tag with its attributes, and the prefix is counted
            // twice for its opening and closing tags.
            reserveRoom(160 + 2 * pb.size() + qint64(row.cells.size()) * perCell);
            p = put(p, rowOpen);
            std::memcpy(p, rowNumber, size_t(rowNumberSize));
            p += rowNumberSize;
            *p++ = '"';
            if (row.height >= 0.0) {
                std::memcpy(p, " ht=\"", 5);
                p = XlsxText::writeDouble(p + 5, row.height);
                std::memcpy(p, "\" customHeight=\"1\"", 18);
                p += 18;
            }
            if (row.hidden) {
                std::memcpy(p, " hidden=\"1\"", 11);
                p += 11;
            }
            if (row.format) {
                std::memcpy(p, " s=\"", 4);
                p = XlsxText::writeInt(p + 4, row.format);
                std::memcpy(p, "\" customFormat=\"1\"", 18);
                p += 18;
            }
            if (row.cells.empty()) {
                *p++ = '/';
                *p++ = '>';
                // The row is complete as an empty element, so the spare room is given back before
                // going on to the next.
                settle();
                continue;
            }
            *p++ = '>';
            // Starting at -1 makes a cell in column 0 count as following on. In row 7 with cells
            // in A, B and D, the first two are written without a reference and the third with D7.
            // This needs the cells of a row sorted by column, without duplicates.
            int previousColumn = -1;
            for (size_t ci = 0; ci < row.cells.size(); ++ci) {
                const Worksheet::Cell &cell = row.cells[ci];
                // A cell right after the previous one needs no reference; readers count on.
                if (cell.column == previousColumn + 1) {
                    p = put(p, cellBare);
                } else {
                    p = put(p, cellOpen);
                    p = XlsxText::writeColumnName(p, cell.column);
                    std::memcpy(p, rowNumber, size_t(rowNumberSize));
                    p += rowNumberSize;
                    *p++ = '"';
                }
                previousColumn = cell.column;
                if (cell.format) {
                    std::memcpy(p, " s=\"", 4);
                    p = XlsxText::writeInt(p + 4, cell.format);
                    *p++ = '"';
                }
                // XML numbers have no form for infinity or NaN, so such a cell is written as an
                // error with the value #NUM!. For kinds other than numbers finite is true and has
                // no effect.
                const bool finite = cell.kind != Worksheet::NumberCell || std::isfinite(cell.number);
                if (cell.kind == Worksheet::TextCell) {
                    std::memcpy(p, " t=\"s\"", 6);
                    p += 6;
                } else if (cell.kind == Worksheet::BooleanCell) {
                    std::memcpy(p, " t=\"b\"", 6);
                    p += 6;
                } else if (cell.kind == Worksheet::ErrorCell || !finite) {
                    std::memcpy(p, " t=\"e\"", 6);
                    p += 6;
                }
                const bool hasValue = cell.kind == Worksheet::TextCell || cell.kind == Worksheet::BooleanCell
                    || cell.kind == Worksheet::ErrorCell || cell.kind == Worksheet::NumberCell;
                // Neither value nor formula: such a cell is there for its format or simply to hold
                // its place, and is closed as an empty element.
                if (!hasValue && !cell.hasFormula) {
                    *p++ = '/';
                    *p++ = '>';
                    continue;
                }
                *p++ = '>';
                if (cell.hasFormula || cell.kind == Worksheet::ErrorCell) {
                    // Texts of any length: append, then make room again for the rest of the row.
                    settle();
                    if (cell.hasFormula) {
                        out += '<' + pb + "f>";
                        // Formulas are looked up by position, the row in the upper bits and the
                        // column in the lower 16. Cell D3 has r = 2 and column 3, so its key is 2
                        // * 65536 + 3 = 131075. The code that fills m_formulas has to build the
                        // key in the same way.
                        XlsxText::appendEscaped(out, sheet->m_formulas.value((quint64(quint32(r)) << 16) | quint64(cell.column)));
                        out += "</" + pb + "f>";
                    }
                    // The error text is read from the book's texts but written in place, not as an
                    // index into the shared strings.
                    if (cell.kind == Worksheet::ErrorCell) {
                        out += valueOpen;
                        XlsxText::appendEscaped(out, m_book->textAt(cell.text));
                        out += valueClose;
                    }
                    // The appends may have moved the storage, so p is stale until this call sets
                    // it again. The count includes the current cell, whose value and closing tag
                    // may still follow, and the 160 bytes leave room for the end of the row.
                    reserveRoom(160 + 2 * pb.size() + qint64(row.cells.size() - ci) * perCell);
                    // Nothing is left to write for an error, whose value is already out, or for a
                    // formula without a stored result.
                    if (cell.kind == Worksheet::ErrorCell || !hasValue) {
                        p = put(p, cellClose);
                        continue;
                    }
                }
                p = put(p, valueOpen);
                // Only text, boolean and number cells get this far, so the default branch is the
                // number case. A text is written as its index in the shared strings.
                switch (cell.kind) {
                case Worksheet::TextCell: p = XlsxText::writeInt(p, cell.text); break;
                case Worksheet::BooleanCell: *p++ = cell.number != 0.0 ? '1' : '0'; break;
                default:
                    if (finite) {
                        p = XlsxText::writeDouble(p, cell.number);
                    } else {
                        std::memcpy(p, "#NUM!", 5);
                        p += 5;
                    }
                    break;
                }
                p = put(p, valueClose);
                p = put(p, cellClose);
            }
            p = put(p, rowClose);
            settle();
        }
        out += "</" + pb + "sheetData>";
    }
    out += split.tail.toUtf8();
    // Keeps the skeleton of a new sheet in the package, so that a later save finds it like that of
    // a loaded sheet.
    if (!m_package.m_sheetXml.contains(partName))
        m_package.m_sheetXml.insert(partName, split);
    return out;
}

// Works in two stages. First all parts that changed are generated in memory, registering new ones
// in the package on the way. Then a temporary archive is filled from them and from the untouched
// old entries, synced, renamed over the target and adopted. The package's lists are already
// updated when the second stage starts, and an error there does not roll them back.
bool XlsxWriter::save(const QString &path)
{
    // What the writer adds is of the transitional form: in a Strict package the two would mix.
    if (m_package.m_strict)
        return m_package.fail(QStringLiteral("The workbook is of the Strict Open XML form, which is read but not written"));
    // generated maps part names to new content, and removed names the entries that must not be
    // carried over. A part in neither is copied from the old archive.
    QHash<QString, QByteArray> generated;
    QSet<QString> removed;
    bool anySheetWritten = false;
    bool contentTypesChanged = m_package.m_workbookChanged;

    // A part the writer adds takes a name that nothing in the package holds in any case, since
    // entries are found without regard to case: not an entry, not a part the book names, and
    // with no relationships of that name either.
    QSet<QString> takenNames; // folded, besides the entries
    for (const Workbook::SheetEntry &entry : m_book->m_sheets) {
        if (!entry.partName.isEmpty())
            takenNames.insert(entry.partName.toLower());
    }
    // The target of an external relationship is not a part of the package, so it takes no name.
    // The others are resolved against the workbook part first, since they may be relative.
    for (const Relationship &rel : qAsConst(m_package.m_workbookRels)) {
        if (!rel.external)
            takenNames.insert(XlsxPackage::resolveTarget(m_package.m_workbookPart, rel.target).toLower());
    }
    for (const QString &part : {m_package.m_workbookPart, m_package.m_stylesPart, m_package.m_sharedStringsPart}) {
        if (!part.isEmpty())
            takenNames.insert(part.toLower());
    }
    auto isTaken = [&](const QString &name) {
        return m_package.hasEntry(name) || takenNames.contains(name.toLower());
    };
    // stem and suffix around a number, the first candidate numbered when numbered is set.
    auto freePartName = [&](const QString &stem, const QString &suffix, bool numbered) {
        // Unnumbered names run xl/styles.xml, xl/styles2.xml and so on; numbered ones start at
        // sheet1. The relationships path is checked too, so a new part does not pick up
        // relationships left there for another. The name is reserved at once, as two new sheets in
        // one save would otherwise both get it.
        for (int n = 1;; ++n) {
            const QString candidate = n == 1 && !numbered ? stem + suffix : stem + QString::number(n) + suffix;
            if (isTaken(candidate) || isTaken(XlsxPackage::relsPathFor(candidate)))
                continue;
            takenNames.insert(candidate.toLower());
            return candidate;
        }
    };
    // New sheets get ids above the highest in use, so no existing id is given out twice.
    int maxSheetId = 0;
    for (const Workbook::SheetEntry &entry : m_book->m_sheets)
        maxSheetId = std::max(maxSheetId, entry.sheetId);

    for (Workbook::SheetEntry &entry : m_book->m_sheets) {
        if (entry.kind != Workbook::WorksheetKind || !entry.sheet)
            continue;
        // A sheet also counts as new when it has a part name but no entry in the package, as after
        // a save that failed further down. It is then written even if unchanged, but not
        // registered a second time, since the block below asks for an empty name.
        const bool isNew = entry.partName.isEmpty() || !m_package.hasEntry(entry.partName);
        if (!isNew && !entry.sheet->m_changed)
            continue;
        if (isNew && entry.partName.isEmpty()) {
            entry.partName = freePartName(QStringLiteral("xl/worksheets/sheet"), QStringLiteral(".xml"), true);
            entry.relId = m_package.addWorkbookPart(entry.partName, WorksheetType, WorksheetContent);
            entry.sheetId = ++maxSheetId;
            contentTypesChanged = true;
        }
        QVector<Relationship> rels = m_package.m_sheetRels.value(entry.partName);
        // Must come before the relationships are looked at: the call replaces the hyperlink
        // entries in rels and assigns the ids that the sheet's XML refers to.
        generated.insert(entry.partName, writeSheet(entry.sheet.get(), entry.partName, &rels));
        const QString relsPath = XlsxPackage::relsPathFor(entry.partName);
        // A sheet that has lost its last relationship also loses its relationships part, if the
        // package held one.
        if (!rels.isEmpty())
            generated.insert(relsPath, m_package.writeRelationships(rels));
        else if (m_package.hasEntry(relsPath))
            removed.insert(relsPath);
        m_package.m_sheetRels.insert(entry.partName, rels);
        anySheetWritten = true;
    }

    // A calculation chain naming cells that no longer hold formulas makes the file look damaged.
    if (anySheetWritten) {
        // The chain has to go from three places together: the entry itself, its content type
        // override and its workbook relationship. A mention left in either of the last two would
        // point at a missing part. Overrides name parts with a leading slash, hence the one added.
        for (int i = m_package.m_workbookRels.size() - 1; i >= 0; --i) {
            if (m_package.m_workbookRels.at(i).type != QLatin1String(CalcChainType))
                continue;
            const QString part = XlsxPackage::resolveTarget(m_package.m_workbookPart, m_package.m_workbookRels.at(i).target);
            removed.insert(part);
            m_package.removeOverride(QLatin1Char('/') + part);
            m_package.m_workbookRels.remove(i);
            m_package.m_workbookChanged = true;
            contentTypesChanged = true;
        }
    }

    // The table is written when texts were added beyond the loaded ones, or when there are texts
    // and no part for them yet. Otherwise the old part still fits and is copied.
    if (int(m_book->m_texts.size()) > m_package.m_loadedTextCount || (m_package.m_sharedStringsPart.isEmpty() && !m_book->m_texts.empty())) {
        if (m_package.m_sharedStringsPart.isEmpty()) {
            m_package.m_sharedStringsPart = freePartName(QStringLiteral("xl/sharedStrings"), QStringLiteral(".xml"), false);
            m_package.addWorkbookPart(m_package.m_sharedStringsPart, SharedStringsType, SharedStringsContent);
            contentTypesChanged = true;
        }
        generated.insert(m_package.m_sharedStringsPart, writeSharedStrings());
    }

    // A package without a styles part gets one even if no style was changed, since cells refer to
    // their formats by index.
    if (m_book->m_stylesChanged || m_package.m_stylesPart.isEmpty()) {
        if (m_package.m_stylesPart.isEmpty()) {
            m_package.m_stylesPart = freePartName(QStringLiteral("xl/styles"), QStringLiteral(".xml"), false);
            m_package.addWorkbookPart(m_package.m_stylesPart, StylesType, StylesContent);
            contentTypesChanged = true;
        }
        generated.insert(m_package.m_stylesPart, writeStyles());
    }

    // Comes after sheets, shared strings and styles, because each of them may have added a
    // workbook relationship, and dropping the calculation chain removes one. Written earlier, the
    // workbook and its relationships would miss those changes.
    if (m_package.m_workbookChanged) {
        generated.insert(m_package.m_workbookPart, writeWorkbookXml());
        generated.insert(XlsxPackage::relsPathFor(m_package.m_workbookPart), m_package.writeRelationships(m_package.m_workbookRels));
    }
    // The root relationships tell a reader where the workbook part is. An existing part is kept as
    // it is.
    if (!m_package.hasEntry(QStringLiteral("_rels/.rels"))) {
        Relationship rel;
        rel.id = QStringLiteral("rId1");
        rel.type = QString::fromLatin1(OfficeDocumentType);
        rel.target = m_package.m_workbookPart;
        generated.insert(QStringLiteral("_rels/.rels"), m_package.writeRelationships({rel}));
    }
    // Content types by extension are matched without regard to case, so an entry for RELS counts
    // as well.
    bool hasRelsDefault = false;
    for (const auto &d : qAsConst(m_package.m_defaults))
        hasRelsDefault = hasRelsDefault || d.first.compare(QLatin1String("rels"), Qt::CaseInsensitive) == 0;
    if (!hasRelsDefault) {
        m_package.m_defaults.append({QStringLiteral("rels"), QString::fromLatin1(RelsContent)});
        contentTypesChanged = true;
    }
    // Generated last of all parts, when every new part has been registered and the chain's
    // override removed.
    if (contentTypesChanged || !m_package.hasEntry(QStringLiteral("[Content_Types].xml")))
        generated.insert(QStringLiteral("[Content_Types].xml"), m_package.writeContentTypes());

    // Write beside the target and rename, so a failed save leaves the old file as it was.
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    // The temporary file lies in the target's own directory so that the final rename stays within
    // one file system. For book.xlsx its name is .book.xlsx. plus six characters chosen by Qt. The
    // object deletes the file when it goes out of scope, which also covers the early returns.
    QTemporaryFile temp(dir + QStringLiteral("/.%1.XXXXXX").arg(info.fileName()));
    if (!temp.open())
        return m_package.fail(QStringLiteral("Cannot write in '%1': %2").arg(QDir::toNativeSeparators(dir), temp.errorString()));
    // The name is known only after open. The file is closed so that the archive library can write
    // it by name.
    const QString tempPath = temp.fileName();
    temp.close();
    int error = 0;
    zip_t *out = zip_open(QFile::encodeName(tempPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out)
        return m_package.fail(QStringLiteral("Cannot write '%1'").arg(QDir::toNativeSeparators(path)));

    // A part made anew takes the place of the entry of its name in any case.
    QHash<QString, QByteArray> byEntryName;
    // From here on the keys are names as the archive spells them. The loop below looks parts up by
    // entry name, and one generated under a different case would be missed there and the old
    // content copied in its place. The values are moved, so the old map is of no use until it is
    // replaced.
    for (auto it = generated.begin(); it != generated.end(); ++it)
        byEntryName.insert(m_package.entryName(it.key()), std::move(it.value()));
    generated = std::move(byEntryName);
    // The removed names need the same translation, or an entry spelled differently would still be
    // copied.
    QSet<QString> removedEntries;
    for (const QString &name : qAsConst(removed))
        removedEntries.insert(m_package.entryName(name));
    removed = std::move(removedEntries);

    QStringList order;
    const QString contentTypes = m_package.entryName(QStringLiteral("[Content_Types].xml"));
    // Content types go first, then the old entries in their old order, then the new parts. It is
    // added by hand and skipped in the loop, so it comes up once whether or not the old package
    // had it.
    order.append(contentTypes);
    for (const QString &name : qAsConst(m_package.m_entries)) {
        if (name != contentTypes)
            order.append(name);
    }
    QStringList extra;
    for (auto it = generated.constBegin(); it != generated.constEnd(); ++it) {
        if (!m_package.hasEntry(it.key()) && it.key() != contentTypes)
            extra.append(it.key());
    }
    // The parts come out of a hash in no fixed order. Sorting them makes the order of new entries
    // repeatable.
    std::sort(extra.begin(), extra.end());
    order += extra;

    bool ok = true;
    for (const QString &name : qAsConst(order)) {
        // Removal is checked before the generated content, so a name in both sets would be left
        // out.
        if (removed.contains(name))
            continue;
        zip_source_t *source = nullptr;
        const auto gen = generated.constFind(name);
        if (gen != generated.constEnd()) {
            // The last argument, 0, leaves the buffer with the caller. libzip reads it only in
            // zip_close, so generated must stay alive and unchanged until then.
            source = zip_source_buffer(out, gen->constData(), zip_uint64_t(gen->size()), 0);
        } else if (m_package.hasEntry(name) && m_package.m_zip) {
            // Takes the whole entry from the old archive, from offset 0 with length -1. This too
            // is read in zip_close, so the old archive has to stay open until the new one is
            // closed.
            source = zip_source_zip(out, m_package.m_zip, zip_uint64_t(m_package.entryIndex(name)), 0, 0, -1);
        } else {
            continue;
        }
        if (!source) {
            ok = false;
            break;
        }
        const zip_int64_t index = zip_file_add(out, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds. After a failure it is
            // still ours to free.
            zip_source_free(source);
            ok = false;
            break;
        }
        // Parts above 1 MiB are deflated at level 1 to keep saving big sheets fast, smaller ones
        // at level 6. Copied entries are not touched by this setting.
        if (gen != generated.constEnd())
            zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_DEFLATE, gen->size() > 1024 * 1024 ? 1 : 6);
    }
    QString zipError;
    // The data is really written here, so a full disk or a read error in the old archive shows up
    // at this point. A failed close leaves the handle valid, which allows the message to be read
    // and the discard below.
    if (ok && zip_close(out) != 0) {
        zipError = QString::fromUtf8(zip_strerror(out));
        ok = false;
    }
    if (!ok) {
        // Empty when a step before the close failed; the message is then read from the handle,
        // which has to happen before zip_discard frees it.
        if (zipError.isEmpty())
            zipError = QString::fromUtf8(zip_strerror(out));
        zip_discard(out);
        QFile::remove(tempPath);
        return m_package.fail(QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), zipError));
    }
    // The rename puts the temporary file in the target's place together with its permissions, so
    // they are set beforehand: those of the file being replaced or, for a new one, read and write
    // for the owner and read for the others.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (info.exists())
        permissions = QFile::permissions(path);
    QFile::setPermissions(tempPath, permissions);
    // On the disk before it takes the old file's place, so that a crash never leaves a workbook
    // whose end was still in memory where the old one was.
    const QString notOnDisk = WriterBuffer::syncWholeFile(tempPath, path);
    // The result is an error text, and empty means success. On failure the target has not been
    // touched yet, so removing the temporary file is all the cleanup needed.
    if (!notOnDisk.isEmpty()) {
        QFile::remove(tempPath);
        return m_package.fail(QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), notOnDisk));
    }
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        // The reason is taken before the file is removed, because that call may change errno.
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(tempPath);
        return m_package.fail(QStringLiteral("Cannot write '%1': %2").arg(QDir::toNativeSeparators(path), reason));
    }
    // Reached only when the new file is in place, so the package does not take over a file that
    // was not completely written.
    return m_package.adoptSaved(path);
}
