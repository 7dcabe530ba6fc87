// Writing a table as one sheet of an xlsx or xls workbook: a new book or an existing one kept
// with its other sheets (the sheet cleared or appended to), each column by its cell format; the
// style template copied onto the sheet; and whether a sheet can be read and holds columns.
#include "io/ExcelSheetWriter.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "io/WriterBuffer.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

const int MaxSheetNameLength = 31;

std::unique_ptr<Workbook> newWorkbook(FileType fileType)
{
    return fileType == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
}

// The sheet of that name ignoring case, else the one whose 1-based number the name is.
Worksheet *findSheet(Workbook &book, const QString &name)
{
    const int count = book.sheetCount();
    if (name.isEmpty())
        return count > 0 ? book.sheetAt(0) : nullptr;
    for (int i = 0; i < count; ++i)
        if (book.sheetName(i).compare(name, Qt::CaseInsensitive) == 0)
            return book.sheetAt(i);
    for (int i = 0; i < count; ++i)
        if (QString::number(i + 1) == name)
            return book.sheetAt(i);
    return nullptr;
}

QString sheetRefusalReasons(const QString &name)
{
    QString reasons;
    if (name.isEmpty())
        reasons += QStringLiteral("\nSheet name cannot be empty.");
    if (name.size() > MaxSheetNameLength)
        reasons += QStringLiteral("\nSheet name length is %1 characters. Excel maximum sheet name length is %2 characters.")
                       .arg(QString::number(name.size()), QString::number(MaxSheetNameLength));
    for (const QChar c : QStringLiteral("\\/*?:[]")) {
        if (name.contains(c)) {
            reasons += QStringLiteral("\n'%1' is not allowed in Excel sheet names.").arg(c);
            break;
        }
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        reasons += QStringLiteral("\nApostrophes (') are not allowed at the start or end of Excel sheet names.");
    if (name.compare(QLatin1String("history"), Qt::CaseInsensitive) == 0)
        reasons += QStringLiteral("\n'History' is a reserved Excel sheet name.");
    return reasons;
}

// Whether a number cell shows the value as its text says it: no zero leads another digit (007,
// 010.5: a code, not a count), the digits from the first to the last that is not zero are no more
// than a double holds exactly (15, fewer than an id or a card number of 16 or more), and a zero
// has no sign (-0 would read 0).
bool numberKeepsText(const QString &text)
{
    constexpr int ExactDigits = 15;
    int first = -1, last = -1, digits = 0;
    bool leading = true;
    bool negative = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
        negative = negative || c == QLatin1Char('-');
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0') && i + 1 < text.size() && text.at(i + 1).isDigit())
            return false;
        leading = false;
        if (c != QLatin1Char('0')) {
            if (first < 0)
                first = digits;
            last = digits;
        }
        ++digits;
    }
    if (first < 0)
        return !negative;
    return last - first + 1 <= ExactDigits;
}

