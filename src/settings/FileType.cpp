/*
 * Describes the file formats and picks a type, delimiter or quoting from what is known of a file.
 * The extension maps are built from the type lists and fileTypeExtension and then extended by
 * hand, so a type added to a list enters its map by itself. Text without a file name goes through
 * guessInputType, which tests the enclosing marks first and then weighs delimiters against spaces
 * in a sample.
 */
#include "settings/FileType.h"

#include "data/PathUtils.h"

QString fileTypeName(FileType type)
{
    // There is no default label, so compilers that check switches over enums can point out a new
    // type that was forgotten here.
    switch (type) {
    case FileType::DelimitedText: return QStringLiteral("Delimited text");
    case FileType::ExcelXlsx: return QStringLiteral("Excel XLSX");
    case FileType::ExcelXls: return QStringLiteral("Excel XLS");
    case FileType::FixedWidth: return QStringLiteral("Fixed width");
    case FileType::Json: return QStringLiteral("JSON");
    case FileType::Xml: return QStringLiteral("XML");
    case FileType::VCard: return QStringLiteral("vCard");
    case FileType::Yaml: return QStringLiteral("YAML");
    case FileType::Html: return QStringLiteral("HTML");
    case FileType::Markdown: return QStringLiteral("Markdown");
    case FileType::PlainText: return QStringLiteral("Plain text");
    case FileType::NoType: break;
    }
    return QString();
}

// These texts become keys of the extension maps, so two types of one list must not share an
// extension: the later would replace the earlier. Plain text therefore has log, as txt belongs to
// fixed width.
QString fileTypeExtension(FileType type)
{
    switch (type) {
    case FileType::DelimitedText: return QStringLiteral("csv");
    case FileType::ExcelXlsx: return QStringLiteral("xlsx");
    case FileType::ExcelXls: return QStringLiteral("xls");
    case FileType::FixedWidth: return QStringLiteral("txt");
    case FileType::Json: return QStringLiteral("json");
    case FileType::Xml: return QStringLiteral("xml");
    case FileType::VCard: return QStringLiteral("vcf");
    case FileType::Yaml: return QStringLiteral("yaml");
    case FileType::Html: return QStringLiteral("html");
    case FileType::Markdown: return QStringLiteral("md");
    case FileType::PlainText: return QStringLiteral("log");
    case FileType::NoType: break;
    }
    return QString();
}

QString fileTypeDescription(FileType type)
{
    switch (type) {
    case FileType::DelimitedText:
        return QStringLiteral("Comma Separated Value (CSV), Tab Separated Value (TSV) etc.");
    case FileType::ExcelXlsx: return QStringLiteral("Excel spreadsheet (Excel 2007 and later)");
    case FileType::ExcelXls: return QStringLiteral("Excel spreadsheet (Excel 2003 and earlier)");
    case FileType::FixedWidth: return QStringLiteral("Text file with columns of fixed width");
    case FileType::Json: return QStringLiteral("JavaScript Object Notation");
    case FileType::Xml: return QStringLiteral("Extensible Markup Language");
    case FileType::VCard: return QStringLiteral("Virtual Contact File");
    case FileType::Yaml: return QStringLiteral("Yet Another Markup Language");
    case FileType::Html: return QStringLiteral("Hypertext Markup Language");
    case FileType::Markdown: return QStringLiteral("Markdown");
    case FileType::PlainText: return QStringLiteral("Plain text, one value per row");
    case FileType::NoType: break;
    }
    return QString();
}

FileType fileTypeFromInt(int value)
{
    // The enum has int as its underlying type, so the cast is defined for all integers, but the
    // result may match no enumerator. Code that switches on it must cope with that.
    return static_cast<FileType>(value);
}

QList<FileType> inputFileTypes(bool withoutExcel)
{
    QList<FileType> list{FileType::DelimitedText};
    if (!withoutExcel) {
        list.append(FileType::ExcelXlsx);
        list.append(FileType::ExcelXls);
    }
    list.append({FileType::FixedWidth, FileType::Json, FileType::PlainText, FileType::Xml, FileType::VCard});
    return list;
}

QList<FileType> outputFileTypes()
{
    return {FileType::DelimitedText, FileType::ExcelXlsx, FileType::ExcelXls, FileType::Html,
            FileType::Json,          FileType::PlainText, FileType::Markdown, FileType::Xml,
            FileType::VCard,         FileType::Yaml};
}

FileTypeMap defaultInputExtensionMap()
{
    FileTypeMap map;
    for (FileType type : inputFileTypes(false))
        map.insert(fileTypeExtension(type), type);
    // Further extensions for types that already entered the map under their default one.
    map.insert(QStringLiteral("geojson"), FileType::Json);
    map.insert(QStringLiteral("tsv"), FileType::DelimitedText);
    map.insert(QStringLiteral("opml"), FileType::Xml);
    return map;
}

