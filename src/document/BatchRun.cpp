// A batch run: which items of a document take part, whether the document can run in batch at
// all, the runs over each row's combinations of files, the log file and the counts that end it.

#include "document/BatchRun.h"

#include "charts/ChartNode.h"
#include "data/TextHelpers.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "graph/TransformNode.h"
#include "io/ExcelSheetReader.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/FileNameVariables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

// Only a count of exactly 1 takes the singular, so 0 reads "0 errors" like any larger count.
QString plural(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

// The 'g' format keeps six significant digits and drops trailing zeros: 1500 ms gives "1.5", 2000
// ms gives "2" and 1234567 ms gives "1234.57".
QString secondsText(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000, 'g');
}

// Serves file names and sheet names alike. The whole name has to match, without regard to case:
// "data*" takes "Data1.csv", while "*.xls" does not take "book.xlsx".
bool matchesWildcard(const QString &pattern, const QString &name)
{
    return QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(name);
}

} // namespace

// The items are gathered once, here, as plain pointers into the scene. Aliases, links or write
// modes changed afterwards do not reach the lists, so a changed scene needs a new BatchRun.
BatchRun::BatchRun(GraphScene *scene, const QString &documentPath, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
    , m_documentPath(documentPath)
{
    collectItems();
}

BatchRun::~BatchRun() = default;

// The checks run in a fixed order and the first that fails gives the message. Later checks lean on
// earlier ones: the comparisons of aliases count on file inputs and writing items having one.
QString BatchRun::problem(const GraphScene *scene)
{
    QList<InputNode *> fileInputs;
    for (InputNode *input : InputNode::inScene(scene)) {
        if (input->isFile())
            fileInputs.append(input);
    }
    const QList<OutputNode *> outputs = scene->itemsOf<OutputNode>(Node::OutputType);
    const QList<ChartNode *> charts = scene->itemsOf<ChartNode>(Node::ChartType);

    for (InputNode *input : qAsConst(fileInputs)) {
        if (input->alias().isEmpty())
            return tr("All Input items must have an alias for batch processing.");
    }
    if (fileInputs.isEmpty())
        return tr("There must be at least 1 file input for batch processing.");
    QSet<QString> writerAliases;
    int writers = 0;
    // Missing aliases are looked for in a pass of their own, before duplicates. Two unnamed
    // outputs would otherwise be reported as sharing the alias ''. A disabled output may stay
    // unnamed.
    for (OutputNode *output : outputs) {
        if (output->writeMode() != WriteMode::Disabled && output->alias().isEmpty())
            return tr("All Output items must have an alias for batch processing.");
    }
    for (OutputNode *output : outputs) {
        if (output->writeMode() == WriteMode::Disabled)
            continue;
        if (writerAliases.contains(output->alias()))
            return tr("Cannot have more than 1 Output item with the same alias ('%1').").arg(output->alias());
        writerAliases.insert(output->alias());
        ++writers;
    }
    for (ChartNode *chart : charts) {
        if (chart->isWritingToFile() && chart->alias().isEmpty())
            return tr("All Chart items written to file must have an alias for batch processing.");
    }
    // The set already holds the aliases of the writing outputs, so this pass finds a chart that
    // clashes with an output as well as one that clashes with another chart. The write modes are
    // kept by alias for both kinds, so a shared alias would leave one entry for two items.
    for (ChartNode *chart : charts) {
        if (!chart->isWritingToFile())
            continue;
        if (writerAliases.contains(chart->alias()))
            return tr("Cannot have more than 1 Chart or Output item with the same alias ('%1').").arg(chart->alias());
        writerAliases.insert(chart->alias());
        ++writers;
    }
    if (writers == 0)
        return tr("There must be at least 1 %1 item that is writing to a file.").arg(tr("Output/Chart"));
    // Disabled outputs are compared too, since a row's cell is looked up by alias alone. An
    // unnamed one cannot match, because the file inputs are known to have an alias by now.
    for (InputNode *input : qAsConst(fileInputs)) {
        for (OutputNode *output : outputs) {
            if (output->alias() == input->alias())
                return tr("Input and Output items cannot have the same alias for batch processing ('%1').")
                    .arg(input->alias());
        }
    }
    for (InputNode *input : qAsConst(fileInputs)) {
        for (ChartNode *chart : charts) {
            if (chart->alias() == input->alias())
                return tr("Input and Chart items cannot have the same alias for batch processing ('%1').")
                    .arg(input->alias());
        }
    }
    // One file input that leads to a writing output or chart is enough, and the empty string
    // returned from inside the loop means there is no problem. Inputs that lead nowhere do not
    // stop the batch; collectItems leaves them out and notes why.
    for (InputNode *input : qAsConst(fileInputs)) {
        for (Node *node : downstreamOfType(input, Node::OutputType, false)) {
            auto *output = qobject_cast<OutputNode *>(node);
            if (output && output->writeMode() != WriteMode::Disabled)
                return QString();
        }
        for (Node *node : downstreamOfType(input, Node::ChartType, false)) {
            auto *chart = qobject_cast<ChartNode *>(node);
            if (chart && chart->isWritingToFile())
                return QString();
        }
    }
    return tr("At least 1 file input must be connected to a %1 writing to a file.").arg(tr("Output/Chart"));
}

// Builds the product one alias at a time, in the map's key order. With A = {a1, a2} and B = {b1,
// b2} the result starts as [a1], [a2] and becomes [a1, b1], [a1, b2], [a2, b1], [a2, b2]. An empty
// map gives no combinations, and so no runs.
QList<QStringList> BatchRun::combinations(const QMap<QString, QStringList> &filesByAlias)
{
    QList<QStringList> result;
    bool first = true;
    for (auto it = filesByAlias.constBegin(); it != filesByAlias.constEnd(); ++it) {
        // A skipped alias leaves no place in the combinations, while runRow pairs entries with
        // aliases by position. The two agree because run passes over a row that has an empty list
        // before it comes here.
        if (it.value().isEmpty())
            continue;
        // The first list has to seed the result: extending a result that is still empty would give
        // nothing.
        if (first) {
            for (const QString &entry : it.value())
                result.append(QStringList{entry});
            first = false;
            continue;
        }
        QList<QStringList> extended;
        extended.reserve(result.size() * it.value().size());
        for (const QStringList &combination : qAsConst(result)) {
            for (const QString &entry : it.value())
                extended.append(combination + QStringList{entry});
        }
        result = extended;
    }
    return result;
}

// Text without a bracket gives an empty list, which inputEntries takes as no sheets asked for.
// Empty parts are dropped, so "book.xlsx[Sheet1, , Data*]" gives "Sheet1" and "Data*".
QStringList BatchRun::sheetNames(const QString &cellText)
{
    QStringList names;
    if (!cellText.contains(QLatin1Char('[')))
        return names;
    const QStringList parts = bracketContent(cellText).split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            names.append(part.trimmed());
    }
    return names;
}

