#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include "io/workbook/BiffRecords.h"
#include "io/workbook/CompoundFile.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "settings/FileType.h"

#include <algorithm>
#include <memory>

#include <zip.h>

// Helpers shared by the workbook tests: reading a package's parts and running the Python
// cross-checks when the interpreter and its spreadsheet modules are there.
namespace WorkbookTestUtil {

// A workbook of the project's own layer loaded from a file; null when it does not load.
inline std::unique_ptr<Workbook> load(const QString &path, FileType type = FileType::ExcelXlsx)
{
    std::unique_ptr<Workbook> book = type == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
    if (!book->load(path))
        return nullptr;
    return book;
}

// A one-sheet package around the given worksheet text ("S"), with the sheet's relationships, the
// book's styles and its shared strings when given.
inline void writeSheetPackage(const QString &path, const QByteArray &sheet, const QByteArray &sheetRels = QByteArray(),
                              const QByteArray &styles = QByteArray(), const QByteArray &sharedStrings = QByteArray())
{
    const QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
    const QByteArray rootRels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    QByteArray wbRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!styles.isEmpty())
        wbRels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
    if (!sharedStrings.isEmpty())
        wbRels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    wbRels += "</Relationships>";
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    QList<QPair<const char *, const QByteArray *>> entries = {
        {"[Content_Types].xml", &types}, {"_rels/.rels", &rootRels}, {"xl/workbook.xml", &workbook},
        {"xl/_rels/workbook.xml.rels", &wbRels}, {"xl/worksheets/sheet1.xml", &sheet}};
    if (!sheetRels.isEmpty())
        entries.append({"xl/worksheets/_rels/sheet1.xml.rels", &sheetRels});
    if (!styles.isEmpty())
        entries.append({"xl/styles.xml", &styles});
    if (!sharedStrings.isEmpty())
        entries.append({"xl/sharedStrings.xml", &sharedStrings});
    for (const auto &e : entries)
        QVERIFY(zip_file_add(z, e.first, zip_source_buffer(z, e.second->constData(), zip_uint64_t(e.second->size()), 0), 0) >= 0);
    QCOMPARE(zip_close(z), 0);
}

// A package of the parts given (name, bytes); stored uncompressed when asked, so that their bytes
// stand in the file as they are.
inline void writePackageParts(const QString &path, const QMap<QString, QByteArray> &parts, bool stored = false)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        zip_source_t *source = zip_source_buffer(z, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        const zip_int64_t index = zip_file_add(z, it.key().toUtf8().constData(), source, 0);
        QVERIFY(index >= 0);
        if (stored)
            QCOMPARE(zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
    }
    QCOMPARE(zip_close(z), 0);
}

// A compound file of streams (each 4096 bytes at least, as xls writers pad them, so that none
// lies in the mini stream) laid out as programs lay them out: its allocation table and directory
// first, then the streams, so that a copy cut short loses the end of the last stream and nothing
// else; or the streams first, then the allocation table and the directory last, so that a cut
// takes the directory, then the table.
enum class CompoundLayout { TableFirst, DirectoryLast };

