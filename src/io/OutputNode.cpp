// OutputNode: an output item: its options and texts, the per-column Excel formats and JSON types
// that follow the input's columns, the placeholders of its paths, and the run: the input's table
// copied and written through writeTable (or the file the input wrote ahead finished), with the
// checks of blocked extensions and XML names.
#include "io/OutputNode.h"

#include "data/Conversion.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"
#include "io/ExcelSheetWriter.h"
#include "io/JsonWriter.h"
#include "io/TableWriter.h"
#include "io/TextWriters.h"
#include "io/WriteAhead.h"
#include "transform/JoinedRows.h"
#include "transform/RowChain.h"
#include "settings/AppContext.h"
#include "settings/Colors.h"
#include "settings/FileNameVariables.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include <utility>

namespace {

// The holder is a function-local static, built on first use and handed out by reference, so
// setDocumentPathSource() assigns into the same object that documentPath() calls. It is shared by
// all outputs of the process and stays empty until a source is set.
OutputNode::DocumentPathSource &documentPathSource()
{
    static OutputNode::DocumentPathSource source;
    return source;
}

QString suffixLower(const QString &path)
{
    // Takes what follows the last dot, so "report.tar.GZ" gives "gz", and a name without a dot
    // gives an empty text. Used for the wording of the extension warning in writeFile().
    return QFileInfo(path.trimmed()).suffix().trimmed().toLower();
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// An empty path stays empty, which writtenPath() and displayName() rely on to tell that nothing
// has been written yet.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString absoluteNativePath(const QString &path)
{
    // A relative path is resolved against the process's current directory, so the messages of
    // writeTextFile() name the place where the file really lies.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Splits a stored per-column list: U+001F separated, or "^" in older documents.
QStringList splitColumnList(const QString &text)
{
    // A text that holds U+001F is split there even if it also holds "^". A list of one entry has
    // neither and comes back as a single item. Empty parts are kept, because the position of an
    // item is the index of its column: "3^^5" gives three items, the middle one empty. An empty
    // text would give one empty item, so inputsChanged() tests for it first.
    if (text.contains(QChar(0x1F)))
        return text.split(QChar(0x1F));
    return text.split(QLatin1Char('^'));
}

} // namespace

// Builds an output that has no id yet (-1). Delimiter and quoting are derived from the path, so
// they follow the extension given here and are not derived again in this file when the path
// changes later.
OutputNode::OutputNode(FileType fileType, const QString &path, const QString &worksheet, const QString &alias)
    : IONode(0, -1, int(fileType), QString(), alias, path, worksheet, int(defaultDelimiterForFile(path)),
             QLatin1Char('*'), QStringLiteral("UTF-8"))
{
    m_options.bom = fileType != FileType::Json;
    m_options.quoting = OutputQuoting(defaultQuotingForFile(path));
    // The placeholders are put in literally and stay in the option; fileComment(true) fills them
    // in when the file is written, so each write gets the values of its own moment.
    m_options.fileComment = QStringLiteral(" File created by %1 %2 at %3 %4 ")
                                .arg(QStringLiteral("Mirovane"), QStringLiteral("{version}"),
                                     QStringLiteral("{date}"), QStringLiteral("{time}"));
}

OutputNode::OutputNode(int id, const QString &comment, const QString &alias, FileType fileType, const QString &path,
                       const QString &worksheet, Delimiter delimiter, QChar customDelimiter, const QString &encoding,
                       const OutputOptions &options)
    : IONode(0, id, int(fileType), comment, alias, path, worksheet, int(delimiter), customDelimiter, encoding),
      m_options(options)
{
    // While the column options are pending they exist as texts that count columns by position.
    // Tables keyed by column id cannot be right before the input has columns, so they start empty,
    // and inputsChanged() fills them from the texts.
    if (m_options.columnOptionsPending) {
        m_options.multiFileColumn = ColumnId();
        m_options.excelFormatTable.clear();
        m_options.jsonTypeTable.clear();
    }
}

// Copies through the IONode constructor field by field, then the position, which that constructor
// does not take. The id is copied too, so a clone carries the same id as its source. The file
// written ahead and the count of its rows are not passed on: they belong to the run of the
// original.
OutputNode::OutputNode(const OutputNode &other)
    : IONode(other.medium(), other.id(), other.fileType(), other.comment(), other.alias(),
             nativePath(other.path()), other.worksheet(), other.delimiter(), other.customDelimiterChar(),
             other.encoding()),
      m_options(other.m_options),
      m_writtenPath(nativePath(other.m_writtenPath)),
      m_writtenSheet(other.m_writtenSheet)
{
    setPos(other.pos());
}

// Overrides the current options with the defaults remembered for this medium, file type and
// suffix. A key that was not stored leaves its option as it was, so the values set by the
// constructor remain the fallback. File type and suffix are read once at the start and used for
// all keys.
void OutputNode::restoreRememberedOptions()
{
    Settings *settings = Settings::current();
    if (!settings)
        return;
    const Medium medium = mediumFromInt(this->medium());
    const FileType type = outputFileType();
    const QString suffix = fileSuffix();
    // Asks whether the key exists before reading it, so that a stored "false", 0 or empty text is
    // told apart from no stored value. The value is left untouched when the result is false.
    auto stored = [&](const char *key, QVariant *value) {
        const QString k = QLatin1String(key);
        if (!settings->hasOutputOptionDefault(medium, type, suffix, k))
            return false;
        *value = settings->outputOptionDefault(medium, type, suffix, k);
        return true;
    };
    QVariant v;
    if (stored("delimiter", &v))
        setDelimiter(v.toInt());
    // An empty stored text means no custom delimiter and becomes a null QChar; taking at(0) of it
    // would read past the end.
    if (stored("custom_delimiter", &v)) {
        const QString text = v.toString();
        setCustomDelimiterChar(text.isEmpty() ? QChar() : text.at(0));
    }
    if (stored("encoding", &v))
        setEncoding(v.toString());
    if (stored("quoting", &v))
        m_options.quoting = OutputQuoting(v.toInt());
    if (stored("file_comment", &v))
        m_options.fileComment = v.toString();
    if (stored("line_endings", &v))
        m_options.lineEndings = LineEnding(v.toInt());
    if (stored("bom", &v))
        m_options.bom = v.toBool();
    if (stored("escape_html", &v))
        m_options.htmlEncode = v.toBool();
    if (stored("remove_empty", &v))
        m_options.removeEmpty = v.toBool();
    if (stored("write_header", &v))
        m_options.writeHeader = v.toBool();
    if (stored("xml_above_root", &v))
        m_options.xmlAboveRoot = v.toString();
    if (stored("xml_root_name", &v))
        m_options.xmlRoot = v.toString();
    if (stored("xml_below_root", &v))
        m_options.xmlBelowRoot = v.toString();
    if (stored("xml_row_name", &v))
        m_options.xmlRow = v.toString();
}

Node *OutputNode::clone() const
{
    return new OutputNode(*this);
}

// The checks run from the most general to the most specific: preview, several files, a sheet in a
// book, then a plain file. An Excel output to "out/sales.xlsx" with the sheet "Q1" is called
// "sales.xlsx[Q1]".
QString OutputNode::defaultName() const
{
    if (isPreview())
        return QStringLiteral("Output.csv");
    if (m_options.singleOrMulti == OutputFilesMode::MultipleFiles)
        return QStringLiteral("Multiple files");
    const QString fileName = QFileInfo(path()).fileName();
    if (isExcel() && !worksheet().isEmpty())
        return QStringLiteral("%1[%2]").arg(fileName, worksheet());
    return fileName.isEmpty() ? QStringLiteral("<no file name>") : fileName;
}

// Once a write has been tried this shows the path with its placeholders filled in; before that it
// falls back to the path as configured.
QString OutputNode::displayName() const
{
    const QString written = writtenPath(true);
    return written.isEmpty() ? path() : written;
}

QString OutputNode::description() const
{
    return QStringLiteral("Output to %1.").arg(mediumName(mediumFromInt(medium()), false));
}

QString OutputNode::helpTopic() const
{
    return QStringLiteral("Output_data");
}

// The two column tables add one entry for each column that has a setting, so the length of the
// list varies and the entries behind them have no fixed index. The order must stay the same for
// lists of two outputs to be comparable.
QVariantList OutputNode::properties() const
{
    QVariantList list = IONode::properties();
    list << int(m_options.singleOrMulti) << m_options.multiFileColumn.toVariant() << int(m_options.excelOutput);
    for (ExcelCellFormat format : m_options.excelFormatTable)
        list << QString::number(int(format));
    list << int(m_options.jsonTypes);
    for (JsonValueType type : m_options.jsonTypeTable)
        list << QString::number(int(type));
    list << m_options.bom << int(m_options.writeMode) << m_options.overwriteSheet << m_options.xmlAboveRoot
         << m_options.xmlRoot << m_options.xmlBelowRoot << m_options.xmlRow << m_options.htmlEncode
         << m_options.removeEmpty << int(m_options.quoting) << int(m_options.lineEndings) << m_options.writeHeader
         << m_options.writeHeaderFirstAppendOnly << m_options.fileComment << m_options.excelUseStyleTemplate
         << m_options.excelStyleTemplatePath;
    return list;
}

// The written path and sheet are copied, but the count of rows written ahead is moved: the other
// node is left with 0, so these rows are added to rowCount() in one of the two nodes. If the other
// node is not an output, the base class part is all that happens.
void OutputNode::takeResultOf(Node &live)
{
    Node::takeResultOf(live);
    if (auto *other = qobject_cast<OutputNode *>(&live)) {
        m_writtenPath = other->m_writtenPath;
        m_writtenSheet = other->m_writtenSheet;
        m_rowsWrittenAhead = std::exchange(other->m_rowsWrittenAhead, 0);
    }
}

// The order decides which text wins: an error is shown even if the write mode has since been set
// to disabled, and a disabled output says so before the missing file column is looked at.
QString OutputNode::statusText() const
{
    if (status() == NodeStatus::Error)
        return QStringLiteral("Error writing");
    if (m_options.writeMode == WriteMode::Disabled)
        return QStringLiteral("Disabled");
    if (m_options.singleOrMulti == OutputFilesMode::MultipleFiles && m_options.multiFileColumn.isNull())
        return QStringLiteral("Not written");
    return QStringLiteral("Written");
}

// The brief form shows the path as configured, the full form the path last written with its
// placeholders filled in, along with whether that file can be read and written now.
SummaryRows OutputNode::infoTable(bool brief, bool withOptions) const
{
    SummaryRows rows;
    const bool multi = m_options.singleOrMulti == OutputFilesMode::MultipleFiles;
    if (brief) {
        rows << summaryEntry(QStringLiteral("File type"), fileTypeName(outputFileType()));
        if (multi)
            rows << summaryEntry(QStringLiteral("Files"), QStringLiteral("From dataset column"));
        else
            rows << summaryEntry(QStringLiteral("File"), nativePath(path()));
    } else {
        rows << summaryEntry(QStringLiteral("Connections in"),
                             formatInteger(connections(Incoming).size(), true));
        if (multi) {
            rows << summaryEntry(QStringLiteral("Files"), QStringLiteral("From dataset column"));
        } else {
            const QFileInfo info(m_writtenPath);
            rows << fileInfoHtml(nativePath(m_writtenPath), info.isReadable(), info.isWritable());
        }
        rows << summaryEntry(QStringLiteral("File type"), fileTypeName(outputFileType()))
             << summaryEntry(QStringLiteral("Alias"), alias());
    }
    if (withOptions)
        rows << optionList();
    return rows;
}

bool OutputNode::encodingApplies() const
{
    // The test is on the stored number of the file type, so a change in the numbering of FileType
    // has to be carried over here. bomApplies() and the encoding row of optionList() both depend
    // on it.
    const int type = fileType();
    return type == 0 || (type >= 4 && type <= 10);
}

bool OutputNode::bomApplies() const
{
    return encodingApplies() && isUtfCodec(encoding());
}

SummaryRows OutputNode::optionList() const
{
    SummaryRows rows;
    const FileType type = outputFileType();
    if (type == FileType::DelimitedText) {
        rows << summaryEntry(QStringLiteral("Delimiter"), delimiterName(Delimiter(delimiter())))
             << summaryEntry(QStringLiteral("Quoting"), outputQuotingName(m_options.quoting));
    }
    if (!isExcel())
        rows << summaryEntry(QStringLiteral("Line endings"), lineEndingName(m_options.lineEndings));
    if (encodingApplies())
        rows << summaryEntry(QStringLiteral("Encoding"), encoding());
    if (bomApplies())
        rows << summaryEntry(QStringLiteral("Byte Order Mark"), yesNo(m_options.bom));
    if (type == FileType::Json || type == FileType::Xml)
        rows << summaryEntry(QStringLiteral("Remove empty"), yesNo(m_options.removeEmpty));
    if (type == FileType::Xml) {
        rows << summaryEntry(QStringLiteral("Above root"), m_options.xmlAboveRoot)
             << summaryEntry(QStringLiteral("Root name"), m_options.xmlRoot)
             << summaryEntry(QStringLiteral("Below root"), m_options.xmlBelowRoot)
             << summaryEntry(QStringLiteral("Row name"), m_options.xmlRow);
    }
    if (type == FileType::Html)
        rows << summaryEntry(QStringLiteral("Escape special"), yesNo(m_options.htmlEncode));
    if (isExcel())
        rows << summaryEntry(QStringLiteral("Formatting"), excelFormatsModeName(m_options.excelOutput));
    if (type == FileType::Json)
        rows << summaryEntry(QStringLiteral("Types"), jsonTypesModeName(m_options.jsonTypes));
    // Whether the whole file or just the sheet is replaced matters for Excel in overwrite mode
    // alone, so the suffix "/File" or "/Sheet" is added in that case and left out in the others.
    QString mode = writeModeName(m_options.writeMode);
    if (isExcel() && m_options.writeMode == WriteMode::Overwrite)
        mode += m_options.overwriteSheet == int(ExcelOverwrite::File) ? QStringLiteral("/File")
                                                                      : QStringLiteral("/Sheet");
    rows << summaryEntry(QStringLiteral("Write mode"), mode);
    if (supportsHeader()) {
        // The addition mirrors shouldWriteHeader(): in append mode with this option on, the header
        // depends on what the target already holds, so a bare "Yes" would mislead.
        QString header = yesNo(m_options.writeHeader);
        if (m_options.writeMode == WriteMode::Append && m_options.writeHeaderFirstAppendOnly)
            header += QStringLiteral(" (if empty)");
        rows << summaryEntry(QStringLiteral("Write header"), header);
    }
    rows << summaryEntry(QStringLiteral("Alias"), alias());
    return rows;
}

QColor OutputNode::borderColor(bool raw) const
{
    return sceneColor(ColorRole::OutputBorder, raw);
}

QColor OutputNode::boxColor(bool raw) const
{
    return sceneColor(ColorRole::OutputBox, raw);
}

QColor OutputNode::textColor(bool raw) const
{
    return sceneColor(ColorRole::OutputText, raw);
}

bool OutputNode::isReady() const
{
    return inputsUpToDate();
}

// Rows that the input wrote ahead to the file are not in this output's table, so they are added to
// the rows held: 1000 held and 5000 written ahead give 6000. Without columns there is no result to
// count for, and the number held is returned alone.
int OutputNode::rowCount() const
{
    const int held = Node::rowCount();
    return dataset().hasColumns() ? int(held + m_rowsWrittenAhead) : held;
}

QString OutputNode::fileComment(bool expand) const
{
    if (!expand)
        return m_options.fileComment;
    // The expansion works in place on a path and a sheet. The comment is passed as a copy, so the
    // option keeps its placeholders, and the empty sheet is there just to fill the second
    // argument.
    QString comment = m_options.fileComment;
    QString sheet;
    expandPathVariables(comment, sheet);
    return comment;
}

// ---- Column options ----

void OutputNode::inputsChanged()
{
    // Turns the positions stored as texts into column ids, once. process() calls this as well,
    // before writing, so options that were still waiting are bound by the time the formats are
    // looked up. After a successful binding the flag is down and later calls return here at once.
    if (!m_options.columnOptionsPending)
        return;
    Node *input = singleInputOf(this);
    // Binding against an input without columns (one that failed) would lose the options before
    // the next save: they wait until the input has a table.
    if (!input || input->status() != NodeStatus::UpToDate || input->dataset().hasNoColumns())
        return;
    const Dataset &table = input->dataset();

    ColumnId fileColumn;
    bool ok = false;
    // The stored number counts from 1, so "3" means the column with index 2. An empty text, one
    // that is not a number, zero and negative numbers all leave the id null, which stands for no
    // column chosen.
    const int number = m_options.multiFileColumnText.toInt(&ok, 10);
    if (!m_options.multiFileColumnText.isEmpty() && ok && number > 0)
        fileColumn = table.columnId(ColumnIndex(number - 1));

    ExcelFormatTable excel;
    // The item at position i belongs to column i. Items that are no number are skipped without
    // shifting the ones behind them: in "3^^5" the second column gets no entry and the third still
    // gets 5. Automatic is not stored, since a missing key is read as Automatic everywhere, and
    // positions without a column id are dropped.
    if (!m_options.excelFormatsText.isEmpty()) {
        const QStringList items = splitColumnList(m_options.excelFormatsText);
        for (int i = 0; i < items.size(); ++i) {
            const int value = items.at(i).toInt(&ok, 10);
            if (!ok)
                continue;
            const ExcelCellFormat format = excelCellFormatFromInt(value);
            const ColumnId id = table.columnId(ColumnIndex(i));
            if (format != ExcelCellFormat::Automatic && !id.isNull())
                excel.insert(id, format);
        }
    }
    JsonTypeTable json;
    if (!m_options.jsonTypesText.isEmpty()) {
        const QStringList items = splitColumnList(m_options.jsonTypesText);
        for (int i = 0; i < items.size(); ++i) {
            const int value = items.at(i).toInt(&ok, 10);
            if (!ok)
                continue;
            const JsonValueType type = jsonValueTypeFromInt(value);
            const ColumnId id = table.columnId(ColumnIndex(i));
            if (type != JsonValueType::Automatic && !id.isNull())
                json.insert(id, type);
        }
    }
    // The members are replaced after everything has been worked out, and the texts are cleared
    // together with the flag, so the tables are from here on the sole record of these options.
    m_options.multiFileColumn = fileColumn;
    m_options.excelFormatTable = excel;
    m_options.jsonTypeTable = json;
    m_options.multiFileColumnText.clear();
    m_options.excelFormatsText.clear();
    m_options.jsonTypesText.clear();
    m_options.columnOptionsPending = false;
}

// Gives the format the options ask for, not the final one: Automatic means that nothing was
// decided, and resolvedExcelFormats() then examines the column's values. The manual table is
// consulted in manual mode alone, so its entries survive a switch to another mode without taking
// effect.
ExcelCellFormat OutputNode::excelFormatForColumn(int column) const
{
    switch (m_options.excelOutput) {
    case ExcelFormatsMode::General:
        return ExcelCellFormat::General;
    case ExcelFormatsMode::Manual: {
        const Node *input = singleInputOf(this);
        if (column < 0 || !input)
            return ExcelCellFormat::Automatic;
        const ColumnId id = input->dataset().columnId(ColumnIndex(column));
        if (id.isNull())
            return ExcelCellFormat::Automatic;
        return m_options.excelFormatTable.value(id, ExcelCellFormat::Automatic);
    }
    default:
        return ExcelCellFormat::Automatic;
    }
}

// The counterpart of excelFormatForColumn() for JSON. Automatic is returned for a column that has
// no entry, no id or no input, and resolvedJsonTypes() settles it from the data.
JsonValueType OutputNode::jsonTypeForColumn(int column) const
{
    switch (m_options.jsonTypes) {
    case JsonTypesMode::String:
        return JsonValueType::String;
    case JsonTypesMode::Manual: {
        const Node *input = singleInputOf(this);
        if (column < 0 || !input)
            return JsonValueType::Automatic;
        const ColumnId id = input->dataset().columnId(ColumnIndex(column));
        if (id.isNull())
            return JsonValueType::Automatic;
        return m_options.jsonTypeTable.value(id, JsonValueType::Automatic);
    }
    default:
        return JsonValueType::Automatic;
    }
}

// Gives one entry per input column, in column order, whatever the format mode is;
// excelFormatForColumn() is the one that honours the mode. While options are pending the table is
// not bound yet, so every column is reported as Automatic. Without an input the list is empty.
QList<ExcelCellFormat> OutputNode::excelColumnFormats() const
{
    QList<ExcelCellFormat> formats;
    const Node *input = singleInputOf(this);
    if (!input)
        return formats;
    const Dataset &table = input->dataset();
    for (int c = 0; c < table.columnCount(); ++c) {
        const ColumnId id = table.columnId(ColumnIndex(c));
        formats << (m_options.columnOptionsPending || id.isNull()
                        ? ExcelCellFormat::Automatic
                        : m_options.excelFormatTable.value(id, ExcelCellFormat::Automatic));
    }
    return formats;
}

// Like excelColumnFormats(), a view of the manual table by position that does not look at the
// types mode.
QList<JsonValueType> OutputNode::jsonColumnTypes() const
{
    QList<JsonValueType> types;
    const Node *input = singleInputOf(this);
    if (!input)
        return types;
    const Dataset &table = input->dataset();
    for (int c = 0; c < table.columnCount(); ++c) {
        const ColumnId id = table.columnId(ColumnIndex(c));
        types << (m_options.columnOptionsPending || id.isNull()
                      ? JsonValueType::Automatic
                      : m_options.jsonTypeTable.value(id, JsonValueType::Automatic));
    }
    return types;
}

// Takes a list by column position, as excelColumnFormats() returns it, and replaces the whole
// table. The table is cleared before the input is looked up, so without an input it ends up empty.
// Automatic entries are left out, as in inputsChanged().
void OutputNode::setExcelColumnFormats(const QList<ExcelCellFormat> &formats)
{
    m_options.excelFormatTable.clear();
    const Node *input = singleInputOf(this);
    if (!input)
        return;
    for (int i = 0; i < formats.size(); ++i) {
        const ColumnId id = input->dataset().columnId(ColumnIndex(i));
        if (formats.at(i) != ExcelCellFormat::Automatic && !id.isNull())
            m_options.excelFormatTable.insert(id, formats.at(i));
    }
}

void OutputNode::setJsonColumnTypes(const QList<JsonValueType> &types)
{
    m_options.jsonTypeTable.clear();
    const Node *input = singleInputOf(this);
    if (!input)
        return;
    for (int i = 0; i < types.size(); ++i) {
        const ColumnId id = input->dataset().columnId(ColumnIndex(i));
        if (types.at(i) != JsonValueType::Automatic && !id.isNull())
            m_options.jsonTypeTable.insert(id, types.at(i));
    }
}

// The reverse of the binding in inputsChanged(): the id is turned back into a number that counts
// from 1, with 0 for no column. A column that is no longer in the input also gives 0, though its
// id is kept.
int OutputNode::multiFileColumnNumber() const
{
    const Node *input = singleInputOf(this);
    if (!input || m_options.multiFileColumn.isNull())
        return 0;
    const ColumnIndex index = input->dataset().indexOfColumnId(m_options.multiFileColumn);
    return index.isValid() ? index.value() + 1 : 0;
}

// Settles one format for each input column, keyed by column index, so that no Automatic is left in
// the result. Both pointers may be null if the caller does not need them. A caller that passes
// them gets the date format of each date column and the set of columns that were detected as
// numbers.
ExcelFormatMap OutputNode::resolvedExcelFormats(DateFormatMap *dateFormats, ColumnSet *exactNumbers) const
{
    ExcelFormatMap formats;
    const Node *input = singleInputOf(this);
    if (!input)
        return formats;
    const Dataset &table = input->dataset();
    Settings *settings = Settings::current();
    const QStringList knownDateFormats = settings ? settings->dateFormats() : QStringList();
    for (int c = 0; c < table.columnCount(); ++c) {
        ExcelCellFormat format = excelFormatForColumn(c);
        if (format == ExcelCellFormat::Automatic) {
            QString dateFormat;
            // The detected type comes back as a code: 1 number, 2 boolean, 3 date, 4 time, and
            // anything else is written as text. A column enters exactNumbers here alone; one set
            // to Number by hand does not.
            switch (table.detectColumnType(ColumnIndex(c), knownDateFormats, dateFormat, false)) {
            case 1:
                format = ExcelCellFormat::Number;
                if (exactNumbers)
                    exactNumbers->insert(c);
                break;
            case 2: format = ExcelCellFormat::Boolean; break;
            case 3:
                format = ExcelCellFormat::Date;
                if (dateFormats)
                    dateFormats->insert(c, dateFormat);
                break;
            case 4: format = ExcelCellFormat::Time; break;
            default: format = ExcelCellFormat::Text;
            }
        } else if (format == ExcelCellFormat::Date) {
            QString dateFormat;
            table.detectDateFormat(ColumnIndex(c), knownDateFormats, &dateFormat, 50);
            if (dateFormats)
                dateFormats->insert(c, dateFormat);
        }
        formats.insert(c, format);
    }
    return formats;
}

// Settles one type for each input column. The number test comes before the boolean test, so a
// column that passes both is written as numbers; one that passes neither becomes String, which can
// hold any value.
JsonTypeMap OutputNode::resolvedJsonTypes() const
{
    JsonTypeMap types;
    const Node *input = singleInputOf(this);
    if (!input)
        return types;
    const Dataset &table = input->dataset();
    for (int c = 0; c < table.columnCount(); ++c) {
        JsonValueType type = jsonTypeForColumn(c);
        if (type == JsonValueType::Automatic) {
            if (table.isPlainNumberColumn(ColumnIndex(c)))
                type = JsonValueType::Number;
            else if (table.isBooleanColumn(ColumnIndex(c)))
                type = JsonValueType::Boolean;
            else
                type = JsonValueType::String;
        }
        types.insert(c, type);
    }
    return types;
}

// Moves the column options to new ids after columns were renumbered. The serial of a ColumnId is
// kept and just its id part is replaced; columns that the map does not mention stay as they are.
void OutputNode::updateColumnReferences(const QHash<int, int> &oldToNewIds)
{
    // Walks a copy, because removing and inserting would invalidate the iterators of the table
    // being changed. The parameter is auto so that one body serves both tables, whose value types
    // differ.
    auto rekey = [&](auto &table) {
        auto copy = table;
        for (auto it = copy.constBegin(); it != copy.constEnd(); ++it) {
            const ColumnId &old = it.key();
            if (!oldToNewIds.contains(old.id()))
                continue;
            table.remove(old);
            table.insert(ColumnId(oldToNewIds.value(old.id()), old.serial()), it.value());
        }
    };
    rekey(m_options.excelFormatTable);
    rekey(m_options.jsonTypeTable);
    const ColumnId &column = m_options.multiFileColumn;
    if (!column.isNull() && oldToNewIds.contains(column.id()))
        m_options.multiFileColumn = ColumnId(oldToNewIds.value(column.id()), column.serial());
}

// ---- Paths ----

void OutputNode::setDocumentPathSource(DocumentPathSource source)
{
    documentPathSource() = std::move(source);
}

// The source set by setDocumentPathSource() takes precedence. Without one the path comes from the
// current AppContext, which must exist by then, since its pointer is not tested.
QString OutputNode::documentPath()
{
    if (documentPathSource())
        return documentPathSource()();
    return AppContext::current()->documentPath();
}

void OutputNode::expandPathVariables(QString &path, QString &sheet) const
{
    // Most of the work lies in collecting the aliases of the inputs in the scene, so texts without
    // a "{" leave before it. Path and sheet are expanded together, as a placeholder in either one
    // is enough.
    if (!path.contains(QLatin1Char('{')) && !sheet.contains(QLatin1Char('{')))
        return;
    expandAliasVariables(documentPath(), inputAliasLocations(scene()), path, sheet);
}

void OutputNode::expandFilePath(QString &path, QString &sheet) const
{
    // Must be asked before the expansion, which removes the braces. Only a path that had
    // placeholders is then put in relation to the document; a path typed out in full passes
    // unchanged.
    const bool variables = path.contains(QLatin1Char('{'));
    expandPathVariables(path, sheet);
    if (variables)
        path = documentRelativePath(documentPath(), path);
}

// Can add the aliases of the inputs before the last dot, so that runs over different inputs give
// different files: "out.csv" with inputs A and B becomes "out_{A}_{B}.csv". The text is returned
// unchanged if it has no dot, if there are no inputs or more than three, or if no input has an
// alias.
QString OutputNode::batchOutputPath(bool withSheet, bool insertAliases) const
{
    QString text = displayPath(withSheet);
    if (!insertAliases || !text.contains(QLatin1Char('.')))
        return text;
    QList<Node *> inputs = upstreamOfType(this, InputType, false).values();
    // The upstream set has no order of its own; top to bottom keeps the pieces stable.
    sortNodesTopToBottom(inputs);
    if (inputs.isEmpty() || inputs.size() > 3)
        return text;
    QString pieces;
    for (Node *input : qAsConst(inputs)) {
        // A text that already holds a placeholder is left as it is. The text does not change
        // inside the loop, so this ends it on the first round or not at all.
        if (text.contains(QLatin1Char('{')))
            break;
        if (!input->alias().isEmpty())
            pieces += QStringLiteral("_{%1}").arg(input->alias());
    }
    if (!pieces.isEmpty())
        text.insert(text.lastIndexOf(QLatin1Char('.')), pieces);
    return text;
}

// Empty until writeFile() has set the path. The sheet is added for Excel alone, so a name left
// from an earlier file type does not show up behind a text file.
QString OutputNode::writtenPath(bool withSheet) const
{
    QString written = nativePath(m_writtenPath);
    if (withSheet && isExcel() && !m_writtenSheet.isEmpty() && !written.isEmpty())
        written += QLatin1Char('[') + m_writtenSheet + QLatin1Char(']');
    return written;
}

// ---- Processing and writing ----

void OutputNode::process(bool /*recursive*/, bool releaseInputs)
{
    // Nothing happens if the run was stopped, the output is already up to date or an input is not.
    // The inputs are not released on this way out either, even if the caller asked for it.
    if (isRunStopped() || status() == NodeStatus::UpToDate || !isReady())
        return;
    dataset().clear();
    m_rowsWrittenAhead = 0;
    clearMessages();

    const QList<Node *> inputs = inputsOf(this);
    // An output without an input, or with more than one, is no error: it is marked as done with a
    // warning, and no file is touched.
    if (inputs.size() != 1) {
        setStatus(NodeStatus::UpToDate, false);
        // For a single file the extension is checked before any work is done. With several files
        // the names come from the data, so there is nothing to check yet. writeFile() checks again
        // once the placeholders are filled in.
        addWarning(QStringLiteral("No transforms or inputs connected"));
    } else if (m_options.singleOrMulti == OutputFilesMode::SingleFile && Settings::current()
               && Settings::current()->isOutputExtensionBlocked(path())) {
        setStatus(NodeStatus::Error, false);
        addWarning(QStringLiteral("The extension for this file is blocked in 'Preferences>Output Extensions':\n%1")
                       .arg(path()));
    } else {
        setStatus(NodeStatus::Updating, false);
        announceProcessingStart();
        // The output keeps a table of its own, so it can still show its result after the inputs
        // have been released below. The rows written ahead are not part of that table and are
        // counted separately.
        dataset() = inputs.first()->dataset();
        if (m_writeAhead)
            m_rowsWrittenAhead = m_writeAhead->rowsWritten();
        // Options still waiting for columns have to be bound before write(), which looks up
        // formats and types by column id; otherwise the manual choices would be read as Automatic.
        inputsChanged();
        QElapsedTimer timer;
        timer.start();
        setProgress(0);

        bool success = true;
        // A disabled output counts as a success: the table is taken over and the status becomes up
        // to date, with a warning that says why there is no file.
        if (m_options.writeMode != WriteMode::Disabled)
            success = write();
        else
            addWarning(QStringLiteral("Write mode='%1'").arg(writeModeName(WriteMode::Disabled)));

        assignColumnIds();
        setProcessingTime(timer.elapsed(), QDateTime::currentDateTime());
        if (m_options.writeHeader)
            checkDuplicateHeaders();
        setStatus(success ? NodeStatus::UpToDate : NodeStatus::Error, false);
        announceProcessingEnd();
        dataset().releaseStringPools();
    }
    update();
    // Comes after the write, because the formats, the types and the column ids are read from the
    // input's table and not from the copy.
    if (releaseInputs)
        releaseUpstreamData();
}

// Writing several files is handed over before any format is worked out here. For a single file the
// formats or types are resolved for the file type in use alone, since detecting them means reading
// through the columns; the other maps stay empty.
bool OutputNode::write()
{
    m_booksWritten.clear();
    if (!isExcel() && m_options.lineEndings == LineEnding::Automatic)
        addInfoLine(QStringLiteral("Line endings=Automatic sets line endings as %1, set 'Line endings' option to change")
                        .arg(lineEndingName(LineEnding::Automatic, true)));
    if (m_options.singleOrMulti == OutputFilesMode::MultipleFiles)
        return writeMultipleFiles();
    ExcelFormatMap excelFormats;
    DateFormatMap dateFormats;
    JsonTypeMap jsonTypes;
    ColumnSet exactNumbers;
    if (isExcel())
        excelFormats = resolvedExcelFormats(&dateFormats, &exactNumbers);
    else if (outputFileType() == FileType::Json)
        jsonTypes = resolvedJsonTypes();
    return writeFile(path(), worksheet(), dataset(), excelFormats, dateFormats, jsonTypes, exactNumbers);
}

bool OutputNode::writeFile(const QString &path, const QString &sheet, const Dataset &table,
                           const ExcelFormatMap &excelFormats, const DateFormatMap &dateFormats,
                           const JsonTypeMap &jsonTypes, const ColumnSet &exactNumbers)
{
    // Works on copies, so the configured path keeps its placeholders for the next run. The written
    // path is recorded before the checks, so a blocked or failed write also shows which file was
    // meant.
    QString expandedPath = path;
    QString expandedSheet = sheet;
    expandFilePath(expandedPath, expandedSheet);
    m_writtenPath = expandedPath;
    m_writtenSheet = expandedSheet;

    // The suffix was checked before the placeholders were filled in; what they put in may not
    // open the way to a blocked one.
    if (!checkBlocked(expandedPath))
        return false;

    const bool success = isExcel()
        ? writeExcelFile(expandedPath, expandedSheet, table, excelFormats, dateFormats, exactNumbers)
        : writeTextFile(expandedPath, table, jsonTypes);
    // A mismatch between extension and file type, such as JSON written to a name ending in "csv",
    // gives a warning but leaves the result a success. Without settings, or for an extension they
    // do not map, there is nothing to compare with.
    if (success) {
        Settings *settings = Settings::current();
        const FileType mapped =
            settings ? settings->outputFormatForExtension(nullptr, expandedPath, FileType::NoType, false)
                     : FileType::NoType;
        if (mapped != FileType::NoType && mapped != outputFileType())
            addWarning(QStringLiteral("'%1' extension is '%2' but file type is %3")
                           .arg(expandedPath, suffixLower(expandedPath), fileTypeName(outputFileType())));
    }
    return success;
}

// True means that writing may go on. Without settings no extension is blocked. The warning is
// added here, so callers just have to return.
bool OutputNode::checkBlocked(const QString &path)
{
    Settings *settings = Settings::current();
    if (!settings || !settings->isOutputExtensionBlocked(path))
        return true;
    addWarning(QStringLiteral("The extension for this file is blocked in 'Preferences>Output Extensions':\n%1")
                   .arg(path));
    return false;
}

bool OutputNode::writeTextFile(const QString &path, const Dataset &table, const JsonTypeMap &jsonTypes)
{
    // Recorded before anything is written, as the file exists afterwards in any case; the closing
    // message uses it to tell created from overwritten or appended.
    const bool existed = QFileInfo::exists(path);
    const QString absolute = absoluteNativePath(path);
    const WriteMode mode = m_options.writeMode;

    // In this mode an existing file is kept. That is the intended outcome and not a failure, hence
    // true: the output ends up to date, with the warning.
    if (mode == WriteMode::New && existed) {
        addWarning(QStringLiteral("Write mode='%1' and '%2' already exists")
                       .arg(writeModeName(WriteMode::New), absolute));
        return true;
    }
    // Words the warning after the write mode, adds the writer's own reason if there is one, and
    // returns false so that the caller can return its result directly.
    auto failure = [&](const QString &reason) {
        if (mode == WriteMode::Append)
            addWarning(QStringLiteral("Unable to append to '%1'").arg(absolute));
        else if (mode == WriteMode::New)
            addWarning(QStringLiteral("Unable to create '%1'").arg(path));
        else
            addWarning(QStringLiteral("Unable to write '%1'").arg(absolute));
        if (!reason.isEmpty())
            addWarning(reason);
        return false;
    };

    // Asked before the file is opened: appending to it changes its size.
    const bool bom = shouldWriteBom(path);
    const bool header = shouldWriteHeader(path, QString());

    WriteOptions options = writeOptions();
    options.bom = bom;
    options.writeHeader = header;
    options.append = mode == WriteMode::Append;
    options.jsonTypes = jsonTypes;
    // A file written ahead is finished instead of written again, but just if it was started for
    // this very path. Otherwise the table is written from the start. The options set above then
    // have no effect on the file ahead, which got its own in startWriteAhead().
    const WriteResult result = m_writeAhead && m_writeAhead->path() == path
                                   ? m_writeAhead->commit()
                                   : writeTable(table, path, outputFileType(), options);
    if (!result.ok)
        return failure(result.error);

    addWarnings(result.warnings);
    switch (outputFileType()) {
    case FileType::Json:
        if (!result.jsonIssues.isEmpty()) {
            addWarnings(result.jsonIssues);
            // The result may list fewer issues than it counted: with 10 listed out of 25, the
            // added line reads "+ 15 other JSON type issues".
            const int more = result.jsonIssueCount - result.jsonIssues.size();
            if (more > 0)
                addWarning(QStringLiteral("+ %1 other JSON type %2")
                               .arg(QString::number(more), more == 1 ? QStringLiteral("issue")
                                                                     : QStringLiteral("issues")));
            addWarning(QString());
        }
        // The types were picked from the data, so they are listed for the user to check. In the
        // other modes they follow from the options.
        if (m_options.jsonTypes == JsonTypesMode::Automatic) {
            QStringList lines{QStringLiteral("Value types=Automatic sets JSON column types as:")};
            for (auto it = jsonTypes.constBegin(); it != jsonTypes.constEnd(); ++it)
                lines << QStringLiteral("%1: %2").arg(table.columnName(ColumnIndex(it.key())),
                                                      jsonValueTypeName(it.value()));
            lines << QStringLiteral("Set 'Value types' option to change");
            addInfo(lines);
        }
        break;
    default:
        break;
    }

    if (!existed)
        addInfoLine(QStringLiteral("Created file '%1'").arg(absolute));
    else if (mode == WriteMode::Append)
        addInfoLine(QStringLiteral("Appended file '%1'").arg(absolute));
    else
        addInfoLine(QStringLiteral("Overwrote file '%1'").arg(absolute));
    return true;
}

// Tells whether the input may start this file while it is still being read. That takes a single
// delimited file that is written whole: Excel and JSON need formats or types taken from the
// finished table, and appending or a disabled output do not qualify.
bool OutputNode::canWriteAhead() const
{
    const QString target = path();
    if (isRunStopped() || status() == NodeStatus::UpToDate || m_options.singleOrMulti != OutputFilesMode::SingleFile
        || outputFileType() != FileType::DelimitedText || target.isEmpty()
        || (m_options.writeMode != WriteMode::Overwrite && m_options.writeMode != WriteMode::New))
        return false;
    // What placeholders give is known only when the output runs; a file not to be written then
    // (blocked, or new and already there) is not written now.
    if (target.contains(QLatin1Char('{')) || worksheet().contains(QLatin1Char('{')))
        return false;
    Settings *settings = Settings::current();
    return !(settings && settings->isOutputExtensionBlocked(target))
           && !(m_options.writeMode == WriteMode::New && QFileInfo::exists(target));
}

// Returns null if nothing is to be written ahead, including when the file cannot be opened; the
// output then writes in the normal way when it runs and reports any failure there. The caller owns
// the result. The options hold a progress callback bound to this output, so the output has to
// outlive the file.
std::unique_ptr<FileWrittenAhead> OutputNode::startWriteAhead(HeaderRule isHeader, std::unique_ptr<RowChain> chain,
                                                              std::unique_ptr<JoinedRows> join)
{
    if (!canWriteAhead())
        return nullptr;
    const QString target = path();
    WriteOptions options = writeOptions();
    options.bom = shouldWriteBom(target);
    options.writeHeader = shouldWriteHeader(target, QString());
    auto ahead = std::make_unique<WriteAhead>(target, options, std::move(isHeader));
    if (!ahead->isOpen())
        return nullptr;
    // At most one of the two is used: a chain takes precedence over a join. With neither, the file
    // gets the rows as they are read.
    if (chain)
        ahead->setRowsMade(RowsAhead::chained(std::move(chain)));
    else if (join)
        ahead->setRowsMade(RowsAhead::joined(std::move(join)));
    return ahead;
}

// Holds a plain pointer without taking ownership, so the file has to live until the output has
// run. Null means that nothing was written ahead, and process() and writeTextFile() then take the
// normal way. The cast is unchecked: passing another kind of FileWrittenAhead is undefined
// behaviour.
void OutputNode::setWrittenAhead(FileWrittenAhead *file)
{
    // Only this output's own files are handed back to it.
    m_writeAhead = static_cast<WriteAhead *>(file);
}

// Collects what holds for any text file. The byte order mark, the header, appending and the JSON
// types depend on the target or the table, so writeTextFile() and startWriteAhead() set those they
// need afterwards.
WriteOptions OutputNode::writeOptions()
{
    WriteOptions options;
    options.codecName = encoding();
    options.lineEnding = m_options.lineEndings;
    // The title is the path as configured, while the comment below has its placeholders filled in.
    options.title = path();
    options.comment = fileComment(true);
    options.delimiter = Delimiter(delimiter());
    options.customDelimiter = customDelimiterChar();
    options.quoting = m_options.quoting;
    options.htmlEncode = m_options.htmlEncode;
    options.removeEmpty = m_options.removeEmpty;
    options.xmlAboveRoot = m_options.xmlAboveRoot;
    options.xmlRoot = m_options.xmlRoot;
    options.xmlBelowRoot = m_options.xmlBelowRoot;
    options.xmlRow = m_options.xmlRow;
    options.progress = [this](int row, int rowCount) { reportProgress(row, rowCount, 1, 0.0, 1.0); };
    return options;
}

bool OutputNode::shouldWriteBom(const QString &path) const
{
    // JSON in UTF-16 or UTF-32 is known by its mark, whatever the option says.
    const QTextCodec *codec = QTextCodec::codecForName(encoding().toLatin1());
    // The number 106 is the registered MIB number of UTF-8, which JSON readers recognise without a
    // mark. The last condition limits this to encodings that jsonCodecName() leaves unchanged,
    // that is, those the JSON would really be written in.
    const bool marked = outputFileType() == FileType::Json && codec && codec->mibEnum() != 106
                        && jsonCodecName(encoding()) == encoding();
    if (!(m_options.bom || marked) || !isUtfCodec(encoding()))
        return false;
    if (m_options.writeMode != WriteMode::Append)
        return true;
    // When appending, the mark is right at the very start of a file alone; further in it would be
    // a stray character in the data. A missing or empty file therefore gets one, any other does
    // not.
    const QFileInfo info(path);
    return !info.exists() || info.size() == 0;
}

// Must be asked before the target is opened for writing, since the answer in append mode depends
// on what the file holds at that moment. In the other modes the option alone decides.
bool OutputNode::shouldWriteHeader(const QString &path, const QString &sheet) const
{
    if (!m_options.writeHeader)
        return false;
    if (m_options.writeMode != WriteMode::Append || !m_options.writeHeaderFirstAppendOnly)
        return true;
    const QFileInfo info(path);
    // A file of up to 3 bytes counts as empty: a UTF-8 byte order mark takes 3 bytes, so a file
    // that holds nothing else still gets its header.
    if (!info.exists() || info.size() <= 3)
        return true;
    // Text files are asked about without a sheet. They have content at this point, so the header
    // is taken to be there already.
    if (sheet.isEmpty())
        return false;
    Settings *settings = Settings::current();
    // The type is taken from the extension of the existing file, because that file is about to be
    // read. If it is not an Excel type the sheet cannot be examined, and no header is written.
    const FileType type =
        settings ? settings->inputFormatForExtension(nullptr, path, FileType::NoType, false) : FileType::NoType;
    if (!isExcelFileType(type))
        return false;
    // A book may have content while the target sheet is missing or blank, so the size of the file
    // says nothing here; the sheet itself decides.
    return !excelSheetHasColumns(type, path, sheet);
}