// Sorts the scene's items into those that take part and those that are ignored. Items without an
// alias are passed over with no message, as there is no name to report them by.
void BatchRun::collectItems()
{
    for (InputNode *input : InputNode::inScene(m_scene)) {
        if (!input->isFile() || input->alias().isEmpty())
            continue;
        // Outputs and charts are added together, so an input that feeds nothing but a chart still
        // takes part.
        const int writers = downstreamOfType(input, Node::OutputType, false).size()
                            + downstreamOfType(input, Node::ChartType, false).size();
        if (writers == 0) {
            m_ignored.append(tr("Input with alias '%1' is not connected to an %2 and will be ignored.")
                                 .arg(input->alias(), tr("Output/Chart")));
            continue;
        }
        m_inputs.append(input);
        // Several inputs may share an alias. Each is kept in m_inputs, but the alias is listed
        // once, and whether it reads workbooks is taken from the first of them.
        if (!m_inputAliases.contains(input->alias())) {
            m_inputAliases.append(input->alias());
            m_inputIsExcel.insert(input->alias(), input->isExcel());
        }
    }
    for (OutputNode *output : m_scene->itemsOf<OutputNode>(Node::OutputType)) {
        if (output->alias().isEmpty())
            continue;
        // The link is tested before the write mode, so an output that is both unconnected and
        // disabled is reported once, as unconnected.
        if (upstreamOfType(output, Node::InputType, false).isEmpty()) {
            m_ignored.append(tr("Output with alias '%1' is not connected to an input and will be ignored.")
                                 .arg(output->alias()));
        } else if (output->writeMode() == WriteMode::Disabled) {
            m_ignored.append(tr("Output with alias '%1' has 'Write mode'='%2' and will be ignored.")
                                 .arg(output->alias(), writeModeName(WriteMode::Disabled)));
        } else {
            m_outputs.append(output);
            if (!m_outputAliases.contains(output->alias())) {
                m_outputAliases.append(output->alias());
                m_writeModes.insert(output->alias(), output->writeMode());
            }
        }
    }
    for (ChartNode *chart : m_scene->itemsOf<ChartNode>(Node::ChartType)) {
        if (!chart->isWritingToFile() || chart->alias().isEmpty())
            continue;
        if (upstreamOfType(chart, Node::InputType, false).isEmpty()) {
            m_ignored.append(tr("Chart with alias '%1' is not connected to an input and will be ignored.")
                                 .arg(chart->alias()));
            continue;
        }
        m_charts.append(chart);
        if (!m_chartAliases.contains(chart->alias())) {
            m_chartAliases.append(chart->alias());
            // Charts go into the same map as outputs, which lets writeMode answer for either kind
            // of alias.
            m_writeModes.insert(chart->alias(), WriteMode::Overwrite);
        }
    }
    // The items stay in scene order and just the aliases are sorted. This is also the key order of
    // a QMap, so these lists and the per-alias counts of the summary follow the same order.
    std::sort(m_inputAliases.begin(), m_inputAliases.end());
    std::sort(m_outputAliases.begin(), m_outputAliases.end());
    std::sort(m_chartAliases.begin(), m_chartAliases.end());
}

