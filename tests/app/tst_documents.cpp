/*
 * Drives real main windows through opening and saving documents and checks what the user is asked,
 * what reaches the disk and what state the window is left in. Documents are generated as text in
 * one temporary directory, then opened by path, through the Open action or with command-line style
 * arguments. Questions reach a scripted prompter that is registered once and reset before each
 * test. File dialogs and message boxes run modally, so the helper that answers them must exist
 * before the call that opens them. Expected values are mostly exact texts, so a change of wording
 * in the program shows up here.
 */
#include "app/Application.h"
#include "app/DocumentCommands.h"
#include "app/LogPane.h"
#include "app/LogTextEdit.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/GraphPane.h"
#include "data/FileLocations.h"
#include "document/DocumentSession.h"
#include "e2e/CliRun.h"
#include "graph/DocumentHandle.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include "BoxCatcher.h"
#include "testmain.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Answers the window's document questions as a test tells it, and records what was asked.
class ScriptedPrompter : public CommandLinePrompter
{
public:
    // Keeps the full text, unlike the two questions below, which leave a fixed tag: the lock test
    // compares the whole wording, path included.
    bool askOpenWithoutLock(QWidget *, const QString &text) override
    {
        asked.append(text);
        return openWithoutLock;
    }
    // Both this question and the next one store their file list in shownLines, so the tag in asked
    // is what tells which of them was put.
    bool askDisableAutoRun(QWidget *, const QString &, const QStringList &lines) override
    {
        asked.append(QStringLiteral("disable auto run"));
        shownLines = lines;
        return disableAutoRun;
    }
    bool askDisableOutputs(QWidget *, const QString &, const QStringList &lines) override
    {
        asked.append(QStringLiteral("disable outputs"));
        shownLines = lines;
        return disableOutputs;
    }
    // Records the caption as the question and the proposal apart from it, then returns the path
    // the test set beforehand; the suffix rules are thus left for the caller to apply.
    QString askSavePath(QWidget *, const QString &caption, const QString &proposedPath, const QString &) override
    {
        asked.append(caption);
        proposed = proposedPath;
        return savePath;
    }
    // Folds all the arguments into one string, so that a single comparison covers label, entries,
    // mode and preselection. A suffix of " (previously 'Other')" gives "worksheet (previously
    // 'Other') from ...".
    QStringList chooseWorksheets(QWidget *, const QStringList &entries, const QString &labelSuffix, bool single,
                                 int preselected) override
    {
        asked.append(QStringLiteral("worksheet%1 from %2, %3, %4 at first").arg(labelSuffix, entries.join(QStringLiteral("; ")))
                         .arg(single ? QStringLiteral("one") : QStringLiteral("several"))
                         .arg(preselected));
        // The answer is a list of at most one entry: mid() yields an empty list when sheetChosen
        // lies past the end, and a sheetChosen of 1 picks the second entry.
        return entries.mid(sheetChosen, 1);
    }

    // Questions in the order they were put. It grows until init() replaces the prompter, so a
    // count or an exact comparison covers everything asked since the test began.
    QStringList asked;
    QStringList shownLines;
    QString proposed;
    QString savePath;
    // The yes/no answers start as refusals, so a question that a test did not foresee is declined
    // rather than silently agreed to.
    bool openWithoutLock = false;
    bool disableAutoRun = false;
    bool disableOutputs = false;
    int sheetChosen = 0;
};

