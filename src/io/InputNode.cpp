// InputNode: an input item, which reads its file or the clipboard into its table.
//
// In order: making and finding inputs and setting their options; process(), the read of a run;
// carrying out what the run's plan reads ahead (writing, joining, grouping, chains); the reading of
// each kind of input (delimited and plain text, Excel, the clipboard, fixed widths, JSON, XML,
// vCard) with the columns and rows the items below use; the header, meta information and schema
// checks; watching the file for changes; and last the item's texts and colours.
#include "io/InputNode.h"

#include "data/Conversion.h"
#include "data/ParallelWatch.h"
#include "data/ProcessMemory.h"
#include "data/ReadTable.h"
#include "data/RowSink.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"
#include "graph/RunPipeline.h"
#include "graph/RunPlan.h"
#include "io/DelimitedReader.h"
#include "io/ExcelSheetReader.h"
#include "io/FixedWidthReader.h"
#include "io/JsonReader.h"
#include "io/LargeReadMemory.h"
#include "io/ReadRows.h"
#include "data/TableTexts.h"
#include "io/InputText.h"
#include "io/TextSource.h"
#include "io/VCardReader.h"
#include "io/XmlReader.h"
#include "settings/AppContext.h"
#include "settings/Colors.h"
#include "settings/FileType.h"
#include "settings/IoOptions.h"
#include "settings/MetaVariables.h"
#include "settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScopedValueRollback>
#include <QTextCodec>
#include <QTimer>

#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace {

// Shared by the whole program and set through setAutoRunAtCreation. It counts as auto run being on
// for newInputHeader, so new inputs can start with a guessed header even where the application's
// auto run is off.
bool autoRunAtCreation = false;
// A running total over all inputs of the columns whose names process() sent through
// checkDuplicateHeaders. A 12-column text table with a header adds 12; a JSON table whose names
// are distinct as read adds nothing, unless a schema or a meta column was added beside them.
std::atomic<qint64> s_namesCheckedForRepeats{0};
// Milliseconds without a further change that a watched file must show before it is read again, and
// below it the wait before trying again while the graph runs. Both are shared by all inputs, and a
// timer already started keeps the delay it was started with.
int quietDelayMs = 5000;
int retryDelayMs = 2000;

const QString automaticEncoding = QStringLiteral("Automatic");

// The sink of a stream as the read hands it rows: the items below do their work there. Memory
// refused in that work (a table or a value past what one container holds, or memory gone) ends
// the read as a stop does, and says so in refused.
class RefusalGuard : public RowSink
{
public:
    // Both references are held, not copied, so the sink and the flag must outlive the guard.
    // parseDelimited therefore declares the flag and the guards outside its try block, ahead of
    // the rows that point at them.
    RefusalGuard(RowSink &sink, std::atomic<bool> &refused) : m_sink(sink), m_refused(refused) {}

    std::unique_ptr<Part> partRead(RowList &rows, int width) const override
    {
        // Parts may be handled on several threads at once, which is why the flag is atomic. Only
        // std::bad_alloc is turned into a stop here: RowSink::Abandoned passes through untouched,
        // since parseDelimited answers it by reading the text again.
        try {
            return m_sink.partRead(rows, width);
        } catch (const std::bad_alloc &) {
            refuse();
        }
    }
    void takeRows(RowList &held, RowList &rows, Part *part, int width) override
    {
        try {
            m_sink.takeRows(held, rows, part, width);
        } catch (const std::bad_alloc &) {
            refuse();
        }
    }
    int rowRoom() const override { return m_sink.rowRoom(); }

private:
    [[noreturn]] void refuse() const
    {
        // The flag is set before the throw, so that whoever catches Cancelled can tell refused
        // memory from a Stop by the user.
        m_refused.store(true);
        throw Cancelled();
    }

    RowSink &m_sink;
    std::atomic<bool> &m_refused;
};

QString nativeAbsolutePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// A new input guesses its header when auto run is on, so that a first run gives a sensible table.
int newInputHeader()
{
    // The choice is made once, when the item is created; turning auto run on later does not change
    // inputs that exist. An Automatic header is settled to Yes or No by the first read that is not
    // stopped.
    return autoRunAtCreation || AppContext::current()->isAutoRunOn() ? InputNode::HeaderAutomatic : InputNode::HeaderYes;
}

QString defaultMetaText(bool file)
{
    if (file)
        return metaVariable(QStringLiteral("FilePath")) + QLatin1Char(' ') + metaVariable(QStringLiteral("CurrentDateTime"));
    return metaVariable(QStringLiteral("CurrentDateTime"));
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

// A new file input has no id yet (-1) and leaves both delimiter and encoding to be guessed at the
// first read. The path is not opened or watched here.
InputNode::InputNode(int fileType, const QString &path, const QString &worksheet, const QString &alias)
    : IONode(int(Medium::File), -1, fileType, QString(), alias, path, worksheet, int(Delimiter::Automatic),
             QLatin1Char('*'), automaticEncoding),
      m_header(newInputHeader()), m_metaText(defaultMetaText(true))
{
}

// A clipboard input holds its text itself and has no path, so its default meta text leaves out the
// file path and keeps the date and time alone.
InputNode::InputNode(int fileType, const QString &text)
    : IONode(int(Medium::Clipboard), -1, fileType, QString(), QString(), QString(), QString(),
             int(Delimiter::Automatic), QLatin1Char('*'), automaticEncoding),
      m_clipboardText(text), m_header(newInputHeader()),
      m_metaText(defaultMetaText(false))
{
}

// Takes the complete set of options, as clone() passes them. The header comes as a plain yes or
// no, so an item made this way does not guess it.
InputNode::InputNode(int medium, int id, int fileType, const QString &comment, const QString &alias,
                     const QString &path, const QString &worksheet, int delimiter, QChar customDelimiter,
                     const QString &encoding, const QString &clipboardText, bool hasHeader, bool ignoreRepeatedDelim,
                     int quoting, int autoFixedWidths, const QList<int> &fixedWidths, bool trim, bool simplify,
                     bool ignoreEmptyRows, int ignoredRows, bool ignoreEmptyCols, bool ignoreExcelHiddenCols,
                     bool ignoreExcelHiddenRows, int showMeta, const QString &metaText, const QString &metaColName,
                     const InputSchema &schema, int longOrWide, bool watching)
    : IONode(medium, id, fileType, comment, alias, path, worksheet, delimiter, customDelimiter, encoding),
      m_clipboardText(clipboardText), m_header(hasHeader ? HeaderYes : HeaderNo),
      m_ignoreRepeatedDelim(ignoreRepeatedDelim), m_quoting(quoting), m_autoFixedWidths(autoFixedWidths),
      m_fixedWidths(fixedWidths), m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows),
      m_ignoredRows(ignoredRows), m_ignoreEmptyCols(ignoreEmptyCols), m_ignoreExcelHiddenCols(ignoreExcelHiddenCols),
      m_ignoreExcelHiddenRows(ignoreExcelHiddenRows), m_showMeta(showMeta), m_metaText(metaText),
      m_metaColName(metaColName), m_schema(schema), m_longOrWide(longOrWide), m_watching(watching)
{
    // The table is told of the header as well as m_header, because hasHeader() asks the table once
    // there are columns and m_header before that.
    dataset().setHasHeader(hasHeader);
    // The parameter path hides the method of the same name, hence this->path(): the watch is set
    // on the path the base class holds. Where that file does not exist, startWatching makes no
    // watcher.
    if (m_watching)
        startWatching(this->path());
}

QList<InputNode *> InputNode::inScene(const GraphScene *scene, bool selectedOnly)
{
    QList<InputNode *> result;
    for (Node *node : scene->nodesOfType(Node::InputType, selectedOnly))
        result.append(static_cast<InputNode *>(node));
    return result;
}

QList<InputNode *> InputNode::withAlias(const GraphScene *scene, const QString &alias)
{
    // Aliases need not be unique, so this gives a list; it is empty when no input of the scene
    // bears the alias.
    QList<InputNode *> result;
    for (InputNode *input : inScene(scene)) {
        if (input->alias() == alias)
            result.append(input);
    }
    return result;
}

InputNode::~InputNode()
{
    // The timer is made without a parent in onFileChanged, so nothing else deletes it. It is null
    // when no change was ever noticed, and deleting null does nothing.
    stopWatching();
    delete m_reimportTimer;
}

void InputNode::setAutoRunAtCreation(bool on)
{
    autoRunAtCreation = on;
}

void InputNode::setReimportDelays(int quietMs, int retryMs)
{
    quietDelayMs = quietMs;
    retryDelayMs = retryMs;
}

