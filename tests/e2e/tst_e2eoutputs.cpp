#include "e2e/CliRun.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "io/workbook/Worksheet.h"

#include "testmain.h"

#include <QDate>
#include <QSysInfo>

// What an output writes, seen through a console run of the built program: the placeholders of its
// path, sheet and file comment, where a path with variables leads, and the cell formats Automatic
// chooses for a workbook.
class TstE2eOutputs : public QObject
{
    Q_OBJECT

    static QStringList lines(const QByteArray &text)
    {
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;

    // Runs the document in the test's folder; true when the run ended with 0.
    bool run(const DocumentBuilder &doc, const QString &name)
    {
        if (!doc.save(m_dir.filePath(name)))
            return false;
        const CliResult result = runMirovane({QStringLiteral("-cli"), name}, m_dir.path(),
                                             m_dir.filePath(QStringLiteral("config")));
        if (!result.finished || result.exitCode != 0)
            qWarning("%s", result.err.constData());
        return result.finished && result.exitCode == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("in.csv")), "name,n\nann,1\nbob,2\n"));
    }

    // A placeholder gives the same text in an output's path, its sheet and its file comment as it
    // gives everywhere else: the document's name up to its first dot, the computer's name with its
    // dots made "_".
    void placeholdersOfADottedDocument_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("writtenSheet");
        QTest::addColumn<QString>("commentLine");

        const QString host = QSysInfo::machineHostName().replace(QLatin1Char('.'), QLatin1Char('_'));
        QTest::newRow("document in a path") << 0 << "out_{transformfname}.csv" << "" << "" << "out_report.csv"
                                            << "" << "";
        QTest::newRow("computer in a path") << 0 << "at_{computername}.csv" << "" << ""
                                            << QStringLiteral("at_%1.csv").arg(host) << "" << "";
        QTest::newRow("document in a sheet") << 1 << "book.xlsx" << "{transformfname}" << "" << "book.xlsx"
                                             << "report" << "";
        QTest::newRow("computer in a sheet") << 1 << "host.xlsx" << "on {computername}" << "" << "host.xlsx"
                                             << QStringLiteral("on %1").arg(host) << "";
        QTest::newRow("both in a file comment")
            << 5 << "out.xml" << "" << "{transformfname} on {computername}" << "out.xml" << ""
            << QStringLiteral("<!--report on %1-->").arg(host);
    }

    void placeholdersOfADottedDocument()
    {
        QFETCH(int, fileType);
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        QFETCH(QString, comment);
        QFETCH(QString, written);
        QFETCH(QString, writtenSheet);
        QFETCH(QString, commentLine);

        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), QStringLiteral("in.csv"));
        const int out = doc.output(QStringLiteral("out"), path);
        doc.setAttribute(out, QStringLiteral("file_type"), QString::number(fileType));
        doc.setAttribute(out, QStringLiteral("worksheet"), sheet);
        doc.setAttribute(out, QStringLiteral("file_comment"), comment);
        doc.connect(in, out);
        QFile::remove(m_dir.filePath(written));
        QVERIFY(run(doc, QStringLiteral("report.final.transform")));

        QVERIFY2(QFile::exists(m_dir.filePath(written)), qPrintable(QDir(m_dir.path()).entryList().join(' ')));
        if (!writtenSheet.isEmpty()) {
            auto book = WorkbookTestUtil::load(m_dir.filePath(written));
            QVERIFY(book);
            QCOMPARE(WorkbookTestUtil::sheetNames(*book), QStringList{writtenSheet});
        }
        if (!commentLine.isEmpty())
            QVERIFY(QString::fromUtf8(readFile(m_dir.filePath(written))).contains(commentLine));
    }

    // The help's example of a folder variable, from a saved document run in another folder: a File
    // that a variable makes absolute is written there, and one still relative after its variables
    // counts from the document's folder.
    void folderVariableOfTheHelpPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("written");
        QTest::newRow("the page's example") << "{sales.folder}/{sales.fname}_sorted_{date}.csv"
                                            << "docs/sub/sales_2026_sorted_%1.csv";
        QTest::newRow("relative with a variable") << "out/{sales.fname}_{date}.csv" << "docs/out/sales_2026_%1.csv";
        QTest::newRow("variable after a relative folder") << "sub/{sales}.txt" << "docs/sub/sales_2026.txt";
    }

    void folderVariableOfTheHelpPage()
    {
        QFETCH(QString, file);
        QFETCH(QString, written);
        QDir root(m_dir.path());
        for (const char *folder : {"docs/sub", "docs/out", "elsewhere/sub", "elsewhere/out"})
            QVERIFY(root.mkpath(QLatin1String(folder)));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("docs/sub/sales_2026.csv")), "name,n\nann,1\nbob,2\n"));

        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("sales"), QStringLiteral("sub/sales_2026.csv"));
        const int out = doc.output(QStringLiteral("out"), file);
        doc.connect(in, out);
        const QString document = m_dir.filePath(QStringLiteral("docs/sorted.transform"));
        QVERIFY(doc.save(document));
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
        const QString expected = m_dir.filePath(written.contains(QLatin1String("%1")) ? written.arg(date) : written);
        QFile::remove(expected);

        const CliResult result = runMirovane({QStringLiteral("-cli"), document}, m_dir.filePath(QStringLiteral("elsewhere")),
                                             m_dir.filePath(QStringLiteral("config")));
        QVERIFY2(result.finished && result.exitCode == 0, result.err.constData());
        QCOMPARE(lines(readFile(expected)), (QStringList{"name,n", "ann,1", "bob,2"}));
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("elsewhere/sub"))).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("elsewhere/out"))).entryList(QDir::Files), QStringList());
    }

    // Automatic chooses one format per column from its first 100 rows: a text among them makes the
    // whole column text; a text further down is written as text in a column of numbers.
    void automaticWorkbookFormats_data()
    {
        QTest::addColumn<int>("textRow");
        QTest::addColumn<bool>("numbers");
        QTest::newRow("text in the fourth row") << 3 << false;
        QTest::newRow("text in the 150th row") << 149 << true;
    }

    void automaticWorkbookFormats()
    {
        QFETCH(int, textRow);
        QFETCH(bool, numbers);
        QByteArray csv = "name,income\n";
        for (int r = 0; r < 200; ++r)
            csv += "p" + QByteArray::number(r) + ',' + (r == textRow ? QByteArray("n/a") : QByteArray::number(1000 + r))
                   + '\n';
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("income.csv")), csv));
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), QStringLiteral("income.csv"));
        const int out = doc.output(QStringLiteral("out"), QStringLiteral("income.xlsx"));
        doc.setAttribute(out, QStringLiteral("file_type"), QStringLiteral("1"));
        doc.setAttribute(out, QStringLiteral("worksheet"), QStringLiteral("Data"));
        doc.connect(in, out);
        QFile::remove(m_dir.filePath(QStringLiteral("income.xlsx")));
        QVERIFY(run(doc, QStringLiteral("income.transform")));

        auto book = WorkbookTestUtil::load(m_dir.filePath(QStringLiteral("income.xlsx")));
        QVERIFY(book);
        Worksheet *sheet = WorkbookTestUtil::sheetNamed(*book, QStringLiteral("Data"));
        QVERIFY(sheet);
        for (int r = 0; r < 200; ++r) {
            const bool text = r == textRow || !numbers;
            QCOMPARE(sheet->cellKind(r + 1, 1), text ? Worksheet::TextCell : Worksheet::NumberCell);
            QCOMPARE(sheet->readText(r + 1, 0), QStringLiteral("p%1").arg(r));
        }
        QCOMPARE(sheet->readText(textRow + 1, 1), QStringLiteral("n/a"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstE2eOutputs)
#include "tst_e2eoutputs.moc"
