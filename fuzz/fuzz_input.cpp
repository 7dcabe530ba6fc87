// One input reader, chosen at build time by FUZZ_FILE_TYPE, fed the input as a file through the
// input item exactly as a run reads it: encoding, delimiter, quoting and header guesses, meta
// information, schema and empty columns included. The options come from the input's last bytes,
// so that the seed files work as they are and the options mutate with the data.
#include "FuzzSupport.h"

#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "io/ExcelSheetReader.h"
#include "io/InputNode.h"
#include "io/InputSchema.h"
#include "io/workbook/Workbook.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <zip.h>

#include <QFile>

#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#ifndef FUZZ_FILE_TYPE
#error "FUZZ_FILE_TYPE must name the stored file type"
#endif

namespace {

// The input picks an entry by position, so adding or reordering entries changes what saved inputs
// decode to.
const char *const encodings[] = {"Automatic", "UTF-8",     "UTF-16LE", "UTF-16BE", "UTF-32LE",
                                 "ISO-8859-1", "Shift_JIS", "GB18030",  "windows-1252"};

// Mostly small numbers, now and then any int: the stored options reach the reader unchecked.
int storedInt(FuzzedDataProvider &data, int low, int high)
{
    // The first draw is 0 to 7, so one value in eight takes the any-int branch. When the data has
    // run out a draw returns its lowest value, so the first gives 0 and the result is the smallest
    // int, not low.
    return data.ConsumeIntegralInRange<int>(0, 7) == 0 ? data.ConsumeIntegral<int>()
                                                        : data.ConsumeIntegralInRange<int>(low, high);
}

// Takes at most 12 bytes, and fewer if the data ends or holds a backslash followed by another
// character. Texts come from the front of the data while numbers come from its end, so a text read
// here takes its bytes from the start of what later becomes the file.
QString smallText(FuzzedDataProvider &data)
{
    return QString::fromStdString(data.ConsumeRandomLengthString(12));
}

// Types 3 and 10 share .txt, and a number without a case of its own is written as .csv.
const char *suffix(int fileType)
{
    switch (fileType) {
    case 1:
        return ".xlsx";
    case 2:
        return ".xls";
    case 3:
        return ".txt";
    case 4:
        return ".json";
    case 5:
        return ".xml";
    case 6:
        return ".vcf";
    case 10:
        return ".txt";
    default:
        return ".csv";
    }
}

// Mutations of a compressed package rarely get past its checksums, so an xlsx input that is not
// a zip file is taken as the texts of the package's main parts, separated by partSeparator, and
// stored uncompressed around fixed relationships.
const QByteArray partSeparator = "\n--part--\n";

// Replaces the file at path with a zip package made from the fixed entries and the one to four
// texts found in parts. Text that is missing leaves its entry out, although the relationships
// still name it, so the reader also meets incomplete packages.
void assembledWorkbook(const QByteArray &parts, const QString &path)
{
    static const char *const names[] = {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                        "xl/styles.xml"};
    QList<QByteArray> texts;
    int from = 0;
    // Stops after three separators, so a fourth one stays inside the last text. For
    // "A\n--part--\nB" the separator is found at 1, A is taken, and from becomes 1 + 10 = 11,
    // where B starts.
    while (texts.size() < 3) {
        const int at = parts.indexOf(partSeparator, from);
        if (at < 0)
            break;
        texts.append(parts.mid(from, at - from));
        from = at + partSeparator.size();
    }
    // The rest is always added, even when empty, so input without a separator becomes
    // xl/workbook.xml alone. This also keeps the count at four or less, within the bounds of
    // names.
    texts.append(parts.mid(from));
    QList<QPair<QString, QByteArray>> entries{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "styles\" Target=\"styles.xml\"/></Relationships>"}};
    for (int i = 0; i < texts.size(); ++i)
        entries.append({QString::fromLatin1(names[i]), texts.at(i)});
    const QByteArray fileName = QFile::encodeName(path);
    int error = 0;
    // Truncating discards the raw bytes that writeInput() stored under the same path.
    zip_t *zip = zip_open(fileName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        std::abort();
    for (const auto &entry : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it only in
        // zip_close(), so entries has to stay alive and unchanged until then. Once zip_file_add()
        // succeeds, the source belongs to the archive.
        zip_source_t *source = zip_source_buffer(zip, entry.second.constData(), zip_uint64_t(entry.second.size()), 0);
        const zip_int64_t index = zip_file_add(zip, entry.first.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
        if (index < 0)
            std::abort();
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // The package is written here and not before, so this is where a full disk or a bad source
    // would show.
    if (zip_close(zip) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

// Draws the options, writes what is left to a file, reads it through an InputNode and checks the
// result. The order of the draws is the format of the saved inputs: adding, removing or moving one
// changes the meaning of every draw after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzSupport::startInput();
    FuzzedDataProvider data(bytes, size);
    const int fileType = FUZZ_FILE_TYPE;
    const int delimiter = data.ConsumeIntegralInRange<int>(0, 9);
    // Any 16-bit unit can come out, a null or half of a surrogate pair included.
    const QChar customDelimiter(data.ConsumeIntegral<char16_t>());
    const QString encoding = QString::fromLatin1(data.PickValueInArray(encodings));
    const bool header = data.ConsumeBool();
    const bool ignoreRepeated = data.ConsumeBool();
    const int quoting = data.ConsumeIntegralInRange<int>(0, 2);
    const int autoWidths = data.ConsumeIntegralInRange<int>(0, 1);
    QList<int> widths;
    // The count is drawn once, before the loop, and gives no more than four widths. Negative ones
    // are meant to occur, as the low bound of -2 shows.
    for (int i = data.ConsumeIntegralInRange<int>(0, 4); i > 0; --i)
        widths.append(storedInt(data, -2, 40));
    const bool trim = data.ConsumeBool();
    const bool simplify = data.ConsumeBool();
    const bool ignoreEmpty = data.ConsumeBool();
    const int ignoredRows = storedInt(data, 0, 3);
    const bool ignoreEmptyCols = data.ConsumeBool();
    const bool hiddenCols = data.ConsumeBool();
    const bool hiddenRows = data.ConsumeBool();
    const int showMeta = data.ConsumeIntegralInRange<int>(0, 3);
    // The text is drawn only when showMeta is not 0, so that option also decides how many bytes
    // are left for the file.
    const QString metaText = showMeta ? smallText(data) : QString();
    InputSchema schema;
    // A schema is used for one draw in four. Otherwise its names and policies keep their defaults
    // and take no bytes from the input.
    schema.inUse = data.ConsumeIntegralInRange<int>(0, 3) == 0;
    if (schema.inUse) {
        for (int i = data.ConsumeIntegralInRange<int>(0, 4); i > 0; --i)
            schema.columnNames.append(smallText(data));
        schema.missingColumnsPolicy = storedInt(data, 0, 1);
        schema.outOfOrderPolicy = storedInt(data, 0, 1);
        schema.extraColumnsPolicy = storedInt(data, 0, 2);
    }
    const int longOrWide = data.ConsumeIntegralInRange<int>(0, 1);
    QString worksheet;
    // Only the two workbook types draw a sheet name, so the same bytes can split differently
    // between options and file in the other targets.
    if (fileType == 1 || fileType == 2)
        worksheet = data.ConsumeBool() ? QString() : smallText(data);

    // This empties the provider, so all options must have been drawn before it.
    const std::vector<uint8_t> rest = data.ConsumeRemainingBytes<uint8_t>();
    const QByteArray file(reinterpret_cast<const char *>(rest.data()), int(rest.size()));
    const QString path = FuzzSupport::writeInput(file, QString::fromLatin1(suffix(fileType)));
    // A zip file starts with "PK". Input that does so is kept as it was written, and any other
    // xlsx input is rebuilt as a package under the same path.
    if (fileType == 1 && !file.startsWith("PK"))
        assembledWorkbook(file, path);

    InputNode node(0, 1, fileType, QString(), QStringLiteral("in"), path, worksheet, delimiter, customDelimiter,
                   encoding, QString(), header, ignoreRepeated, quoting, autoWidths, widths, trim, simplify,
                   ignoreEmpty, ignoredRows, ignoreEmptyCols, hiddenCols, hiddenRows, showMeta, metaText,
                   QStringLiteral("Meta Info"), schema, longOrWide, false);
    try {
        node.process(false, false);
    } catch (const std::exception &) {
        // The memory limit ends a read the way it ends a run.
    }
    // Whatever was read must hold together as a table.
    const Dataset &table = node.dataset();
    // The check also runs after a read that was ended by an exception, so the rows stored up to
    // then must have the full width too. The trap ends the process, which the fuzzer records as a
    // crash.
    for (int row = 0; row < table.rowCount(); ++row) {
        if (rowView(table, RowIndex(row)).size() != table.columnCount())
            __builtin_trap();
    }
    // The list itself is dropped; the call is there to run the sheet name reader on the same file,
    // even when the read above failed.
    if (fileType == 1 || fileType == 2)
        ExcelSheetReader::excelSheetNames(fileType, path);
    if (fileType == 2) {
        // A workbook that loads is written back with everything it kept, and that file loads too.
        std::unique_ptr<Workbook> book = xlCreateBookW();
        if (book->load(path)) {
            const QString copy = path + QStringLiteral(".copy.xls");
            // A refusal to save is accepted, as is an input that does not load at all. Only a copy
            // that was saved and then fails to load counts as a failure.
            if (book->save(copy) && !xlCreateBookW()->load(copy))
                __builtin_trap();
        }
    }
    return 0;
}