void InputNode::restoreRememberedOptions()
{
    // Remembered values are looked up by medium, file type and suffix, so the item must have its
    // path and type before this is called. Without settings, or for a key that holds no default,
    // the item's present value stays.
    Settings *settings = Settings::current();
    if (!settings)
        return;
    const Medium medium = mediumFromInt(this->medium());
    const FileType type = fileTypeFromInt(fileType());
    const QString suffix = fileSuffix();
    auto has = [&](const char *key) { return settings->hasInputOptionDefault(medium, type, suffix, QLatin1String(key)); };
    auto value = [&](const char *key) { return settings->inputOptionDefault(medium, type, suffix, QLatin1String(key)); };
    if (has("delimiter"))
        setDelimiter(value("delimiter").toInt());
    if (has("custom_delimiter")) {
        // The option holds one character: of a longer text the first is used, and an empty text
        // leaves the delimiter as it is, since at(0) needs at least one character.
        const QString text = value("custom_delimiter").toString();
        if (!text.isEmpty())
            setCustomDelimiterChar(text.at(0));
    }
    if (has("encoding"))
        setEncoding(value("encoding").toString());
    if (has("simplify_whitespace"))
        m_simplify = value("simplify_whitespace").toBool();
    if (has("trim_whitespace"))
        m_trim = value("trim_whitespace").toBool();
    if (has("ignore_empty_rows"))
        m_ignoreEmptyRows = value("ignore_empty_rows").toBool();
    if (has("ignore_repeated_delim"))
        m_ignoreRepeatedDelim = value("ignore_repeated_delim").toBool();
    if (has("ignore_hidden_excel_rows"))
        m_ignoreExcelHiddenRows = value("ignore_hidden_excel_rows").toBool();
    if (has("quoting"))
        m_quoting = value("quoting").toInt();
    if (has("show_meta_info"))
        m_showMeta = value("show_meta_info").toInt();
    if (has("meta_info_text"))
        m_metaText = value("meta_info_text").toString();
    if (has("meta_info_col_name"))
        m_metaColName = value("meta_info_col_name").toString();
    if (has("long_or_wide"))
        m_longOrWide = value("long_or_wide").toInt();
}

Node *InputNode::clone() const
{
    // The table itself is not copied here, so the copy has to be read before it shows rows. If the
    // item is watching, the constructor gives the copy a watcher of its own on the same file.
    auto *copy = new InputNode(medium(), id(), fileType(), comment(), alias(), QDir::toNativeSeparators(path()),
                               worksheet(), delimiter(), customDelimiterChar(), encoding(), m_clipboardText,
                               hasHeader(), m_ignoreRepeatedDelim, m_quoting, m_autoFixedWidths, m_fixedWidths, m_trim,
                               m_simplify, m_ignoreEmptyRows, m_ignoredRows, m_ignoreEmptyCols,
                               m_ignoreExcelHiddenCols, m_ignoreExcelHiddenRows, m_showMeta, m_metaText,
                               m_metaColName, m_schema, m_longOrWide, m_watching);
    // The names and the column count as read are not among the constructor's arguments. They are
    // carried over by hand so that columnsAsRead() answers for the copy before its first read.
    copy->m_headerAsRead = m_headerAsRead;
    copy->m_hadHeaderAsRead = m_hadHeaderAsRead;
    copy->m_columnCountAsRead = m_columnCountAsRead;
    copy->setPos(pos());
    return copy;
}

bool InputNode::hasHeader() const
{
    // Before a read there is no table to ask, so the option answers, and an Automatic header not
    // yet guessed counts as no header. With columns present the table's own flag decides.
    if (dataset().hasNoColumns())
        return m_header == HeaderYes;
    return dataset().hasHeader();
}

void InputNode::setHeader(bool on)
{
    // Option and table are set together, so that hasHeader() gives the same answer whether or not
    // there are columns. This also ends an Automatic header: later reads use the choice made here.
    m_header = on ? HeaderYes : HeaderNo;
    dataset().setHasHeader(on);
}

void InputNode::setFixedWidths(const QList<int> &widths)
{
    // Lists that share their storage hold the same widths, so returning here loses nothing. An
    // equal list with storage of its own is simply assigned.
    if (widths.isSharedWith(m_fixedWidths))
        return;
    m_fixedWidths = widths;
}

void InputNode::setMetaInfo(int placement, const QString &text, const QString &columnName)
{
    m_showMeta = placement;
    m_metaText = text;
    m_metaColName = columnName;
}

void InputNode::setClipboardText(const QString &text)
{
    // The base method is named outright because this class's setPathAndSheet would clear the
    // clipboard text and set the status as well. An item holds either a path or a clipboard text,
    // so setting one empties the other.
    IONode::setPathAndSheet(QString(), QString());
    m_clipboardText = text;
    setStatus(NodeStatus::NeedsUpdating, false);
}

void InputNode::setPathAndSheet(const QString &path, const QString &worksheet)
{
    IONode::setPathAndSheet(path, worksheet);
    // A text left from the clipboard goes when a path is set, the counterpart of setClipboardText
    // emptying the path.
    m_clipboardText.clear();
    setStatus(NodeStatus::NeedsUpdating, false);
}

// ---------------------------------------------------------------------------------------------
// Processing

void InputNode::process(bool recursive, bool releaseInputs)
{
    if (isRunStopped())
        return;
    // The stream of a read, from the file read to whatever the items below make of its rows. It
    // lasts until they have run: a file written ahead is the output's to finish while this runs
    // it, and whatever is left of the stream, on any way out, goes with it.
    std::optional<RunPipeline> stream;
    // An item already up to date skips the whole read and goes straight to processOutputs, so a
    // run can start from it without reading its source again.
    if (status() != NodeStatus::UpToDate) {
        // Given back, should a stop end the read.
        KeptResult kept = keepResult();
        // These three are saved apart from keepResult() and put back beside restoreResult() when
        // the read is stopped. Any further member that a read overwrites before it is known to
        // have finished needs the same treatment.
        const QStringList keptSampleLines = m_sampleLines;
        const qint64 keptLeftOut = m_rowsLeftOut;
        const qint64 keptPassedOn = m_rowsPassedOn;
        dataset().clear();
        m_namesDistinctAsRead = false;
        clearMessages();
        setStatus(NodeStatus::Updating, false);
        // While readAgain() is at work the start and the end go unannounced; a stop is still
        // announced.
        if (!m_readingAgain)
            announceProcessingStart();
        QElapsedTimer timer;
        timer.start();
        setProgress(0.0);

        // What this read does for the items below is the pipeline's to settle, within what the
        // input's own rules allow.
        RunPipeline::InputRules rules;
        rules.inputId = id();
        // The schema check and the removal of empty columns read every column, and the numbers
        // that options name are positions after that removal.
        rules.readsEveryColumn = m_schema.inUse || m_ignoreEmptyCols;
        rules.rowsAsRead = !m_schema.inUse && !m_ignoreEmptyCols
                           && metaInfoPlacementFromInt(m_showMeta) == MetaInfoPlacement::NotAdded;
        // Rows can go to the items below during the read only for delimited files in a run that
        // goes on to those items. The clipboard, the other file types and a read made by
        // readAgain(), which is not recursive, fill the table first.
        rules.canStream = recursive && isFile() && fileTypeFromInt(fileType()) == FileType::DelimitedText;
        rules.isHeader = headerRule();
        // Both flags are false while the header is Automatic: the pipeline then has to ask the
        // isHeader rule about the first row.
        rules.sureHeader = m_header == HeaderYes;
        rules.noHeader = m_header == HeaderNo;
        setRowRoom(0);
        // rowCount() adds these two to the rows in the table, so counts left from the last read
        // would make the new table look longer than it is.
        m_rowsLeftOut = 0;
        m_rowsPassedOn = 0;
        RunPipeline &pipeline = stream.emplace(readPlan(releaseInputs), *this);
        pipeline.prepare(rules);
        bool read = false;
        {
            // m_pipeline is set for the length of the read alone and goes back to its former value
            // on any way out, exceptions included. The read methods test it for null, so they also
            // work when called with no run behind them.
            const QScopedValueRollback<RunPipeline *> reading(m_pipeline, &pipeline);
            read = readUnlessStopped();
        }
        // False means a stop, not an error: a missing or unreadable file comes back as true with
        // the status at Error, and goes on through the steps below. On a stop m_header has not
        // been settled yet, so a guess is still open for the next run.
        if (!read) {
            // Nothing of the stopped read stays: the item is as the run found it.
            m_rowsLeftOut = keptLeftOut;
            m_rowsPassedOn = keptPassedOn;
            m_sampleLines = keptSampleLines;
            restoreResult(std::move(kept));
            announceProcessingStopped();
            return;
        }
        // The former result is let go as soon as the read is known to stand, before the steps
        // below, so that it is not held beside the new one for longer than a stop could need it.
        kept = KeptResult();
        pipeline.readDone(m_rowsLeftOut);
        // The guess needs the finished read, since guessHeader looks at the first row and the row
        // count. Its answer is written to m_header, so an Automatic header is guessed once and
        // later reads of the item keep to it. The meta row or column is added after this, and so
        // cannot be taken for the header.
        const bool header = m_header == HeaderAutomatic ? guessHeader() : m_header == HeaderYes;
        m_header = header ? HeaderYes : HeaderNo;
        dataset().setHasHeader(header);
        addMetaInfo();
        checkSchema();
        assignColumnIds();
        // Empty columns go after the schema check, so the schema sees the columns of the source,
        // empty ones included. A column the schema needs is not reported missing just because it
        // holds no values.
        if (dataset().hasColumns() && m_ignoreEmptyCols) {
            const int removed = dataset().removeEmptyColumns();
            if (removed > 0)
                addInfo({QStringLiteral("%1 empty column(s) ignored").arg(removed)});
        }
        setProcessingTime(timer.elapsed(), QDateTime::currentDateTime());
        // Names distinct as read stay so when columns only go; a column added beside them (meta
        // information on every row, a schema's) may repeat one.
        const bool namesDistinct = m_namesDistinctAsRead && !m_schema.inUse
                                   && metaInfoPlacementFromInt(m_showMeta) != MetaInfoPlacement::EveryRow;
        // The check is left out where names are known to be distinct, as after a JSON, XML or
        // vCard read with neither a schema nor a meta column. Removing empty columns cannot make
        // two names equal, so that step does not matter here.
        if (hasHeader() && !namesDistinct) {
            s_namesCheckedForRepeats += dataset().columnCount();
            checkDuplicateHeaders();
        }
        if (!m_readingAgain)
            announceProcessingEnd();
        dataset().releaseStringPools();
        for (Node *output : outputsOf(this, true))
            output->inputsChanged();
        update();
        // The pipeline learns whether the table can be used: a schema that failed has set the
        // status to Error by now, just as a failed read does.
        pipeline.handOn(status() == NodeStatus::UpToDate);
    }
    // Reached also when nothing had to be read. A stopped read has returned above, so the items
    // below are not run on a result that was put back.
    processOutputs(recursive, releaseInputs);
}