bool isSameFileOnDisk(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString writtenSheetName(const QString &name, int *lone)
{
    QString written = name;
    const int replaced = replaceLoneSurrogates(written);
    if (lone)
        *lone += replaced;
    return written;
}

QString sheetNameKey(const QString &name)
{
    // Each character folded as a comparison without case folds it (QString::compare).
    QVector<uint> codes = writtenSheetName(name).toUcs4();
    for (uint &code : codes)
        code = QChar::toCaseFolded(code);
    return QString::fromUcs4(codes.constData(), codes.size());
}

bool writeExcelSheet(FileType fileType, const QString &path, const Dataset &dataset, const WriteOptions &options,
                     QString *error, QStringList *warnings)
{
    if (path.trimmed().isEmpty())
        return false;
    std::unique_ptr<Workbook> book = newWorkbook(fileType);
    if (!book) {
        setError(error, QStringLiteral("Unable to open/create Excel workbook '%1'.").arg(path));
        return false;
    }
    reportWriterProgress(options.progress, 0, qMax(1, dataset.rowCount()));

    // Half a surrogate pair alone is no character, and readers refuse a book holding one: each is
    // written as U+FFFD, and the write says how many were.
    int loneInName = 0;
    const QString sheetName = writtenSheetName(options.sheet, &loneInName);
    qint64 loneSurrogates = loneInName;
    int row = 0;
    Worksheet *sheet = nullptr;
    if (options.keepWorkbook && QFileInfo::exists(path)) {
        if (!book->load(path)) {
            // Saving now would replace a workbook we could not read with this one sheet.
            setError(error, QStringLiteral("Unable to load Excel workbook '%1' information.").arg(path) + book->lastErrorLine());
            return false;
        }
        // Sheet names are one whatever their case, as the book holds them: "data" is the sheet "Data",
        // and keeps that name.
        for (int i = 0; i < book->sheetCount() && !sheet; ++i) {
            if (book->sheetName(i).compare(sheetName, Qt::CaseInsensitive) != 0)
                continue;
            sheet = book->sheetAt(i);
            if (!sheet) {
                // A sheet of that name that cannot be read is neither replaced nor added again.
                setError(error, QStringLiteral("Unable to read sheet '%1' from '%2'.").arg(sheetName, path)
                                    + book->lastErrorLine());
                return false;
            }
        }
        // What the book said as it was read (bytes read as U+FFFD) holds for what is written back.
        if (warnings)
            *warnings << book->warnings();
        if (sheet) {
            if (options.append) {
                // Below the cells, and below the cells merged: a value written into a merged
                // range would stand hidden under its first cell.
                row = sheet->endRow();
                Worksheet::Range merged;
                for (int i = 0; i < sheet->mergedRangeCount(); ++i) {
                    if (sheet->mergedRange(i, &merged))
                        row = qMax(row, merged.lastRow + 1);
                }
            } else {
                sheet->clearCells({0, Worksheet::MaxXlsxRows - 1, 0, Worksheet::MaxXlsxColumns - 1});
                for (int i = sheet->hyperlinkCount() - 1; i >= 0; --i)
                    sheet->removeHyperlink(i);
            }
        }
    }
    if (!sheet) {
        sheet = book->appendSheet(sheetName);
        if (!sheet) {
            // The book's own reason follows where no rule of names explains the refusal.
            const QString reasons = sheetRefusalReasons(sheetName);
            setError(error, QStringLiteral("Unable to add sheet to '%1'.").arg(path)
                                + (reasons.isEmpty() ? book->lastErrorLine() : reasons));
            return false;
        }
    }

    // The looks the cells are written with. A book written before holds them already, and lends
    // them rather than taking another copy of each at every write.
    auto formatOf = [&](int numberFormat, WorkbookFont *font) {
        WorkbookFormat format;
        format.setNumberFormatId(numberFormat);
        format.setFont(font);
        return book->findOrAddFormat(format);
    };
    WorkbookFont *plain = book->fontAt(0);
    WorkbookFormat *general = formatOf(WorkbookFormat::GeneralNumberFormat, plain);
    WorkbookFormat *text = formatOf(WorkbookFormat::TextNumberFormat, plain);
    WorkbookFormat *date = formatOf(WorkbookFormat::ShortDateNumberFormat, plain);
    WorkbookFormat *time = formatOf(WorkbookFormat::TimeNumberFormat, plain);
    WorkbookFont blueFont = *plain;
    blueFont.setColorIndex(WorkbookFont::BlueColorIndex);
    WorkbookFormat *link = formatOf(WorkbookFormat::TextNumberFormat, book->findOrAddFont(blueFont));

    // A cell holds at most so many characters: a longer text is cut there (not within a character
    // of two units), and the write says how many were.
    int cellsCut = 0;
    auto fitted = [&cellsCut](const QString &value) {
        if (value.size() <= Worksheet::MaxCellTextLength)
            return value;
        ++cellsCut;
        int length = Worksheet::MaxCellTextLength;
        if (value.at(length - 1).isHighSurrogate())
            --length;
        return value.left(length);
    };

    const int columns = dataset.columnCount();
    if (options.writeHeader) {
        WorkbookFont boldFont = *plain;
        boldFont.setBold(true);
        WorkbookFormat *header = formatOf(WorkbookFormat::TextNumberFormat, book->findOrAddFont(boldFont));
        QStringList names = dataset.columnNames();
        for (int c = 0; c < columns; ++c) {
            loneSurrogates += replaceLoneSurrogates(names[c]);
            sheet->writeText(row, c, fitted(names.at(c)), header);
        }
        ++row;
    }

    QVector<ExcelCellFormat> formats(columns, ExcelCellFormat::Text);
    QVector<QStringList> columnDateFormats(columns);
    QVector<bool> exactNumbers(columns, false);
    for (int c = 0; c < columns; ++c) {
        formats[c] = options.excelFormats.value(c, ExcelCellFormat::Text);
        exactNumbers[c] = options.exactNumbers.contains(c);
        columnDateFormats[c] = QStringList{options.dateFormats.value(c)};
    }

    // The days a date cell holds: from the first of the book's date system (a date before it would
    // be a number of no date) to the last day a workbook knows.
    const QDate firstDay = book->uses1904Dates() ? QDate(1904, 1, 1) : QDate(1900, 1, 1);
    const QDate lastDay(9999, 12, 31);

    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r, ++row) {
        reportWriterProgress(options.progress, r, rows);
        prefetchRows(dataset, r);
        const RowView values = rowView(dataset, RowIndex(r));
        for (int c = 0; c < columns && c < values.size(); ++c) {
            if (values.at(c).isEmpty())
                continue;
            QString value = values.text(c);
            loneSurrogates += replaceLoneSurrogates(value);
            bool ok = false;
            switch (formats.at(c)) {
            case ExcelCellFormat::Boolean: {
                const bool b = parseBool(value, true, &ok);
                if (ok)
                    sheet->writeBoolean(row, c, b);
                break;
            }
            case ExcelCellFormat::Date: {
                const QDate d = parseDateAnyFormat(value, columnDateFormats.at(c));
                ok = d.isValid() && d >= firstDay && d <= lastDay;
                if (ok)
                    sheet->writeNumber(row, c, book->packDateTime(d.year(), d.month(), d.day(), 0, 0, 0, 0), date);
                break;
            }
            case ExcelCellFormat::General:
                sheet->writeText(row, c, fitted(value));
                ok = true;
                break;
            case ExcelCellFormat::Number: {
                const double n = parseDouble(value, false, false, &ok);
                ok = ok && (!exactNumbers.at(c) || numberKeepsText(value));
                if (ok)
                    sheet->writeNumber(row, c, n, general);
                break;
            }
            case ExcelCellFormat::Formula:
                if (value.trimmed().startsWith(QLatin1Char('=')))
                    sheet->writeFormula(row, c, value);
                else
                    sheet->writeText(row, c, fitted(value));
                ok = true;
                break;
            case ExcelCellFormat::Time: {
                const QTime t = parseTime(value);
                ok = t.isValid();
                if (ok)
                    sheet->writeNumber(row, c,
                                       book->packDateTime(0, 0, 0, t.hour(), t.minute(), t.second(), t.msec()), time);
                break;
            }
            case ExcelCellFormat::Hyperlink:
                sheet->writeText(row, c, fitted(value), link);
                sheet->addHyperlink(value, {row, row, c, c});
                ok = true;
                break;
            default:
                break;
            }
            if (!ok)
                sheet->writeText(row, c, fitted(value), text);
        }
    }
    if (cellsCut > 0 && warnings)
        *warnings << QStringLiteral("%1 cell(s) hold more than the %2 characters an Excel cell holds: their text is "
                                    "cut to %2")
                         .arg(QString::number(cellsCut), QString::number(Worksheet::MaxCellTextLength));
    if (loneSurrogates > 0 && warnings)
        *warnings << loneSurrogatesText(loneSurrogates) + QLatin1Char('.');

    if (!book->save(path)) {
        setError(error, QStringLiteral("Unable to save to '%1'. If this file is already open, close it and click the "
                                       "write to file button in the 'Data' tab.")
                            .arg(path)
                            + book->lastErrorLine());
        return false;
    }
    return true;
}

