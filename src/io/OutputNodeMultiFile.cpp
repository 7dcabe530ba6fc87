/*
 * Splits the item's table by the file names in one of its columns and writes each part through
 * writeFile. A first pass over the rows checks each cell, turns it into an absolute path and
 * collects row numbers under a key for the file, or for the file and sheet. The user may then be
 * asked to confirm the list, and the parts are written in the order their keys first appeared,
 * without the file-name column. A row whose cell cannot be used is left out, with a warning until
 * the message limit is reached, and does not stop the others.
 */
#include "io/OutputNode.h"

#include "data/PathUtils.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "io/ExcelSheetWriter.h"
#include "settings/Colors.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QWidget>
#include <QApplication>

namespace {

// Compared with the item's whole count of warnings, and separately of info lines, so messages
// added before this write use up the limit too.
const int MessageLimit = 1000;

// Moves the per-column entries past the file-name column one place down, dropping its own.
template <typename Map>
Map withoutColumn(const Map &map, int removed)
{
    // With removed = 2, the entries {0: a, 2: b, 3: c} become {0: a, 2: c}.
    Map result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key() < removed)
            result.insert(it.key(), it.value());
        else if (it.key() > removed)
            result.insert(it.key() - 1, it.value());
    }
    return result;
}

// Uses the default locale's digit grouping, so 12345 reads "12,345" in US English.
QString groupedNumber(int n)
{
    return QLocale().toString(n);
}

// Shows the arrow while a run's wait cursor is up, for as long as a question is asked.
class ArrowCursor
{
public:
    // Override cursors form a stack: the arrow goes on top of the wait cursor, and popping it
    // brings the wait cursor back. Without a GUI application there is no cursor to set, so nothing
    // is pushed.
    ArrowCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor), m_set = true;
    }
    ~ArrowCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    // Set only when this object pushed a cursor, so the destructor cannot pop one that belongs to
    // other code.
    bool m_set = false;
};

} // namespace