void InputNode::takeResultOf(Node &live)
{
    // The base class moves what all nodes share. An item of another kind makes the cast below give
    // null, and then that is all there is to take.
    Node::takeResultOf(live);
    auto *other = qobject_cast<InputNode *>(&live);
    if (!other)
        return;
    // Sample lines, counts and the distinct-names flag are moved: the other item is left with
    // empty values, so that its rowCount() does not add rows it no longer accounts for. The header
    // as read is copied and stays with both.
    m_sampleLines = std::exchange(other->m_sampleLines, QStringList());
    m_rowsLeftOut = std::exchange(other->m_rowsLeftOut, 0);
    m_rowsPassedOn = std::exchange(other->m_rowsPassedOn, 0);
    m_namesDistinctAsRead = std::exchange(other->m_namesDistinctAsRead, false);
    m_headerAsRead = other->m_headerAsRead;
    m_hadHeaderAsRead = other->m_hadHeaderAsRead;
    m_columnCountAsRead = other->m_columnCountAsRead;
    // A change of the file that still waits on the other item's timer would be forgotten once the
    // result has moved. The timer is stopped and this item marked for a read instead, so the
    // change is not lost.
    if (other->m_reimportTimer && other->m_reimportTimer->isActive()) {
        other->m_reimportTimer->stop();
        setStatus(NodeStatus::NeedsUpdating, false);
    }
}

void InputNode::readAgain()
{
    if (status() != NodeStatus::UpToDate)
        return;
    // Reads the source afresh for an item that is up to date, without running the items below
    // (process is not recursive here). The rollback clears the flag on every way out, so the next
    // normal run announces itself again.
    const QScopedValueRollback<bool> again(m_readingAgain, true);
    setStatus(NodeStatus::NeedsUpdating, false);
    process(false, false);
}

bool InputNode::readUnlessStopped()
{
    try {
        // The work object spans the whole read, and a Cancelled thrown anywhere inside it, from a
        // progress report or from a guarded sink, ends up in the catch below as false.
        StoppableWork work(*this);
        const QString filePath = path();
        if (isFile() && !filePath.isEmpty()) {
            Settings *settings = Settings::current();
            // The two refusals come before the file is opened: a path that does not exist, then an
            // extension the user has blocked. Both set Error and still count as a finished read.
            if (!QFileInfo::exists(filePath)) {
                setStatus(NodeStatus::Error, false);
                addWarning(QStringLiteral("File '%1' not found").arg(nativeAbsolutePath(filePath)));
            } else if (settings && settings->isInputExtensionBlocked(filePath)) {
                setStatus(NodeStatus::Error, true);
                addWarning(QStringLiteral("The extension for this file is blocked in 'Preferences>Input Extensions':\n%1")
                               .arg(filePath));
            } else {
                // Excel files are opened by path in their own reader; the other kinds go through
                // readTextFile, which opens the file and sorts out its encoding. The extension is
                // checked afterwards, as a warning that does not affect what was read.
                if (isExcel())
                    readExcel();
                else
                    readTextFile();
                checkExtension();
            }
        } else if (isClipboard() && !m_clipboardText.isEmpty()) {
            readClipboard();
        } else {
            // With neither a path nor a clipboard text there is nothing to read. The item is up to
            // date with an empty table rather than in error.
            setStatus(NodeStatus::UpToDate, false);
        }
    } catch (const Cancelled &) {
        return false;
    }
    return true;
}

std::function<bool(const QStringList &)> InputNode::headerRule() const
{
    // The option is looked at when the rule is called, not when it is made, so m_header must stay
    // unchanged until the read is over; process() settles it only then. The rule keeps a plain
    // pointer to the item and must not outlive it.
    return [this](const QStringList &first) {
        return m_header == HeaderAutomatic ? looksLikeHeader(first) : m_header == HeaderYes;
    };
}

ReadPlan InputNode::readPlan(bool releaseInputs) const
{
    const GraphScene *graph = scene();
    // A run that has planned all its items holds the plan for this input too. Where there is no
    // such plan, one is made for this read alone just below.
    if (graph && graph->runPlan())
        return graph->runPlan()->forInput(this);
    // A run after which nothing looks at the table: a batch run lets it go once the items below
    // have run; a console run's scene is never shown.
    const bool unseenAfterRun = releaseInputs || (graph && graph->areTablesUnseenAfterRun());
    return RunPlan::planRead(*this, graph, unseenAfterRun, !releaseInputs);
}

void InputNode::checkExtension()
{
    Settings *settings = Settings::current();
    if (!settings)
        return;
    const QString filePath = textBeforeBracket(path());
    // An extension that no type is registered for gives NoType and no warning. The format found is
    // used for the comparison alone: the item's own type stays as the user set it.
    const FileType registered = settings->inputFormatForExtension(nullptr, filePath, FileType::NoType, false);
    if (registered != FileType::NoType && int(registered) != fileType())
        addWarning(QStringLiteral("File '%1' extension may not match data type: %2")
                       .arg(path(), fileTypeName(fileTypeFromInt(fileType()))));
}

void InputNode::tooBig(const QString &filePath)
{
    // Whatever was read up to then goes, and with it both counts: rows passed on to items below
    // would otherwise still show in rowCount() beside an empty table.
    dataset().clear();
    m_rowsLeftOut = 0;
    m_rowsPassedOn = 0;
    addWarning(QStringLiteral("'%1' is too big for Mirovane to read").arg(filePath));
    setStatus(NodeStatus::Error, true);
}