inline QByteArray compoundFileOf(const QList<QPair<QString, QByteArray>> &streams, CompoundLayout layout)
{
    constexpr quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatMark = 0xFFFFFFFD;
    QByteArray body; // the streams' sectors, each stream padded to whole sectors
    QList<int> sectors; // of each stream
    for (const auto &stream : streams) {
        QByteArray data = stream.second;
        if (data.size() < 4096)
            data.append(QByteArray(4096 - data.size(), '\0'));
        sectors.append((data.size() + 511) / 512);
        data.append(QByteArray(sectors.last() * 512 - data.size(), '\0'));
        body += data;
    }
    const int streamSectors = int(body.size() / 512);
    int fatSectors = 1;
    while (fatSectors * 128 < fatSectors + 1 + streamSectors)
        ++fatSectors;
    const bool tableFirst = layout == CompoundLayout::TableFirst;
    const int firstFat = tableFirst ? 0 : streamSectors;
    const int directory = firstFat + fatSectors;
    const int firstStream = tableFirst ? fatSectors + 1 : 0;
    auto put16 = [](QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    auto put32 = [](QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, quint32(directory));
    put32(header, 0x38, 4096);
    put32(header, 0x3C, End);
    put32(header, 0x44, End);
    for (int i = 0; i < 109; ++i)
        put32(header, 0x4C + 4 * i, i < fatSectors ? quint32(firstFat + i) : Free);
    QByteArray fat(fatSectors * 512, '\xFF');
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, 4 * (firstFat + i), FatMark);
    put32(fat, 4 * directory, End);
    QByteArray entries(512, '\0');
    auto entry = [&](int index, const QString &entryName, int type, quint32 right, quint32 child, quint32 start, quint32 size) {
        const int at = index * 128;
        for (int k = 0; k < entryName.size(); ++k)
            put16(entries, at + 2 * k, entryName.at(k).unicode());
        put16(entries, at + 0x40, quint16(entryName.isEmpty() ? 0 : (entryName.size() + 1) * 2));
        entries[at + 0x42] = char(type);
        entries[at + 0x43] = 1;
        put32(entries, at + 0x44, Free);
        put32(entries, at + 0x48, right);
        put32(entries, at + 0x4C, child);
        put32(entries, at + 0x74, start);
        put32(entries, at + 0x78, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, Free, streams.isEmpty() ? Free : 1, End, 0);
    int first = firstStream;
    for (int i = 0; i < streams.size(); ++i) {
        for (int k = 0; k < sectors.at(i); ++k)
            put32(fat, 4 * (first + k), k + 1 < sectors.at(i) ? quint32(first + k + 1) : End);
        entry(i + 1, streams.at(i).first, 2, i + 1 < streams.size() ? quint32(i + 2) : Free, Free, quint32(first),
              quint32(std::max(4096, streams.at(i).second.size())));
        first += sectors.at(i);
    }
    for (int i = streams.size() + 1; i < 4; ++i)
        entry(i, QString(), 0, Free, Free, 0, 0);
    return tableFirst ? header + fat + entries + body : header + body + fat + entries;
}

// One stream with its table and directory first (see compoundFileOf).
inline QByteArray streamFirstFile(const QString &name, const QByteArray &stream)
{
    return compoundFileOf({{name, stream}}, CompoundLayout::TableFirst);
}

// The data of the stream of that name (in any case) of a compound file's bytes; empty when none.
inline QByteArray compoundStream(const QByteArray &bytes, const QString &name)
{
    CompoundFile file;
    QString error;
    if (!file.read(bytes, &error) || !file.stream(name))
        return QByteArray();
    return file.stream(name)->data;
}

// An xls workbook of Excel 97 and later, saved to path: a sheet "Data" of 400 rows of a number,
// a text and a fraction, and a short sheet "Later" after it.
inline bool writeTwoSheetXls(const QString &path)
{
    std::unique_ptr<Workbook> book = xlCreateBookW();
    Worksheet *data = book->appendSheet(QStringLiteral("Data"));
    for (int row = 0; row < 400; ++row) {
        data->writeNumber(row, 0, row);
        data->writeText(row, 1, QStringLiteral("row %1").arg(row));
        data->writeNumber(row, 2, row * 0.5);
    }
    Worksheet *later = book->appendSheet(QStringLiteral("Later"));
    for (int row = 0; row < 3; ++row)
        later->writeText(row, 0, QStringLiteral("later %1").arg(row));
    return book->save(path);
}

// A template sheet "Look": a wide first column, a narrow hidden fourth, a tall hidden third row,
// a merge over the first row and a percent format on B2.
inline bool writeStyleTemplate(const QString &path, FileType type = FileType::ExcelXlsx)
{
    std::unique_ptr<Workbook> book = type == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
    Worksheet *s = book->appendSheet("Look");
    s->writeText(0, 0, "title");
    s->writeText(0, 3, "wide");
    WorkbookFormat *percent = book->createFormat();
    percent->setNumberFormatId(10);
    s->setCellFormat(1, 1, percent);
    s->setColumnsLayout(0, 0, 30.0, false);
    s->setColumnsLayout(3, 3, 5.0, true);
    s->setRowLayout(2, 40.0, true);
    s->addMergedRange({0, 0, 0, 2});
    return book->save(path);
}

inline QStringList sheetNames(Workbook &book)
{
    QStringList names;
    for (int i = 0; i < book.sheetCount(); ++i)
        names << book.sheetName(i);
    return names;
}

inline Worksheet *sheetNamed(Workbook &book, const QString &name)
{
    for (int i = 0; i < book.sheetCount(); ++i)
        if (book.sheetName(i) == name)
            return book.sheetAt(i);
    return nullptr;
}

inline QMap<QString, QByteArray> packageParts(const QString &path, QString *error = nullptr)
{
    QMap<QString, QByteArray> parts;
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        if (error)
            *error = QStringLiteral("zip_open failed with %1").arg(code);
        return parts;
    }
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        QByteArray data(int(st.size), '\0');
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        parts.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(z);
    return parts;
}

// A new xlsx book is written in the 1900 date system: this makes the book say 1904, as other
// programs write it.
inline void setDates1904(const QString &path)
{
    QMap<QString, QByteArray> parts = packageParts(path, nullptr);
    QByteArray &workbook = parts[QStringLiteral("xl/workbook.xml")];
    QVERIFY(workbook.contains("<bookViews>"));
    workbook.replace("<bookViews>", "<workbookPr date1904=\"1\"/><bookViews>");
    writePackageParts(path, parts);
}

