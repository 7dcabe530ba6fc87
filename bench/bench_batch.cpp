// The costs of the document machinery around runs:
//   bench_batch                 an undo step and a recovery save on a 200-item document, and
//                               100 batch runs over 1,000-row files (overhead per run beyond the
//                               read, sort and write of one run on its own)
//   bench_batch memory FILE N   a batch of N runs over hard links to FILE (e.g. people-1000000.csv
//                               of gen_data.py); prints the peak resident memory. Compare N = 1
//                               with N = 10: each run's tables are released before the next.
//   bench_batch undo FILE       a move of the Sort of FILE -> Sort -> file taken back and made again
//                               with Auto Run on: the time from Undo, and from Redo, until the
//                               window has settled (no processing delay), and the items that ran.
#include "app/ProcessStart.h"
#include "app/AddCommands.h"
#include "app/Application.h"
#include "app/BatchPathCell.h"
#include "app/BatchProcessDialog.h"
#include "app/DocumentCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "document/DocumentWriter.h"
#include "graph/DocumentValues.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDomDocument>
#include <QMap>
#include <QPointF>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// in -> Sort (first column) -> out, auto run off, in the document format.
QString documentText(const QString &input, const QString &output)
{
    QDomDocument doc(QStringLiteral("Mirovane"));
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    QDomElement meta = doc.createElement(QStringLiteral("meta"));
    addIntValueElement(doc, meta, QStringLiteral("version"), 83);
    addIntValueElement(doc, meta, QStringLiteral("auto_run_on"), 0);
    root.appendChild(meta);
    // All six containers are added in this order, including those that stay empty. A QDomElement
    // is a handle to a shared node, so appending through the map later changes the document
    // itself.
    QMap<QString, QDomElement> containers;
    for (const char *tag : {"inputs", "transforms", "outputs", "charts", "notes", "connections"}) {
        QDomElement e = doc.createElement(QLatin1String(tag));
        root.appendChild(e);
        containers.insert(QLatin1String(tag), e);
    }
    // Gives an element its id and a place in one row, 250 apart: ids 1, 2 and 3 land at x = 100,
    // 350 and 600.
    const auto item = [&doc](const QString &tag, int id) {
        QDomElement e = doc.createElement(tag);
        setIntAttribute(e, QStringLiteral("id"), id);
        setPointAttribute(e, QStringLiteral("pos_v12"), QPointF(100 + 250 * (id - 1), 100));
        return e;
    };
    QDomElement in = item(QStringLiteral("input"), 1);
    setIntAttribute(in, QStringLiteral("medium"), 0);
    setIntAttribute(in, QStringLiteral("header"), 1);
    setStringAttribute(in, QStringLiteral("path"), input);
    setIntAttribute(in, QStringLiteral("file_type"), 0);
    setStringAttribute(in, QStringLiteral("alias"), QStringLiteral("in"));
    setIntAttribute(in, QStringLiteral("delimiter"), 1);
    setStringAttribute(in, QStringLiteral("encoding"), QStringLiteral("UTF-8"));
    containers[QStringLiteral("inputs")].appendChild(in);
    QDomElement sort = item(QStringLiteral("transform"), 2);
    setStringAttribute(sort, QStringLiteral("name"), QStringLiteral("Sort"));
    QDomElement parameters = doc.createElement(QStringLiteral("parameters"));
    QDomElement parameter = doc.createElement(QStringLiteral("parameter"));
    setStringAttribute(parameter, QStringLiteral("name"), QStringLiteral("Columns"));
    setStringAttribute(parameter, QStringLiteral("value"), QStringLiteral("1"), false, false);
    parameters.appendChild(parameter);
    sort.appendChild(parameters);
    containers[QStringLiteral("transforms")].appendChild(sort);
    QDomElement out = item(QStringLiteral("output"), 3);
    setStringAttribute(out, QStringLiteral("path"), output);
    setIntAttribute(out, QStringLiteral("file_type"), 0);
    setStringAttribute(out, QStringLiteral("alias"), QStringLiteral("out"));
    setIntAttribute(out, QStringLiteral("delimiter"), 1);
    setIntAttribute(out, QStringLiteral("line_endings"), 2);
    setIntAttribute(out, QStringLiteral("quote"), 0);
    setIntAttribute(out, QStringLiteral("bom"), 0);
    setIntAttribute(out, QStringLiteral("enable_output"), 1);
    setStringAttribute(out, QStringLiteral("encoding"), QStringLiteral("UTF-8"));
    containers[QStringLiteral("outputs")].appendChild(out);
    // The pairs repeat the ids given to the three items above, so a changed id has to be changed
    // here too.
    for (const QPair<int, int> &link : {qMakePair(1, 2), qMakePair(2, 3)}) {
        QDomElement e = doc.createElement(QStringLiteral("connection"));
        setIntAttribute(e, QStringLiteral("start_id"), link.first);
        setIntAttribute(e, QStringLiteral("end_id"), link.second);
        containers[QStringLiteral("connections")].appendChild(e);
    }
    return doc.toString(2);
}