void InputNode::readTextFile()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) {
        setStatus(NodeStatus::Error, true);
        addWarning(QStringLiteral("Unable to open file '%1': %2").arg(nativeAbsolutePath(path()), file.errorString()));
        return;
    }
    addInfo({QStringLiteral("Read file '%1'").arg(nativeAbsolutePath(path()))});
    const FileType type = fileTypeFromInt(fileType());
    // Automatic is an entry of the encoding option, compared by its text, and not the name of a
    // codec. It must therefore not reach QTextCodec::codecForName, which would find none.
    const bool automatic = encoding() == automaticEncoding;
    // A file read whole before its reader starts is read a piece at a time, with the run's reports
    // between the pieces: a Stop ends the read of a large file there.
    const auto reportRead = [this]() { onStillWorking(); };
    std::unique_ptr<TextSource> source;
    // What the file itself tells (a byte-order mark aside) is named as read.
    auto encodingGuessed = [this, &source]() {
        const bool toldByBytes = source->readAsWindows1252() || source->readByDeclaration();
        addInfo({QStringLiteral("Encoding=Automatic guesses '%1', set 'Encoding' option to change")
                     .arg(toldByBytes ? source->codecName() : QStringLiteral("UTF-8"))});
    };
    // Remembers whether the guess was already told as Windows-1252. A file whose later bytes turn
    // out not to be UTF-8 is switched during the read, after "UTF-8" was reported, and then the
    // message has to be given once more at the end.
    bool windows1252Told = false;
    // A folded text tells its encoding only once it is unfolded.
    auto tellGuess = [&]() {
        if (!automatic)
            return;
        windows1252Told = source->readAsWindows1252();
        if (usesEncoding())
            encodingGuessed();
    };
    if (automatic) {
        // XML may declare its encoding and vCard lines may be folded, so each has its own way of
        // guessing. For vCard the guess is told later, in its case of the switch, once the bytes
        // have been judged.
        const TextSource::Guess guess = type == FileType::Xml     ? TextSource::Guess::Xml
                                        : type == FileType::VCard ? TextSource::Guess::Folded
                                                                  : TextSource::Guess::Text;
        source.reset(new TextSource(&file, guess));
        if (type != FileType::VCard)
            tellGuess();
    } else if (type == FileType::Json) {
        // JSON gets no codec by name even when the option names one: usesEncoding() leaves JSON
        // out, so the encoding option has no effect on it.
        source.reset(new TextSource(&file, nullptr, true));
    } else {
        source.reset(new TextSource(&file, QTextCodec::codecForName(encoding().toLatin1()), false));
    }
    source->setLeavesOutUnfinishedEnd(type == FileType::Json || type == FileType::Xml);
    // Then its reader's long loops look at the run's stop (Parallel::lookAtStop), and through this
    // watch tell that the read goes on; so do the steps on the cores that make its table, the
    // thread waiting for them reporting.
    std::optional<Parallel::Watch> watch;
    if (type == FileType::FixedWidth || type == FileType::Json || type == FileType::Xml || type == FileType::VCard) {
        const GraphScene *graph = scene();
        // Without a scene there is no run to stop, and the watch is given the token that stands
        // for none. The delimited and plain text readers get no watch: they report through the
        // progress function handed to their parser.
        const CancelToken *stop = graph ? graph->runStopToken() : nullptr;
        watch.emplace(stop ? *stop : CancelToken::none(), reportRead);
    }
    try {
        switch (type) {
        case FileType::FixedWidth: {
            // The parser counts the empty lines it drops here, and the count is told after the
            // rows are in the table. The sample lines are cleared first, so that a file without
            // any lines leaves none of the last read behind.
            int skipped = 0;
            m_sampleLines.clear();
            // Rows are made straight from the text, which goes before they fill the table.
            FixedWidthReader::Result result = FixedWidthReader::readText(
                source->readAll(reportRead), m_ignoreEmptyRows, &skipped, fixedWidthOptions(),
                [this](qint64 done, qint64 total) { reportProgress(done, total, 1000, 0, 1); });
            if (!result.widths.isEmpty())
                takeFixedWidthRows(dataset(), result);
            if (skipped > 0)
                addInfo({QStringLiteral("%1 empty row(s) ignored").arg(skipped)});
            setStatus(NodeStatus::UpToDate, false);
            break;
        }
        case FileType::Json: {
            // The document, its tree and the table take several times the file's size.
            LargeReadMemory memory(file.size() * 8);
            // readJsonUtf8 fills the table and adds its own warning on failure, so nothing but the
            // status is left to set. Its result is false for a document that cannot be read or
            // holds no data.
            setStatus(readJsonUtf8(dataset(), source->readAllUtf8(reportRead)) ? NodeStatus::UpToDate : NodeStatus::Error, false);
            break;
        }
        case FileType::Xml: {
            // Where the source cannot hand out its bytes directly, as after a conversion from
            // another encoding, the decoded text goes to the stream reader at once.
            if (!source->isBytes()) {
                loadXml(source->readAll(reportRead));
                break;
            }
            // UTF-8 bytes are read as they stand where they keep to the common form; else they
            // are decoded as readAll decodes them, for the stream reader.
            QByteArray bytes = source->readAllBytes(reportRead);
            // False is no error here but means that the quick reader does not take this form of
            // XML. It has not touched the table by then, so the same bytes can be decoded and read
            // from the start by loadXml.
            if (readXmlUtf8(dataset(), bytes)) {
                setStatus(NodeStatus::UpToDate, false);
                break;
            }
            QString text = source->decode(bytes, reportRead);
            // The bytes go before the text is parsed, so that a large file is not held in both
            // forms while its tree and table are made.
            bytes = QByteArray();
            loadXml(std::move(text));
            break;
        }
        case FileType::VCard: {
            if (!source->asciiAsBytes()) {
                tellGuess();
                loadVCard(source->readAll(reportRead));
                break;
            }
            // Read as bytes: a line's folds are joined before its values are decoded, so that a
            // character that a fold cuts in two (as writers that fold at 75 octets cut them) is
            // whole again, and each value is decoded in the character set it names. The file's
            // encoding, where it is guessed, is decided by the bytes that no character set of
            // their own claims.
            const QByteArray bytes = source->readAllBytes(reportRead);
            VCardReader::FileEncoding encoding;
            // An encoding the user set goes by its name. With Automatic, a source that still has
            // to check for UTF-8 leaves the matter to the bytes, and otherwise the start of the
            // file has already settled it.
            encoding.by = !automatic              ? VCardReader::FileEncoding::By::Name
                          : source->checksUtf8() ? VCardReader::FileEncoding::By::Guess
                                                 : VCardReader::FileEncoding::By::Mark;
            if (encoding.by == VCardReader::FileEncoding::By::Guess && !VCardReader::isUtf8(bytes))
                source->switchToWindows1252();
            // This has to follow the switch above: tellGuess reports the state of the source, and
            // before it the message would say UTF-8 for a file about to be read as Windows-1252.
            tellGuess();
            if (!source->decodesAsUtf8())
                encoding.codec = QTextCodec::codecForName(source->codecName().toLatin1());
            loadVCard(bytes, encoding);
            break;
        }
        case FileType::PlainText:
            readPlainText(*source);
            break;
        default:
            readDelimited(*source);
            break;
        }
    } catch (const std::bad_alloc &) {
        // The return skips the notes on encoding and the watch below, which describe a file that
        // was read.
        tooBig(path());
        return;
    }
    // A file refused for the encoding it declares is not said to be read in another.
    if (source->readAsWindows1252() && !source->declaresUnknownEncoding()) {
        // Found past the start of the file, as it was read: the guess told before is told again.
        if (!windows1252Told && usesEncoding())
            encodingGuessed();
        addWarning(QStringLiteral("read as Windows-1252: the file is not UTF-8"));
    }
    if (source->replaced().count > 0)
        addWarning(InputText::replacedBytes(source->replaced().count, source->codecName(),
                                            source->lineAt(source->replaced().at)));
    // The watch is set anew after the read because QFileSystemWatcher stops following a file that
    // is removed or replaced, as many programs do when they save. Without this, a second save of
    // that kind would go unnoticed.
    if (m_watching)
        startWatching(path());
    else
        stopWatching();
}

void InputNode::readExcel()
{
    ExcelSheetReader::Counters counters;
    QString error;
    bool ok = false;
    try {
        // A compressed workbook unpacks to many times its size before it becomes a table.
        LargeReadMemory memory(QFileInfo(path()).size() * 20);
        ok = ExcelSheetReader::readExcelSheet(fileType(), path(), worksheet(), m_trim, m_simplify, m_ignoreEmptyRows,
                                              m_ignoredRows, m_ignoreExcelHiddenCols, m_ignoreExcelHiddenRows,
                                              dataset(), counters, error,
                                              [this](double fraction) { onProcessed(fraction); });
    } catch (const std::bad_alloc &) {
        tooBig(path());
        return;
    }
    // The reader may have filled part of the table before it failed, so the table is emptied. An
    // empty error text gives no warning, and the Error status alone shows the failure.
    if (!ok) {
        dataset().clear();
        setStatus(NodeStatus::Error, true);
        if (!error.isEmpty())
            addWarning(error);
        return;
    }
    addInfo({QStringLiteral("Read file '%1'").arg(nativeAbsolutePath(path()))});
    for (const QString &warning : qAsConst(counters.warnings))
        addWarning(warning);
    if (counters.hiddenRowsIgnored > 0)
        addInfo({QStringLiteral("%1 hidden row(s) ignored").arg(counters.hiddenRowsIgnored)});
    if (counters.hiddenColumnsIgnored > 0)
        addInfo({QStringLiteral("%1 hidden column(s) ignored").arg(counters.hiddenColumnsIgnored)});
    if (counters.emptyRowsIgnored > 0)
        addInfo({QStringLiteral("%1 empty row(s) ignored").arg(counters.emptyRowsIgnored)});
    setStatus(NodeStatus::UpToDate, false);
    if (m_watching)
        startWatching(path());
    else
        stopWatching();
}

void InputNode::readClipboard()
{
    // Out of memory here is reported as for files rather than ending the program.
    try {
        switch (fileTypeFromInt(fileType())) {
        case FileType::FixedWidth:
            // The text is split here into lines, without the empty ones if the option says so,
            // while a file's text is cut by the reader itself. Both ways end in
            // takeFixedWidthRows.
            readFixedWidthLines(dataset(), splitLines(m_clipboardText, m_ignoreEmptyRows));
            setStatus(NodeStatus::UpToDate, false);
            break;
        case FileType::Json:
            loadJson(m_clipboardText);
            break;
        case FileType::Xml:
            loadXml(m_clipboardText);
            break;
        case FileType::VCard:
            loadVCard(m_clipboardText);
            break;
        case FileType::PlainText: {
            // The clipboard text is wrapped as a source, so that plain and delimited text share
            // their parsing code with files. Messages that differ between the two ask
            // source.isFile().
            TextSource source(m_clipboardText);
            readPlainText(source);
            break;
        }
        default: {
            TextSource source(m_clipboardText);
            readDelimited(source);
            break;
        }
        }
    } catch (const std::bad_alloc &) {
        tooBig(path());
    }
}

