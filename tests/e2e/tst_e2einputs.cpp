#include "e2e/CliRun.h"
#include "io/workbook/Excel95Book.h"
#include "io/workbook/WorkbookTestUtil.h"

#include "testmain.h"

#include <QRegularExpression>

// Inputs read by the built program on the console: what an input says of its file reaches the
// report.
class TstE2eInputs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A workbook of Excel 95 is read whole, with nothing to warn of; what a workbook cannot tell
    // of itself (a text cell naming a shared string it does not hold) the report says once, under
    // its input; the outputs hold the values.
    void workbookWarningInTheReport()
    {
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("old.xls")), excel95Book()));
        WorkbookTestUtil::writeSheetPackage(
            m_dir.filePath(QStringLiteral("missing.xlsx")),
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>5</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>2.5</v></c></row></sheetData></worksheet>",
            QByteArray(), QByteArray(),
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>name</t></si></sst>");
        const struct
        {
            QString file;
            QString warning;
        } cases[] = {{QStringLiteral("old.xls"), QString()},
                     {QStringLiteral("missing.xlsx"),
                      QStringLiteral("  Warning: Text cells of the sheet 'S' name shared strings that the workbook does "
                                     "not hold; they are read empty")}};
        for (const auto &c : cases) {
            DocumentBuilder doc;
            const int in = doc.workbookInput(QStringLiteral("in"), c.file, c.file.endsWith(QLatin1String(".xls")) ? 2 : 1);
            const int out = doc.output(QStringLiteral("out"), QStringLiteral("out.csv"));
            doc.connect(in, out);
            QVERIFY(doc.save(m_dir.filePath(QStringLiteral("read.transform"))));
            const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("-verbose"),
                                                  QStringLiteral("read.transform")},
                                                 m_dir.path(), m_dir.filePath(QStringLiteral("config")));
            QVERIFY(result.finished);
            QCOMPARE(result.exitCode, 0);
            const QStringList lines = QString::fromLocal8Bit(result.err).split(QRegularExpression(QStringLiteral("\r?\n")));
            if (c.warning.isEmpty()) {
                QVERIFY2(lines.filter(QStringLiteral("Warning:")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
                QCOMPARE(readFile(m_dir.filePath(QStringLiteral("out.csv"))), QByteArray("older\n2.5\n"));
                continue;
            }
            QVERIFY2(lines.count(c.warning) == 1, qPrintable(lines.join(QLatin1Char('\n'))));
            // On the console report (standard error), under its input, before the output.
            const int at = lines.indexOf(c.warning);
            QVERIFY(lines.at(at - 1).startsWith(QStringLiteral("Input file: ")));
            QVERIFY(lines.at(at + 1).startsWith(QStringLiteral("Output file: ")));
            QCOMPARE(readFile(m_dir.filePath(QStringLiteral("out.csv"))), QByteArray("name\n2.5\n"));
        }
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstE2eInputs)
#include "tst_e2einputs.moc"