// A valid package: opens with consistency checks, every XML part is well-formed, and every part
// has a content type.
inline QString packageProblem(const QString &path)
{
    QString error;
    const QMap<QString, QByteArray> parts = packageParts(path, &error);
    if (parts.isEmpty())
        return error.isEmpty() ? QStringLiteral("no parts") : error;
    if (!parts.contains(QStringLiteral("[Content_Types].xml")))
        return QStringLiteral("no content types");
    QStringList defaults, overrides;
    QXmlStreamReader types(parts.value(QStringLiteral("[Content_Types].xml")));
    while (!types.atEnd()) {
        if (types.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (types.name() == QLatin1String("Default"))
            defaults << types.attributes().value(QLatin1String("Extension")).toString().toLower();
        else if (types.name() == QLatin1String("Override"))
            overrides << types.attributes().value(QLatin1String("PartName")).toString();
    }
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        const QString name = it.key();
        if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))) {
            QXmlStreamReader xml(it.value());
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                return QStringLiteral("%1: %2").arg(name, xml.errorString());
        }
        if (name == QLatin1String("[Content_Types].xml"))
            continue;
        const QString ext = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower();
        if (!overrides.contains(QLatin1Char('/') + name) && !defaults.contains(ext))
            return QStringLiteral("%1 has no content type").arg(name);
    }
    for (const QString &o : qAsConst(overrides)) {
        if (!parts.contains(o.mid(1)))
            return QStringLiteral("content type for missing part %1").arg(o);
    }
    return QString();
}

// The fonts and the cell formats as a workbook file holds them: the font and xf elements of an
// xlsx's styles part (fonts and cellXfs), or the bodies of an xls's FONT and XF records.
struct SavedStyles
{
    QByteArrayList fonts;
    QByteArrayList formats;
};

inline QByteArrayList elementsIn(const QByteArray &xml, const char *list, const char *element)
{
    const QString text = QString::fromUtf8(xml);
    const QRegularExpression listed(QStringLiteral("<%1[ >].*?</%1>").arg(QLatin1String(list)),
                                    QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression each(QStringLiteral("<%1(?:[ >][^>]*)?(?:/>|>.*?</%1>)").arg(QLatin1String(element)),
                                  QRegularExpression::DotMatchesEverythingOption);
    QByteArrayList found;
    auto items = each.globalMatch(listed.match(text).captured());
    while (items.hasNext())
        found << items.next().captured().toUtf8();
    return found;
}

inline SavedStyles savedStyles(const QString &path, FileType type)
{
    SavedStyles styles;
    if (type == FileType::ExcelXlsx) {
        const QByteArray xml = packageParts(path).value(QStringLiteral("xl/styles.xml"));
        styles.fonts = elementsIn(xml, "fonts", "font");
        styles.formats = elementsIn(xml, "cellXfs", "xf");
        return styles;
    }
    QFile file(path);
    CompoundFile container;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !container.read(file.readAll(), &error) || !container.stream("Workbook"))
        return styles;
    const QByteArray stream = container.stream("Workbook")->data;
    // The globals come first and end at the first EOF record.
    for (int at = 0; at + 4 <= stream.size();) {
        const quint16 kind = Biff::u16At(stream, at);
        const int size = Biff::u16At(stream, at + 2);
        const QByteArray body = stream.mid(at + 4, size);
        if (kind == Biff::FontRecord)
            styles.fonts << body;
        else if (kind == Biff::XfRecord)
            styles.formats << body;
        else if (kind == Biff::EofRecord)
            break;
        at += 4 + size;
    }
    return styles;
}

// A cell's value and look as the project's reader gives them: its kind and value, and its
// format's number format, font, and what the file keeps of the rest (fill, border, alignment,
// protection and named style of an xlsx, the XF record of an xls less its font and number format).
inline QString cellLook(Worksheet &sheet, int row, int column)
{
    QString look = QStringLiteral("%1 %2 %3 %4 |").arg(sheet.cellKind(row, column))
                       .arg(sheet.readText(row, column))
                       .arg(sheet.readNumber(row, column))
                       .arg(sheet.readFormula(row, column));
    const WorkbookFormat *format = sheet.cellFormat(row, column);
    if (!format)
        return look;
    look += QStringLiteral(" number %1 '%2' date %3 |").arg(format->numberFormatId())
                .arg(format->numberFormatCode())
                .arg(format->isDateFormat());
    if (const WorkbookFont *font = format->font())
        look += QStringLiteral(" font %1 %2 b%3 i%4 u%5 s%6 c%7 %8 t%9 |")
                    .arg(font->name())
                    .arg(font->size())
                    .arg(font->bold())
                    .arg(font->italic())
                    .arg(font->underline())
                    .arg(font->strikeOut())
                    .arg(font->colorIndex())
                    .arg(font->colorRgb())
                    .arg(font->colorTheme());
    look += QString::fromLatin1(format->biffXf().mid(4).toHex());
    look += format->fillXml() + format->borderXml() + format->alignmentXml() + format->protectionXml()
        + QString::number(format->styleXfId());
    return look;
}