void InputNode::readDelimited(TextSource &source)
{
    QChar delimiter;
    if (Delimiter(this->delimiter()) != Delimiter::Automatic) {
        delimiter = delimiterChar(delimiterFromInt(this->delimiter()), customDelimiterChar());
    } else {
        const DelimitedReader::Guess guess =
            DelimitedReader::guessDelimiter(source.sample(DelimitedReader::sampleCharacters));
        // guess.candidate and guess.counts are positions in the reader's own list of candidates.
        // This list must keep the same order and length as that one, or the message names a
        // delimiter other than the one used.
        static const Delimiter candidates[] = {Delimiter::Comma, Delimiter::Semicolon, Delimiter::Pipe,
                                               Delimiter::Caret, Delimiter::Tab,      Delimiter::UnitSeparator};
        QStringList counts;
        for (int i = 0; i < DelimitedReader::candidateCount; ++i)
            counts.append(QStringLiteral("%1 %2").arg(guess.counts[size_t(i)]).arg(delimiterName(candidates[i])));
        addInfo({QStringLiteral("Delimiter=Automatic guesses '%1', set 'Delimiter' option to change")
                     .arg(delimiterName(candidates[guess.candidate])) +
                 QLatin1Char('\n') +
                 QStringLiteral("First %1 characters contain: %2").arg(guess.sampleLength).arg(counts.join(QStringLiteral(", ")))});
        delimiter = guess.delimiter;
    }
    parseDelimited(source, delimiter);
}

void InputNode::parseDelimited(TextSource &source, QChar delimiter)
{
    // Any value but Quoted and Unquoted is treated as Automatic, which goes by the delimiter:
    // tab-separated text is read without quoting, text with any other delimiter with it. A comma
    // file holding "a,b" in quotes thus gives one value, and the same text between tabs keeps its
    // quotes.
    bool quoted = m_quoting == int(InputQuoting::Quoted);
    if (m_quoting != int(InputQuoting::Quoted) && m_quoting != int(InputQuoting::Unquoted)) {
        quoted = delimiter != QLatin1Char('\t');
        addInfo({QStringLiteral("Quoting=Automatic guesses '%1', set 'Quoting' option to change")
                     .arg(inputQuotingName(quoted ? InputQuoting::Quoted : InputQuoting::Unquoted))});
    }
    // Declared outside the try block because the handler for Cancelled reads the flag, and because
    // the guards must live as long as the rows inside the block that point to them.
    std::atomic<bool> refusedBelow{false};
    std::optional<RefusalGuard> passGuard;
    std::optional<RefusalGuard> sinkGuard;
    try {
        DelimitedReader::Options options;
        options.delimiter = delimiter;
        options.ignoreRepeated = m_ignoreRepeatedDelim;
        options.ignoredRows = m_ignoredRows;
        // Lets the parser ask, once it knows how many rows and values the text has, whether the
        // table can fit at all. A parse that gives false is reported through tooBig.
        options.sizeAccepted = [this](qint64 rows, qint64 values) { return sizeFitsMemoryLimit(rows, values); };
        // Told by every parse of the text (a first pass, a read again): said once.
        qint64 openQuoteLine = 0;
        options.endsInOpenQuote = [&openQuoteLine](qint64 line) { openQuoteLine = line; };
        RunPipeline *pipeline = m_pipeline;
        auto newRows = [this, pipeline]() {
            // Called for the first read and again after an abandoned one. The rows start with a
            // text store of their own each time, so nothing of the dropped read is kept alive by
            // the new one, and the pipeline is asked afresh for the columns and the row test.
            auto rows = std::make_unique<ReadRows>(m_trim, m_simplify, m_ignoreEmptyRows);
            rows->makeCompact(std::make_shared<TableTexts>());
            if (!pipeline)
                return rows;
            rows->setRowRoom(pipeline->rowRoom());
            if (!pipeline->columnsRead().empty())
                rows->readOnlyColumns(pipeline->columnsRead(), pipeline->allReadBelowWidth());
            if (pipeline->settlesColumnsAtFirstRow()) {
                rows->readColumnsOfFirstRow([pipeline](const QStringList &first, std::vector<char> &flags, int &below) {
                    return pipeline->columnsOfFirstRow(first, flags, below);
                });
            }
            rows->testRows(pipeline->rowTest());
            return rows;
        };
        // The share of the progress a first pass over the rows takes, and where the read's starts.
        constexpr double passShare = 0.3;
        // Progress runs over the whole bar in one go without a first pass. With one, the pass
        // covers 0 to 0.3 and the read the rest: halfway through, the pass reports 0.3 * 0.5 =
        // 0.15 and the read 0.3 + 0.7 * 0.5 = 0.65.
        double progressFrom = 0.0;
        double progressShare = 1.0;
        auto progress = [this, &progressFrom, &progressShare](qint64 done, qint64 total) {
            if (total > 0)
                onProcessed(progressFrom + progressShare * double(done) / double(total));
        };
        auto parse = [&](ReadRows &rows) {
            try {
                return quoted ? DelimitedReader::parseQuoted(source, options, rows, progress)
                              : DelimitedReader::parseUnquoted(source, options, rows, progress);
            } catch (const DelimitedReader::NotUtf8 &) {
                // A file whose bytes prove not to be UTF-8 past its start: what was read of it
                // goes, as when a sink gives up, and it is read again as Windows-1252.
                source.switchToWindows1252();
                // Abandoned leads to the right place from either caller: the first pass is counted
                // as not whole and the main read follows in the new encoding, while the main read
                // drops its rows and parses once more. This holds even when there is no sink.
                throw RowSink::Abandoned();
            }
        };
        if (RowSink *passSink = pipeline ? pipeline->firstPass() : nullptr) {
            RowSink *pass = &passGuard.emplace(*passSink, refusedBelow);
            // A kind below learns of every row before the rows are sent on: the text is gone over
            // once first, reading only what that needs, and the pass's rows go as it makes them.
            progressShare = passShare;
            bool whole = false;
            try {
                // These rows serve the pass alone and are gone when it ends. They get the same
                // trimming and the same row test as the read proper, since otherwise the pass
                // would learn of rows or values that the read does not deliver.
                auto rows = std::make_unique<ReadRows>(m_trim, m_simplify, m_ignoreEmptyRows);
                rows->makeCompact(std::make_shared<TableTexts>());
                if (!pipeline->passColumnsRead().empty())
                    rows->readOnlyColumns(pipeline->passColumnsRead(), pipeline->passAllBelowWidth());
                rows->testRows(pipeline->rowTest());
                rows->setSink(pass);
                // Rows still held are handed on only after a complete parse. A pass cut short must
                // not look finished to the sink, and passDone tells the pipeline which of the two
                // it was.
                whole = parse(*rows);
                if (whole)
                    rows->handRestToSink();
            } catch (const RowSink::Abandoned &) {
                whole = false;
            }
            pipeline->passDone(whole);
            progressFrom = passShare;
            progressShare = 1.0 - passShare;
        }
        // Asked for after passDone, so that the pipeline can take the outcome of the pass into
        // account. The member is used, so a null pipeline gives a read without a sink that keeps
        // its rows in the table.
        RowSink *sink = m_pipeline ? m_pipeline->sink() : nullptr;
        if (sink)
            sink = &sinkGuard.emplace(*sink, refusedBelow);
        std::unique_ptr<ReadRows> rows = newRows();
        rows->setSink(sink);
        bool read = false;
        try {
            read = parse(*rows);
            // Both calls stand inside the try block, so that an Abandoned thrown while the last
            // rows are handed over or the width is checked also leads to the second read.
            if (read && sink && m_pipeline->takesRestOfRead()) {
                rows->handRestToSink();
                m_pipeline->checkTableWidth(rows->columnCount());
            }
        } catch (const RowSink::Abandoned &) {
            // A row wider than those written, or a table narrower than the columns grouped: the
            // file or the groups go, and the text is read again with every row kept.
            rows.reset();
            if (m_pipeline)
                m_pipeline->abandon();
            // The second read gets no sink and keeps its rows, so it has nobody to abandon it. The
            // null also keeps the test after this block from abandoning the pipeline a second
            // time.
            sink = nullptr;
            rows = newRows();
            read = parse(*rows);
        }
        // Until a second row is read nothing is written, and every row is still here.
        if (sink && !m_pipeline->sinkStarted())
            m_pipeline->abandon();
        if (!read) {
            tooBig(path());
            return;
        }
        // Taken before guessHeader is reached in process(), which counts these rows through
        // rowCount(). After an abandoned stream it is the pipeline's answer for that state that
        // counts.
        m_rowsPassedOn = m_pipeline ? m_pipeline->rowsTaken() : 0;
        takeRows(*rows, true);
        if (openQuoteLine > 0) {
            const QString what = source.isFile() ? QStringLiteral("file") : QStringLiteral("text");
            addWarning(QStringLiteral("the %1 ends inside a quoted value begun on line %2: the rest of the %1 is in "
                                      "that value")
                           .arg(what)
                           .arg(openQuoteLine));
        }
        setStatus(NodeStatus::UpToDate, false);
    } catch (const Cancelled &) {
        // A stop caused by refused memory below has to end the whole run, not just this read, and
        // to say so; a stop by the user needs nothing here. Either way the exception goes on to
        // readUnlessStopped, and process() puts the former result back.
        if (refusedBelow) {
            if (GraphScene *graph = scene())
                graph->endRunForMemory(nullptr);
        }
        throw;
    } catch (const std::bad_alloc &) {
        tooBig(path());
    }
}

