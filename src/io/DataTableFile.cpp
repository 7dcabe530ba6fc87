/*
 * Turns a table, a path and a type into one writeTable call: unusable arguments return early with
 * only an error set, the rest get options built from the path and the columns.
 */
#include "io/DataTableFile.h"

#include "data/Dataset.h"
#include "data/SystemInfo.h"

namespace {

WriteResult failed(const QString &error)
{
    WriteResult result;
    result.error = error;
    return result;
}

} // namespace

WriteResult writeDatasetToFile(const Dataset &dataset, const QString &path, FileType fileType)
{
    // Checked before the type, so a call lacking both reports the missing name.
    if (path.isEmpty())
        return failed(QStringLiteral("No file name given"));
    if (fileType == FileType::NoType)
        return failed(QStringLiteral("No file type for '%1'").arg(path));
    WriteOptions options;
    options.comment = defaultFileComment();
    options.title = path;
    options.delimiter = defaultDelimiterForFile(path);
    options.quoting = OutputQuoting(defaultQuotingForFile(path));
    // Both maps are keyed by column index and filled whatever the type is.
    for (int c = 0; c < dataset.columnCount(); ++c) {
        options.excelFormats.insert(c, ExcelCellFormat::Text);
        options.jsonTypes.insert(c, JsonValueType::String);
    }
    // Standard JSON does not start with a byte-order mark, and strict parsers reject one.
    if (fileType == FileType::Json)
        options.bom = false;
    // Plain text is exported as delimited text with the suffix's delimiter.
    return writeTable(dataset, path, fileType == FileType::PlainText ? FileType::DelimitedText : fileType, options);
}