// Charts are entered as Overwrite, so a true answer comes from an output that takes part.
bool BatchRun::hasAppendOutput() const
{
    for (WriteMode mode : qAsConst(m_writeModes)) {
        if (mode == WriteMode::Append)
            return true;
    }
    return false;
}

// The stream has a device from the opening of the log file to the end of run; outside that the
// line goes out as the signal alone. Flushing after each line keeps the file current during a long
// batch. The file is not opened in text mode, so the line ending is written out in full.
void BatchRun::log(const QString &line, bool isError)
{
    emit lineLogged(line, isError);
    if (m_logStream && m_logStream->device()) {
        *m_logStream << (isError ? QStringLiteral("** %1 **").arg(line) : line) << "\r\n";
        m_logStream->flush();
    }
}

// Connected to the copy's nodeProcessed signal while it runs, so an item's lines appear as soon as
// it is done. Warnings are marked like errors but do not add to the error count, which runRow
// takes from the items' status.
void BatchRun::logItem(Node *node)
{
    if (!node)
        return;
    log(node->processedLogLine(), false);
    if (node->hasWarnings()) {
        for (const QString &warning : node->allWarnings()) {
            if (!warning.isEmpty())
                log(QStringLiteral("    %1").arg(warning), true);
        }
    }
    if (m_options.verbose && node->hasInfo()) {
        for (const QString &info : node->allInfoMessages()) {
            if (!info.isEmpty())
                log(QStringLiteral("    %1").arg(info), false);
        }
    }
}