// Returns false when writing is disabled, the user declines, the question finds nothing to write,
// or at least one file fails. A missing column, or a table in which no row gives a usable name,
// only warns and returns true.
bool OutputNode::writeMultipleFiles()
{
    if (m_options.writeMode == WriteMode::Disabled)
        return false;
    // The column is looked up in the input's table, but its position is used on the item's own
    // table below. That holds only while the own table is a copy with the same column order.
    Node *input = singleInputOf(this);
    const ColumnIndex fileColumn =
        (input && !m_options.multiFileColumn.isNull()) ? input->dataset().indexOfColumnId(m_options.multiFileColumn)
                                                       : ColumnIndex();
    if (!fileColumn.isValid()) {
        addWarning(QStringLiteral("No column set for 'Files column'"));
        return true;
    }
    Settings *settings = Settings::current();
    const QSet<QString> blocked =
        settings ? parseExtensionList(settings->blockedOutputExtensions()) : QSet<QString>();
    const QString document = documentPath();
    const QDir documentFolder = QFileInfo(document).absoluteDir();

    // Keeps the keys in order of first appearance, which the hashes below do not; the files are
    // written in this order.
    QStringList fileKeys;
    // Rows of one book go to one write per sheet as the writer finds sheets (in any case): the
    // key of the first row names the file and sheet of them all.
    const bool excel = isExcel();
    QHash<QString, QString> sheetKeys; // path and sheet as the writer finds it, to the key
    QHash<QString, QString> keysOfCells; // a cell's own path and sheet, to the key
    QHash<QString, QString> keyPaths;
    QHash<QString, QString> keySheets;
    QHash<QString, QVector<int>> keyRows;
    QSet<QString> reportedBlocked;
    bool rowLimitReached = false;
    bool infoLimitReached = false;
    auto rowWarning = [&](const QString &text) {
        // Once the limit is reached, bad rows are still skipped, but silently.
        if (rowLimitReached)
            return;
        addWarning(text);
        if (warnings().size() >= MessageLimit)
            rowLimitReached = true;
    };

    const Dataset &table = dataset();
    const int rows = table.rowCount();
    for (int r = 0; r < rows; ++r) {
        const QString cell = cellCopy(table, RowIndex(r), fileColumn).trimmed();
        const QString rowNumber = QString::number(r + 1);
        if (cell.isEmpty()) {
            rowWarning(QStringLiteral("Empty value for row %1").arg(rowNumber));
            continue;
        }
        // Must come before cleanPath, which drops a trailing separator and would turn the folder
        // "out/" into a file called "out".
        if (cell.endsWith(QLatin1Char('\\')) || cell.endsWith(QLatin1Char('/'))) {
            rowWarning(QStringLiteral("no file name for row %1").arg(rowNumber));
            continue;
        }
        QString path = cell;
        QString sheet;
        const int open = cell.indexOf(QLatin1Char('['));
        const int close = cell.indexOf(QLatin1Char(']'));
        // "sales.xlsx[North]" has its brackets at 10 and 16, so the path is "sales.xlsx" and the
        // sheet the five characters "North".
        if (open >= 0 && close >= 0) {
            path = cell.left(open);
            sheet = cell.mid(open + 1, close - open - 1).trimmed();
        }
        // A drive-letter or network path cannot be opened here; any other "\" separates folders.
        const bool foreign = isWindowsShapedPath(path);
        // A foreign path keeps its backslashes and skips the relative-path step; it is rejected
        // further down with the cell's text in the warning.
        if (!foreign)
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!foreign && QFileInfo(path).isRelative()) {
            // Without this test an unsaved document's empty path would make documentFolder the
            // process's working directory, and files would land there.
            if (document.isEmpty()) {
                rowWarning(QStringLiteral("Relative file path for '%1' at row %2, but .transform not saved for it to "
                                          "be relative to.")
                               .arg(cell, rowNumber));
                continue;
            }
            path = documentFolder.absoluteFilePath(path);
        }
        // Brings spellings such as "/out//a.csv" and "/out/./a.csv" to one path, so that their
        // rows share one file.
        path = QDir::cleanPath(path);
        const QFileInfo info(path);
        if (foreign || info.isRelative()) {
            rowWarning(QStringLiteral("File path not valid for '%1' at row %2").arg(cell, rowNumber));
            continue;
        }
        // Folders are not created here; a row that names a missing one is left out.
        if (!info.absoluteDir().exists()) {
            rowWarning(QStringLiteral("Folder does not exist for '%1' at row %2").arg(cell, rowNumber));
            continue;
        }
        if (info.fileName().isEmpty()) {
            rowWarning(QStringLiteral("No file name for '%1' at row %2").arg(cell, rowNumber));
            continue;
        }
        if (blocked.contains(info.suffix().trimmed().toLower())) {
            // One warning per path, however many rows name it, so a single blocked file does not
            // use up the message limit. The rows are dropped either way.
            if (!reportedBlocked.contains(path)) {
                reportedBlocked.insert(path);
                rowWarning(QStringLiteral("Extension for '%1' is blocked in 'Preferences>Output Extensions'.")
                               .arg(path));
            }
            continue;
        }
        QString key = sheet.isEmpty() ? path : path + QLatin1Char('[') + sheet + QLatin1Char(']');
        if (excel) {
            // Each path and sheet of a cell is looked at once; its rows after the first only
            // find the key it was given.
            auto given = keysOfCells.constFind(key);
            if (given == keysOfCells.constEnd()) {
                // Example: "/out/a.xlsx[Jan]" comes first, then "/out/a.xlsx[JAN]". The second is
                // new to keysOfCells, but its sheetKey is already in sheetKeys, so it gets the
                // first one's key and both sets of rows go to one write. A cell without a sheet
                // meets one that names the default sheet in the same way.
                const QString sheetKey = path + QLatin1Char('[') + sheetNameKey(excelSheetName(sheet)) + QLatin1Char(']');
                auto found = sheetKeys.constFind(sheetKey);
                if (found == sheetKeys.constEnd())
                    found = sheetKeys.insert(sheetKey, key);
                given = keysOfCells.insert(key, *found);
            }
            key = *given;
        }
        auto found = keyRows.find(key);
        if (found == keyRows.end()) {
            fileKeys << key;
            keyPaths.insert(key, path);
            keySheets.insert(key, sheet);
            found = keyRows.insert(key, QVector<int>());
        }
        // Rows are visited from top to bottom, so each file keeps the table's row order.
        found->append(r);
    }

    bool result = true;
    int written = 0;
    bool failed = false;
    if (!fileKeys.isEmpty()) {
        bool confirmed = true;
        if (m_options.multiFileConfirm) {
            QStringList existing;
            QStringList created;
            // The test looks at the file alone, so a new sheet for a workbook that is already
            // there is listed as existing.
            for (const QString &key : qAsConst(fileKeys))
                (QFileInfo(keyPaths.value(key)).isFile() ? existing : created) << key;
            std::sort(created.begin(), created.end());
            const QString kind = isExcel() ? QStringLiteral("file(s)/sheets(s)") : QStringLiteral("file(s)");
            QString summary;
            int toWrite = 0;
            if (!existing.isEmpty()) {
                const QString count = QString::number(existing.size());
                const QString list = existing.join(QLatin1Char('\n'));
                if (m_options.writeMode == WriteMode::Overwrite) {
                    summary += QStringLiteral("%1 existing %2 to be overwritten:\n%3\n").arg(count, kind, list);
                    toWrite = existing.size();
                } else if (m_options.writeMode == WriteMode::Append) {
                    summary += QStringLiteral("%1 existing %2 to be appended to:\n%3\n").arg(count, kind, list);
                    toWrite = existing.size();
                } else {
                    // These do not add to toWrite: with 3 existing and 2 new, mode New announces 2
                    // to be written, while Overwrite or Append announces 5.
                    summary += QStringLiteral("%1 existing %2 will not be overwritten:\n%3\n").arg(count, kind, list);
                }
            }
            if (!created.isEmpty()) {
                if (!summary.isEmpty())
                    summary += QLatin1Char('\n');
                summary += QStringLiteral("%1 new %2 to be created:\n%3\n")
                               .arg(groupedNumber(created.size()), kind, created.join(QLatin1Char('\n')));
                toWrite += created.size();
            }
            if (!summary.isEmpty())
                summary += QLatin1Char('\n');
            summary += QStringLiteral("%1 %2 will be written").arg(groupedNumber(toWrite), kind);
            // With nothing to write no question is asked and no "cancelled" warning is added, but
            // the result is still false.
            if (toWrite < 1) {
                confirmed = false;
            } else {
                ArrowCursor arrow;
                confirmed = Prompter::current()->confirmMultipleFiles(QApplication::activeWindow(), summary);
                if (!confirmed)
                    addWarning(QStringLiteral("Output cancelled by user"));
            }
        }
        if (!confirmed) {
            result = false;
        } else {
            ExcelFormatMap excelFormats;
            DateFormatMap dateFormats;
            JsonTypeMap jsonTypes;
            ColumnSet exactNumbers;
            // Every part loses this same column, so the maps are shifted once here and serve all
            // the files.
            const int removed = fileColumn.value();
            if (isExcel()) {
                ColumnSet guessed;
                // The call also fills dateFormats and guessed by the item's own column positions,
                // so both can be shifted only after it.
                excelFormats = withoutColumn(resolvedExcelFormats(&dateFormats, &guessed), removed);
                dateFormats = withoutColumn(dateFormats, removed);
                for (int column : qAsConst(guessed)) {
                    // With removed = 2, the guessed columns {1, 2, 4} become {1, 3}.
                    if (column != removed)
                        exactNumbers.insert(column < removed ? column : column - 1);
                }
            } else if (outputFileType() == FileType::Json) {
                jsonTypes = withoutColumn(resolvedJsonTypes(), removed);
            }
            for (const QString &key : qAsConst(fileKeys)) {
                Dataset part;
                part.setColumnCount(table.columnCount());
                if (table.hasHeader())
                    part.setHeader(table.header());
                const QVector<int> partRows = keyRows.value(key);
                RowList rows = RowList::madeFrom(table);
                rows.reserve(partRows.size());
                for (int r : partRows)
                    rows.append(sharedRow(table, RowIndex(r)));
                setRowList(part, std::move(rows));
                // Done after the header and rows are in place, while fileColumn is still the right
                // position in the part; the shifted maps fit only from here on.
                part.removeColumn(fileColumn);
                // The log line below reads writtenPath, which tells of the last file attempted, so
                // it has to follow this call before the next file starts.
                const bool ok =
                    writeFile(keyPaths.value(key), keySheets.value(key), part, excelFormats, dateFormats, jsonTypes,
                              exactNumbers);
                // Every file goes to the run log, whatever the message limits: where it went came
                // from the data.
                if (GraphScene *graph = scene())
                    emit graph->showLogMessage(
                        QStringLiteral("  %1 '%2': %3")
                            .arg(alias(), writtenPath(true),
                                 ok ? QStringLiteral("written") : QStringLiteral("not written")));
                if (ok) {
                    ++written;
                    if (!infoLimitReached) {
                        addInfoLine(QStringLiteral("Written to '%1'").arg(key));
                        if (infoMessages().size() >= MessageLimit)
                            infoLimitReached = true;
                    }
                } else {
                    // Remembered rather than returned at once, so the remaining files still get
                    // their turn.
                    failed = true;
                }
            }
        }
    }
    // The closing lines go past the limits: they are added directly, once each, after all rows and
    // files are done.
    if (rowLimitReached)
        addWarning(QStringLiteral("\n...etc"));
    if (infoLimitReached)
        addInfoLine(QStringLiteral("\n...etc"));
    // Counts keys, so two sheets of one workbook count as two.
    if (written >= 1)
        addInfoLine(QStringLiteral("%1 file(s) written").arg(QString::number(written)));
    else
        addWarning(QStringLiteral("0 files written"));
    // The other files are written all the same, but a file that failed is an error of the item.
    return result && !failed;
}