// Answers file dialogs in turn from a list (an empty answer cancels) and counts them; message boxes
// are answered with OK.
class FileDialogAnswers : public QObject
{
public:
    // Polling starts on construction and ends with the object. A modal dialog blocks its caller in
    // a nested event loop, and the timer keeps firing inside that loop; this is how the answer
    // gets in while the test is waiting.
    explicit FileDialogAnswers(const QStringList &answers) : m_answers(answers)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // One tick deals with the innermost modal widget only, so a message box raised on top
            // of a file dialog is clicked away before the dialog is looked at again.
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // Needs a box that has an OK button, since button() returns null for one that is
                // absent.
                box->button(QMessageBox::Ok)->click();
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                // A dialog still open from an earlier tick (its accept refused the file) keeps its answer.
                if (dialog != m_current) {
                    m_current = dialog;
                    titles.append(dialog->windowTitle());
                }
                // The number of distinct dialogs seen so far picks the answer: the first dialog
                // makes titles one long and reads index 0. Past the end of the list value() gives
                // an empty string, so a dialog beyond the expected ones is cancelled instead of
                // hanging the test.
                const QString answer = m_answers.value(titles.size() - 1);
                if (answer.isEmpty()) {
                    dialog->reject();
                } else {
                    // The whole path goes into the name box, as a user types it: the dialog takes it
                    // as typed rather than waiting for its file model, which fills on a thread of its
                    // own, lags on a busy machine and may select another file once it has filled.
                    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                        name->setText(answer);
                    else
                        dialog->selectFile(answer);
                    // Queued, so that a message box the dialog opens is answered by the next tick.
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
            }
        });
        m_timer.start(10);
    }

    // One title for each dialog, not for each tick. It serves both as the record that tests
    // compare and as the counter that selects the next answer.
    QStringList titles;

private:
    QStringList m_answers;
    // A QPointer turns null when its dialog is destroyed, so a later dialog that happens to be
    // allocated at the same address still counts as a new one.
    QPointer<QFileDialog> m_current;
    QTimer m_timer;
};