// WriteOnly alone truncates, so an older file at path is replaced. The folder has to exist
// already; false means the file could not be opened.
bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return true;
}

// The value in KiB of one field of /proc/self/status, or -1 when the file or the field is not
// there. The field includes its colon: from "VmHWM:   2048 kB" the name is cut off, the rest
// trimmed to "2048 kB", and the first word gives 2048.
long residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// A high-water mark for the whole life of the process: it does not fall when memory is released,
// so a figure taken after a step also covers everything before it.
long peakResidentKiB()
{
    return residentKiB("VmHWM:");
}

// Runs the batch dialog of the window over the pattern; returns the milliseconds it took.
qint64 runBatch(MainWindow &window, const QString &document, const QString &pattern, const QString &output)
{
    // A new dialog for each batch, working on the window's scene and the session's batch settings.
    // The cells of row 0 take the input pattern and the output path.
    BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), document);
    dialog.pathCell(0, 0)->setPath(pattern);
    dialog.pathCell(0, 1)->setPath(output);
    QElapsedTimer timer;
    timer.start();
    // click calls its handler directly, so the time covers what the handler does before it
    // returns. Building the dialog and setting the paths are left out.
    dialog.processButton()->click();
    return timer.elapsed();
}

// Prints the mean cost of an undo step and of a recovery save on a document of 200 notes. Nothing
// is run here, so the figures show the cost of the document alone.
void documentCosts(const QString &folder)
{
    MainWindow window;
    for (int i = 0; i < 200; ++i)
        window.add()->addNote(NoteArrowType::None);
    window.setWindowModified(true);
    std::printf("document of %d items\n", int(window.scene()->nodes().size()));

    QElapsedTimer timer;
    const int steps = 20;
    timer.start();
    for (int i = 0; i < steps; ++i) {
        // The scope ends with each pass, so each pass is one undo step. The numbered comment gives
        // each step a real change to find.
        UndoScope scope(QStringLiteral("bench"));
        window.scene()->nodes().first()->setComment(QStringLiteral("step %1").arg(i));
    }
    std::printf("undo step (snapshot and comparison):      %8.2f ms\n", timer.nsecsElapsed() / 1e6 / steps);

    timer.restart();
    // The text is made and dropped, which measures the first part of a save alone. The loop below
    // does the complete save, so the difference between the two is the cost of getting the text to
    // disk.
    for (int i = 0; i < steps; ++i)
        DocumentWriter::documentText(*window.scene(), window.session()->notes(), window.session()->batchSettings(), autoRecoveryPath(), false);
    const double textMs = timer.nsecsElapsed() / 1e6 / steps;
    timer.restart();
    for (int i = 0; i < steps; ++i)
        writeAutoRecoveryFile(*window.scene(), window.session()->notes(), window.session()->batchSettings(), false, nullptr);
    // Nanoseconds to milliseconds, then the mean of the 20 passes: 1.6e9 ns in all is 80 ms for
    // one.
    const double saveMs = timer.nsecsElapsed() / 1e6 / steps;
    std::printf("recovery save: document text            %8.2f ms\n", textMs);
    std::printf("recovery save: text, write, sync, rename %8.2f ms\n", saveMs);
    Q_UNUSED(folder)
}

void batchOverhead(const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("in"));
    QDir(folder).mkpath(QStringLiteral("out"));
    for (int f = 0; f < 100; ++f) {
        QString text = QStringLiteral("name,value,city\n");
        // 7919 shares no factor with 1000, so the 1000 rows get each number from 0 to 999 once, in
        // a scattered order (0, 919, 838, ... in the first file) that leaves the sort real work.
        // Adding f shifts the order from file to file.
        for (int r = 0; r < 1000; ++r)
            text += QStringLiteral("n%1,%2,c%3\n").arg((r * 7919 + f) % 1000).arg(r).arg(r % 37);
        // Three digits with leading zeros make f000.csv to f099.csv; the document below names the
        // first of them.
        writeText(QStringLiteral("%1/in/f%2.csv").arg(folder).arg(f, 3, 10, QLatin1Char('0')), text);
    }
    const QString document = folder + QStringLiteral("/doc.transform");
    writeText(document, documentText(folder + QStringLiteral("/in/f000.csv"), folder + QStringLiteral("/out/one.csv")));
    // The copy the first window left would be offered to this one.
    removeAutoRecoveryFile();
    MainWindow window;
    window.documents()->openDocument(document);

    const qint64 batchMs = runBatch(window, document, folder + QStringLiteral("/in/*.csv"),
                                    folder + QStringLiteral("/out/sorted_{in}.csv"));
    // One run of the document on its own, as warm as the batch's: copy, read, sort, write.
    const int singles = 100;
    QElapsedTimer timer;
    timer.start();
    // Runs after the batch, when the files have been read once already. Each copy is freed before
    // the next is made, and the time for cloning counts as part of the run.
    for (int i = 0; i < singles; ++i) {
        std::unique_ptr<GraphScene> copy(window.scene()->clone());
        copy->run(RunBatch, true);
    }
    const double singleMs = timer.nsecsElapsed() / 1e6 / singles;
    std::printf("one run on its own (read, sort, write)   %8.2f ms\n", singleMs);
    // A batch of 2500 ms with single runs of 20 ms gives 25 - 20 = 5 ms of overhead a run.
    std::printf("100 batch runs                           %8lld ms, %.2f ms a run beyond the run itself\n",
                batchMs, batchMs / 100.0 - singleMs);
}