bool applyStyleTemplate(FileType templateFileType, const QString &templatePath, const QString &templateSheet,
                        FileType fileType, const QString &path, const QString &sheet, QString *error)
{
    if (isSameFileOnDisk(templatePath, path) && templateSheet.compare(sheet, Qt::CaseInsensitive) == 0) {
        setError(error, QStringLiteral("Cannot use a sheet as it's own style template."));
        return false;
    }
    std::unique_ptr<Workbook> templateBook = newWorkbook(templateFileType);
    if (!templateBook || !templateBook->load(templatePath)) {
        setError(error, QStringLiteral("Unable to read '%1'.").arg(templatePath)
                            + (templateBook ? templateBook->lastErrorLine() : QString()));
        return false;
    }
    Worksheet *from = findSheet(*templateBook, templateSheet);
    if (!from) {
        setError(error, QStringLiteral("Unable to read sheet '%1' from '%2'.").arg(templateSheet, templatePath)
                            + templateBook->lastErrorLine());
        return false;
    }
    std::unique_ptr<Workbook> book = newWorkbook(fileType);
    if (!book || !book->load(path)) {
        setError(error, QStringLiteral("Unable to read '%1'.").arg(path) + (book ? book->lastErrorLine() : QString()));
        return false;
    }
    Worksheet *to = findSheet(*book, sheet);
    if (!to) {
        setError(error, QStringLiteral("Unable to read sheet '%1' from '%2'.").arg(sheet, path) + book->lastErrorLine());
        return false;
    }

    // A template column or row of the sheet's default size stays default in the output rather
    // than becoming a custom size that would no longer follow the output's default.
    auto layoutSize = [](double size, double templateDefault, double outputDefault) {
        return size == templateDefault && templateDefault == outputDefault ? -1.0 : size;
    };
    const int firstColumn = qMin(from->firstUsedColumn(), to->firstUsedColumn());
    const int endColumn = qMax(from->endColumn(), to->endColumn());
    for (int c = firstColumn; c < endColumn; ++c) {
        const double width = layoutSize(from->columnWidth(c), from->defaultColumnWidth(), to->defaultColumnWidth());
        const bool hidden = from->isColumnHidden(c);
        if (width < 0.0 && !hidden && to->columnWidth(c) == to->defaultColumnWidth() && !to->isColumnHidden(c))
            continue;
        to->setColumnsLayout(c, c, width, hidden);
    }

    for (int i = 0; i < from->mergedRangeCount(); ++i) {
        Worksheet::Range range;
        if (from->mergedRange(i, &range))
            to->addMergedRange(range);
    }

    QHash<const WorkbookFormat *, WorkbookFormat *> copies;
    const int firstRow = qMin(from->firstUsedRow(), to->firstUsedRow());
    const int endRow = qMax(from->endRow(), to->endRow());
    for (int r = firstRow; r < endRow; ++r) {
        const double height = layoutSize(from->rowHeight(r), from->defaultRowHeight(), to->defaultRowHeight());
        const bool hidden = from->isRowHidden(r);
        if (height >= 0.0 || hidden || to->rowHeight(r) != to->defaultRowHeight() || to->isRowHidden(r))
            to->setRowLayout(r, height, hidden);
        for (int c = firstColumn; c < endColumn; ++c) {
            const WorkbookFormat *format = from->cellFormat(r, c);
            if (!format)
                continue;
            WorkbookFormat *&copy = copies[format];
            if (!copy)
                copy = book->findOrAddFormat(*format);
            to->setCellFormat(r, c, copy);
        }
    }

    if (!book->save(path)) {
        setError(error, QStringLiteral("Unable to save changes to '%1'.").arg(path) + book->lastErrorLine());
        return false;
    }
    return true;
}

bool excelSheetHasColumns(FileType fileType, const QString &path, const QString &sheet)
{
    std::unique_ptr<Workbook> book = newWorkbook(fileType);
    if (!book || !book->load(path))
        return false;
    Worksheet *found = findSheet(*book, sheet);
    return found && found->endRow() > 0 && found->endColumn() - found->firstUsedColumn() > 0;
}