// Identifies the file behind a name, so that a test can tell a replaced file from one rewritten in
// place. Gives 0 when stat() fails, for instance on a missing file.
ino_t inodeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// The temporary directory and the prompter are shared by all tests, and files stay in the
// directory from one test to the next. Give each new document a name of its own, or a test may
// meet a file that another one has already changed.
class TstDocuments : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // in.csv -> Sort -> outputs (the given paths), saved with the given auto-run state.
    QString writeDocument(const QString &name, bool autoRun, const QStringList &outputs = {QStringLiteral("out.csv")},
                          const QStringList &inputs = {QStringLiteral("in.csv")})
    {
        // Aliases follow the position in the lists: inputs become in0, in1 and so on, outputs
        // out0, out1 and so on. Tests rely on these names in dialog titles and in the -file
        // argument.
        DocumentBuilder doc;
        QList<int> inputIds;
        for (int i = 0; i < inputs.size(); ++i)
            inputIds.append(doc.input(QStringLiteral("in%1").arg(i), inputs.at(i), 0));
        const int sort = doc.transform(QStringLiteral("Sort"), {{QStringLiteral("Columns"), QStringLiteral("1")}}, 1);
        // Only the first input feeds the Sort. The others stay unconnected in the scene, which is
        // enough for the tests that look for missing input files.
        doc.connect(inputIds.first(), sort);
        for (int i = 0; i < outputs.size(); ++i)
            doc.connect(sort, doc.output(QStringLiteral("out%1").arg(i), outputs.at(i), 1, 2));
        QByteArray text = doc.text();
        // Auto run is switched off by editing the generated text. The replacement must match the
        // builder's output to the letter; otherwise replace() changes nothing and the document
        // keeps its original state.
        if (!autoRun)
            text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
        writeFile(path(name), text);
        return path(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Preferences live in a file of the temporary directory, so the policy changes made by a
        // test stay out of the settings of whoever runs it.
        Settings::setCurrent(new Settings(path(QStringLiteral("settings.ini"))));
        // Registers the address of a member, which stays the same for the whole run; init() can
        // therefore renew the contents without registering again.
        Prompter::setCurrent(&m_prompter);
        // The default input of the generated documents. It has to exist, or opening them would
        // raise the question about missing inputs in tests that are about something else.
        QVERIFY(writeFile(path(QStringLiteral("in.csv")), "name\nb\na\n"));
    }

    void init()
    {
        // Assigns over the registered object in place, clearing the recorded questions and the
        // scripted answers. Qt calls init() before each data row too, so the rows of
        // saveAsNamesTheFile start with an empty record as well.
        m_prompter = ScriptedPrompter();
        // Undoes the policies set by autoRunPolicyOnOpen, so that the outcome does not depend on
        // the order in which tests run.
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
    }

    void saveIsAtomicAndKeepsTheLock()
    {
        const QString doc = writeDocument(QStringLiteral("lock.transform"), false);
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        QCOMPARE(window.session()->path(), doc);
        QVERIFY(DocumentHandle::isLockedElsewhere(doc));
        // The three items are one input, the Sort and one output.
        QCOMPARE(window.scene()->nodes().size(), 3);

        // Writing into the existing file would keep its inode number. A new file renamed over the
        // old one has another number, since both exist for a moment. A lock held on the old file
        // does not carry over to the new one, hence the second lock check after saving.
        const ino_t before = inodeOf(doc);
        QVERIFY(window.documents()->save());
        QVERIFY(!window.isWindowModified());
        // Replaced by a new file, which is locked at once.
        QVERIFY(inodeOf(doc) != before);
        QVERIFY(DocumentHandle::isLockedElsewhere(doc));

        // What was saved reads back with the same items; outputs included.
        MainWindow other;
        // The first window is still alive and holds the lock, so the second one can open the
        // document only with this permission. The count of one at the end shows that the first
        // window opened it without a question.
        m_prompter.openWithoutLock = true;
        QVERIFY(other.documents()->openDocument(doc));
        QCOMPARE(other.scene()->nodes().size(), 3);
        QCOMPARE(other.scene()->nodesOfType(Node::OutputType).size(), 1);
        QCOMPARE(m_prompter.asked.size(), 1);
    }

    void documentLockedElsewhereAsksFirst()
    {
        const QString doc = writeDocument(QStringLiteral("held.transform"), false);
        QProcess holder;
        // The flock program holds the lock for as long as its command runs, here up to 30 seconds,
        // which leaves time for the whole test. It stands for another application having the
        // document open.
        holder.start(QStringLiteral("flock"), {doc, QStringLiteral("sleep"), QStringLiteral("30")});
        QVERIFY(holder.waitForStarted());
        // waitForStarted() only says that the process runs; the lock is taken a little later, so
        // the check is repeated until it holds.
        QTRY_VERIFY(DocumentHandle::isLockedElsewhere(doc));

        MainWindow window;
        m_prompter.openWithoutLock = false;
        QVERIFY(!window.documents()->openDocument(doc));
        QCOMPARE(m_prompter.asked,
                 QStringList{QStringLiteral("Cannot open '%1' to write.\nYou may have insufficient access, it may be "
                                            "read-only or it may be open in another application.\nOpen it read-only and "
                                            "select 'File'>Save as...' to save it to a different filename/folder.")
                                 .arg(doc)});
        // A refusal leaves the window without a document, not with one half opened.
        QVERIFY(window.session()->path().isEmpty());

        // Opened without the lock, a save still replaces the file whole.
        m_prompter.openWithoutLock = true;
        // Same window and same file as the refused attempt: only the answer has changed, so the
        // refusal must not have left anything behind that prevents a second try.
        QVERIFY(window.documents()->openDocument(doc));
        QVERIFY(window.documents()->save());
        QVERIFY(readFile(doc).contains("<output "));
        holder.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        holder.waitForFinished();
    }

    void saveAsNamesTheFile_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");

        // The full stop that the user typed counts as the start of the suffix: "bar." becomes
        // "bar.transform", not "bar..transform". A name that already has the suffix is left alone.
        QTest::newRow("no suffix") << "foo" << "foo.transform";
        QTest::newRow("ending in a full stop") << "bar." << "bar.transform";
        QTest::newRow("own suffix") << "baz.transform" << "baz.transform";
    }

    void saveAsNamesTheFile()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        MainWindow window;
        // Takes the path of a file, and the proposal lands in that file's folder. Setting it here
        // also frees the expected proposal from whatever folder an earlier test used last.
        setLastDocDir(path(QStringLiteral("in.csv")));
        QCOMPARE(window.documents()->proposedSavePath(), path(QStringLiteral("MyTransform.transform")));
        m_prompter.savePath = path(answer);
        // A window that has no path yet has to ask for one, so a plain save puts the "Save"
        // question and then takes on the completed path, locked like an opened document.
        QVERIFY(window.documents()->save());
        QCOMPARE(m_prompter.asked, QStringList{QStringLiteral("Save")});
        QVERIFY(QFileInfo::exists(path(written)));
        QCOMPARE(window.session()->path(), path(written));
        QVERIFY(DocumentHandle::isLockedElsewhere(path(written)));
    }

    void saveAsFailures()
    {
        MainWindow window;
        BoxCatcher boxes(QMessageBox::Ok);
        // The folder "nowhere" is never created, so saving must stop with a message that names the
        // folder rather than the file.
        m_prompter.savePath = path(QStringLiteral("nowhere/doc.transform"));
        QVERIFY(!window.documents()->saveAs());
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Folder '%1' does not exist.").arg(path(QStringLiteral("nowhere")))});

        // A folder under a regular file can never be written, whoever runs the test.
        window.setWindowModified(true);
        window.session()->setPath(path(QStringLiteral("in.csv/doc.transform")));
        QVERIFY(!window.documents()->saveDocument(path(QStringLiteral("in.csv/doc.transform"))));
        // The catcher collects over the whole test: one box from the missing folder, one from this
        // attempt. Only the start of the second text is compared, as the reason given after it is
        // not fixed here.
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY2(boxes.texts.at(1).startsWith(
                     QStringLiteral("Unable to save '%1'. ").arg(path(QStringLiteral("in.csv/doc.transform")))),
                 qPrintable(boxes.texts.at(1)));
        QVERIFY(window.isWindowModified());
    }

    void missingInputsAreListed()
    {
        QStringList inputs;
        for (int i = 1; i <= 8; ++i)
            inputs.append(QStringLiteral("gone%1.csv").arg(i));
        // None of the eight files exists. Cancel in the box declines to choose new ones, and the
        // document must open all the same.
        const QString doc = writeDocument(QStringLiteral("missing.transform"), false, {QStringLiteral("out.csv")}, inputs);
        MainWindow window;
        BoxCatcher boxes(QMessageBox::Cancel);
        QVERIFY(window.documents()->openDocument(doc));
        QCOMPARE(boxes.texts.size(), 1);
        // Listed in the scene's order, the most recently added item first.
        QStringList listed;
        // Counts down from 8 to 4, which makes five names; the remaining 8 - 5 = 3 appear as "+ 3
        // more".
        for (int i = 8; i >= 4; --i)
            listed.append(path(QStringLiteral("gone%1.csv").arg(i)));
        QCOMPARE(boxes.texts.first(), QStringLiteral("The following 8 input files cannot be found:\n\n%1\n+ 3 more\n\nDo you "
                                                     "wish to choose new input files?")
                                          .arg(listed.join(QLatin1Char('\n'))));
    }

    // A missing workbook replaced by another one: the sheet to read is asked for, the one read before
    // named and offered first, and the input reads the sheet chosen.
    void missingWorkbookAsksForTheSheet()
    {
        const QString workbook = path(QStringLiteral("replacement.xlsx"));
        // QFile::copy() refuses to overwrite, so a leftover copy would make the next line fail.
        QFile::remove(workbook);
        QVERIFY(QFile::copy(QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx"), workbook));
        const QString doc = writeDocument(QStringLiteral("workbook.transform"), false, {QStringLiteral("out.csv")},
                                          {QStringLiteral("gone.xlsx")});
        QByteArray text = readFile(doc);
        // The input, the first item written, becomes a workbook's sheet.
        const QByteArray delimited = "file_type=\"0\"";
        // Replaces only the first occurrence, at the position found, so that items written after
        // the input keep their own file type.
        text.replace(text.indexOf(delimited), delimited.size(), "file_type=\"1\" worksheet=\"Other\"");
        QVERIFY(writeFile(doc, text));
        // Index 1 is the second sheet, "Other". The expected text ends in "1 at first" for the
        // same reason: the sheet read before is found at index 1 of the replacement and
        // preselected.
        m_prompter.sheetChosen = 1;
        MainWindow window;
        // Also clicks OK in the box that lists the missing files, which leads on to the file
        // dialog.
        FileDialogAnswers answers({workbook});
        QVERIFY(window.documents()->openDocument(doc));
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Input alias=in0")});
        QCOMPARE(m_prompter.asked,
                 QStringList{QStringLiteral("worksheet (previously 'Other') from Sales (6 cols x 7 rows); Other (2 cols x "
                                            "3 rows), one, 1 at first")});
        const QList<InputNode *> inputs = InputNode::inScene(window.scene());
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(inputs.first()->displayPath(false), workbook);
        QCOMPARE(inputs.first()->worksheet(), QStringLiteral("Other"));
        QCOMPARE(inputs.first()->fileType(), int(FileType::ExcelXlsx));
    }

    // File > Open after a run and a zoom by hand: the document opened starts with an empty log and
    // fitted in the view.
    void openingClearsTheLogAndFitsTheView()
    {
        // Auto run is off, so the log text checked below comes from the run triggered by hand.
        const QString first = writeDocument(QStringLiteral("logged.transform"), false);
        const QString second = writeDocument(QStringLiteral("next.transform"), false);
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            // The inner block ends this helper before the next one starts. Were it still polling,
            // it would look up index 1 for the second Open dialog, find no answer there and cancel
            // it.
            FileDialogAnswers answers({first});
            window.actions()->openAction()->trigger();
            QCOMPARE(answers.titles, QStringList{QStringLiteral("Open")});
        }
        QCOMPARE(window.session()->path(), first);
        window.actions()->runEverythingAction()->trigger();
        // Without text in the log at this point, the later check for an empty log would prove
        // nothing.
        QVERIFY(!window.logPane()->textEdit()->toPlainText().isEmpty());
        window.actions()->zoomInAction()->trigger();
        window.actions()->zoomInAction()->trigger();
        QVERIFY(!window.graphPane()->isAutoZoom());
        QVERIFY(!window.actions()->zoomFitAction()->isChecked());
        // Both documents are built alike, so a smaller scale after the second one opens comes from
        // fitting the view and not from a different graph.
        const double zoomed = window.graphPane()->currentScale();

        {
            FileDialogAnswers answers({second});
            window.actions()->openAction()->trigger();
        }
        QCOMPARE(window.session()->path(), second);
        QCOMPARE(window.logPane()->textEdit()->toPlainText(), QString());
        QVERIFY(window.graphPane()->isAutoZoom());
        QVERIFY(window.actions()->zoomFitAction()->isChecked());
        QVERIFY(window.graphPane()->currentScale() < zoomed);
    }

    void missingInputsAreAskedForOncePerFile()
    {
        QVERIFY(writeFile(path(QStringLiteral("found.csv")), "name\nq\n"));
        // Two inputs read the same missing file, a third another one; the last added is asked first.
        const QString doc = writeDocument(QStringLiteral("shared.transform"), false, {QStringLiteral("out.csv")},
                                          {QStringLiteral("lost.csv"), QStringLiteral("twice.csv"),
                                           QStringLiteral("twice.csv")});
        MainWindow window;
        // The first answer goes to in2 and the empty one cancels the question for in0. in1 gets
        // the new file without a dialog, because it read the same missing file as in2.
        FileDialogAnswers answers({path(QStringLiteral("found.csv")), QString()});
        QVERIFY(window.documents()->openDocument(doc));
        // The shared file was asked for once, then the other one was cancelled.
        QCOMPARE(answers.titles, QStringList({QStringLiteral("Input alias=in2"), QStringLiteral("Input alias=in0")}));
        // Keyed by alias, so the comparison does not depend on the order in which the scene
        // returns its inputs.
        QMap<QString, QString> paths;
        for (InputNode *input : InputNode::inScene(window.scene()))
            paths.insert(input->alias(), QFileInfo(input->displayPath(false)).fileName());
        QCOMPARE(paths.value(QStringLiteral("in1")), QStringLiteral("found.csv"));
        QCOMPARE(paths.value(QStringLiteral("in2")), QStringLiteral("found.csv"));
        QCOMPARE(paths.value(QStringLiteral("in0")), QStringLiteral("lost.csv"));
        // One replaced path is enough to mark the document modified, even though the other
        // question was cancelled.
        QVERIFY(window.isWindowModified());
    }

    void autoRunPolicyOnOpen()
    {
        Settings *settings = Settings::current();
        // Auto run off in the document: no question whatever the preference.
        settings->setOpenAutoRun(AutoRunOnOpen::DisableOutputs);
        {
            MainWindow window;
            QVERIFY(window.documents()->openDocument(writeDocument(QStringLiteral("off.transform"), false)));
            QVERIFY(!window.isWindowModified());
            QCOMPARE(window.scene()->nodesOfType(Node::OutputType).size(), 1);
            QVERIFY(qobject_cast<OutputNode *>(window.scene()->nodesOfType(Node::OutputType).first())->writeMode()
                    == WriteMode::Overwrite);
        }
        // Disable outputs without asking: every writing output is disabled and the document modified.
        {
            MainWindow window;
            QVERIFY(window.documents()->openDocument(writeDocument(QStringLiteral("on.transform"), true)));
            QVERIFY(window.isWindowModified());
            QVERIFY(qobject_cast<OutputNode *>(window.scene()->nodesOfType(Node::OutputType).first())->writeMode()
                    == WriteMode::Disabled);
            QVERIFY(m_prompter.asked.isEmpty());
        }
        // Switch auto run off.
        settings->setOpenAutoRun(AutoRunOnOpen::DisableAutoRun);
        {
            MainWindow window;
            QVERIFY(window.documents()->openDocument(writeDocument(QStringLiteral("on2.transform"), true)));
            QVERIFY(!window.isAutoRun());
            QVERIFY(window.isWindowModified());
        }
        // Ask to switch auto run off: the question names the written files.
        settings->setOpenAutoRun(AutoRunOnOpen::PromptToDisableAutoRun);
        {
            MainWindow window;
            m_prompter.disableAutoRun = true;
            QVERIFY(window.documents()->openDocument(writeDocument(QStringLiteral("on3.transform"), true)));
            QCOMPARE(m_prompter.asked, QStringList{QStringLiteral("disable auto run")});
            // The suffix sits inside path() merely because that joins text to the directory; no
            // file of that name needs to exist.
            QCOMPARE(m_prompter.shownLines, QStringList{path(QStringLiteral("out.csv (Overwrite)"))});
            QVERIFY(!window.isAutoRun());
        }
    }

    void writtenFileListIsCut()
    {
        QStringList outputs;
        // Pads the numbers to two digits, o00 to o24, so that alphabetical order and the order of
        // adding are the same. The test holds under either.
        for (int i = 0; i < 25; ++i)
            outputs.append(QStringLiteral("o%1.csv").arg(i, 2, 10, QLatin1Char('0')));
        MainWindow window;
        QVERIFY(window.documents()->openDocument(writeDocument(QStringLiteral("many.transform"), false, outputs)));
        const QStringList lines = window.documents()->writtenFileList(20);
        // 20 names and one closing line make 21; the closing line counts the other 25 - 20 = 5.
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines.first(), path(QStringLiteral("o00.csv (Overwrite)")));
        QCOMPARE(lines.at(19), path(QStringLiteral("o19.csv (Overwrite)")));
        QCOMPARE(lines.last(), QStringLiteral("...+5 more"));
    }

    void fileArgumentsApplyToTheFirstDocumentOnly()
    {
        QVERIFY(writeFile(path(QStringLiteral("other.csv")), "name\nz\n"));
        const QString doc = writeDocument(QStringLiteral("args.transform"), false);
        // The argument has the form alias=path, and in0 is the alias that writeDocument gives to
        // the first input.
        MainWindow window({QStringLiteral("-file"), path(QStringLiteral("other.csv"))
                                                        .prepend(QStringLiteral("in0="))});
        QVERIFY(window.documents()->openDocument(doc));
        auto *input = InputNode::inScene(window.scene()).first();
        QCOMPARE(input->displayPath(false), path(QStringLiteral("other.csv")));
        // The changed input marks the document modified.
        QVERIFY(window.isWindowModified());

        // The window may still hold the lock on this very document, so a question about it is
        // allowed for; whether it is put is not checked here.
        m_prompter.openWithoutLock = true;
        QVERIFY(window.documents()->openDocument(doc));
        // The replacement was never saved, so the file still names in.csv. Seeing that path again
        // shows that the argument was not applied a second time.
        QCOMPARE(InputNode::inScene(window.scene()).first()->displayPath(false), path(QStringLiteral("in.csv")));
        QVERIFY(!window.isWindowModified());
    }

    void filesWrittenTwiceAreWarnedAbout()
    {
        MainWindow window;
        BoxCatcher boxes(QMessageBox::Ok);
        // Opening checks, and so does the command of its own.
        QVERIFY(window.documents()->openDocument(
            writeDocument(QStringLiteral("dup.transform"), false,
                          {QStringLiteral("same.csv"), QStringLiteral("same.csv"), QStringLiteral("other.csv")})));
        // Repeats the check on the unchanged document, which is why the same warning is expected
        // twice. other.csv has a single writer and must not be named.
        window.documents()->warnDuplicateOutputFiles();
        const QString warning = QStringLiteral("The following files are written to more than once:\n\n'%1' (2 times)\n\nThis "
                                               "could cause unpredictable results.")
                                    .arg(path(QStringLiteral("same.csv")));
        QCOMPARE(boxes.texts, QStringList({warning, warning}));
    }

    // A sheet named in another case is the same sheet of the same book.
    void sheetWrittenTwiceInTwoCasesIsWarnedAbout()
    {
        // Built here by hand, since writeDocument has no way to give outputs a worksheet.
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), path(QStringLiteral("in.csv")), 0);
        QList<int> outputs;
        // Three outputs write to one book. "Data" and "data" must count as one sheet, giving "(2
        // times)", while "Other" is written once and stays out of the warning.
        for (const QString &sheet : {QStringLiteral("Data"), QStringLiteral("data"), QStringLiteral("Other")}) {
            const int out = doc.output(sheet, path(QStringLiteral("book.xlsx")), 1, 1);
            doc.setAttribute(out, QStringLiteral("file_type"), QStringLiteral("1"));
            doc.setAttribute(out, QStringLiteral("worksheet"), sheet);
            doc.setAttribute(out, QStringLiteral("overwrite_sheet"), QStringLiteral("1"));
            doc.connect(in, out);
        }
        const QString document = path(QStringLiteral("sheets.transform"));
        QVERIFY(doc.save(document));
        MainWindow window;
        BoxCatcher boxes(QMessageBox::Ok);
        QVERIFY(window.documents()->openDocument(document));
        // Named as one of the two outputs names it.
        const QString warning = QStringLiteral("The following files are written to more than once:\n\n'%1[Data]' (2 times)"
                                               "\n\nThis could cause unpredictable results.")
                                    .arg(QDir::toNativeSeparators(path(QStringLiteral("book.xlsx"))));
        QCOMPARE(boxes.texts.size(), 1);
        // Compared without regard to case because either spelling of the sheet may appear in the
        // text; on a mismatch the actual text is printed.
        QVERIFY2(boxes.texts.first().compare(warning, Qt::CaseInsensitive) == 0, qPrintable(boxes.texts.first()));
    }
};

// The test class is declared in this source file, so the code that moc generates for it has to be
// included here, after the class definition.
MIROVANE_TEST_MAIN(TstDocuments)
#include "tst_documents.moc"
