// AddCommands: adding inputs from files, folders (searched for a bounded number of files), the
// clipboard or dropped text, a document among the files opened instead; outputs and charts below
// the selection, transforms from the palette, and notes, at the automatic place or a menu's point.
#include "app/AddCommands.h"

#include "app/DocumentCommands.h"
#include "app/FileCommands.h"
#include "document/DocumentSession.h"

#include "app/Application.h"
#include "canvas/ActionPane.h"
#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

namespace {

// Folders dropped or pasted are searched for at most this many files.
constexpr int MaxFolderFiles = 1000;
// From this many files on, adding asks first.
constexpr int AskFileCount = 5;

// What the test for a single source needs to know about the selection.
struct SelectionCounts
{
    int inputs = 0;
    int transforms = 0;
    int outputs = 0;
    int charts = 0;
};

// Nodes of any other type fall through to the default case and are not counted, so they do not
// influence whether an output or a chart may be added.
SelectionCounts countSelection(const GraphScene *scene)
{
    SelectionCounts counts;
    for (Node *node : scene->nodes(true)) {
        switch (node->type()) {
        case Node::InputType:
            ++counts.inputs;
            break;
        case Node::TransformType:
            ++counts.transforms;
            break;
        case Node::OutputType:
            ++counts.outputs;
            break;
        case Node::ChartType:
            ++counts.charts;
            break;
        default:
            break;
        }
    }
    return counts;
}

} // namespace

// Only stores the pointers; the palette's signals do nothing here until connectCommands has run.
AddCommands::AddCommands(QWidget *window, DocumentSession *session, ActionPane *palette, FileCommands *file,
                         DocumentCommands *documents)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_palette(palette)
    , m_file(file)
    , m_documents(documents)
{
}

// To be called once: a second call would connect each signal again, and one click would then add
// its item twice.
void AddCommands::connectCommands()
{
    connect(m_palette, &ActionPane::inputFileClicked, this, &AddCommands::onInputDataFromFile);
    connect(m_palette, &ActionPane::inputClipboardClicked, this, &AddCommands::onInputFromClipboard);
    connect(m_palette, &ActionPane::outputFileClicked, this, &AddCommands::onOutputDataToFile);
    connect(m_palette, &ActionPane::outputChartClicked, this, &AddCommands::onOutputDataToChart);
    connect(m_palette, &ActionPane::addedTransform, this, &AddCommands::onAddedTransform);
}

// Wires one menu entry to its command and returns true, or returns false for a command that does
// not belong here, so that the caller can offer it elsewhere. Each call adds a connection, so an
// entry should be passed once.
bool AddCommands::connectCanvasEntry(CanvasHost::Command command, QAction *entry)
{
    // Inputs and notes go where the menu was opened: the point the entry carries.
    const auto atEntry = [this, entry](void (AddCommands::*add)(QPointF)) {
        // The point is read when the entry is triggered, not now, so the menu may set it after
        // connecting. The entry is also the sender, so the captured pointer cannot outlive the
        // connection.
        connect(entry, &QAction::triggered, this, [this, entry, add] { (this->*add)(entryScenePos(entry)); });
    };
    const auto note = [this, entry](NoteArrowType arrow) {
        connect(entry, &QAction::triggered, this, [this, entry, arrow] { addNoteAt(arrow, entryScenePos(entry)); });
    };
    switch (command) {
    case CanvasHost::Command::InputFromFile: atEntry(&AddCommands::inputDataFromFileAt); return true;
    case CanvasHost::Command::InputFromClipboard: atEntry(&AddCommands::inputFromClipboardAt); return true;
    case CanvasHost::Command::OutputToFile:
        // Outputs and charts are placed from the selected source, so the menu's point is not
        // passed on.
        connect(entry, &QAction::triggered, this, &AddCommands::onOutputDataToFile);
        return true;
    case CanvasHost::Command::OutputToChart:
        connect(entry, &QAction::triggered, this, &AddCommands::onOutputDataToChart);
        return true;
    case CanvasHost::Command::NoteAuto: note(NoteArrowType::None); return true;
    // The arrow points from the note back to the spot: a note above it points down, one to its
    // right points left.
    case CanvasHost::Command::NoteAbove: note(NoteArrowType::Down); return true;
    case CanvasHost::Command::NoteRight: note(NoteArrowType::Left); return true;
    case CanvasHost::Command::NoteBelow: note(NoteArrowType::Up); return true;
    case CanvasHost::Command::NoteLeft: note(NoteArrowType::Right); return true;
    default: return false;
    }
}

