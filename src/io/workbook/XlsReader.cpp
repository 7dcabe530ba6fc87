#include "io/workbook/XlsReader.h"

#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"

#include <QDateTime>
#include <QFile>

#include <freexl.h>

#include <memory>

namespace {

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("the file does not exist");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("not enough memory");
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("the file is not an xls workbook or is damaged");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("the file holds no xls workbook");
    default: return QStringLiteral("the file is not an xls workbook or is damaged (code %1)").arg(code);
    }
}

struct HandleCloser
{
    void operator()(const void *handle) const
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

XlsReader::XlsReader(Workbook *book)
    : m_book(book)
{
}

bool XlsReader::load(const QString &path)
{
    const void *raw = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &raw);
    std::unique_ptr<const void, HandleCloser> handle(raw);
    if (rc != FREEXL_OK) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: %1").arg(freexlError(rc)));
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: it is protected by a password"));
        return false;
    }
    if (freexl_get_info(raw, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
        m_book->m_date1904 = info == FREEXL_BIFF_DATEMODE_1904;
    unsigned int sheetCount = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        m_book->setError(QStringLiteral("Cannot read the xls workbook: no sheets found"));
        return false;
    }

    m_book->createDefaultStyles();
    WorkbookFormat *dateFormat = m_book->createFormat();
    dateFormat->setNumberFormatId(WorkbookFormat::ShortDateNumberFormat);
    WorkbookFormat *dateTimeFormat = m_book->createFormat();
    dateTimeFormat->setNumberFormatId(22);
    WorkbookFormat *timeFormat = m_book->createFormat();
    timeFormat->setNumberFormatId(WorkbookFormat::TimeNumberFormat);
    const quint32 dateIndex = quint32(m_book->formatIndex(dateFormat));
    const quint32 dateTimeIndex = quint32(m_book->formatIndex(dateTimeFormat));
    const quint32 timeIndex = quint32(m_book->formatIndex(timeFormat));

    for (unsigned int s = 0; s < sheetCount && s < 0xFFFF; ++s) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(raw, static_cast<unsigned short>(s), &name) != FREEXL_OK)
            continue;
        Workbook::SheetEntry entry;
        entry.name = QString::fromUtf8(name ? name : "");
        entry.kind = Workbook::WorksheetKind;
        entry.loaded = true;
        entry.sheet = std::make_unique<Worksheet>(m_book, entry.name);
        Worksheet *sheet = entry.sheet.get();
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(raw, static_cast<unsigned short>(s)) != FREEXL_OK
            || freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK) {
            m_book->setError(QStringLiteral("Cannot read the sheet '%1' of the xls workbook").arg(entry.name));
            return false;
        }
        rows = std::min<unsigned int>(rows, Worksheet::MaxXlsRows);
        columns = std::min<unsigned short>(columns, Worksheet::MaxXlsColumns);
        sheet->m_rows.resize(rows);
        for (unsigned int r = 0; r < rows; ++r) {
            std::vector<Worksheet::Cell> &cells = sheet->m_rows[r].cells;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(raw, r, c, &value) != FREEXL_OK)
                    continue;
                Worksheet::Cell cell;
                cell.column = c;
                cell.number = 0.0;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.kind = Worksheet::NumberCell;
                    cell.number = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = Worksheet::NumberCell;
                    cell.number = value.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = Worksheet::TextCell;
                    cell.text = m_book->internText(QString::fromUtf8(value.value.text_value));
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const QString text = QString::fromUtf8(value.value.text_value);
                    QDate date;
                    QTime time(0, 0);
                    if (value.type == FREEXL_CELL_DATE) {
                        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
                        cell.format = dateIndex;
                    } else if (value.type == FREEXL_CELL_DATETIME) {
                        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        date = dt.date();
                        time = dt.time();
                        cell.format = dateTimeIndex;
                    } else {
                        time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
                        cell.format = timeIndex;
                    }
                    if ((value.type != FREEXL_CELL_TIME && !date.isValid()) || !time.isValid()) {
                        cell.kind = Worksheet::TextCell;
                        cell.format = 0;
                        cell.text = m_book->internText(text);
                        break;
                    }
                    cell.kind = Worksheet::NumberCell;
                    cell.number = value.type == FREEXL_CELL_TIME
                        ? m_book->packDateTime(0, 0, 0, time.hour(), time.minute(), time.second(), 0)
                        : m_book->packDateTime(date.year(), date.month(), date.day(), time.hour(),
                                               time.minute(), time.second(), 0);
                    break;
                }
                default:
                    continue;
                }
                cells.push_back(cell);
            }
        }
        m_book->m_sheets.push_back(std::move(entry));
    }
    m_book->addWarning(QStringLiteral("Hidden rows and columns, hyperlinks, merged cells and cell formats "
                                      "cannot be read from .xls workbooks; every row and column is read as shown"));
    return true;
}
