/*
 * Writes one table as one sheet of an Excel workbook and reports the outcome as info lines and
 * warnings on the item. The write mode, together with the books this write has already produced,
 * decides whether the call refuses, keeps the workbook that is there or replaces it; writeTable
 * then does the writing from options gathered here. The list of automatic column formats and the
 * copying of a style template follow, and neither changes the returned result. Successive calls
 * are linked by m_booksWritten: a successful call adds its book, and a later call for another
 * sheet of that book finds it there.
 */
#include "io/OutputNode.h"

#include "io/ExcelSheetWriter.h"
#include "io/TableWriter.h"
#include "io/workbook/Worksheet.h"

#include <QDir>
#include <QFileInfo>

// Excel output: how the write mode maps onto the workbook, the size warnings, the report and the
// optional style template.
QString OutputNode::excelSheetName(const QString &sheet)
{
    return sheet.isEmpty() ? QStringLiteral("Mirovane") : sheet;
}

// The format maps and exactNumbers count columns by position in the table passed in, which need
// not be the item's own: writeMultipleFiles passes a table without the file-name column and maps
// shifted to match.
bool OutputNode::writeExcelFile(const QString &path, const QString &sheet, const Dataset &table,
                                const ExcelFormatMap &excelFormats, const DateFormatMap &dateFormats,
                                const ColumnSet &exactNumbers)
{
    const WriteMode mode = m_options.writeMode;
    if (mode == WriteMode::Disabled)
        return false;
    // Has to be read before writeTable, since afterwards the file exists either way and "Created"
    // could not be told from "Overwrote".
    const bool existed = QFileInfo::exists(path);
    // A book this write already made or replaced keeps the sheets it wrote there: the later sheet
    // goes in beside them, whatever the mode says of the file as it was.
    const QString book = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The set holds cleaned absolute paths, so "/out/x/../a.xlsx" and "/out/a.xlsx" count as one
    // book.
    const bool madeByThisWrite = m_booksWritten.contains(book);
    const bool sheetOnly = m_options.overwriteSheet == int(ExcelOverwrite::Sheet) || madeByThisWrite;
    // With mode New, the second sheet of a book finds the file its first sheet created; without
    // the madeByThisWrite test it would be refused.
    if (mode == WriteMode::New && existed && !madeByThisWrite) {
        addInfoLine(QStringLiteral("Write mode='%1' and '%2' already exists").arg(writeModeName(WriteMode::New), path));
        return false;
    }
    // Example: overwriting whole files with sheets A and B of one book. The call for A gets false
    // and replaces the old file; the call for B gets true, so A survives.
    const bool keepWorkbook =
        mode == WriteMode::Append || (mode == WriteMode::Overwrite && sheetOnly) || madeByThisWrite;
    const bool append = mode == WriteMode::Append;
    // The writer makes the name one it can write, and says what it changed; the messages and
    // the looks at the book name the sheet as written.
    const QString requestedSheet = excelSheetName(sheet);
    const QString sheetName = writtenSheetName(requestedSheet);

    const FileType type = outputFileType();
    // Going over a limit only warns; the table is still handed to the writer whole.
    if (type == FileType::ExcelXlsx
        && (table.rowCount() > Worksheet::MaxXlsxRows || table.columnCount() > Worksheet::MaxXlsxColumns)) {
        addWarning(QStringLiteral("The output dataset exceeds the maximum size for an Excel .xlsx file of %1 rows x %2 "
                                  "columns, it may be truncated by Excel")
                       .arg(QString::number(Worksheet::MaxXlsxRows), QString::number(Worksheet::MaxXlsxColumns)));
    } else if (type == FileType::ExcelXls
               && (table.rowCount() > Worksheet::MaxXlsRows || table.columnCount() > Worksheet::MaxXlsColumns)) {
        addWarning(QStringLiteral("The output dataset exceeds the maximum size for an Excel .xls file of %1 rows x %2 "
                                  "columns, it may be truncated by Excel (the Excel .xlsx format supports larger files)")
                       .arg(QString::number(Worksheet::MaxXlsRows), QString::number(Worksheet::MaxXlsColumns)));
    }

    WriteOptions options = writeOptions();
    options.sheet = requestedSheet;
    options.keepWorkbook = keepWorkbook;
    options.append = append;
    options.excelFormats = excelFormats;
    options.dateFormats = dateFormats;
    options.exactNumbers = exactNumbers;
    options.writeHeader = shouldWriteHeader(path, sheetName);
    const WriteResult result = writeTable(table, path, type, options);
    const bool success = result.ok;
    if (success) {
        // Only a success counts. If the first sheet fails, the next one still meets the book under
        // the plain rules of the write mode.
        m_booksWritten.insert(book);
        addWarnings(result.warnings);
        // Tested before the mode, so appending to a file that was missing is reported as created.
        if (!existed)
            addInfoLine(QStringLiteral("Created file '%1'").arg(path));
        else if (append)
            addInfoLine(QStringLiteral("Appended sheet '%1[%2]'").arg(path, sheetName));
        else if (sheetOnly)
            addInfoLine(QStringLiteral("Overwrote sheet '%1[%2]'").arg(path, sheetName));
        else
            addInfoLine(QStringLiteral("Overwrote file '%1'").arg(path));
    } else {
        addWarning(!result.error.isEmpty() ? result.error : QStringLiteral("Failed to write to %1[%2]").arg(path, sheetName));
    }

    if (m_options.excelOutput == ExcelFormatsMode::Automatic) {
        QStringList lines{QStringLiteral("Formatting=Automatic sets Excel column formats as:")};
        // Resolved afresh from the item's own table, so the positions match the names from
        // dataset() even when the table written lacks a column.
        const ExcelFormatMap resolved = resolvedExcelFormats(nullptr);
        const QStringList names = dataset().columnNames();
        for (auto it = resolved.constBegin(); it != resolved.constEnd(); ++it)
            lines << QStringLiteral("%1: %2").arg(names.value(it.key()), excelCellFormatName(it.value()));
        lines << QStringLiteral("Set 'Formatting' option to change");
        addInfo(lines);
    }

    if (m_options.excelUseStyleTemplate) {
        const QString text = m_options.excelStyleTemplatePath.trimmed();
        if (!text.isEmpty()) {
            QString templatePath = text;
            QString templateSheet;
            const int open = text.indexOf(QLatin1Char('['));
            const int close = text.indexOf(QLatin1Char(']'));
            // "styles.xlsx[Main]" has its brackets at 11 and 16, giving the path "styles.xlsx" and
            // the four characters "Main". Without both brackets the whole text is the path and the
            // sheet stays empty.
            if (open >= 0 && close >= 0) {
                templatePath = text.left(open);
                templateSheet = text.mid(open + 1, close - open - 1).trimmed();
            }
            bool usable = true;
            if (QFileInfo(templatePath).isRelative()) {
                const QString document = documentPath();
                if (document.isEmpty()) {
                    addWarning(QStringLiteral("Relative file path for '%1', but .transform not saved for it to be "
                                              "relative to")
                                   .arg(text));
                    usable = false;
                } else {
                    // With the document at "/work/jobs/a.transform", "../styles.xlsx" becomes
                    // "/work/styles.xlsx"; the process's working directory plays no part.
                    templatePath = QDir::cleanPath(QFileInfo(document).absoluteDir().absoluteFilePath(templatePath));
                }
            }
            if (usable) {
                // A suffix other than the .xls one, or none, is taken as .xlsx.
                const FileType templateType =
                    QFileInfo(templatePath).suffix().compare(fileTypeExtension(FileType::ExcelXls),
                                                              Qt::CaseInsensitive) == 0
                        ? FileType::ExcelXls
                        : FileType::ExcelXlsx;
                QString templateError;
                // Comes after the write because it styles the sheet just written, under the name
                // it was written with. A failure here is only a warning.
                if (applyStyleTemplate(templateType, templatePath, templateSheet, type, path, sheetName,
                                       &templateError))
                    addInfoLine(QStringLiteral("Copied styling from '%1[%2]'").arg(templatePath, templateSheet));
                else
                    addWarning(QStringLiteral("Unable to copy styling from '%1[%2]: %3")
                                   .arg(templatePath, templateSheet, templateError));
            }
        }
    }
    return success;
}