GraphScene *AddCommands::scene() const
{
    return m_session->scene();
}

// An entry without data gives (0, 0), the same value the commands started without a menu pass.
QPointF AddCommands::entryScenePos(const QAction *entry)
{
    if (entry && !entry->data().isNull())
        return entry->data().toPointF();
    return QPointF(0, 0);
}

// ---------------------------------------------------------------------------------------------
// Inputs

void AddCommands::onInputDataFromFile()
{
    inputDataFromFileAt(QPointF(0, 0));
}

void AddCommands::inputDataFromFileAt(QPointF position)
{
    // Checked before the file dialog opens, so that the user does not pick files for nothing.
    if (scene()->isRunning())
        return;
    const QStringList files = Prompter::current()->askOpenFilePaths(
        m_window, tr("Files to input"), lastDataDir(), Settings::current()->inputFileDialogFilter());
    // Handles the events still queued after the dialog has closed, such as repaints, before the
    // files are added.
    QCoreApplication::processEvents();
    if (files.isEmpty())
        return;
    setLastDataDir(files.first());
    QList<QUrl> urls;
    // Converted to URLs so that picked files take the same way as pasted ones.
    urls.reserve(files.size());
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    addInputFiles(urls, position);
}

// Works in two stages: first every URL is turned into file paths, then the whole list is judged
// and added in one go. Until the last call the scene is untouched, so each early return leaves it
// as it was.
void AddCommands::addInputFiles(const QList<QUrl> &urls, QPointF position)
{
    if (urls.isEmpty())
        return;
    QStringList paths;
    bool limitReached = false;
    for (const QUrl &url : urls) {
        // A remote URL is reported and skipped; the others are still handled.
        if (!url.isLocalFile()) {
            showCriticalBox(m_window, tr("'%1' is not a local file").arg(url.path(QUrl::FullyDecoded)));
            continue;
        }
        QString path = url.toLocalFile();
        QFileInfo info(path);
        // The target takes the link's place, so its own type and suffix decide what follows. On
        // Windows this covers shortcut files as well.
        if (info.isSymLink()) {
            path = info.symLinkTarget();
            info = QFileInfo(path);
        }
        if (info.isDir()) {
            // The limit is passed anew for each folder and does not count files named directly, so
            // two folders of 600 files each are both taken, 1200 files in all.
            paths += listFilesInFolder(path, MaxFolderFiles, &limitReached, true);
            if (limitReached)
                break;
        } else {
            paths.append(path);
        }
    }
    // One folder over the limit turns down the whole batch, including files already collected.
    if (limitReached) {
        showCriticalBox(m_window, tr("More than %1 files found.").arg(MaxFolderFiles));
        return;
    }
    // Runs over the full list, files found in folders included, before anything is added. The
    // first document wins and any further one is ignored.
    for (const QString &path : qAsConst(paths)) {
        if (fileSuffixLower(path) == QLatin1String("transform")) {
            // A document among the files is opened; nothing else of the list is added.
            m_file->openDroppedDocument(path);
            return;
        }
    }
    // Possible even though there were URLs: all may have been remote, or the folders empty.
    if (paths.isEmpty())
        return;
    // Counts files after folders have been searched: 4 are added at once, 5 bring up the question,
    // and so does a single folder holding 5.
    if (paths.size() >= AskFileCount &&
        !Prompter::current()->askWarningOkCancel(m_window, tr("Add %1 files?").arg(paths.size()), false))
        return;
    UndoScope scope(QStringLiteral("add file(s)"));
    scene()->addInputFiles(paths, position);
}

void AddCommands::onInputFromClipboard()
{
    inputFromClipboardAt(QPointF(0, 0));
}

void AddCommands::inputFromClipboardAt(QPointF position)
{
    if (scene()->isRunning())
        return;
    pasteData(position);
}