FileTypeMap defaultOutputExtensionMap()
{
    FileTypeMap map;
    for (FileType type : outputFileTypes())
        map.insert(fileTypeExtension(type), type);
    map.insert(QStringLiteral("tsv"), FileType::DelimitedText);
    // Fixed width is not an output type, so txt is free here and means plain text, whereas the
    // input map gives it to fixed width.
    map.insert(QStringLiteral("txt"), FileType::PlainText);
    return map;
}

bool isExcelFileType(FileType type)
{
    return type == FileType::ExcelXlsx || type == FileType::ExcelXls;
}

bool isMarkupFileType(FileType type)
{
    // The types that are not markup are listed and return false; what is left, NoType and unknown
    // integers included, falls out of the switch to true.
    switch (type) {
    case FileType::DelimitedText:
    case FileType::ExcelXlsx:
    case FileType::ExcelXls:
    case FileType::FixedWidth:
    case FileType::Json:
    case FileType::VCard:
    case FileType::PlainText: return false;
    case FileType::Xml:
    case FileType::Yaml:
    case FileType::Html:
    case FileType::Markdown:
    case FileType::NoType: break;
    }
    return true;
}

bool fileTypeHasHeaderOption(FileType type)
{
    return !(type == FileType::Json || type == FileType::Xml || type == FileType::VCard || type == FileType::Yaml);
}

namespace {

// Shared by the delimiter and quoting defaults so that they agree: tsv, tab and txt give tabs
// without quotes, csv gives commas with quotes as needed.
bool suffixStartsWithT(const QString &path)
{
    return fileSuffixLower(path).startsWith(QLatin1Char('t'));
}

} // namespace

Delimiter defaultDelimiterForFile(const QString &path)
{
    return suffixStartsWithT(path) ? Delimiter::Tab : Delimiter::Comma;
}

int defaultQuotingForFile(const QString &path)
{
    return suffixStartsWithT(path) ? static_cast<int>(OutputQuoting::Never) : static_cast<int>(OutputQuoting::AsNeeded);
}

// The tests run from the most specific to the vaguest, and the first match decides. Only the outer
// characters are looked at and nothing is parsed, so text such as [a],[b] counts as JSON.
FileType guessInputType(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return FileType::DelimitedText;
    if ((t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        || (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))))
        return FileType::Json;
    if (t.startsWith(QLatin1Char('<')) && t.endsWith(QLatin1Char('>')))
        return FileType::Xml;
    if (t.startsWith(QLatin1String("BEGIN:VCARD")) && t.endsWith(QLatin1String("END:VCARD")))
        return FileType::VCard;
    // A text this short gives too few characters for the counts below to mean much. The size is
    // that of the untrimmed text.
    if (text.size() <= 100)
        return FileType::DelimitedText;

    const int sampleSize = 1000;
    // Long texts are judged by their middle: with 5000 characters the sample starts at 2000, so a
    // title or header at the top plays no part.
    const QStringRef sample = text.size() <= sampleSize ? QStringRef(&text)
                                                        : text.midRef((text.size() - sampleSize) / 2, sampleSize);
    int maxDelimiters = 0;
    // Takes the count of the most frequent single delimiter, not the sum. Colon and space are left
    // out because ordinary prose is full of them.
    for (Delimiter delimiter : delimiters(false, false, false))
        maxDelimiters = qMax(maxDelimiters, sample.count(delimiterChar(delimiter, QChar())));

    int spaces = 0;
    int longRuns = 0;
    int run = 0;
    for (QChar c : sample) {
        if (c == QLatin1Char(' ')) {
            ++spaces;
            ++run;
            continue;
        }
        // A run is counted when a character other than a space ends it; line breaks and tabs end
        // it too.
        if (run >= 3)
            ++longRuns;
        run = 0;
    }
    // A run that reaches the end of the sample has no character after it to get it counted in the
    // loop.
    if (run >= 3)
        ++longRuns;

    // Padding must clearly outweigh delimiters: with 10 commas it takes at least 30 spaces.
    // Without delimiters, two runs of three spaces are enough.
    if (longRuns >= 2 && spaces >= 3 * maxDelimiters)
        return FileType::FixedWidth;
    // Delimited text needs about one delimiter in 40 characters. In a full sample of 1000 the
    // threshold is 25, so 24 commas give plain text and 25 give delimited text.
    if (sample.size() * 0.025 > maxDelimiters)
        return FileType::PlainText;
    return FileType::DelimitedText;
}
