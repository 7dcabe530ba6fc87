/*
 * Starts the program as a separate process and judges it by its exit code, its error output and
 * the files it leaves. A test saves the text of chartDocument() in a temporary folder and calls
 * run(), which uses that folder as the working directory, so relative paths in documents and
 * arguments end up there. initTestCase() puts the input table and the out folder in place first.
 * The folder is shared by the tests, which therefore use document names of their own; the example
 * document gets a separate folder.
 */
#include "e2e/CliRun.h"

#include "testmain.h"

#include <QImage>

// Charts in console runs of the built program: "-file" pointing a chart at a file, the report's
// "Chart file" lines, files written by more than one item, and the example document.
class TstChartCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    CliResult run(const QStringList &arguments) const { return runMirovane(arguments, m_dir.path(), config()); }

    // A line chart of in.csv; every chart element given writes the file of its path.
    QByteArray chartDocument(const QList<QPair<QString, QString>> &charts) const
    {
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), QStringLiteral("in.csv"));
        // The numbering is fixed because the tests look for "(Id=50)" in the output, the id of the
        // first chart in the list.
        int id = 50;
        QByteArray elements;
        for (const auto &chart : charts) {
            doc.connect(in, id);
            const QString position = QString::number(400 + 10 * id) + QChar(0x1F) + QStringLiteral("100");
            // All five values go in with one arg() call, so a percent sign in a path is not taken
            // for a marker. They are not escaped for XML: paths and aliases must not hold quotes,
            // ampersands or angle brackets.
            elements += QStringLiteral("<chart id=\"%1\" pos_v12=\"%2\" chart_type=\"2\" chart_x_column=\"%3*1\" "
                                       "chart_y_columns=\"%3*2\" write_file=\"1\" path=\"%4\" alias=\"%5\" "
                                       "chart_image_width=\"400\" chart_image_height=\"300\"/>")
                            .arg(QString::number(id), position, QString::number(in), chart.second, chart.first)
                            .toUtf8();
            ++id;
        }
        QByteArray text = doc.text();
        // The elements take the place of the builder's empty charts element; without that exact
        // text the document would stay without charts.
        text.replace("<charts/>", "<charts>" + elements + "</charts>");
        return text;
    }

private slots:
    // If a check fails here, QtTest runs none of the tests, so a program that was not built shows
    // up as one clear failure.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo::exists(mirovaneProgram()), qPrintable(mirovaneProgram()));
        QVERIFY(writeFile(path("in.csv"), "day,sales\n1,7\n2,12\n3,9\n"));
        // Only "out" is made. The folder "missing" has to stay absent for the failing chart.
        QVERIFY(QDir(m_dir.path()).mkpath("out"));
    }

    void fileArgumentPointsTheChartAtAFile()
    {
        QVERIFY(writeFile(path("doc.transform"), chartDocument({{"c1", "nowhere.png"}})));
        const CliResult result =
            run({"-cli", "-verbose", "doc.transform", "-file", "c1=out/x.png"});
        QCOMPARE(result.exitCode, 0);
        const QString written = path("out/x.png");
        QVERIFY2(result.err.contains(QStringLiteral("Chart file: '%1' (Id=50), OK\n").arg(written).toUtf8()),
                 result.err.constData());
        QCOMPARE(QImage(written).size(), QSize(400, 300));
        // The argument replaces the path stored in the document; writing both files would be
        // wrong.
        QVERIFY(!QFileInfo::exists(path("nowhere.png")));
        // The chart line comes after the input's, before the last line.
        const int input = result.err.indexOf("Input file:");
        const int chart = result.err.indexOf("Chart file:");
        const int finished = result.err.indexOf("Finished processing");
        // indexOf() gives -1 for text that is not there. Once the first position is known to be 0
        // or more, the two comparisons also prove that the others were found.
        QVERIFY(input >= 0 && input < chart && chart < finished);
    }

    void failedChartIsAnErrorLine()
    {
        QVERIFY(writeFile(path("bad.transform"), chartDocument({{"c1", "missing/x.png"}})));
        const CliResult result = run({"-cli", "-verbose", "bad.transform"});
        // The run went through, but the chart's file was not written.
        QCOMPARE(result.exitCode, 4);
        const QString written = path("missing/x.png");
        QVERIFY2(result.err.contains(errorLine(QStringLiteral("Chart file: '%1' (Id=50), Error").arg(written))),
                 result.err.constData());
        QVERIFY(result.err.contains(
            QStringLiteral("  Warning: Unable to write to file '%1'\n").arg(written).toUtf8()));
    }

    void quietRunWritesWithoutAWord()
    {
        // Any older file goes first, so that the one found at the end must come from this run.
        QFile::remove(path("out/quiet.png"));
        QVERIFY(writeFile(path("quiet.transform"), chartDocument({{"c1", "out/quiet.png"}})));
        const CliResult result = run({"-cli", "quiet.transform"});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
        QVERIFY(QFileInfo::exists(path("out/quiet.png")));
    }

    void twoChartsWritingOneFile()
    {
        QVERIFY(writeFile(path("twice.transform"), chartDocument({{"c1", "out/same.png"}, {"c2", "out/same.png"}})));
        const CliResult result = run({"-cli", "twice.transform"});
        QCOMPARE(result.exitCode, 0);
        // The notice appears without "-verbose" too, and it does not change the exit code.
        const QString line = QStringLiteral("'%1' (2 times)").arg(path("out/same.png"));
        QVERIFY2(result.err.contains(line.toUtf8()), result.err.constData());
        QVERIFY(result.err.contains("The following files are written to more than once:"));
    }

    // The document only knows c1, so c9 has nothing to point at.
    void unknownAliasStillAborts()
    {
        QVERIFY(writeFile(path("alias.transform"), chartDocument({{"c1", "out/a.png"}})));
        const CliResult result = run({"-cli", "alias.transform", "-file", "c9=out/b.png"});
        QCOMPARE(result.exitCode, 255);
        QVERIFY(result.err.contains(errorLine("Alias 'c9' not recognized")));
    }

    void exampleDocumentWritesItsChart()
    {
        // The examples are copied so that the run does not write into the source folder.
        QTemporaryDir copy;
        const QDir examples(QStringLiteral(MIROVANE_FIXTURES "/../../examples"));
        QVERIFY(examples.exists());
        for (const QString &name : examples.entryList(QDir::Files))
            QVERIFY(QFile::copy(examples.filePath(name), copy.filePath(name)));
        // A picture copied along with the examples would otherwise pass the size check even if the
        // run wrote nothing.
        QFile::remove(copy.filePath("sales_by_region.png"));
        const CliResult result = runMirovane({"-cli", "-verbose", "sales_by_region.transform"}, copy.path(),
                                             copy.filePath("config"));
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(!result.err.contains("Error"), result.err.constData());
        QVERIFY2(result.err.contains(
                     QStringLiteral("Chart file: '%1' (Id=2), OK").arg(copy.filePath("sales_by_region.png")).toUtf8()),
                 result.err.constData());
        QCOMPARE(QImage(copy.filePath("sales_by_region.png")).size(), QSize(1024, 768));
    }
};

// No GUI application is needed here: the child process does the drawing, and QImage reads files
// without one.
MIROVANE_TEST_GUILESS_MAIN(TstChartCli)
#include "tst_chartcli.moc"