void AddCommands::pasteData(QPointF position)
{
    const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return;
    // Has to come before the text: file managers usually put the paths on the clipboard as text
    // too, and these would otherwise be added as data.
    if (data->hasUrls()) {
        addInputFiles(data->urls(), position);
        return;
    }
    const QString text = clipboardCsvText(data);
    if (text.isEmpty()) {
        showCriticalBox(m_window, tr("Data type pasted not recognized."));
        return;
    }
    addClipboardData(text, position);
}

void AddCommands::addClipboardData(const QString &text, QPointF position)
{
    // Declared before the undo scope and so destroyed after it; the wait cursor stays until the
    // scope has closed.
    WaitCursor waitCursor;
    UndoScope scope(QStringLiteral("add clipboard"));
    scene()->addClipboardInput(text, position);
}

// ---------------------------------------------------------------------------------------------
// Outputs, charts, transforms and notes

void AddCommands::onOutputDataToFile()
{
    if (scene()->isRunning())
        return;
    const SelectionCounts counts = countSelection(scene());
    if (!GraphScene::isSingleSourceSelection(counts.inputs, counts.transforms, counts.outputs,
                                             counts.charts)) {
        showWarningBox(m_window, tr("To add an output you need to first select a single transform or input "
                                    "item in the Center pane."));
        return;
    }
    Settings *settings = Settings::current();
    const QString filters = settings->outputFileDialogFilter();
    // The scene's own file paths are passed along so that the proposed name can avoid them as
    // well.
    const QString proposed =
        uniqueFilePath(lastOutputDir(), QStringLiteral("output"), settings->defaultOutputExtension(),
                       scene()->filePaths());
    QString path = Prompter::current()->askSavePath(m_window, tr("Output"), proposed, filters);
    if (path.isEmpty())
        return;
    // A name typed without a suffix takes the one of the proposed file's filter.
    path = appendFilterSuffix(path, fileDialogFilterFor(proposed, filters));
    // Needs the suffix to be complete. If "output.csv" was proposed and the user types "result",
    // the path tested is "result.csv".
    if (settings->isOutputExtensionBlocked(path)) {
        showWarningBox(
            m_window,
            tr("The extension for this file is blocked in 'Preferences>Output Extensions':\n%1").arg(path));
        return;
    }
    // The folder and extension are remembered before the question below, so they stay the new
    // defaults even if the user then cancels.
    setLastOutputDir(path);
    settings->setDefaultOutputExtension(fileSuffixLower(path));
    if (scene()->isInputPath(path) &&
        !Prompter::current()->askWarningOkCancel(m_window,
                                                 tr("Outputting to '%1' (which %2 is also inputting from) "
                                                    "could cause a rip in the space-time continuum. "
                                                    "Are you sure you want to do that?")
                                                     .arg(path, QStringLiteral("Mirovane")),
                                                 true))
        return;
    const FileType type = settings->outputFormatForExtension(m_window, path, FileType::DelimitedText, true);
    scene()->addOutput(path, type);
    // Comes after the output is added, so that the new one takes part in the check for duplicates.
    m_documents->warnDuplicateOutputFiles();
}

void AddCommands::onOutputDataToChart()
{
    if (scene()->isRunning())
        return;
    const SelectionCounts counts = countSelection(scene());
    if (!GraphScene::isSingleSourceSelection(counts.inputs, counts.transforms, counts.outputs,
                                             counts.charts)) {
        QString text =
            tr("To add a chart you need to first select a single transform or input item in the Center pane");
        // Names one reason at most: with both outputs and charts selected, only the output is
        // mentioned. The full stop is added last, after the optional part.
        if (counts.outputs > 0)
            text += tr(" (you have selected an Output item)");
        else if (counts.charts > 0)
            text += tr(" (you have selected a Chart item)");
        showWarningBox(m_window, text + QLatin1Char('.'));
        return;
    }
    scene()->addChart();
}

void AddCommands::onAddedTransform(Transform *prototype)
{
    scene()->addTransform(prototype);
}

// For callers without a menu's point.
void AddCommands::addNote(NoteArrowType arrow)
{
    addNoteAt(arrow, QPointF(0, 0));
}

void AddCommands::addNoteAt(NoteArrowType arrow, QPointF position)
{
    if (scene()->isRunning())
        return;
    scene()->addNote(position, arrow);
}
