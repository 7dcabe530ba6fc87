// Workbook layer throughput: writes the people table of gen_data.py (1,000,000 x 9) as xlsx, and
// reads an xlsx of 200,000 x 20 cell by cell. Also writes 65,536 rows as xls.
// Usage: bench_workbook people-1000000.csv [outdir]
#include "app/ProcessStart.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <sys/resource.h>

#include <cstdio>

namespace {

// On Linux ru_maxrss is in kilobytes, so 204,800 gives 200. It is the highest use since the
// process started and never falls, so a later figure includes the peaks of the earlier steps.
long peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Reads at most limit rows after the header. Fields are split at every comma without regard to
// quotes, so the file must not have commas inside its values; empty fields are kept and columns
// stay in place. A file that cannot be opened gives an empty list, the same as one with only a
// header.
QVector<QStringList> readCsv(const QString &path, int limit)
{
    QVector<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    file.readLine(); // header
    // trimmed() takes off the line ending, and also any blanks at the two ends of the line.
    while (!file.atEnd() && rows.size() < limit)
        rows.append(QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(',')));
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s people-N.csv [outdir]\n", argv[0]);
        return 2;
    }
    const QString csv = QString::fromLocal8Bit(argv[1]);
    const QString outDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    const QVector<QStringList> rows = readCsv(csv, 1000000);
    std::printf("read %d csv rows, peak %ld MB\n", rows.size(), peakMegabytes());

    // 1. Write every row: ids, ages and incomes as numbers, the joining date as a date, the rest as text.
    {
        QElapsedTimer timer;
        timer.start();
        // The three formats are created once and shared by all cells, so the fill time is that of
        // the cells and not of making formats.
        auto book = xlCreateXMLBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("People"));
        WorkbookFormat *text = book->createFormat();
        text->setNumberFormatId(WorkbookFormat::TextNumberFormat);
        WorkbookFormat *general = book->createFormat();
        WorkbookFormat *date = book->createFormat();
        date->setNumberFormatId(WorkbookFormat::ShortDateNumberFormat);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList &row = rows.at(r);
            for (int c = 0; c < row.size(); ++c) {
                const QString &v = row.at(c);
                if (v.isEmpty())
                    continue;
                if (c == 0 || c == 5 || c == 6) {
                    sheet->writeNumber(r, c, v.toDouble(), general);
                } else if (c == 7) {
                    // A workbook stores a date as a plain number, so 2021-03-04 is packed from its
                    // year, month and day with a time of zero, and only the date format makes it
                    // show as a date.
                    const QDate d = QDate::fromString(v, Qt::ISODate);
                    sheet->writeNumber(r, c, book->packDateTime(d.year(), d.month(), d.day(), 0, 0, 0, 0), date);
                } else {
                    sheet->writeText(r, c, v, text);
                }
            }
        }
        // Taken after the last cell and before save(), so total minus fill is the time spent on
        // writing the file.
        const qint64 filled = timer.elapsed();
        const QString path = outDir + QStringLiteral("/bench_people.xlsx");
        if (!book->save(path)) {
            std::fprintf(stderr, "save failed: %s\n", book->lastErrorText().constData());
            return 1;
        }
        std::printf("xlsx write %d x 9: fill %lld ms, total %lld ms, %lld bytes, peak %ld MB\n", rows.size(),
                    filled, timer.elapsed(), QFileInfo(path).size(), peakMegabytes());
    }

    // 2. A 200,000 x 20 workbook (the nine columns twice, plus two), then read back cell by cell.
    const QString widePath = outDir + QStringLiteral("/bench_wide.xlsx");
    {
        auto book = xlCreateXMLBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("Wide"));
        // A shorter csv gives a shorter sheet, and the line printed after reading shows the size
        // actually used.
        const int n = std::min(200000, rows.size());
        for (int r = 0; r < n; ++r) {
            const QStringList &row = rows.at(r);
            for (int c = 0; c < 20; ++c) {
                // With nine fields, columns 9 to 17 repeat fields 0 to 8, and columns 18 and 19
                // take fields 0 and 1. A split line has at least one field, so the remainder is
                // defined even for a blank line.
                const QString &v = row.at(c % row.size());
                // Numbers go to columns 0, 5, 6, 9, 14, 15, 18 and 19. Adding c keeps the repeats
                // apart: an id of 7 becomes 7, 16 and 25 in columns 0, 9 and 18. A field that is
                // not a number counts as 0, so such a field in column 19 is written as 19.
                if (c % 9 == 0 || c % 9 == 5 || c % 9 == 6 || c >= 18)
                    sheet->writeNumber(r, c, v.toDouble() + c);
                else
                    sheet->writeText(r, c, v);
            }
        }
        if (!book->save(widePath)) {
            std::fprintf(stderr, "save failed: %s\n", book->lastErrorText().constData());
            return 1;
        }
    }
    {
        QElapsedTimer timer;
        timer.start();
        // A new book is loaded from the file; the one that wrote it has already gone with its
        // block.
        auto book = xlCreateXMLBookW();
        if (!book->load(widePath)) {
            std::fprintf(stderr, "load failed: %s\n", book->lastErrorText().constData());
            return 1;
        }
        Worksheet *sheet = book->sheetAt(0);
        const qint64 loaded = timer.elapsed();
        qint64 characters = 0;
        double sum = 0.0;
        // Goes down each column in turn, from row 0. Cells that are not text are read as numbers,
        // whatever their kind. The character count and the sum are printed, so the reads have a
        // visible result and two runs over the same file can be compared.
        for (int c = sheet->firstUsedColumn(); c < sheet->endColumn(); ++c) {
            for (int r = 0; r < sheet->endRow(); ++r) {
                if (sheet->cellKind(r, c) == Worksheet::TextCell)
                    characters += sheet->readText(r, c).size();
                else
                    sum += sheet->readNumber(r, c);
            }
        }
        std::printf("xlsx read %d x %d: load %lld ms, total %lld ms (%lld chars, sum %.0f), peak %ld MB\n",
                    sheet->endRow(), sheet->endColumn(), loaded, timer.elapsed(), characters, sum, peakMegabytes());
    }

    // 3. xls: 65,536 rows of the nine columns.
    {
        QElapsedTimer timer;
        timer.start();
        auto book = xlCreateBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("People"));
        // 65,536 is the most rows an xls sheet can hold.
        const int n = std::min(65536, rows.size());
        for (int r = 0; r < n; ++r) {
            const QStringList &row = rows.at(r);
            // Here every field is written as text, numbers and dates included, so this figure is
            // not directly comparable with the xlsx one.
            for (int c = 0; c < row.size(); ++c)
                sheet->writeText(r, c, row.at(c));
        }
        const QString path = outDir + QStringLiteral("/bench_people.xls");
        if (!book->save(path)) {
            std::fprintf(stderr, "xls save failed: %s\n", book->lastErrorText().constData());
            return 1;
        }
        // The clock keeps running, so the reading time is the later value minus this one. Filling
        // the sheet is part of the writing time.
        const qint64 written = timer.elapsed();
        auto reread = xlCreateBookW();
        if (!reread->load(path)) {
            std::fprintf(stderr, "xls load failed: %s\n", reread->lastErrorText().constData());
            return 1;
        }
        std::printf("xls write %d x 9: %lld ms; read back %lld ms\n", n, written, timer.elapsed() - written);
    }
    return 0;
}
