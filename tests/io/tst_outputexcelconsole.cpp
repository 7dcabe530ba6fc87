/*
 * Runs one document through the console path ten times and checks that the workbook it writes into
 * does not grow. A copy of a fixture workbook and a small CSV file go into a temporary folder, and
 * a generated document joins the two. The styles and cell looks saved after the first run serve as
 * the reference for those after the tenth. The sheets that were there before are compared with the
 * untouched fixture, and the written sheet is read back cell by cell.
 */
#include "app/Application.h"
#include "app/CommandLine.h"

#include "io/workbook/WorkbookTestUtil.h"
#include "ConsoleRuns.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A document whose delimited-text input feeds an Excel output that writes the sheet "Mine" of
// the workbook, kept with its other sheets (write mode Overwrite, the sheet alone).
QByteArray sheetDocument(FileType type, const QString &workbook)
{
    // The input and the workbook are named without a folder, so the document works only with both
    // files beside it. The two arg() calls fill %1 with the workbook's name and then %2 with the
    // number of the file type.
    return QStringLiteral(
               "<!DOCTYPE Mirovane>\n"
               "<root>\n"
               "  <meta><version value=\"83\"/><auto_run_on value=\"1\"/></meta>\n"
               "  <inputs><input id=\"1\" medium=\"0\" header=\"1\" path=\"in.csv\" file_type=\"0\" alias=\"in\" "
               "delimiter=\"1\" encoding=\"UTF-8\" pos_v12=\"100100\"/></inputs>\n"
               "  <transforms/>\n"
               "  <outputs><output id=\"2\" path=\"%1\" file_type=\"%2\" worksheet=\"Mine\" alias=\"out\" "
               "enable_output=\"1\" overwrite_sheet=\"1\" pos_v12=\"350100\"/></outputs>\n"
               "  <charts/>\n"
               "  <notes/>\n"
               "  <connections><connection start_id=\"1\" end_id=\"2\"/></connections>\n"
               "</root>\n")
        .arg(workbook)
        .arg(int(type))
        .toUtf8();
}

} // namespace

// A document run on the console again and again (as "mirovane -cli" does) writes its sheet into
// the same workbook each time.
class TstOutputExcelConsole : public QObject
{
    Q_OBJECT

private slots:
    void rewritingASheetAddsNoStyles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fixture"); // another program's workbook the sheet is written into
        QTest::addColumn<QStringList>("others"); // its sheets
        QTest::newRow("xlsx") << int(FileType::ExcelXlsx) << "two_sheets.xlsx" << QStringList{"Sales", "Other"};
        QTest::newRow("xls") << int(FileType::ExcelXls) << "keep.xls" << QStringList{"Data", "Calc"};
    }

    // The workbook keeps the fonts and cell formats of the first run, the cells their values and
    // looks, and the other sheets the looks their program gave them.
    void rewritingASheetAddsNoStyles()
    {
        QFETCH(int, type);
        QFETCH(QString, fixture);
        QFETCH(QStringList, others);
        const FileType fileType = FileType(type);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString workbook = dir.filePath(fixture);
        const QString original = QStringLiteral(MIROVANE_FIXTURES "/workbook/") + fixture;
        QVERIFY(QFile::copy(original, workbook));
        // QFile::copy() carries the permissions over, so a read-only fixture would give a
        // read-only copy that the runs could not replace.
        QFile::setPermissions(workbook, QFile::permissions(workbook) | QFile::WriteOwner);
        QVERIFY(writeFile(dir.filePath("in.csv"), "name,amount,day,flag\n"
                                                  "Ann,1.5,2024-03-05,true\n"
                                                  "Ben,-2,2024-12-31,false\n"));
        const QString document = dir.filePath("sheet.transform");
        QVERIFY(writeFile(document, sheetDocument(fileType, fixture)));
        QDir::setCurrent(dir.path());

        CommandLineArgs args;
        args.console = true;
        args.document = document;
        // The list is copied first because << changes its left side, and the bare list of the
        // other sheets is needed again for the comparison with the fixture.
        const QStringList sheets = QStringList(others) << "Mine";
        WorkbookTestUtil::SavedStyles first;
        QStringList firstLooks;
        // Ten runs make a small leak plain: one font added per run would leave nine more after the
        // tenth than after the first.
        for (int run = 1; run <= 10; ++run) {
            QCOMPARE(runOnConsole(args).exitCode, 0);
            if (run == 1) {
                first = WorkbookTestUtil::savedStyles(workbook, fileType);
                firstLooks = WorkbookTestUtil::cellLooks(workbook, fileType, sheets);
            }
        }
        // Two empty lists would compare equal, so the reference must hold something before the
        // comparisons mean anything.
        QVERIFY(!first.fonts.isEmpty() && !first.formats.isEmpty());
        const WorkbookTestUtil::SavedStyles tenth = WorkbookTestUtil::savedStyles(workbook, fileType);
        QCOMPARE(tenth.fonts, first.fonts);
        QCOMPARE(tenth.formats, first.formats);
        const QStringList looks = WorkbookTestUtil::cellLooks(workbook, fileType, sheets);
        QCOMPARE(looks, firstLooks);
        QCOMPARE(WorkbookTestUtil::cellLooks(workbook, fileType, others),
                 WorkbookTestUtil::cellLooks(original, fileType, others));

        auto book = WorkbookTestUtil::load(workbook, fileType);
        QVERIFY(book);
        Worksheet *mine = WorkbookTestUtil::sheetNamed(*book, "Mine");
        QVERIFY(mine);
        QCOMPARE(mine->readText(0, 0), QString("name"));
        QVERIFY(mine->cellFormat(0, 0)->font()->bold());
        QCOMPARE(mine->readText(2, 0), QString("Ben"));
        QCOMPARE(mine->readNumber(1, 1), 1.5);
        QVERIFY(mine->isDateCell(2, 2));
        // Dates are stored as numbers, so the expected value is packed by the book itself, at
        // midnight of the day in the second data row.
        QCOMPARE(mine->readNumber(2, 2), book->packDateTime(2024, 12, 31, 0, 0, 0, 0));
        QCOMPARE(mine->cellKind(1, 3), Worksheet::BooleanCell);
        // One past the last row: the header and two data rows take rows 0 to 2, and ten runs have
        // added none below them.
        QCOMPARE(mine->endRow(), 3);
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstOutputExcelConsole)
#include "tst_outputexcelconsole.moc"