// Turns one cell into entries of the form "file" or "file[sheet]", which runRow splits again. For
// "in*.xlsx[Sheet1, D*]", a file in1.xlsx with sheets Sheet1, Data and Dates gives
// in1.xlsx[Sheet1], in1.xlsx[Data] and in1.xlsx[Dates], and then the next file follows. An empty
// result makes run skip the row.
QStringList BatchRun::inputEntries(const InputNode *input, const QString &cellText)
{
    QStringList files;
    const QString path = textBeforeBracket(cellText);
    // Only the part before the bracket is tested, so a wildcard in a sheet name does not turn the
    // file name into a pattern.
    if (hasWildcard(path)) {
        const QFileInfo info(path);
        const QDir folder(info.absolutePath());
        const QString pattern = info.fileName();
        // The folder is taken as it stands; wildcards work in the file name alone. The files are
        // listed unfiltered by name and matched below, so files and sheets follow the same
        // matching rule. Hidden files count, symbolic links do not.
        const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (matchesWildcard(pattern, entry.fileName()) && entry.exists())
                files.append(QDir::toNativeSeparators(entry.filePath()));
        }
        if (files.isEmpty())
            log(tr("No files match wildcard '%1'.").arg(path), true);
    } else if (QFileInfo(path).isFile()) {
        files.append(QDir::toNativeSeparators(QFileInfo(path).filePath()));
    } else {
        log(tr("Input file '%1' not found.").arg(QDir::toNativeSeparators(QFileInfo(path).filePath())), true);
        ++m_tallies.errors;
    }
    const QStringList sheets = sheetNames(cellText);
    if (sheets.isEmpty() || files.isEmpty())
        return files;
    QStringList entries;
    for (const QString &file : qAsConst(files)) {
        QStringList workbookSheets;
        bool sheetsRead = false;
        for (const QString &sheet : sheets) {
            // A sheet name without wildcards is passed on without opening the workbook, so it is
            // not checked here.
            if (!hasWildcard(sheet)) {
                entries.append(appendBracketPart(file, sheet));
                continue;
            }
            // The workbook is read at most once per file, and not before a wildcard needs it:
            // "[A*, B*]" reads it once. The flag, rather than an empty list, records this, so a
            // workbook that yields no names is not read again.
            if (!sheetsRead) {
                workbookSheets = ExcelSheetReader::excelSheetNames(input->fileType(), file);
                sheetsRead = true;
            }
            for (const QString &name : qAsConst(workbookSheets)) {
                if (matchesWildcard(sheet, name))
                    entries.append(appendBracketPart(file, name));
            }
        }
    }
    return entries;
}