// Prints the peak resident memory of one batch. The peak never falls within a process, so counts
// are compared by starting the program once for each.
void batchMemory(const QString &folder, const QString &file, int count)
{
    QDir(folder).mkpath(QStringLiteral("in"));
    for (int i = 0; i < count; ++i) {
        const QString link = QStringLiteral("%1/in/f%2.csv").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        // A hard link gives each run its own name without a second copy of a large file. Links
        // cannot cross file systems, so a real copy is the fallback.
        if (::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) != 0)
            QFile::copy(file, link);
    }
    const QString document = folder + QStringLiteral("/doc.transform");
    // Names the first link, f00.csv, so count has to be at least 1.
    writeText(document, documentText(folder + QStringLiteral("/in/f00.csv"), folder + QStringLiteral("/out.csv")));
    MainWindow window;
    window.documents()->openDocument(document);
    // Taken once the document is open, so the report shows how much of the peak was there before
    // the batch began.
    const long before = peakResidentKiB();
    const qint64 ms = runBatch(window, document, folder + QStringLiteral("/in/*.csv"), folder + QStringLiteral("/out_{in}.csv"));
    std::printf("%d runs in %lld ms; peak resident %ld MiB (%ld MiB before the batch)\n", count, ms,
                peakResidentKiB() / 1024, before / 1024);
}

// Events until the swapped-in scene has run what it was to run.
void settle(MainWindow &window)
{
    // The body runs before the first test, so work that is only queued gets a chance to start
    // before the window is judged idle. The scene is asked for again on each pass, because undo
    // and redo replace it.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (window.isUndoTimerActive() || window.scene()->isRunning());
}

void undoCosts(const QString &folder, const QString &file)
{
    const QString document = folder + QStringLiteral("/undo.transform");
    writeText(document, documentText(file, folder + QStringLiteral("/out.csv")));
    removeAutoRecoveryFile();
    // Set before the window exists, so that no waiting time gets into the figures.
    Settings::current()->setProcessingDelay(0.0);
    MainWindow window;
    window.documents()->openDocument(document);
    // The document is stored with Auto Run off; with it on, undo and redo start by themselves what
    // they make necessary.
    window.actions()->autoRunAction()->setChecked(true);
    QElapsedTimer timer;
    timer.start();
    window.actions()->runEverythingAction()->trigger();
    settle(window);
    std::printf("first run (read, sort, write)            %8lld ms; resident %ld MiB\n", timer.elapsed(),
                residentKiB("VmRSS:") / 1024);
    // The document has one transform, the Sort. The pointer is used only before the first undo,
    // which swaps the scene.
    Node *sort = nullptr;
    for (Node *node : window.scene()->nodes()) {
        if (node->type() == Node::TransformType)
            sort = node;
    }
    if (!sort)
        return;
    {
        // The block closes the scope before Undo is called, so the move is recorded as a step that
        // can be taken back.
        UndoScope step(QStringLiteral("move item(s)"));
        sort->setPos(sort->pos() + QPointF(0, 150));
    }
    // The order matters: redo has something to do only once undo has taken the move back.
    for (const char *command : {"undo", "redo"}) {
        timer.restart();
        if (std::strcmp(command, "undo") == 0)
            window.onEditUndo();
        else
            window.onEditRedo();
        QStringList ran;
        // Connected after the command, since the scene to listen to is the one it swapped in. The
        // list therefore holds the items processed from here on.
        QObject::connect(window.scene(), &GraphScene::nodeProcessed, window.scene(),
                         [&ran](Node *node) { ran << node->caption(); });
        settle(window);
        std::printf("%s of the move until settled            %8lld ms; resident %ld MiB, peak %ld MiB; items run: %s\n",
                    command, timer.elapsed(), residentKiB("VmRSS:") / 1024, peakResidentKiB() / 1024,
                    ran.isEmpty() ? "none" : qPrintable(ran.join(QStringLiteral(", "))));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    // The platform is chosen when the application object is made, so this has to come first. A
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before app and so destroyed after it: the folder is removed only when the
    // application is gone.
    QTemporaryDir folder;
    // Both variables point into the scratch folder before Application is made, so that state and
    // settings looked up through them stay out of the user's own folders.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("state"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
    Application app(argc, argv);
    // Line buffering shows each figure as soon as it is printed, even when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // argc is tested before argv is read. Arguments that fit neither mode, such as memory without
    // its N, lead to the default measurements at the end.
    if (argc >= 4 && std::strcmp(argv[1], "memory") == 0) {
        batchMemory(folder.path(), QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "undo") == 0) {
        undoCosts(folder.path(), QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    // This order is needed: batchOverhead starts by removing the recovery copy that documentCosts
    // leaves.
    documentCosts(folder.path());
    batchOverhead(folder.path());
    return 0;
}
