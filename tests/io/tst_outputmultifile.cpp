/*
 * Checks an output that splits its table into several files, the target of each row being named by
 * a cell of the first column. The tests build a small table with filesTable(), switch the
 * fixture's output to multiple files with makeMulti(), run it, and then compare files, warnings,
 * information messages and status. They cover rows whose path cannot be used, the confirmation
 * prompt, files that fail to write, and workbooks whose rows are spread over sheets. A relative
 * path in a cell needs a saved document, so tests that expect files set documentPath before the
 * run.
 */
#include "io/OutputNode.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "outputtestnodes.h"
#include "outputtestutil.h"
#include "settings/Settings.h"
#include "testmain.h"
#include "TableRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

// QTest::addColumn() and QFETCH carry values through QVariant, which needs these enums declared as
// metatypes.
Q_DECLARE_METATYPE(FileType)
Q_DECLARE_METATYPE(WriteMode)

using outputtest::fileBytes;
using outputtest::OutputFixture;
using outputtest::table;

namespace {

// A table whose first column names the file of each row.
Dataset filesTable(const QStringList &files)
{
    QList<QStringList> rows;
    // The second column numbers the rows from 1, so a file's content shows which rows reached it:
    // a.csv, b.csv, a.csv gives a.csv the rows 1 and 3.
    for (int i = 0; i < files.size(); ++i)
        rows << QStringList{files.at(i), QString::number(i + 1)};
    return table({"file", "n"}, rows);
}

// Switches the output to multiple files with the first column as the file column. Unix line
// endings and no byte order mark keep the expected bytes short, such as "n\n1\n3\n". The file
// column is taken from the source's present table, so that table must be in place before the call.
void makeMulti(OutputFixture &f, bool confirm = false)
{
    f.output->setSingleOrMulti(OutputFilesMode::MultipleFiles);
    f.output->setMultiFileColumn(f.source->dataset().columnId(0));
    f.output->setMultiFileConfirm(confirm);
    f.output->setLineEndings(LineEnding::Unix);
    f.output->setBom(false);
}

} // namespace

class TstOutputMultiFile : public QObject
{
    Q_OBJECT

private slots:
    void oneFilePerValue();
    void relativePathsNeedSavedDocument();
    void rowProblems_data();
    void rowProblems();
    void messageLimit();
    void blockedSuffixOncePerPath();
    void noFileColumn();
    void confirmationText();
    void confirmationRefused();
    void nothingToWriteUnderConfirmation();
    void failedFileIsAnError();
    void placeholderInCellCannotAddFolders();
    void excelRowsGroupedBySheet_data();
    void excelRowsGroupedBySheet();
};

// Rows with the same value share a file even when another value stands between them, and they keep
// their table order.
void TstOutputMultiFile::oneFilePerValue()
{
    OutputFixture f(filesTable({"a.csv", "b.csv", "a.csv"}));
    f.documentPath = f.path("plan.transform");
    makeMulti(f);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QCOMPARE(fileBytes(f.path("a.csv")), QByteArray("n\n1\n3\n"));
    QCOMPARE(fileBytes(f.path("b.csv")), QByteArray("n\n2\n"));
    const QStringList info = f.output->infoMessages();
    QVERIFY(info.contains(QString("Written to '%1'").arg(f.path("a.csv"))));
    QVERIFY(info.contains(QString("Written to '%1'").arg(f.path("b.csv"))));
    QCOMPARE(info.last(), QString("2 file(s) written"));
    // b.csv is the last file to appear in the table, and its path is the one the output reports
    // after the run.
    QCOMPARE(f.output->writtenPath(), QDir::toNativeSeparators(f.path("b.csv")));
    // The item's own table keeps the file column, and every cell: each file's rows are the
    // table's own rows, shared, and cutting the file column out of them leaves the table's whole.
    QCOMPARE(f.output->dataset().columnCount(), 2);
    QCOMPARE(allRows(f.output->dataset()),
             (QList<QStringList>{{"a.csv", "1"}, {"b.csv", "2"}, {"a.csv", "3"}}));
}