// Everything kept from an earlier batch is reset first, so one object can run several batches. The
// reference returned is to m_tallies, which the next call starts afresh.
const BatchRun::Tallies &BatchRun::run(const QList<Row> &rows, const Options &options, const CancelToken &stop)
{
    // Kept as a member because logItem, called through a signal, and runRow read the options
    // without being handed them.
    m_options = options;
    m_tallies = Tallies();
    m_clearedAppendFiles.clear();
    QElapsedTimer batchTimer;
    batchTimer.start();

    // The lines before the log file is open reach the results only.
    QFile logFile;
    QTextStream logStream;
    // The stream is local to this call, so the pointer has to be cleared before returning. Until a
    // device is set, log finds none and leaves the file out.
    m_logStream = &logStream;
    if (!options.logPath.isEmpty()) {
        QString expanded = options.logPath;
        expandFileNameVariables(m_documentPath, expanded);
        // Still relative once its variables are expanded, the log counts from the document's folder.
        expanded = documentRelativePath(m_documentPath, expanded);
        logFile.setFileName(expanded);
        const QIODevice::OpenMode mode =
            QIODevice::WriteOnly | (options.appendToLog ? QIODevice::Append : QIODevice::Truncate);
        // A log file that cannot be opened does not stop the batch; the lines then go to the
        // results alone. The line naming the file is logged before the stream gets its device, so
        // it is not in the file itself.
        if (logFile.open(mode)) {
            log(tr("Writing to log file '%1'").arg(expanded), false);
            logStream.setDevice(&logFile);
        } else {
            log(tr("Unable to write to log file '%1'").arg(expanded), true);
            log(QString(), false);
        }
    }
    log(tr("Started batch run at: %1").arg(QDateTime::currentDateTime().toString(Qt::TextDate)), false);

    // The flag is set by runRow, when the user stops the batch or memory runs out, and it keeps
    // the remaining rows from being read. The summary still follows.
    for (int row = 0; row < rows.size() && !m_tallies.stopped; ++row) {
        emit rowStarting(row);
        log(QString(), false);
        log(tr("Processing batch row=%1").arg(row + 1), false);

        QMap<QString, QStringList> filesByAlias;
        for (InputNode *input : qAsConst(m_inputs)) {
            const auto cell = rows.at(row).constFind(input->alias());
            if (cell == rows.at(row).constEnd())
                continue;
            // Makes an entry for the alias even when no files are found. The check below relies on
            // this to tell a cell that gave nothing from an alias that has no cell in the row.
            QStringList &list = filesByAlias[input->alias()];
            for (const QString &entry : inputEntries(input, cell.value())) {
                // The same entry can turn up twice, from "[Sheet1, S*]" or from two inputs that
                // share an alias and so read the same cell. Keeping one avoids running the same
                // combination again.
                if (!list.contains(entry))
                    list.append(entry);
            }
        }
        // A row with an input alias that has no files would run with the document's own input for
        // that alias, writing output from the wrong data: it is skipped instead.
        QStringList missingAliases;
        for (auto it = filesByAlias.constBegin(); it != filesByAlias.constEnd(); ++it) {
            if (it.value().isEmpty())
                missingAliases.append(it.key());
        }
        if (!missingAliases.isEmpty()) {
            for (const QString &alias : qAsConst(missingAliases))
                log(tr("No input files for alias '%1', row %2 skipped.").arg(alias).arg(row + 1), true);
            // The row adds one error here however many of its aliases are missing, and the batch
            // goes on with the next row.
            ++m_tallies.errors;
            continue;
        }
        // The keys come in the order in which combinations walks the map, so entry a of a
        // combination belongs to alias a.
        runRow(row, rows.at(row), combinations(filesByAlias), filesByAlias.keys(), stop);
    }

    // The summary has to be logged before the file is closed, or its lines would be missing from
    // it.
    logSummary(batchTimer.elapsed());
    logStream.flush();
    logFile.close();
    m_logStream = nullptr;
    return m_tallies;
}

