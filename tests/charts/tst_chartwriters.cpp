/*
 * Checks how the main window's document commands treat charts that write files alongside ordinary
 * outputs: which files are listed, what gets disabled and when a file counts as written twice.
 * Each test fills the scene of its own MainWindow and then asks documents() for the result. The
 * settings are replaced once, before the tests, by a file in a temporary directory, so the user's
 * own are not used.
 */
#include "app/DocumentCommands.h"
#include "app/MainWindow.h"
#include "charts/ChartNode.h"
#include "graph/GraphScene.h"
#include "io/OutputNode.h"
#include "settings/Settings.h"

#include "BoxCatcher.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

// Charts that write files are among the items the main window protects files from: they are
// listed, disabled and checked for files written twice like the outputs.
class TstChartWriters : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The path and the write flag are set before the chart enters the scene. The returned pointer
    // is only for later checks.
    ChartNode *addChart(MainWindow &window, const QString &path, bool write = true)
    {
        auto *chart = new ChartNode;
        chart->setPath(path);
        chart->setWriteToFile(write);
        window.scene()->addNode(chart);
        return chart;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath("settings.ini")));
    }

    void listedAndDisabledAfterTheOutputs()
    {
        MainWindow window;
        window.scene()->addNode(new OutputNode(FileType::DelimitedText, "/out/z.csv", QString(), "o"));
        ChartNode *b = addChart(window, "/out/b.png");
        ChartNode *a = addChart(window, "/out/a.pdf");
        ChartNode *off = addChart(window, "/out/off.png", false);
        ChartNode *noPath = addChart(window, QString());
        // The output is listed before the charts, and a.pdf before b.png although b was added
        // first. The chart with writing off and the one without a path are left out.
        QCOMPARE(window.documents()->writtenFileList(20),
                 (QStringList{"/out/z.csv (Overwrite)", "/out/a.pdf (Overwrite)", "/out/b.png (Overwrite)"}));
        QCOMPARE(window.documents()->writtenFileList(2), (QStringList{"/out/z.csv (Overwrite)", "/out/a.pdf (Overwrite)", "...+1 more"}));

        // The result tells whether anything was changed: true here, and false for the second call
        // below, when no writer is left.
        QVERIFY(window.documents()->disableFileWritingOutputs(false, QString()));
        QVERIFY(!a->writeToFile() && !b->writeToFile());
        // Only what was writing a file is changed (a chart without a path writes none); paths stay.
        QVERIFY(!off->writeToFile() && noPath->writeToFile());
        QCOMPARE(a->path(), QString("/out/a.pdf"));
        QVERIFY(window.documents()->writtenFileList(20).isEmpty());
        QVERIFY(!window.documents()->disableFileWritingOutputs(false, QString()));
    }

    void filesWrittenTwice()
    {
        MainWindow window;
        BoxCatcher boxes;
        window.scene()->addNode(new OutputNode(FileType::DelimitedText, "/out/same.png", QString(), "o"));
        // A path just stored counts before the chart has written anything.
        ChartNode *chart = addChart(window, "/out/same.png");
        addChart(window, "/out/other.png");
        addChart(window, "/out/other.png", false);
        window.documents()->warnDuplicateOutputFiles();
        const QString warning = "The following files are written to more than once:\n\n'%1' (2 times)\n\nThis could "
                                "cause unpredictable results.";
        // other.png is also set on two charts, but one of them has writing off, so it counts once
        // and is not reported.
        QCOMPARE(boxes.texts, QStringList{warning.arg("/out/same.png")});

        // Once written, the chart counts the file it wrote.
        QTemporaryDir dir;
        GraphScene *scene = window.scene();
        // value(1) gives a null pointer when there is no second chart, which the next check
        // catches, where at(1) would abort.
        auto *other = qobject_cast<ChartNode *>(scene->nodesOfType(Node::ChartType).value(1));
        QVERIFY(other);
        chart->setPath(dir.filePath("{date}.png"));
        QString error;
        // The directory does not exist, so writing fails with an error. The chart nevertheless
        // counts under the path it was given here and no longer under its stored one, which is why
        // the warning below finds two.
        QVERIFY(!chart->writeChartFile(dir.filePath("missing/x.png"), &error));
        QVERIFY(!error.isEmpty());
        other->setPath(dir.filePath("missing/x.png"));
        // Cleared so that the last comparison sees only the second warning.
        boxes.texts.clear();
        window.documents()->warnDuplicateOutputFiles();
        QCOMPARE(boxes.texts, QStringList{warning.arg(dir.filePath("missing/x.png"))});
    }
};

MIROVANE_TEST_MAIN(TstChartWriters)
#include "tst_chartwriters.moc"
