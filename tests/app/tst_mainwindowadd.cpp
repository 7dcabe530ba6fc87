/*
 * Runs the commands that add inputs, outputs, charts and notes, and checks what lands in the
 * window's scene. File choices and OK/Cancel questions go to one ScriptedPrompter, installed in
 * initTestCase() and reset by init(); message boxes are read through a BoxCatcher. The temporary
 * directory is shared by the whole run, so files written in one slot are still there in the next,
 * while the test slots build their own MainWindow.
 */
#include "app/AddCommands.h"
#include "app/Application.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/GraphPane.h"
#include "data/FileLocations.h"
#include "document/DocumentSession.h"
#include "e2e/CliRun.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NoteNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include "BoxCatcher.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the adding commands' questions as a test tells it, and records what was asked.
class ScriptedPrompter : public CommandLinePrompter
{
public:
    // An empty openPaths, the state after init(), stands for a cancelled dialog.
    QStringList askOpenFilePaths(QWidget *, const QString &caption, const QString &, const QString &) override
    {
        asked.append(caption);
        return openPaths;
    }
    // The text joins the dialog captions in one list, so asked shows the questions in the order
    // they came. The flag for Cancel as default holds just the latest call's value.
    bool askWarningOkCancel(QWidget *, const QString &text, bool cancelDefault) override
    {
        asked.append(text);
        cancelWasDefault = cancelDefault;
        return answerOk;
    }
    // Keeps the proposed path apart from the caption, so a test can check the suggestion as well
    // as the question. An empty savePath stands for Cancel.
    QString askSavePath(QWidget *, const QString &caption, const QString &proposedPath, const QString &) override
    {
        asked.append(caption);
        proposed = proposedPath;
        return savePath;
    }

    QStringList asked;
    QStringList openPaths;
    QString proposed;
    QString savePath;
    // Warnings are confirmed unless a test sets this to false, which is also how a test shows that
    // no warning stood in the way.
    bool answerOk = true;
    bool cancelWasDefault = false;
};

// Gives file URLs in the order of the paths, the form that window.add()->addInputFiles(), a drop
// and pasted files work with.
QList<QUrl> urlsOf(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

} // namespace

