/*
 * Runs a table-driven test, where each data row names a merge kind, two input files, its
 * parameters and the exact CSV bytes that must come out. The input files are written once into a
 * temporary directory that all rows share. For each row the test builds a four-item document
 * there, passes it to the program, then checks the exit code, the log and the output file, in that
 * order.
 */
#include "e2e/CliRun.h"

#include "testmain.h"

// Every Merge kind once through the whole road: a document with a top and a bottom input, the kind
// and an output, run by the built program on the console, and the written file compared with the
// expected table.
class TstE2eMerge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this once before any row. Ids 2 and 3 are in both top.csv and bottom.csv,
    // while 1 is only in the first and 4 only in the second, so matched and unmatched rows can be
    // told apart.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("top.csv")), "id,name\n1,Ada\n2,Bob\n3,Cy\n"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("bottom.csv")), "id,city\n2,Rome\n3,Oslo\n4,Paris\n"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("samples.csv")), "x\n1.5\n2.5\n"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("curve.csv")), "x,y\n1,10\n2,20\n3,40\n"));
    }

    void kind_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QByteArray>("expected");

        // Only ids 2 and 3 match, and the key column appears once in the result.
        QTest::newRow("Join") << "Join" << "top.csv" << "bottom.csv"
                              << QStringList{"Column_1", "1", "Column_2", "1"}
                              << QByteArray("id,name,city\n2,Bob,Rome\n3,Cy,Oslo\n");
        // Unlike Join, the unmatched top row 1 stays, with an empty value; the unmatched bottom
        // row 4 is still dropped.
        QTest::newRow("Lookup") << "Lookup" << "top.csv" << "bottom.csv"
                                << QStringList{"Top_Lookup_Column", "1", "Bottom_Lookup_Column", "1",
                                               "Bottom_Value_Column", "2"}
                                << QByteArray("id,name,Lookup city\n1,Ada,\n2,Bob,Rome\n3,Cy,Oslo\n");
        // Columns aligned by header name.
        QTest::newRow("Stack") << "Stack" << "top.csv" << "bottom.csv" << QStringList{}
                               << QByteArray("id,name,city\n1,Ada,\n2,Bob,\n3,Cy,\n2,,Rome\n3,,Oslo\n4,,Paris\n");
        QTest::newRow("Intersect") << "Intersect" << "top.csv" << "bottom.csv"
                                   << QStringList{"Column_1", "1", "Column_2", "1"}
                                   << QByteArray("id,name\n2,Bob\n3,Cy\n");
        QTest::newRow("Subtract") << "Subtract" << "top.csv" << "bottom.csv"
                                  << QStringList{"Column_1", "1", "Column_2", "1"} << QByteArray("id,name\n1,Ada\n");
        // No keys: 3 top rows times 3 bottom rows give 9, and both id columns are kept.
        QTest::newRow("Cross") << "Cross" << "top.csv" << "bottom.csv" << QStringList{}
                               << QByteArray("id,name,id,city\n1,Ada,2,Rome\n1,Ada,3,Oslo\n1,Ada,4,Paris\n"
                                             "2,Bob,2,Rome\n2,Bob,3,Oslo\n2,Bob,4,Paris\n"
                                             "3,Cy,2,Rome\n3,Cy,3,Oslo\n3,Cy,4,Paris\n");
        // 1.5 lies halfway between x 1 and 2, so y is 10 + 0.5 * (20 - 10) = 15; likewise 2.5
        // gives 20 + 0.5 * (40 - 20) = 30.
        QTest::newRow("Interpolate") << "Interpolate" << "samples.csv" << "curve.csv"
                                     << QStringList{"Top_Sample_Column", "1", "Bottom_Sample_Column", "1",
                                                    "Bottom_Value_Column", "2", "Interpolation_Type", "Linear"}
                                     << QByteArray("x,Interpolate y\n1.5,15\n2.5,30\n");
    }

    void kind()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        QFETCH(QStringList, parameters);
        QFETCH(QByteArray, expected);

        QList<QPair<QString, QString>> stored;
        // The flat list alternates name and value, so four strings make two pairs. An empty list
        // stores nothing, and an odd last name would be dropped.
        for (int i = 0; i + 1 < parameters.size(); i += 2)
            stored.append({parameters.at(i), parameters.at(i + 1)});
        DocumentBuilder doc;
        // Inputs one above the other: the upper one is the kind's top input.
        const int upper = doc.input(QStringLiteral("top"), top, 0);
        const int lower = doc.input(QStringLiteral("bottom"), bottom, 0);
        const int kind = doc.transform(typeName, stored, 1);
        // Named after the kind, so a row cannot pass on a file that another row left in the shared
        // directory.
        const QString outName = typeName + QStringLiteral(".out.csv");
        const int out = doc.output(QStringLiteral("out"), outName, 1, 2);
        doc.connect(upper, kind);
        doc.connect(lower, kind);
        doc.connect(kind, out);
        const QString docName = typeName + QStringLiteral(".transform");
        QVERIFY(doc.save(m_dir.filePath(docName)));

        const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("-verbose"), docName}, m_dir.path(),
                                             m_dir.filePath(QStringLiteral("config")));
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        // The kind is added third, after both inputs, and the log is expected to report it as
        // Id=3; adding items in another order could change that number.
        QVERIFY2(result.err.contains(QStringLiteral("Transform: '%1' (Id=3), OK").arg(typeName).toLocal8Bit()),
                 result.err.constData());
        const QByteArray written = readFile(m_dir.filePath(outName));
        // Compared byte for byte, line endings included; a failure prints the whole written file.
        QVERIFY2(written == expected, written.constData());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstE2eMerge)
#include "tst_e2emerge.moc"