int InputNode::rowCount() const
{
    const int read = Node::rowCount();
    // Rows left out by a row test and rows taken by the items below belong to the read though the
    // table lacks them. With 1 row in the table and 9,999 passed on this gives 10,000, so a
    // streamed table does not look like a single row to guessHeader.
    return dataset().hasColumns() ? int(read + m_rowsLeftOut + m_rowsPassedOn) : read;
}

bool InputNode::sizeFitsMemoryLimit(qint64 rows, qint64 values) const
{
    Settings *settings = Settings::current();
    // Without settings there is no limit to keep, and without rows or values nothing to weigh. A
    // process already past its limit has a negative amount left, so the comparison at the end
    // refuses any text.
    if (!settings || rows <= 0 || values <= 0)
        return true;
    // Every value costs at least its place in its row, and every row its handle: the least the
    // table can take, however much its texts are shared. A text whose least exceeds what the
    // limit leaves cannot be read, so it is refused before its values are made rather than after
    // they have filled the memory.
    // Compact rows take 4 bytes a value, and a row its handle and block's header (16 bytes) and
    // what the allocator adds.
    const double leastBytes = double(values) * 4.0 + double(rows) * 24.0;
    // For 1,000,000 rows of 10 values the least is 10,000,000 * 4 + 1,000,000 * 24 = 64,000,000
    // bytes. With a limit of 8 GiB and 7.95 GiB in use, about 53,700,000 bytes are left and the
    // text is refused; with 7.9 GiB in use it is read.
    const double leftBytes = (settings->maxMemoryUsage() - processMemoryGiB()) * 1024.0 * 1024.0 * 1024.0;
    return leastBytes <= leftBytes;
}

void InputNode::takeRows(ReadRows &rows, bool delimited)
{
    // finish() comes first, as the counts, the columns and the rows are read from the object after
    // it. takeCompactRows moves the rows out, so this can be done once for each ReadRows.
    rows.finish();
    dataset().clear();
    m_rowsLeftOut = rows.rowsLeftOut();
    if (rows.columnCount() > 0) {
        ReadTable::takeCompactRows(dataset(), rows.columnCount(), rows.takeCompactRows(), rows.texts());
        setRowRoom(rows.rowRoom());
    }
    if (rows.emptyRowsIgnored() > 0)
        addInfo({QStringLiteral("%1 empty row(s) ignored").arg(rows.emptyRowsIgnored())});
    // One entry means that all rows have the same number of values, which needs no warning. Plain
    // text passes false, since differing counts say nothing about it.
    if (!delimited || rows.valueCounts().size() < 2)
        return;
    // Rows carry different numbers of values: say how many had each, with the first such row.
    addWarning(QStringLiteral("Number of values per row vary:"));
    for (auto it = rows.valueCounts().constBegin(); it != rows.valueCounts().constEnd(); ++it) {
        // firstPosition counts from 0 after the ignored rows, while the message counts from 1 in
        // the input. With 2 rows ignored and a first position of 4 it names input row 2 + 1 + 4 =
        // 7, the row the user finds in the source.
        const qint64 count = it.value().rows;
        addWarning(QStringLiteral("%1 input %2 %3 %4: E.g. input row %5")
                       .arg(count)
                       .arg(count == 1 ? QStringLiteral("row has") : QStringLiteral("rows have"))
                       .arg(it.key())
                       .arg(it.key() == 1 ? QStringLiteral("value") : QStringLiteral("values"))
                       .arg(qint64(m_ignoredRows) + 1 + it.value().firstPosition));
    }
}

void InputNode::readPlainText(TextSource &source)
{
    try {
        DelimitedReader::Options options;
        // A line cannot contain its own line break, so with this as the delimiter no line is cut
        // into several values.
        options.delimiter = QLatin1Char('\n');
        options.ignoredRows = m_ignoredRows;
        const auto progress = [this](qint64 done, qint64 total) {
            if (total > 0)
                onProcessed(double(done) / double(total));
        };
        auto newRows = [this]() {
            auto rows = std::make_unique<ReadRows>(m_trim, m_simplify, m_ignoreEmptyRows);
            rows->makeCompact(std::make_shared<TableTexts>());
            rows->setRowRoom(m_pipeline ? m_pipeline->rowRoom() : 0);
            return rows;
        };
        std::unique_ptr<ReadRows> rows = newRows();
        try {
            DelimitedReader::parseUnquoted(source, options, *rows, progress);
        } catch (const DelimitedReader::NotUtf8 &) {
            // Read again as Windows-1252, as a delimited file is.
            source.switchToWindows1252();
            // Fresh rows are needed: those of the first attempt hold values decoded as UTF-8, and
            // parsing into them again would put the start of the file in twice.
            rows = newRows();
            DelimitedReader::parseUnquoted(source, options, *rows, progress);
        }
        takeRows(*rows, false);
        setStatus(NodeStatus::UpToDate, false);
    } catch (const std::bad_alloc &) {
        tooBig(path());
    }
}

FixedWidthReader::Options InputNode::fixedWidthOptions() const
{
    FixedWidthReader::Options options;
    options.widths = m_fixedWidths;
    // Anything but Manual counts as automatic. The stored widths are passed along in either case,
    // and the result says through guessed whether they were replaced.
    options.automatic = m_autoFixedWidths != int(FixedWidthColumnsMode::Manual);
    options.ignoredRows = m_ignoredRows;
    options.trim = m_trim;
    options.simplify = m_simplify;
    options.ignoreEmptyRows = m_ignoreEmptyRows;
    return options;
}

void InputNode::readFixedWidthLines(Dataset &table, QStringList lines)
{
    // Cleared before the test for an empty list, so that a text without lines does not leave the
    // input panel showing samples of an earlier one.
    m_sampleLines.clear();
    if (lines.isEmpty())
        return;
    // The lines go as their rows are made.
    FixedWidthReader::Result result =
        FixedWidthReader::readLines(std::move(lines), fixedWidthOptions(), [this](qint64 done, qint64 total) {
            reportProgress(done, total, 1000, 0, 1);
        });
    takeFixedWidthRows(table, result);
}

void InputNode::takeFixedWidthRows(Dataset &table, FixedWidthReader::Result &result)
{
    // Guessed widths are stored in the item's option, so a user who switches to Manual starts from
    // the guess rather than from nothing.
    if (result.guessed)
        m_fixedWidths = result.widths;
    if (m_autoFixedWidths != int(FixedWidthColumnsMode::Manual))
        addInfo({QStringLiteral("Columns=Automatic guesses %1 columns, set 'Columns' option to '%2' to change")
                     .arg(result.widths.size())
                     .arg(fixedWidthColumnsModeName(FixedWidthColumnsMode::Manual))});
    m_sampleLines = result.sampleLines;
    // Decided before the columns are set, from the table as it was handed in. If it expects a
    // header and has none, the first row becomes the header and is taken out of the rows, so it
    // does not appear twice.
    const bool wantsHeader = table.hasHeader() && table.header().isEmpty();
    table.setColumnCount(result.widths.size());
    if (wantsHeader && !result.rows.isEmpty())
        table.setHeader(result.rows.takeFirst());
    ReadTable::appendRows(table, result.rows, false);
}

namespace {

// Where a tree reader hands its rows as it reads: none when the table holds rows already (the
// rows are added to them).
std::unique_ptr<ReadTable::CompactRowsAsRead> rowsAsReadFor(const Dataset &table, bool ignoreEmptyRows)
{
    // Null tells the tree readers to collect their rows in the list they give back, which is then
    // appended. Handing rows over as they are read works for an empty table alone.
    if (!table.isEmpty())
        return nullptr;
    return std::make_unique<ReadTable::CompactRowsAsRead>(ignoreEmptyRows);
}

// The options the tree readers (JSON, XML) share, from the item's.
template <typename ReaderOptions>
ReaderOptions treeReaderOptions(int longOrWide, bool trim, bool simplify, ReadTable::CompactRowsAsRead *asRead)
{
    ReaderOptions options;
    // JSON and XML have option types of their own with these four fields in common, hence the
    // template. Zero in longOrWide leaves arrays out of the rows, any other value spreads them
    // over rows.
    options.arraysAsRows = longOrWide != 0;
    options.trim = trim;
    options.simplify = simplify;
    options.rowsAsRead = asRead;
    return options;
}

} // namespace

bool InputNode::readJson(Dataset &table, const QString &text)
{
    return readJsonUtf8(table, text.toUtf8());
}

