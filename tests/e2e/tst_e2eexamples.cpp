/*
 * Runs each example document through the built program in a temporary folder and checks the exit
 * code, the report and the written file. Each data row pairs a document with its output's name,
 * line count and first data row.
 */
#include "e2e/CliRun.h"

#include "testmain.h"

// The documents in examples/ run from a copy of the folder, as from a fresh clone: every item ends
// "OK" and the output is written next to the document.
class TstE2eExamples : public QObject
{
    Q_OBJECT

private slots:
    void example_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("output");
        // Counts the header too: 54 orders make 55.
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArray>("firstRow");

        // 360 orders and 6 repeated ones; 54 distinct orders are above 1000.
        QTest::newRow("large orders") << "large_orders.transform" << "large_orders.csv" << 55
                                      << QByteArray("SO-10141,2026-05-08,South,Ana Silva,Office chair,25,129.00,3225.00");
        // 360 + 6 rows and the header make 367, so repeated orders stay in.
        QTest::newRow("orders by team") << "orders_by_team.transform" << "orders_by_team.csv" << 367
                                        << QByteArray("SO-10076,2026-01-15,South,Jon Eriksen,Office chair,24,129.00,"
                                                      "3096.00,Enterprise");
    }

    void example()
    {
        QFETCH(QString, document);
        QFETCH(QString, output);
        QFETCH(int, lines);
        QFETCH(QByteArray, firstRow);

        QTemporaryDir copy;
        const QDir examples(QStringLiteral(MIROVANE_FIXTURES "/../../examples"));
        QVERIFY(examples.exists());
        for (const QString &name : examples.entryList(QDir::Files))
            QVERIFY(QFile::copy(examples.filePath(name), copy.filePath(name)));
        // An output copied along with the examples could pass the checks below even if the run
        // wrote nothing.
        QFile::remove(copy.filePath(output));

        const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("-verbose"), document}, copy.path(),
                                             copy.filePath(QStringLiteral("config")));
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(!result.err.contains("Error"), result.err.constData());
        const QList<QByteArray> written = readFile(copy.filePath(output)).split('\n');
        // The final newline leaves an empty last piece: 55 lines split into 56.
        QCOMPARE(written.size() - 1, lines);
        // Index 0 is the header; value() gives an empty array if the row is absent, so the
        // comparison fails cleanly.
        QCOMPARE(written.value(1), firstRow);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstE2eExamples)
#include "tst_e2eexamples.moc"