class TstMainWindowAdd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns the first count paths of a folder and writes just the files not there yet. The rows
    // of manyFilesAskFirst() share the "many" folder: the row with 4 files writes f0000.csv to
    // f0003.csv, the first row with 5 adds f0004.csv, the last writes nothing. The folder can
    // therefore hold more files than one call returns.
    QStringList csvFiles(const QString &folder, int count)
    {
        QDir(m_dir.path()).mkpath(folder);
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // Padding to four digits makes name order equal to number order, up to f1000.csv for
            // 1001 files.
            const QString file = path(QStringLiteral("%1/f%2.csv").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
            if (!QFile::exists(file))
                writeFile(file, "a\n1\n");
            paths.append(file);
        }
        return paths;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to happen here because init(), which runs after this function, already uses
        // Settings::current(). The ini file lies in the temporary directory, away from the user's
        // own settings.
        Settings::setCurrent(new Settings(path(QStringLiteral("window.ini"))));
        Prompter::setCurrent(&m_prompter);
        QVERIFY(writeFile(path(QStringLiteral("in.csv")), "name\nb\na\n"));
    }

    void init()
    {
        // Assigned in place, since Prompter holds the address of this member. It runs before each
        // data row too, so answers and recorded questions don't leak from one row into the next.
        m_prompter = ScriptedPrompter();
        // The extension that outputToFile() relies on being refused for bad.exe.
        Settings::current()->setBlockedOutputExtensions(QStringLiteral("exe"));
    }

    void manyFilesAskFirst_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("answerOk");
        QTest::addColumn<int>("inputs");
        // Four files go in although the scripted answer is Cancel, which shows that no question
        // stopped them. The question begins at five.
        QTest::newRow("four at once") << 4 << false << 4;
        QTest::newRow("five, confirmed") << 5 << true << 5;
        QTest::newRow("five, cancelled") << 5 << false << 0;
    }

    void manyFilesAskFirst()
    {
        QFETCH(int, files);
        QFETCH(bool, answerOk);
        QFETCH(int, inputs);
        MainWindow window;
        m_prompter.answerOk = answerOk;
        window.add()->addInputFiles(urlsOf(csvFiles(QStringLiteral("many"), files)), QPointF(0, 0));
        QCOMPARE(InputNode::inScene(window.scene()).size(), inputs);
        // For 5 files the list must hold just "Add 5 files?"; for 4 it must be empty.
        QCOMPARE(m_prompter.asked, files >= 5 ? QStringList{QStringLiteral("Add %1 files?").arg(files)} : QStringList());
    }

    void foldersAreSearchedUpToTheLimit()
    {
        // One file more than the 1000 in the message. The folder is turned down as a whole: one
        // box, no nodes, and the question about adding many files is not asked.
        const QStringList thousandAndOne = csvFiles(QStringLiteral("big"), 1001);
        MainWindow window;
        BoxCatcher boxes;
        window.add()->addInputFiles(urlsOf({path(QStringLiteral("big"))}), QPointF(0, 0));
        QCOMPARE(boxes.texts, QStringList{"More than 1000 files found."});
        QVERIFY(window.scene()->nodes().isEmpty());
        QVERIFY(m_prompter.asked.isEmpty());

        // A small folder beside a file: its files follow the file, in name order.
        const QStringList three = csvFiles(QStringLiteral("small"), 3);
        // One file plus three from the folder make 4, still below the five that bring up the
        // question. If it were asked, this Cancel would leave the scene empty.
        m_prompter.answerOk = false;
        window.add()->addInputFiles(urlsOf({path(QStringLiteral("in.csv")), path(QStringLiteral("small"))}), QPointF(0, 0));
        QCOMPARE(InputNode::inScene(window.scene()).size(), 4);
    }

    void foreignUrlsAreSkipped()
    {
        MainWindow window;
        BoxCatcher boxes;
        window.add()->addInputFiles({QUrl(QStringLiteral("https://example.org/a%20b.csv")),
                              QUrl::fromLocalFile(path(QStringLiteral("in.csv")))},
                             QPointF(0, 0));
        // The box shows the decoded path without the host, so "a%20b.csv" appears as "/a b.csv".
        // The local file after it in the list is still added.
        QCOMPARE(boxes.texts, QStringList{"'/a b.csv' is not a local file"});
        QCOMPARE(InputNode::inScene(window.scene()).size(), 1);
    }

    // A document dropped on the canvas among other files is opened; nothing else is added.
    void droppedDocumentOpensInstead()
    {
        DocumentBuilder doc;
        // The alias tells this input from one made by the dropped in.csv itself, as both would
        // read the same file.
        doc.input(QStringLiteral("docinput"), path(QStringLiteral("in.csv")), 0);
        QVERIFY(writeFile(path(QStringLiteral("drop.transform")), doc.text()));
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BoxCatcher boxes;
        QMimeData data;
        data.setUrls(urlsOf({path(QStringLiteral("in.csv")), path(QStringLiteral("drop.transform"))}));
        QWidget *canvas = window.graphPane()->viewport();
        const QPoint at(150, 120);
        // A drop is preceded by a drag enter, so the canvas gets both events in that order. Both
        // just point to data, which has to outlive them. sendEvent() handles each before it
        // returns, so the checks can follow at once.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        QCOMPARE(window.session()->path(), QDir::toNativeSeparators(path(QStringLiteral("drop.transform"))));
        const QList<InputNode *> inputs = InputNode::inScene(window.scene());
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first()->alias(), QStringLiteral("docinput"));
    }

    void inputFromFileCommand()
    {
        MainWindow window;
        // Nothing has been put into openPaths yet, so this is the cancelled dialog: asked once,
        // nothing added.
        window.add()->onInputDataFromFile();
        QCOMPARE(m_prompter.asked, QStringList{"Files to input"});
        QVERIFY(window.scene()->nodes().isEmpty());

        m_prompter.openPaths = QStringList{path(QStringLiteral("in.csv"))};
        QAction fromMenu;
        // The menu action carries the clicked scene position in its data, and the new input must
        // be centred on exactly that point.
        fromMenu.setData(QPointF(478.8, 359.1));
        window.connectCommand(CanvasHost::Command::InputFromFile, &fromMenu);
        fromMenu.trigger();
        const QList<InputNode *> inputs = InputNode::inScene(window.scene());
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first()->center(), QPointF(478.8, 359.1));
        // Choosing a file also makes its folder the last data folder. Both sides are made
        // canonical, so a temporary directory reached through a symbolic link still compares
        // equal.
        QCOMPARE(QDir(lastDataDir()).canonicalPath(), QDir(m_dir.path()).canonicalPath());
    }

    void pasteData()
    {
        MainWindow window;
        BoxCatcher boxes;
        // The clipboard takes ownership of the mime data, so it is made on the heap and not
        // deleted here.
        auto *image = new QMimeData;
        image->setImageData(QImage(4, 4, QImage::Format_RGB32));
        QApplication::clipboard()->setMimeData(image);
        window.add()->pasteData(QPointF(0, 0));
        QCOMPARE(boxes.texts, QStringList{"Data type pasted not recognized."});
        QVERIFY(window.scene()->nodes().isEmpty());

        QApplication::clipboard()->setText(QStringLiteral("a,b\n1,2\n"));
        window.add()->pasteData(QPointF(0, 0));
        QCOMPARE(InputNode::inScene(window.scene()).size(), 1);
        // Pasted text has no file behind it, hence the empty path.
        QVERIFY(InputNode::inScene(window.scene()).first()->displayPath(false).isEmpty());

        auto *files = new QMimeData;
        files->setUrls(urlsOf({path(QStringLiteral("in.csv"))}));
        QApplication::clipboard()->setMimeData(files);
        window.add()->pasteData(QPointF(0, 0));
        QCOMPARE(InputNode::inScene(window.scene()).size(), 2);
        // Still the one box from the image: neither the text nor the file list added another.
        QCOMPARE(boxes.texts.size(), 1);
    }

    void outputAndChartNeedOneSource_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("outputText");
        QTest::addColumn<QString>("chartText");
        const QString output =
            QStringLiteral("To add an output you need to first select a single transform or input item in the Center pane.");
        const QString chart =
            QStringLiteral("To add a chart you need to first select a single transform or input item in the Center pane");
        // The shared chart text has no full stop, because the last row goes on with a reason in
        // brackets before ending the sentence.
        QTest::newRow("nothing") << "" << output << chart + ".";
        QTest::newRow("two inputs") << "ii" << output << chart + ".";
        QTest::newRow("an output") << "io" << output << chart + " (you have selected an Output item).";
    }

    void outputAndChartNeedOneSource()
    {
        QFETCH(QString, selection);
        QFETCH(QString, outputText);
        QFETCH(QString, chartText);
        MainWindow window;
        GraphScene *scene = window.scene();
        scene->addInputFiles({path(QStringLiteral("in.csv")), path(QStringLiteral("in.csv"))}, QPointF(0, 0));
        scene->clearSelection();
        // Builds the one output that the "io" row selects. It is there in the other rows too, so
        // the final count of 1 means that the refused commands added none.
        InputNode::inScene(scene).first()->setSelected(true);
        m_prompter.savePath = path(QStringLiteral("first.csv"));
        window.add()->onOutputDataToFile();
        scene->clearSelection();
        const QList<InputNode *> inputs = InputNode::inScene(scene);
        // Each letter picks a node: "ii" selects both inputs, "io" the first input and the output,
        // and an empty text leaves nothing selected.
        if (selection.count(QLatin1Char('i')) >= 1)
            inputs.at(0)->setSelected(true);
        if (selection.count(QLatin1Char('i')) >= 2)
            inputs.at(1)->setSelected(true);
        if (selection.contains(QLatin1Char('o')))
            scene->nodesOfType(Node::OutputType).first()->setSelected(true);
        // Drops the save question asked while building the output. An empty list at the end then
        // shows that both commands refused before asking for a file.
        m_prompter.asked.clear();

        BoxCatcher boxes;
        window.add()->onOutputDataToFile();
        window.add()->onOutputDataToChart();
        QCOMPARE(boxes.texts, (QStringList{outputText, chartText}));
        QVERIFY(m_prompter.asked.isEmpty());
        QCOMPARE(scene->nodesOfType(Node::OutputType).size(), 1);
    }

    void chartBesideANote()
    {
        MainWindow window;
        GraphScene *scene = window.scene();
        scene->addInputFiles({path(QStringLiteral("in.csv"))}, QPointF(0, 0));
        scene->addNote(QPointF(0, 600), NoteArrowType::None);
        InputNode::inScene(scene).first()->setSelected(true);
        // Both the input and the note are selected here. Two selected inputs are refused, but a
        // note does not count as a source, so the chart is still added.
        QCOMPARE(scene->nodes(true).size(), 2);
        window.add()->onOutputDataToChart();
        QCOMPARE(scene->nodesOfType(Node::ChartType).size(), 1);
    }

    void outputToFile()
    {
        MainWindow window;
        GraphScene *scene = window.scene();
        // The new input is already selected after this, as the output command finds its single
        // source without a further call.
        scene->addInputFiles({path(QStringLiteral("in.csv"))}, QPointF(0, 0));
        BoxCatcher boxes;

        // Cancelled file choice.
        window.add()->onOutputDataToFile();
        // savePath is still empty, so the dialog counts as cancelled, yet the proposed name has
        // been recorded.
        QCOMPARE(m_prompter.asked, QStringList{"Output"});
        QVERIFY(m_prompter.proposed.endsWith(QStringLiteral("output.csv")));

        // A blocked extension.
        m_prompter.savePath = path(QStringLiteral("bad.exe"));
        window.add()->onOutputDataToFile();
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("The extension for this file is blocked in 'Preferences>Output Extensions':\n%1")
                                 .arg(path(QStringLiteral("bad.exe")))});

        // The input's own file: asked, Cancel being the default; cancelled, then confirmed.
        m_prompter.asked.clear();
        m_prompter.savePath = path(QStringLiteral("in.csv"));
        m_prompter.answerOk = false;
        window.add()->onOutputDataToFile();
        // The save dialog comes first, then the warning about writing to a file that is being
        // read.
        QCOMPARE(m_prompter.asked.size(), 2);
        QCOMPARE(m_prompter.asked.last(),
                 QStringLiteral("Outputting to '%1' (which Mirovane is also inputting from) could cause a rip in the "
                                "space-time continuum. Are you sure you want to do that?")
                     .arg(path(QStringLiteral("in.csv"))));
        QVERIFY(m_prompter.cancelWasDefault);
        // Covers the earlier attempts as well: the cancelled dialog and the blocked extension left
        // no output either.
        QVERIFY(scene->nodesOfType(Node::OutputType).isEmpty());

        // A new file, typed without a suffix.
        m_prompter.savePath = path(QStringLiteral("result"));
        window.add()->onOutputDataToFile();
        // answerOk is still false, so a warning at this point would have kept the output from
        // being added. The path without a suffix gains ".csv".
        const QList<Node *> outputs = scene->nodesOfType(Node::OutputType);
        QCOMPARE(outputs.size(), 1);
        QCOMPARE(static_cast<OutputNode *>(outputs.first())->displayPath(false),
                 QDir::toNativeSeparators(path(QStringLiteral("result.csv"))));
        QCOMPARE(Settings::current()->defaultOutputExtension(), QStringLiteral("csv"));
    }

    void xlsSizeWarningFollowsTheRun_data()
    {
        QTest::addColumn<bool>("autoRun");
        QTest::newRow("auto run on warns") << true;
        QTest::newRow("auto run off stays quiet") << false;
    }

    void xlsSizeWarningFollowsTheRun()
    {
        QFETCH(bool, autoRun);
        QStringList header;
        QStringList row;
        // 257 columns, one more than the 256 an .xls file can hold, with just a header and one
        // row, so it is the width that exceeds the limit.
        for (int i = 0; i < 257; ++i) {
            header << QStringLiteral("c%1").arg(i);
            row << QString::number(i);
        }
        QVERIFY(writeFile(path(QStringLiteral("wide.csv")), (header.join(',') + '\n' + row.join(',') + '\n').toUtf8()));
        MainWindow window;
        // Set before the input is added, so the whole sequence runs under the chosen mode.
        window.actions()->autoRunAction()->setChecked(autoRun);
        window.scene()->addInputFiles({path(QStringLiteral("wide.csv"))}, QPointF(0, 0));
        BoxCatcher boxes;
        m_prompter.savePath = path(QStringLiteral("wide.xls"));
        window.add()->onOutputDataToFile();
        QCOMPARE(window.scene()->nodesOfType(Node::OutputType).size(), 1);
        // One comparison covers both rows: the text must be present with auto run on and absent
        // with it off. The output is added either way, and other boxes are not ruled out.
        QVERIFY(boxes.texts.contains(QStringLiteral(
                    "The output dataset exceeds the maximum size for an Excel .xls file of 65536 rows x 256 columns. "
                    "It may be truncated by Excel. The Excel .xlsx format supports larger files."))
                == autoRun);
    }

    void notesFromTheContextMenu_data()
    {
        QTest::addColumn<int>("entry"); // index into noteSlots()
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QPointF>("centre");
        // Scene y grows downwards, so "below" adds to y: 359.1 + 119.7 = 478.8. Sideways the
        // offset is 239.4, which puts "left" at x = 239.4 and "right" at 718.2. The arrow points
        // back at the clicked point, and "auto" sits on the point with no arrow.
        const QPointF p(478.8, 359.1);
        QTest::newRow("auto") << 0 << int(NoteArrowType::None) << p;
        QTest::newRow("below points up") << 1 << int(NoteArrowType::Up) << p + QPointF(0, 119.7);
        QTest::newRow("left points right") << 2 << int(NoteArrowType::Right) << p - QPointF(239.4, 0);
        QTest::newRow("above points down") << 3 << int(NoteArrowType::Down) << p - QPointF(0, 119.7);
        QTest::newRow("right points left") << 4 << int(NoteArrowType::Left) << p + QPointF(239.4, 0);
    }

    void notesFromTheContextMenu()
    {
        QFETCH(int, entry);
        QFETCH(int, arrow);
        QFETCH(QPointF, centre);
        // The order must match the entry numbers of the data rows: 0 auto, 1 below, 2 left, 3
        // above, 4 right.
        const CanvasHost::Command entries[] = {CanvasHost::Command::NoteAuto, CanvasHost::Command::NoteBelow,
                                               CanvasHost::Command::NoteLeft, CanvasHost::Command::NoteAbove,
                                               CanvasHost::Command::NoteRight};
        MainWindow window;
        QAction action;
        action.setData(QPointF(478.8, 359.1));
        window.connectCommand(entries[entry], &action);
        action.trigger();
        const QList<NoteNode *> notes = window.scene()->noteNodes();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->arrow(), arrow);
        QCOMPARE(notes.first()->center(), centre);
    }
};

MIROVANE_TEST_MAIN(TstMainWindowAdd)
#include "tst_mainwindowadd.moc"
