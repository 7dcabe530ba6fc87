#include "e2e/CliRun.h"
#include "io/workbook/Excel95Book.h"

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

    // A workbook of Excel 95 is read for its values, and the report says once, under its input,
    // what could not be read; the output holds the values.
    void olderWorkbookWarningInTheReport()
    {
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("old.xls")), excel95Book()));
        DocumentBuilder doc;
        const int in = doc.workbookInput(QStringLiteral("in"), QStringLiteral("old.xls"), 2);
        const int out = doc.output(QStringLiteral("out"), QStringLiteral("old.csv"));
        doc.connect(in, out);
        QVERIFY(doc.save(m_dir.filePath(QStringLiteral("old.transform"))));
        const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("-verbose"),
                                              QStringLiteral("old.transform")},
                                             m_dir.path(), m_dir.filePath(QStringLiteral("config")));
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        const QStringList lines = QString::fromLocal8Bit(result.err).split(QRegularExpression(QStringLiteral("\r?\n")));
        const QString warning = QStringLiteral(
            "  Warning: Hidden rows and columns, hyperlinks, merged cells and cell formats cannot be read from "
            "workbooks of Excel 95 and older; every row and column is read as shown");
        QVERIFY2(lines.count(warning) == 1, qPrintable(lines.join(QLatin1Char('\n'))));
        // On the console report (standard error), under its input, before the output.
        const int at = lines.indexOf(warning);
        QVERIFY(lines.at(at - 1).startsWith(QStringLiteral("Input file: ")));
        QVERIFY(lines.at(at + 1).startsWith(QStringLiteral("Output file: ")));
        QCOMPARE(readFile(m_dir.filePath(QStringLiteral("old.csv"))), QByteArray("older\n2.5\n"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstE2eInputs)
#include "tst_e2einputs.moc"