bool InputNode::readJsonUtf8(Dataset &table, QByteArray utf8)
{
    const std::unique_ptr<ReadTable::CompactRowsAsRead> asRead = rowsAsReadFor(table, m_ignoreEmptyRows);
    JsonReader::Options options =
        treeReaderOptions<JsonReader::Options>(m_longOrWide, m_trim, m_simplify, asRead.get());
    options.stillReading = [this] { onStillWorking(); };
    TreeColumns columns;
    TreeRows rows;
    QString error;
    // The bytes are moved into the reader, so this method holds no second copy of the document
    // while the tree is built. An empty error text means that the document was read but held
    // nothing to put in a table.
    if (!JsonReader::readUtf8(std::move(utf8), options, columns, rows, error, [this](double f) { onProcessed(f); })) {
        addWarning(error.isEmpty() ? QStringLiteral("No JSON data found") : error);
        return false;
    }
    fillTableFromTree(table, columns, rows, m_ignoreEmptyRows, asRead.get());
    // The flag speaks for the item's own table, so reading into any other table sets it to false.
    // process() relies on it to skip the check for repeated names.
    m_namesDistinctAsRead = &table == &dataset();
    return true;
}

bool InputNode::readXmlUtf8(Dataset &table, const QByteArray &utf8)
{
    const std::unique_ptr<ReadTable::CompactRowsAsRead> asRead = rowsAsReadFor(table, m_ignoreEmptyRows);
    const XmlReader::Options options =
        treeReaderOptions<XmlReader::Options>(m_longOrWide, m_trim, m_simplify, asRead.get());
    TreeColumns columns;
    TreeRows rows;
    // Nothing has been written to the table when this returns false, and no warning is given: the
    // caller goes on to read the same document through readXml, which reports any real error.
    if (XmlReader::readUtf8(utf8, options, columns, rows, [this](double f) { onProcessed(f); })
        != XmlReader::Straight::Read)
        return false;
    fillTableFromTree(table, columns, rows, m_ignoreEmptyRows, asRead.get());
    m_namesDistinctAsRead = &table == &dataset();
    return true;
}

bool InputNode::readXml(Dataset &table, QString text)
{
    const std::unique_ptr<ReadTable::CompactRowsAsRead> asRead = rowsAsReadFor(table, m_ignoreEmptyRows);
    const XmlReader::Options options =
        treeReaderOptions<XmlReader::Options>(m_longOrWide, m_trim, m_simplify, asRead.get());
    TreeColumns columns;
    TreeRows rows;
    QString error;
    if (!XmlReader::read(std::move(text), options, columns, rows, error, [this](double f) { onProcessed(f); })) {
        addWarning(error);
        return false;
    }
    fillTableFromTree(table, columns, rows, m_ignoreEmptyRows, asRead.get());
    m_namesDistinctAsRead = &table == &dataset();
    return true;
}

bool InputNode::readVCard(Dataset &table, const QByteArray &bytes, const VCardReader::FileEncoding &encoding)
{
    if (bytes.isEmpty()) {
        addWarning(QStringLiteral("No vCard data found"));
        return false;
    }
    const std::unique_ptr<ReadTable::CompactRowsAsRead> asRead = rowsAsReadFor(table, m_ignoreEmptyRows);
    VCardReader::Result result = VCardReader::read(
        bytes, encoding, m_trim, m_simplify,
        [this](qint64 done, qint64 total) { reportProgress(done, total, 100, 0, 1); }, asRead.get());
    // Unequal counts point to a card cut short or a stray line. The cards that were read are kept
    // all the same, and the counts in the warning help to find the place.
    if (result.begins != result.ends)
        addWarning(QStringLiteral("vCard parsing error: %1 'BEGIN:VCARD' and %2 'END:VCARD'")
                       .arg(result.begins)
                       .arg(result.ends));
    for (const VCardReader::Tally &replaced : qAsConst(result.replaced))
        addWarning(InputText::replacedBytes(replaced.count, replaced.encoding, replaced.line));
    if (const VCardReader::Tally &windows1252 = result.readAsWindows1252; windows1252.count == 1)
        addWarning(QStringLiteral("the quoted-printable value on line %1 is read as Windows-1252: its bytes are "
                                  "not UTF-8")
                       .arg(windows1252.line));
    else if (windows1252.count > 1)
        addWarning(QStringLiteral("%1 quoted-printable values, from line %2, are read as Windows-1252: their bytes "
                                  "are not UTF-8")
                       .arg(windows1252.count)
                       .arg(windows1252.line));
    table.setColumnCount(result.columns.size());
    if (!result.columns.isEmpty())
        table.setHeader(result.columns);
    // Rows handed over during the read go in first and the records of the result after them. The
    // columns and the header are set above, so that the rows meet a table of the right width.
    if (asRead && asRead->size() > 0)
        asRead->takeInto(table);
    ReadTable::appendRows(table, result.records, m_ignoreEmptyRows);
    m_namesDistinctAsRead = &table == &dataset();
    return true;
}

void InputNode::loadJson(const QString &text)
{
    setStatus(readJson(dataset(), text) ? NodeStatus::UpToDate : NodeStatus::Error, false);
}

void InputNode::loadXml(QString text)
{
    setStatus(readXml(dataset(), std::move(text)) ? NodeStatus::UpToDate : NodeStatus::Error, false);
}

void InputNode::loadVCard(QString text)
{
    // The text is encoded again because the vCard reader works on bytes. It is let go before the
    // cards are read; a text shared with the clipboard option stays in memory there.
    QByteArray bytes = text.toUtf8();
    text = QString();
    loadVCard(bytes, VCardReader::FileEncoding());
}

void InputNode::loadVCard(const QByteArray &bytes, const VCardReader::FileEncoding &encoding)
{
    setStatus(readVCard(dataset(), bytes, encoding) ? NodeStatus::UpToDate : NodeStatus::Error, false);
}

qint64 InputNode::namesCheckedForRepeats()
{
    return s_namesCheckedForRepeats;
}

bool InputNode::guessHeader() const
{
    // A table that got its header during the read needs no guess. With a single row the answer is
    // no, as a header would leave the table without any data.
    if (hasHeader())
        return true;
    if (rowCount() <= 1)
        return false;
    return looksLikeHeader(rowView(dataset(), RowIndex(0)).toList());
}

bool InputNode::looksLikeHeader(const QStringList &first)
{
    // Rules out a header as soon as one value reads as a number or as a date in one of the user's
    // formats. "Name", "City" passes, "Name", "42" does not. Empty values are skipped, so "Name",
    // "" passes too, and so does a row of nothing but empty values.
    Settings *settings = Settings::current();
    const QStringList formats = settings ? settings->dateFormats() : QStringList();
    for (const QString &value : first) {
        if (value.isEmpty())
            continue;
        bool ok = false;
        parseDouble(value, false, true, &ok);
        if (ok)
            return false;
        if (parseDateAnyFormat(value, formats).isValid())
            return false;
    }
    return true;
}

void InputNode::addMetaInfo()
{
    Dataset &table = dataset();
    const MetaInfoPlacement placement = metaInfoPlacementFromInt(m_showMeta);
    if (status() != NodeStatus::UpToDate || table.hasNoColumns() || placement == MetaInfoPlacement::NotAdded)
        return;
    // The variables are replaced once, before the table is changed, so all rows carry the same
    // text and any variable about the table sees it without the addition. A failed read or a table
    // without columns gets no meta information.
    const QString text = substituteMetaVariables(m_metaText, path(), worksheet(), table);
    if (placement == MetaInfoPlacement::EveryRow) {
        table.appendColumn();
        const ColumnIndex column = table.lastColumnIndex();
        for (int r = 0; r < table.rowCount(); ++r)
            table.setCell(RowIndex(r), column, text);
        // Without a header the table has no names to extend, so the option's column name goes
        // unused.
        if (table.hasHeader())
            table.setColumnName(column, m_metaColName);
        return;
    }
    QStringList row;
    row.append(text);
    if (placement == MetaInfoPlacement::AtStart)
        ReadTable::prependRow(table, row);
    else
        ReadTable::appendRow(table, row);
}

void InputNode::checkSchema()
{
    // Taken before the schema can add, drop or reorder columns, and also when no schema is in use:
    // columnsAsRead() gives the columns a schema is compared with. A meta column added to every
    // row is already among them.
    m_headerAsRead = dataset().header();
    m_hadHeaderAsRead = dataset().hasHeader();
    m_columnCountAsRead = dataset().columnCount();
    if (m_schema.inUse) {
        const InputSchema::CheckResult result = m_schema.apply(dataset());
        addWarnings(result.warnings);
        addInfo(result.info);
        if (result.failed)
            setStatus(NodeStatus::Error, false);
    }
}

QStringList InputNode::columnsAsRead() const
{
    return Dataset::columnNames(m_headerAsRead, m_hadHeaderAsRead, m_columnCountAsRead);
}

// ---------------------------------------------------------------------------------------------
// Watching

void InputNode::connectToScene(GraphScene *graph)
{
    Node::connectToScene(graph);
    connect(this, &InputNode::sourceChanged, graph, &GraphScene::onSourceChanged);
}

void InputNode::setWatching(bool on)
{
    // Changes the option itself, which is saved in properties(). setWatchActive below leaves the
    // option alone, so a watch can be paused and taken up again without the item counting as
    // edited, and it does nothing for an item that is not set to watch.
    m_watching = on;
    if (on)
        startWatching(path());
    else
        stopWatching();
}

void InputNode::setWatchActive(bool on)
{
    if (!m_watching)
        return;
    if (on)
        startWatching(path());
    else
        stopWatching();
}