void TstOutputMultiFile::relativePathsNeedSavedDocument()
{
    // No documentPath is set here. Each row gets its own warning, the repeated a.csv in row 3
    // included, and the status stays UpToDate although nothing was written.
    OutputFixture f(filesTable({"a.csv", "b.csv", "a.csv"}));
    makeMulti(f);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QCOMPARE(f.output->warnings(),
             (QStringList{"Relative file path for 'a.csv' at row 1, but .transform not saved for it to be relative to.",
                          "Relative file path for 'b.csv' at row 2, but .transform not saved for it to be relative to.",
                          "Relative file path for 'a.csv' at row 3, but .transform not saved for it to be relative to.",
                          "0 files written"}));
}

void TstOutputMultiFile::rowProblems_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("warning");
    // A cell of blanks counts as empty. Both kinds of slash end a folder name, so "sub/" and
    // "sub\" leave no file name.
    QTest::newRow("empty") << "  " << "Empty value for row 1";
    QTest::newRow("ends with a slash") << "sub/" << "no file name for row 1";
    QTest::newRow("ends with a backslash") << "sub\\" << "no file name for row 1";
    QTest::newRow("missing folder") << "nowhere/a.csv" << "Folder does not exist for 'nowhere/a.csv' at row 1";
    QTest::newRow("drive letter") << "C:\\out\\a.csv" << "File path not valid for 'C:\\out\\a.csv' at row 1";
}

void TstOutputMultiFile::rowProblems()
{
    QFETCH(QString, cell);
    QFETCH(QString, warning);
    OutputFixture f(filesTable({cell}));
    f.documentPath = f.path("plan.transform");
    makeMulti(f);
    f.run();
    QCOMPARE(f.output->warnings(), (QStringList{warning, "0 files written"}));
    QStringList files = QDir(f.dir.path()).entryList(QDir::Files);
    // settings.ini sits in the fixture's folder for other reasons than the output, so it is taken
    // out before the folder is expected to hold no files.
    files.removeAll("settings.ini");
    QCOMPARE(files, QStringList());
}

void TstOutputMultiFile::messageLimit()
{
    // The 1500 default-made strings are 1500 empty cells, each worth a warning. The first 1000 are
    // kept, then come one "...etc" and the closing count, which makes 1002 entries. Index 999 is
    // therefore the warning for row 1000.
    OutputFixture f(filesTable(QVector<QString>(1500).toList()));
    makeMulti(f);
    f.run();
    const QStringList warnings = f.output->warnings();
    QCOMPARE(warnings.size(), 1002);
    QCOMPARE(warnings.at(999), QString("Empty value for row 1000"));
    QCOMPARE(warnings.at(1000), QString("\n...etc"));
    QCOMPARE(warnings.at(1001), QString("0 files written"));
}

void TstOutputMultiFile::blockedSuffixOncePerPath()
{
    // Fifty rows name the same blocked file but give one warning. The folder "sub" is not created
    // here, so the last row can be written only because "sub/../ok.csv" is reduced to "ok.csv"
    // first.
    QStringList files = QVector<QString>(50, "run.exe").toList();
    files << "sub/../ok.csv";
    OutputFixture f(filesTable(files));
    f.documentPath = f.path("plan.transform");
    Settings::current()->setBlockedOutputExtensions("exe");
    makeMulti(f);
    f.run();
    QCOMPARE(f.output->warnings(),
             QStringList{QString("Extension for '%1' is blocked in 'Preferences>Output Extensions'.").arg(f.path("run.exe"))});
    // Paths from cells are cleaned before they are used and reported.
    QVERIFY(f.output->infoMessages().contains(QString("Written to '%1'").arg(f.path("ok.csv"))));
    QVERIFY(!QFileInfo::exists(f.path("run.exe")));
}