// Each used cell of the named sheets of a workbook file, "sheet!row,column: look".
inline QStringList cellLooks(const QString &path, FileType type, const QStringList &sheets)
{
    std::unique_ptr<Workbook> book = load(path, type);
    if (!book)
        return {QStringLiteral("does not load")};
    QStringList looks;
    for (const QString &name : sheets) {
        Worksheet *sheet = nullptr;
        for (int i = 0; i < book->sheetCount() && !sheet; ++i)
            if (book->sheetName(i) == name)
                sheet = book->sheetAt(i);
        if (!sheet) {
            looks << name + QStringLiteral(" missing");
            continue;
        }
        for (int r = sheet->firstUsedRow(); r < sheet->endRow(); ++r)
            for (int c = sheet->firstUsedColumn(); c < sheet->endColumn(); ++c)
                if (sheet->cellKind(r, c) != Worksheet::EmptyCell)
                    looks << QStringLiteral("%1!%2,%3: ").arg(name).arg(r).arg(c) + cellLook(*sheet, r, c);
    }
    return looks;
}

// The Debian interpreter that has the given modules, or empty.
inline QString pythonWith(const QStringList &modules)
{
    QStringList candidates = {QStringLiteral("/usr/bin/python3")};
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!inPath.isEmpty())
        candidates << inPath;
    for (const QString &python : qAsConst(candidates)) {
        if (!QFile::exists(python))
            continue;
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import ") + modules.join(QLatin1Char(','))});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

inline QByteArray runPython(const QString &python, const QString &script, const QStringList &args,
                            QString *error)
{
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

// A script that prints, as another program's reader sees them (xlrd for xls, openpyxl for xlsx),
// the cells and their looks of the sheets named after the file on its command line; for xls also
// the sheets' rows, columns, merges, links and rich texts.
inline QString otherReaderLooksScript(FileType type)
{
    if (type == FileType::ExcelXls)
        return QStringLiteral(
            "import json,sys,xlrd\n"
            "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
            "out={}\n"
            "for name in sys.argv[2:]:\n"
            "  s=b.sheet_by_name(name)\n"
            "  cells=[]\n"
            "  for r in range(s.nrows):\n"
            "    for c in range(s.ncols):\n"
            "      xf=b.xf_list[s.cell_xf_index(r,c)]\n"
            "      f=b.font_list[xf.font_index]\n"
            "      cells.append([r,c,s.cell_type(r,c),s.cell_value(r,c),b.format_map[xf.format_key].format_str,"
            "f.bold,f.colour_index,f.escapement,f.underline_type,f.character_set,xf.background.pattern_colour_index])\n"
            "  out[name]={'cells':cells,'rows':{k:[v.hidden,v.height,v.outline_level] for k,v in s.rowinfo_map.items()},"
            "'cols':{k:[v.hidden,v.width,v.outline_level,v.collapsed] for k,v in s.colinfo_map.items()},'merged':s.merged_cells,"
            "'links':[[h.frowx,h.fcolx,h.url_or_path,h.textmark] for h in s.hyperlink_list],"
            "'rich':{'%d,%d'%k:[[o,b.font_list[f].bold,b.font_list[f].colour_index] for o,f in v] "
            "for k,v in s.rich_text_runlist_map.items()}}\n"
            "print(json.dumps(out,sort_keys=True))\n");
    // A font without a size has the default one, which is what a workbook written again holds.
    return QStringLiteral(
        "import json,sys,openpyxl\n"
        "b=openpyxl.load_workbook(sys.argv[1])\n"
        "out={}\n"
        "for name in sys.argv[2:]:\n"
        "  cells=[]\n"
        "  for row in b[name].iter_rows():\n"
        "    for c in row:\n"
        "      if c.value is None and not c.has_style: continue\n"
        "      f=c.font\n"
        "      colour=[f.color.type,str(f.color.value)] if f.color is not None else None\n"
        "      cells.append([c.coordinate,str(c.value),c.number_format,f.b,f.i,f.u,f.strike,float(f.sz or 11),f.name,colour,"
        "c.fill.fill_type,str(c.fill.fgColor.value),c.alignment.horizontal,c.alignment.vertical,c.alignment.wrap_text,"
        "c.border.left.style,c.border.bottom.style,c.protection.locked,c.protection.hidden])\n"
        "  out[name]=cells\n"
        "print(json.dumps(out,sort_keys=True))\n");
}

} // namespace WorkbookTestUtil