// Each combination gets a full cycle: copy the scene, set the paths, run, count, discard the copy.
// Stopping leaves through m_tallies.stopped, which run checks before the next row.
void BatchRun::runRow(int row, const Row &cells, const QList<QStringList> &runCombinations,
                      const QStringList &aliases, const CancelToken &stop)
{
    for (int k = 0; k < runCombinations.size(); ++k) {
        const QStringList &combination = runCombinations.at(k);
        log(QString(), false);
        QElapsedTimer runTimer;
        runTimer.start();
        // A fresh copy for each combination keeps the paths and results of one run out of the
        // next. The timer is already running, so the time reported includes making the copy.
        std::unique_ptr<GraphScene> clone(m_scene->clone());

        QList<InputNode *> runInputs;
        for (int a = 0; a < aliases.size(); ++a) {
            const QString entry = combination.at(a);
            // All inputs of the copy with this alias get the same file. With aliases {A, B} and
            // the combination {"x.csv", "book.xlsx[Data]"}, the inputs named B read the sheet Data
            // of book.xlsx.
            for (InputNode *input : InputNode::withAlias(clone.get(), aliases.at(a))) {
                input->setPathAndSheet(textBeforeBracket(entry), bracketContent(entry));
                runInputs.append(input);
            }
        }
        QList<OutputNode *> runOutputs;
        for (OutputNode *original : qAsConst(m_outputs)) {
            // m_outputs points into the document's scene, which must stay as it is, so the
            // counterpart in the copy is found by its id.
            auto *output = qobject_cast<OutputNode *>(clone->nodeById(original->id()));
            if (!output)
                continue;
            const auto cell = cells.constFind(original->alias());
            // An output without a cell in the row keeps the path it has in the document, and still
            // counts among the outputs of the run.
            if (cell != cells.constEnd()) {
                const QString path = textBeforeBracket(cell.value());
                const QString sheet = bracketContent(cell.value());
                output->setPathAndSheet(path, sheet);
                if (output->writeMode() == WriteMode::Append) {
                    QString appendPath = path;
                    QString appendSheet = sheet;
                    // The typed path may hold variables, so it is expanded in these copies to find
                    // the actual file to clear. The output itself keeps the path as typed.
                    output->expandFilePath(appendPath, appendSheet);
                    const QString absolute = QFileInfo(appendPath).absoluteFilePath();
                    if (m_options.clearAppend && !m_clearedAppendFiles.contains(absolute)) {
                        // Noted before looking whether the file exists. If it does not, this run
                        // may create it, and a later run would otherwise delete those rows. With
                        // three runs appending to one file, it can be removed before the first and
                        // is then left to grow. The list spans all rows of the batch, and a failed
                        // removal is not tried again.
                        m_clearedAppendFiles.append(absolute);
                        if (QFileInfo::exists(absolute)) {
                            if (QFile::remove(absolute))
                                log(tr("'%1' already exists, cleared before first append").arg(appendPath), false);
                            else
                                log(tr("'%1' already exists, unable to clear before first append").arg(appendPath),
                                    true);
                        }
                    }
                }
            }
            runOutputs.append(output);
        }
        QList<ChartNode *> runCharts;
        for (ChartNode *original : qAsConst(m_charts)) {
            auto *chart = qobject_cast<ChartNode *>(clone->nodeById(original->id()));
            if (!chart)
                continue;
            const auto cell = cells.constFind(original->alias());
            if (cell != cells.constEnd())
                chart->setPath(textBeforeBracket(cell.value()));
            runCharts.append(chart);
        }

        // Between runs the window takes its events, a Stop among them.
        QCoreApplication::processEvents();
        // Leaving here drops the prepared copy unrun, so it appears in none of the counts.
        if (stop.isCancelled()) {
            log(QString(), false);
            log(tr("Stopped by user"), true);
            m_tallies.stopped = true;
            return;
        }
        // The count spans all rows and goes up after the run, so the numbering continues from row
        // to row: if row 1 took two runs, row 2 starts with run 3.
        emit runStarting(m_tallies.runs + 1);
        log(tr("Processing..."), false);
        connect(clone.get(), &GraphScene::nodeProcessed, this, &BatchRun::logItem);
        clone->run(RunBatch, true);
        ++m_tallies.runs;
        disconnect(clone.get(), &GraphScene::nodeProcessed, this, &BatchRun::logItem);

        // Only items that ended up to date count as read or written: an output below an input
        // that failed was never processed.
        int errors = 0;
        for (InputNode *input : qAsConst(runInputs)) {
            if (input->status() == NodeStatus::Error) {
                ++errors;
            } else if (input->status() == NodeStatus::UpToDate) {
                ++m_tallies.readsByAlias[input->alias()];
                ++m_tallies.reads;
            }
        }
        // Transforms add to the errors and nothing else, as they neither read nor write files. All
        // those of the copy are looked at, not just those between the inputs and outputs of the
        // batch.
        for (TransformNode *transform : clone->transformNodes()) {
            if (transform->status() == NodeStatus::Error)
                ++errors;
        }
        for (OutputNode *output : qAsConst(runOutputs)) {
            if (output->status() == NodeStatus::Error) {
                ++errors;
            } else if (output->status() == NodeStatus::UpToDate) {
                if (output->singleOrMulti() == OutputFilesMode::MultipleFiles) {
                    ++m_tallies.multiWrites;
                    ++m_tallies.multiWritesByAlias[output->alias()];
                } else {
                    ++m_tallies.singleWrites;
                    ++m_tallies.singleWritesByAlias[output->alias()];
                    // Single files in overwrite mode are also counted by the path written, so that
                    // the summary can tell when one result replaced another. Append outputs are
                    // left out, since they add to what is there.
                    if (output->writeMode() == WriteMode::Overwrite)
                        ++m_tallies.overwrites[output->writtenPath(true)];
                }
            }
        }
        for (ChartNode *chart : qAsConst(runCharts)) {
            if (chart->status() == NodeStatus::Error) {
                ++errors;
            } else if (chart->status() == NodeStatus::UpToDate) {
                ++m_tallies.chartWrites;
                ++m_tallies.chartWritesByAlias[chart->alias()];
            }
        }
        // Has to be read before the copy goes. The reset also leaves the pointers gathered above
        // dangling, so the counting must be finished by now.
        const bool outOfMemory = clone->runRanOutOfMemory();
        clone.reset();
        log(tr("Completed in %1 second(s)").arg(secondsText(runTimer.elapsed())), false);
        log(QStringLiteral("%1 %2").arg(errors).arg(plural(errors, tr("error"), tr("errors"))), errors > 0);
        m_tallies.errors += errors;
        // The fraction is cut off, not rounded: three combinations report 33, 66 and 100.
        emit rowProgressed(row, int(double(k + 1) * 100 / runCombinations.size()));
        // A run that met a table or value larger than the program can hold ends the batch.
        if (outOfMemory) {
            log(QString(), false);
            log(tr("Maximum memory exceeded"), true);
            m_tallies.stopped = true;
            return;
        }
    }
}