void TstOutputMultiFile::noFileColumn()
{
    OutputFixture f(filesTable({"a.csv"}));
    makeMulti(f);
    // Has to follow makeMulti(), which sets a file column of its own.
    f.output->setMultiFileColumn(ColumnId());
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QCOMPARE(f.output->warnings().first(), QString("No column set for 'Files column'"));
    QCOMPARE(f.output->statusText(), QString("Not written"));
}

void TstOutputMultiFile::confirmationText()
{
    OutputFixture f(filesTable({"old2.csv", "new.csv", "old1.csv"}));
    f.documentPath = f.path("plan.transform");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. That is enough for the path to count as existing.
    QFile(f.path("old1.csv")).open(QIODevice::WriteOnly);
    QFile(f.path("old2.csv")).open(QIODevice::WriteOnly);
    makeMulti(f, true);
    f.run();
    QCOMPARE(f.prompter.summaries.size(), 1);
    // The prompt lists existing files and new files apart, each group in table order: old2.csv
    // comes before old1.csv because its row comes first. The question is asked once for the whole
    // run, not once per file.
    QCOMPARE(f.prompter.summaries.first(),
             QString("2 existing file(s) to be overwritten:\n%1\n%2\n\n1 new file(s) to be created:\n%3\n\n3 file(s) will be written")
                 .arg(f.path("old2.csv"), f.path("old1.csv"), f.path("new.csv")));
    QCOMPARE(f.output->infoMessages().last(), QString("3 file(s) written"));
}

void TstOutputMultiFile::confirmationRefused()
{
    OutputFixture f(filesTable({"a.csv"}));
    f.documentPath = f.path("plan.transform");
    makeMulti(f, true);
    // Set before the run, since the prompter is asked during it. A refusal ends in Error, unlike
    // rows with unusable paths, which leave the output UpToDate.
    f.prompter.answer = false;
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    QCOMPARE(f.output->warnings(), (QStringList{"Output cancelled by user", "0 files written"}));
    QVERIFY(!QFileInfo::exists(f.path("a.csv")));
}

void TstOutputMultiFile::nothingToWriteUnderConfirmation()
{
    OutputFixture f(filesTable({"a.csv"}));
    f.documentPath = f.path("plan.transform");
    QFile(f.path("a.csv")).open(QIODevice::WriteOnly);
    makeMulti(f, true);
    // In New mode the existing a.csv may not be replaced, which leaves no file to write. The user
    // is then not asked at all, and the run ends in Error with the count of zero.
    f.output->setWriteMode(WriteMode::New);
    f.run();
    QVERIFY(f.prompter.summaries.isEmpty());
    QCOMPARE(f.output->status(), NodeStatus::Error);
    QCOMPARE(f.output->warnings(), QStringList{"0 files written"});
}

void TstOutputMultiFile::failedFileIsAnError()
{
    OutputFixture f(filesTable({"a.csv", "b.csv"}));
    f.documentPath = f.path("plan.transform");
    QDir(f.dir.path()).mkdir("b.csv"); // a folder where the file should go
    makeMulti(f);
    // The spy must be connected before the run, because it records only signals sent after its
    // creation.
    QSignalSpy log(&f.scene, &GraphScene::showLogMessage);
    f.run();
    // Every file a cell chose is in the run log, written or not.
    QStringList lines;
    // Each recorded signal is a list of its arguments, and the text is the first of them. qAsConst
    // keeps the loop from detaching the spy's list.
    for (const QList<QVariant> &line : qAsConst(log))
        lines << line.at(0).toString();
    const QString name = f.output->alias();
    QCOMPARE(lines, (QStringList{QString("  %1 '%2': written").arg(name, f.path("a.csv")),
                                 QString("  %1 '%2': not written").arg(name, f.path("b.csv"))}));
    // One file failing does not undo the others: a.csv is complete and counted, while the status
    // as a whole becomes Error.
    QCOMPARE(fileBytes(f.path("a.csv")), QByteArray("n\n1\n"));
    QVERIFY(f.output->warnings().contains(QString("Unable to write '%1'").arg(f.path("b.csv"))));
    QCOMPARE(f.output->infoMessages().last(), QString("1 file(s) written"));
    QCOMPARE(f.output->status(), NodeStatus::Error);
}

