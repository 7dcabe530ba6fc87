/*
 * Drives the built program with small documents and checks the exact bytes it writes. One
 * temporary folder holds the shared CSV inputs, which must exist before the first case runs. Each
 * data row names a transform type, an input, a flat list of parameter names and values, and the
 * expected file; the test function turns that into a saved document, runs it from the folder and
 * compares the result. The document and the output are named after the type, so a second case for
 * the same type would write over the files of the first.
 */
#include "e2e/CliRun.h"

#include "testmain.h"

using ParameterText::encode;

// Every Row kind once through the whole road: a document with an input, the kind and an output,
// run by the built program on the console, and the written file compared with the expected table.
class TstE2eRow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt runs this once before the cases, and a failed check here keeps them from running. The
    // inputs are built for particular kinds: people.csv repeats the row "Bob,Rome,25" and the city
    // Oslo, gaps.csv jumps from day 2 to day 5, and headless.csv carries its real column names in
    // the first data row.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("people.csv")),
                          "name,city,age\nAda,Oslo,36\nBob,Rome,25\nCy,Oslo,41\nBob,Rome,25\nDee,Paris,29\n"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("gaps.csv")), "day,sold\n1,5\n2,7\n5,1\n"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("wide.csv")),
                          "a1,b1,a2,b2\n1,2,3,4\n5,6,7,8\n"));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("headless.csv")),
                          "c1,c2\nname,score\nada,7\nbob,12\n"));
    }

    // Columns are named by their number, counted from 1. The parameters alternate name and value,
    // and kind() pairs them up again, so a forgotten value shifts all the pairs after it.
    void kind_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QByteArray>("expected");

        // A value that is itself a list is stored as one string, its items joined by the control
        // character 0x1F, which the plain items here do not contain.
        const QChar sep(0x1F);
        const auto list = [sep](const QStringList &items) { return items.join(sep); };

        QTest::newRow("Filter") << "Filter" << "people.csv"
                                << QStringList{"Columns", list({"1", "0", "2", "1", "Oslo"})}
                                << QByteArray("name,city,age\nAda,Oslo,36\nCy,Oslo,41\n");
        // Column 3 descending, then column 1 ascending: the ages come out as 41, 36, 29, 25, 25.
        QTest::newRow("Sort") << "Sort" << "people.csv" << QStringList{"Columns", list({"-3", "1"})}
                              << QByteArray("name,city,age\nCy,Oslo,41\nAda,Oslo,36\nDee,Paris,29\nBob,Rome,25\nBob,Rome,25\n");
        QTest::newRow("Dedupe") << "Dedupe" << "people.csv" << QStringList{"Columns", list({"1", "2", "3"})}
                                << QByteArray("name,city,age\nAda,Oslo,36\nBob,Rome,25\nCy,Oslo,41\nDee,Paris,29\n");
        QTest::newRow("Sample") << "Sample" << "people.csv" << QStringList{"Rows", "2", "Spread", "Top"}
                                << QByteArray("name,city,age\nAda,Oslo,36\nBob,Rome,25\n");
        // Parameter values with spaces or symbols go through encode() before they are stored; the
        // single words and numbers are given as they are.
        const QString equalTo = encode(QStringLiteral("=   Equal to"));
        // Both ends are included: the first Bob is row 2 and the next Bob after it is row 4, so
        // rows 2 to 4 stay and Ada and Dee go.
        QTest::newRow("Slice") << "Slice" << "people.csv"
                               << QStringList{"Keep_Remove", "Keep", "From_Mode", encode("First row where"),
                                              "From_Column", "1", "From_Operation", equalTo, "From_Value", "Bob",
                                              "From_Include_First", "1", "To_Mode", encode("Next row where"),
                                              "To_Column", "1", "To_Operation", equalTo, "To_Value", "Bob",
                                              "To_Include_Last", "1"}
                               << QByteArray("name,city,age\nBob,Rome,25\nCy,Oslo,41\nBob,Rome,25\n");
        // One row per city, the other columns from its first row.
        QTest::newRow("Unique") << "Unique" << "people.csv" << QStringList{"Column_Options", list({"1", "0", "1"})}
                                << QByteArray("name,city,age\nAda,Oslo,36\nBob,Rome,25\nDee,Paris,29\n");
        QTest::newRow("New Rows") << "New_Rows" << "gaps.csv"
                                  << QStringList{"Number_Const_Name", "1", "As_Name", encode("Copied row(s)"),
                                                 "Location_Name", encode("Below each row")}
                                  << QByteArray("day,sold\n1,5\n1,5\n2,7\n2,7\n5,1\n5,1\n");
        QTest::newRow("Row Num") << "Row_Num" << "people.csv"
                                 << QStringList{"New_Name", "No", "Start_At", "10", "Increment", "5"}
                                 << QByteArray("name,city,age,No\nAda,Oslo,36,10\nBob,Rome,25,15\nCy,Oslo,41,20\n"
                                               "Bob,Rome,25,25\nDee,Paris,29,30\n");
        // Cut before the first and the third column: each row becomes two pieces.
        QTest::newRow("Split Rows") << "Split_Rows" << "wide.csv"
                                    << QStringList{"Split_Rows", list({"2", "2", "2", "1", "0", ""})}
                                    << QByteArray("a1,b1\n1,2\n3,4\n5,6\n7,8\n");
        QTest::newRow("Header") << "Header" << "headless.csv" << QStringList{"Num_Rows", "1"}
                                << QByteArray("name,score\nada,7\nbob,12\n");
        // Five rows joined in twos give three; the last has no partner, so its second half is
        // three blank cells and the line ends in three commas.
        QTest::newRow("Concat Rows") << "Concat_Rows" << "people.csv" << QStringList{"Rows", "2"}
                                     << QByteArray("name,city,age,name,city,age\nAda,Oslo,36,Bob,Rome,25\n"
                                                   "Cy,Oslo,41,Bob,Rome,25\nDee,Paris,29,,,\n");
        // The missing days 3 and 4 are added, blank elsewhere.
        QTest::newRow("Sequence") << "Sequence" << "gaps.csv" << QStringList{"Col_Name", "1"}
                                  << QByteArray("day,sold\n1,5\n2,7\n3,\n4,\n5,1\n");
    }

    void kind()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, input);
        QFETCH(QStringList, parameters);
        QFETCH(QByteArray, expected);

        // Rebuilds the pairs from the flat list: items 0 and 1 make the first pair, 2 and 3 the
        // second. The bound i + 1 keeps the last read inside the list.
        QList<QPair<QString, QString>> stored;
        for (int i = 0; i + 1 < parameters.size(); i += 2)
            stored.append({parameters.at(i), parameters.at(i + 1)});
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), input);
        const int kind = doc.transform(typeName, stored);
        const QString outName = typeName + QStringLiteral(".out.csv");
        const int out = doc.output(QStringLiteral("out"), outName);
        doc.chain({in, kind, out});
        const QString docName = typeName + QStringLiteral(".transform");
        QVERIFY(doc.save(m_dir.filePath(docName)));

        // The document is given by its bare name because the program runs in the test's folder,
        // where the input and output paths of the document also lead. The -verbose run is the one
        // whose error output is searched below for the line about the kind.
        const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("-verbose"), docName}, m_dir.path(),
                                             m_dir.filePath(QStringLiteral("config")));
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        // The kind is added second, after the input, hence Id=2. The log shows the type with
        // spaces, so "Row_Num" is looked for as "Row Num"; replace() changes its string in place
        // and therefore works on a copy.
        QVERIFY2(result.err.contains(QStringLiteral("Transform: '%1' (Id=2), OK").arg(QString(typeName).replace('_', ' ')).toLocal8Bit()),
                 result.err.constData());
        const QByteArray written = readFile(m_dir.filePath(outName));
        // Compared as bytes, so the line ends and the final newline count too; on a difference the
        // whole written file is printed.
        QVERIFY2(written == expected, written.constData());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstE2eRow)
#include "tst_e2erow.moc"