void InputNode::startWatching(const QString &filePath)
{
    // Any former watcher goes first, so an item has at most one and a change of path leaves no
    // watch on the old file. An empty path or a missing file ends with no watcher at all.
    stopWatching();
    if (filePath.isEmpty() || !QFileInfo::exists(filePath))
        return;
    m_watcher = new QFileSystemWatcher(this);
    m_watcher->addPath(filePath);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &InputNode::onFileChanged);
}

void InputNode::stopWatching()
{
    if (!m_watcher)
        return;
    // The pointer is set to null after the delete, since startWatching and the destructor both
    // come through here and may find no watcher.
    const QStringList files = m_watcher->files();
    if (!files.isEmpty())
        m_watcher->removePaths(files);
    delete m_watcher;
    m_watcher = nullptr;
}

void InputNode::onFileChanged()
{
    if (!m_reimportTimer) {
        // Made at the first change and then used again. The timer runs once per start, and
        // onDelayedImport starts it anew when it has to wait.
        m_reimportTimer = new QTimer;
        m_reimportTimer->setSingleShot(true);
        connect(m_reimportTimer, &QTimer::timeout, this, &InputNode::onDelayedImport);
    }
    // Starting a running timer sets it back, so a file written in several steps is read once,
    // after the last. With the default of 5000 ms, changes at 0, 2 and 4 seconds lead to one
    // import at 9 seconds.
    m_reimportTimer->start(quietDelayMs);
}

void InputNode::onDelayedImport()
{
    GraphScene *graph = scene();
    // A read may not begin in the middle of a run, so the timer is set again with the shorter
    // delay until the run is over. A further change of the file in the meantime starts the full
    // quiet delay again.
    if (graph && graph->isRunning()) {
        m_reimportTimer->start(retryDelayMs);
        return;
    }
    emit sourceChanged(this);
}

// ---------------------------------------------------------------------------------------------
// Presentation

QString InputNode::defaultName() const
{
    // The order of the tests matters: a preview shows a fixed name whatever its source, and a
    // clipboard input has no path and would otherwise be called unset. For a workbook the sheet
    // follows the file name, as in book.xlsx[Sheet1].
    if (isPreview())
        return QStringLiteral("Input.csv");
    if (isClipboard())
        return QStringLiteral("Clipboard");
    if (path().isEmpty())
        return QStringLiteral("<unset>");
    const QString name = QFileInfo(path()).fileName();
    if (!worksheet().isEmpty())
        return QStringLiteral("%1[%2]").arg(name, worksheet());
    return name;
}

QColor InputNode::borderColor(bool raw) const
{
    return sceneColor(ColorRole::InputBorder, raw);
}

QColor InputNode::boxColor(bool raw) const
{
    return sceneColor(ColorRole::InputBox, raw);
}

QColor InputNode::textColor(bool raw) const
{
    return sceneColor(ColorRole::InputText, raw);
}

QString InputNode::description() const
{
    return QStringLiteral("Input from %1.").arg(mediumName(mediumFromInt(medium()), false));
}

QString InputNode::helpTopic() const
{
    return QStringLiteral("Input_data");
}

QString InputNode::statusText() const
{
    return status() == NodeStatus::Error ? QStringLiteral("Error reading") : QStringLiteral("Read");
}

bool InputNode::usesEncoding() const
{
    // Clipboard text is already decoded, so the option means nothing there. JSON and Excel files
    // are left out as well. The answer decides both whether the option is listed and whether
    // readTextFile reports a guessed encoding.
    if (!isFile())
        return false;
    switch (fileTypeFromInt(fileType())) {
    case FileType::DelimitedText:
    case FileType::FixedWidth:
    case FileType::Xml:
    case FileType::VCard:
    case FileType::PlainText:
        return true;
    default:
        return false;
    }
}

bool InputNode::isFixedWidth() const
{
    return fileTypeFromInt(fileType()) == FileType::FixedWidth;
}

bool InputNode::isJsonOrXml() const
{
    const FileType type = fileTypeFromInt(fileType());
    return type == FileType::Json || type == FileType::Xml;
}

bool InputNode::hasIgnoredRowsOption() const
{
    switch (fileTypeFromInt(fileType())) {
    case FileType::DelimitedText:
    case FileType::ExcelXlsx:
    case FileType::ExcelXls:
    case FileType::FixedWidth:
    case FileType::VCard:
    case FileType::PlainText:
        return true;
    default:
        return false;
    }
}

SummaryRows InputNode::optionList() const
{
    SummaryRows rows;
    // Lists an option only where it applies to the item's type, so the entries differ between a
    // delimited file and a workbook. The four options on whitespace and empty rows and columns are
    // listed for all types.
    if (isDelimitedText()) {
        rows << summaryEntry(QStringLiteral("Delimiter"), delimiterName(delimiterFromInt(delimiter())))
             << summaryEntry(QStringLiteral("Ignore repeated delim"), yesNo(m_ignoreRepeatedDelim))
             << summaryEntry(QStringLiteral("Quoting"), inputQuotingName(inputQuotingFromInt(m_quoting)));
    }
    if (isFixedWidth())
        rows << summaryEntry(QStringLiteral("Columns"),
                             fixedWidthColumnsModeName(fixedWidthColumnsModeFromInt(m_autoFixedWidths)));
    if (usesEncoding())
        rows << summaryEntry(QStringLiteral("Encoding"), encoding());
    if (isJsonOrXml())
        rows << summaryEntry(QStringLiteral("Format"), longOrWideName(LongOrWide(m_longOrWide)));
    if (hasIgnoredRowsOption())
        rows << summaryEntry(QStringLiteral("Ignore"), QStringLiteral("First %1 row(s)").arg(m_ignoredRows));
    if (supportsHeader())
        rows << summaryEntry(QStringLiteral("Has header"), yesNo(hasHeader()));
    rows << summaryEntry(QStringLiteral("Trim whitespace"), yesNo(m_trim))
         << summaryEntry(QStringLiteral("Simplify whitespace"), yesNo(m_simplify))
         << summaryEntry(QStringLiteral("Ignore empty rows"), yesNo(m_ignoreEmptyRows))
         << summaryEntry(QStringLiteral("Ignore empty columns"), yesNo(m_ignoreEmptyCols));
    if (isExcel())
        rows << summaryEntry(QStringLiteral("Ignore hidden Excel rows"), yesNo(m_ignoreExcelHiddenRows))
             << summaryEntry(QStringLiteral("Ignore hidden Excel columns"), yesNo(m_ignoreExcelHiddenCols));
    rows << summaryEntry(QStringLiteral("Meta information"), metaInfoPlacementName(metaInfoPlacementFromInt(m_showMeta)))
         << summaryEntry(QStringLiteral("Uses schema"), yesNo(m_schema.inUse));
    if (!alias().isEmpty())
        rows << summaryEntry(QStringLiteral("Alias"), alias());
    return rows;
}

SummaryRows InputNode::infoTable(bool brief, bool wide) const
{
    SummaryRows rows;
    const QString typeName = fileTypeName(fileTypeFromInt(fileType()));
    if (brief) {
        rows << summaryEntry(QStringLiteral("Type"), typeName);
        if (isFile())
            rows << summaryEntry(QStringLiteral("File"), QDir::toNativeSeparators(path()));
    } else {
        rows << summaryEntry(QStringLiteral("Connections out"), formatInteger(connections(Outgoing).size(), true))
             << summaryEntry(QStringLiteral("Source"), mediumName(mediumFromInt(medium()), true))
             << summaryEntry(QStringLiteral("Type"), typeName);
        if (isFile())
            rows << fileInfoHtml(QDir::toNativeSeparators(path()), true, false);
        else
            rows << summaryEntry(QStringLiteral("Size"),
                                 QStringLiteral("%1 characters").arg(formatInteger(m_clipboardText.size(), true)));
    }
    // The options follow the short form as well as the long one: brief and wide are independent of
    // each other.
    if (wide)
        rows << optionList();
    return rows;
}

QVariantList InputNode::properties() const
{
    QVariantList list = IONode::properties();
    // The widths become one text such as 5;10;3, so that they take a single place in the list
    // however many there are, and the entries after them keep their positions.
    QStringList widths;
    for (int width : m_fixedWidths)
        widths.append(QString::number(width));
    // Besides the options of the document, the ignore-repeated-delimiters option and the schema:
    // an edit of either is an edit of the item and must leave an undo step.
    list << m_clipboardText.size() << m_header << m_quoting << m_autoFixedWidths << widths.join(QLatin1Char(';'))
         << m_trim << m_simplify << m_ignoreEmptyRows << m_ignoredRows << m_ignoreEmptyCols << m_ignoreExcelHiddenCols
         << m_ignoreExcelHiddenRows << m_showMeta << m_metaText << m_metaColName << m_longOrWide << m_watching
         << m_ignoreRepeatedDelim << m_schema.inUse << m_schema.columnNames
         << m_schema.missingValues << m_schema.missingColumnsPolicy << m_schema.outOfOrderPolicy
         << m_schema.extraColumnsPolicy;
    return list;
}