void TstOutputMultiFile::placeholderInCellCannotAddFolders()
{
    OutputFixture f(filesTable({"out_{up.sheet}.csv"}));
    f.documentPath = f.path("plan.transform");
    // The sheet name "../x" would lead to another folder if it were put into the path as it is.
    // Its two dots and its slash each become "_", so "out_" and "___x" make "out____x.csv".
    auto *up = new outputtest::SourceNode(Dataset(), "up", f.path("x.xlsx"), "../x", int(FileType::ExcelXlsx));
    f.scene.addNode(up);
    makeMulti(f);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QVERIFY(QFileInfo::exists(f.path("out____x.csv")));
}

void TstOutputMultiFile::excelRowsGroupedBySheet_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<WriteMode>("mode");
    QTest::addColumn<int>("overwrite");
    const int sheet = int(ExcelOverwrite::Sheet);
    const int file = int(ExcelOverwrite::File);
    // Two formats with four settings each give eight rows. The type's name goes into the row name,
    // so that a failure shows which writer it came from.
    for (const FileType type : {FileType::ExcelXlsx, FileType::ExcelXls}) {
        const QString name = type == FileType::ExcelXls ? QStringLiteral("xls") : QStringLiteral("xlsx");
        QTest::newRow(qPrintable(name + ", overwrite")) << type << WriteMode::Overwrite << sheet;
        QTest::newRow(qPrintable(name + ", append")) << type << WriteMode::Append << sheet;
        // The book is replaced once: its later sheets go in beside the first.
        QTest::newRow(qPrintable(name + ", overwrite the file")) << type << WriteMode::Overwrite << file;
        // A new book gets every sheet the rows name.
        QTest::newRow(qPrintable(name + ", new")) << type << WriteMode::New << file;
    }
}