// Called at the end of run, while the log file is still open. The totals are logged even when they
// are 0; the lines per alias follow when there is something to break down.
void BatchRun::logSummary(qint64 elapsed)
{
    const Tallies &t = m_tallies;
    log(QString(), false);
    log(tr("Finished batch run at: %1").arg(QDateTime::currentDateTime().toString(Qt::TextDate)), false);
    log(QString(), false);
    log(tr("Finished in %1 second(s)").arg(secondsText(elapsed)), false);
    log(tr("%1 %2 of the .transform file").arg(t.runs).arg(plural(t.runs, tr("run"), tr("runs"))), false);
    // Gives one line per alias, in alias order, such as "-Alias='A', 2 reads". The caller passes
    // both word forms because the count differs from alias to alias.
    const auto aliasLines = [this](const QMap<QString, int> &counts, const QString &one, const QString &many) {
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            log(tr("-Alias='%1', %2 %3").arg(it.key()).arg(it.value()).arg(plural(it.value(), one, many)), false);
    };
    log(tr("%1 file %2 read").arg(t.reads).arg(plural(t.reads, tr("Input"), tr("Inputs"))), false);
    if (t.reads > 0)
        aliasLines(t.readsByAlias, tr("read"), tr("reads"));
    log(tr("%1 single file %2 written").arg(t.singleWrites).arg(plural(t.singleWrites, tr("Output"), tr("Outputs"))),
        false);
    if (t.singleWrites > 0)
        aliasLines(t.singleWritesByAlias, tr("write"), tr("writes"));
    log(tr("%1 multi file %2 written").arg(t.multiWrites).arg(plural(t.multiWrites, tr("Output"), tr("Outputs"))),
        false);
    if (t.multiWrites > 0)
        aliasLines(t.multiWritesByAlias, tr("write"), tr("writes"));
    log(tr("%1 %2 written").arg(t.chartWrites).arg(plural(t.chartWrites, tr("Chart file"), tr("Chart files"))), false);
    if (t.chartWrites > 0)
        aliasLines(t.chartWritesByAlias, tr("write"), tr("writes"));
    log(tr("%1 %2 %3")
            .arg(t.errors)
            .arg(tr("Input/Transform/Output/Chart"), plural(t.errors, tr("error"), tr("errors"))),
        t.errors > 0);
    // A count of 1 is an ordinary write. From 2 on, a later write replaced an earlier one, as when
    // two combinations write to the same out.csv, so the line is marked like an error without
    // adding to the error count.
    for (auto it = t.overwrites.constBegin(); it != t.overwrites.constEnd(); ++it) {
        if (it.value() > 1)
            log(tr("Overwrote '%1' %2 %3.").arg(it.key()).arg(it.value()).arg(tr("times")), true);
    }
}