// The rows of one book go to its sheets as the writer finds them, in any case (letters beyond
// ASCII too): each sheet gets all its rows in one write, under the name of its first row.
void TstOutputMultiFile::excelRowsGroupedBySheet()
{
    QFETCH(FileType, type);
    QFETCH(WriteMode, mode);
    QFETCH(int, overwrite);
    const QString book = type == FileType::ExcelXls ? QStringLiteral("book.xls") : QStringLiteral("book.xlsx");
    // The n column runs from 1 to 7. Data and data take rows 1, 2 and 3, Other and OTHER take 4
    // and 7, and the two spellings of the third sheet take 5 and 6.
    OutputFixture f(filesTable({book + "[Data]", book + "[Data]", book + "[data]", book + "[Other]",
                                book + QString::fromUtf8("[aä]"), book + QString::fromUtf8("[AÄ]"), book + "[OTHER]"}),
                    type, book);
    f.documentPath = f.path("plan.transform");
    makeMulti(f);
    f.output->setWriteMode(mode);
    f.output->setOverwriteSheet(overwrite);
    const QString path = f.path(book);
    // Two settings need a book that exists. For append it holds a sheet "Data" with a header and
    // one row, which must survive. For overwriting the file it holds a sheet "Old", which must be
    // gone afterwards. In the other cases the run starts without a book.
    if (mode == WriteMode::Append || (mode == WriteMode::Overwrite && overwrite == int(ExcelOverwrite::File))) {
        std::unique_ptr<Workbook> old = type == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
        Worksheet *data = old->appendSheet(mode == WriteMode::Append ? QStringLiteral("Data") : QStringLiteral("Old"));
        data->writeText(0, 0, QStringLiteral("n"));
        data->writeText(1, 0, QStringLiteral("old"));
        QVERIFY(old->save(path));
    }
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QVERIFY2(f.output->warnings().isEmpty(), qPrintable(f.output->warnings().join('\n')));
    // The count is of book and sheet pairs, not of workbooks: one file on disk, three targets.
    QCOMPARE(f.output->infoMessages().last(), QString("3 file(s) written"));
    for (const QString &key : {book + "[Data]", book + "[Other]", book + QString::fromUtf8("[aä]")})
        QVERIFY2(f.output->infoMessages().contains(QString("Written to '%1'").arg(f.path(key))), qPrintable(key));

    // Appending keeps the old row and does not repeat the header, so the first sheet reads n, old,
    // 1, 2, 3. The other sheets are new in every mode and start with their own header.
    const QStringList dataColumn = mode == WriteMode::Append ? QStringList{"n", "old", "1", "2", "3"} : QStringList{"n", "1", "2", "3"};
    const QMap<QString, QStringList> expected{{"Data", dataColumn}, {"Other", {"n", "4", "7"}}, {QString::fromUtf8("aä"), {"n", "5", "6"}}};
    auto written = WorkbookTestUtil::load(path, type);
    QVERIFY(written);
    // Sheets stand in the order in which the rows first name them. The exact list also shows that
    // a replaced book has lost its old sheet.
    QCOMPARE(WorkbookTestUtil::sheetNames(*written), (QStringList{"Data", "Other", QString::fromUtf8("aä")}));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        Worksheet *sheet = WorkbookTestUtil::sheetNamed(*written, it.key());
        QVERIFY(sheet);
        QStringList column;
        // Numbers are turned into text so that one list can hold the header, the old text row and
        // the new numbers, and be compared in one step.
        for (int r = 0; r < sheet->endRow(); ++r)
            column << (sheet->cellKind(r, 0) == Worksheet::NumberCell ? QString::number(sheet->readNumber(r, 0)) : sheet->readText(r, 0));
        QCOMPARE(column, it.value());
    }

    // The format's standard reader sees the same.
    const bool xls = type == FileType::ExcelXls;
    // An empty result means that no Python with the needed module was found. The skip comes this
    // late so that the checks above have already run on such a machine.
    const QString python = WorkbookTestUtil::pythonWith({xls ? QStringLiteral("xlrd") : QStringLiteral("openpyxl")});
    if (python.isEmpty())
        QSKIP("the format's Python reader is not installed");
    // Both scripts print one line per sheet, as in "Data:n,1,2,3". %g prints a number read as 1.0
    // as "1", whichever type the reader returns. The bytes go to stdout.buffer as UTF-8, because
    // print() would use the console's encoding and could fail on the sheet name beyond ASCII.
    const QString script = xls ? QStringLiteral("import sys,xlrd\n"
                                                "b=xlrd.open_workbook(sys.argv[1])\n"
                                                "for s in b.sheets():\n"
                                                "  v=[s.cell_value(r,0) for r in range(s.nrows)]\n"
                                                "  sys.stdout.buffer.write((s.name+':'+','.join(x if isinstance(x,str) else '%g' % x for x in v)+'\\n').encode('utf-8'))\n")
                               : QStringLiteral("import sys,openpyxl\n"
                                                "b=openpyxl.load_workbook(sys.argv[1])\n"
                                                "for s in b.worksheets:\n"
                                                "  v=[r[0].value for r in s.iter_rows()]\n"
                                                "  sys.stdout.buffer.write((s.title+':'+','.join(x if isinstance(x,str) else '%g' % x for x in v)+'\\n').encode('utf-8'))\n");
    QString error;
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    // The expected lines follow the book's own sheet order. The map cannot give it, since QMap
    // sorts by key.
    QStringList lines;
    for (const QString &name : WorkbookTestUtil::sheetNames(*written))
        lines << name + ':' + expected.value(name).join(',');
    // trimmed() drops the last line break, which would otherwise add an empty entry to the split
    // list.
    QCOMPARE(QString::fromUtf8(out).trimmed().split('\n'), lines);
}

MIROVANE_TEST_MAIN(TstOutputMultiFile)
#include "tst_outputmultifile.moc"
