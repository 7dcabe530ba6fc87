#pragma once

#include "graph/IONode.h"
#include "graph/WritesAhead.h"
#include "io/JsonWriter.h"
#include "io/OutputOptions.h"
#include "settings/FileType.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

struct WriteOptions;
class WriteAhead;

// The canvas item that writes the table of its one input to a file, or to one file (or sheet) per
// value of a column. Processing copies the input's table into the item's own, which the data view
// shows, and writes that copy.
class OutputNode : public IONode, public WritesAhead
{
    Q_OBJECT

public:
    // A new output with the defaults of its file type and path.
    OutputNode(FileType fileType, const QString &path, const QString &worksheet, const QString &alias);
    // An output read from a document: options.columnOptionsPending says whether the three column
    // options are still texts waiting for the input's table.
    OutputNode(int id, const QString &comment, const QString &alias, FileType fileType, const QString &path,
               const QString &worksheet, Delimiter delimiter, QChar customDelimiter, const QString &encoding,
               const OutputOptions &options);

    int type() const override { return OutputType; }

    // Takes the saved option defaults of this output's medium, file type and suffix.
    void restoreRememberedOptions();

    // Node
    Node *clone() const override;
    QString defaultName() const override;
    QString displayName() const override;
    void process(bool recursive, bool releaseInputs) override;
    QVariantList properties() const override;
    // The file last written goes with the result.
    void takeResultOf(Node &live) override;
    QString description() const override;
    QString helpTopic() const override;
    void inputsChanged() override;
    void updateColumnReferences(const QHash<int, int> &oldToNewIds) override;
    SummaryRows infoTable(bool brief, bool withOptions) const override;
    SummaryRows optionList() const override;
    QString statusText() const override;
    QColor borderColor(bool raw) const override;
    QColor boxColor(bool raw) const override;
    QColor textColor(bool raw) const override;
    bool isReady() const override;
    // Rows its input wrote ahead into its file count among its rows.
    int rowCount() const override;
    int maxInputs() const override { return 1; }
    int maxOutputs() const override { return 0; }

    // Options.
    const OutputOptions &options() const { return m_options; }
    OutputFilesMode singleOrMulti() const { return m_options.singleOrMulti; }
    void setSingleOrMulti(OutputFilesMode mode) { m_options.singleOrMulti = mode; }
    ColumnId multiFileColumn() const { return m_options.multiFileColumn; }
    void setMultiFileColumn(const ColumnId &column) { m_options.multiFileColumn = column; }
    bool multiFileConfirm() const { return m_options.multiFileConfirm; }
    void setMultiFileConfirm(bool confirm) { m_options.multiFileConfirm = confirm; }
    ExcelFormatsMode excelOutput() const { return m_options.excelOutput; }
    void setExcelOutput(ExcelFormatsMode mode) { m_options.excelOutput = mode; }
    JsonTypesMode jsonTypes() const { return m_options.jsonTypes; }
    void setJsonTypes(JsonTypesMode mode) { m_options.jsonTypes = mode; }
    bool bom() const { return m_options.bom; }
    void setBom(bool bom) { m_options.bom = bom; }
    WriteMode writeMode() const { return m_options.writeMode; }
    void setWriteMode(WriteMode mode) { m_options.writeMode = mode; }
    int overwriteSheet() const { return m_options.overwriteSheet; }
    void setOverwriteSheet(int mode) { m_options.overwriteSheet = mode; }
    QString xmlAboveRoot() const { return m_options.xmlAboveRoot; }
    void setXmlAboveRoot(const QString &text) { m_options.xmlAboveRoot = text; }
    QString xmlRoot() const { return m_options.xmlRoot; }
    void setXmlRoot(const QString &text) { m_options.xmlRoot = text; }
    QString xmlBelowRoot() const { return m_options.xmlBelowRoot; }
    void setXmlBelowRoot(const QString &text) { m_options.xmlBelowRoot = text; }
    QString xmlRow() const { return m_options.xmlRow; }
    void setXmlRow(const QString &text) { m_options.xmlRow = text; }
    bool htmlEncode() const { return m_options.htmlEncode; }
    void setHtmlEncode(bool on) { m_options.htmlEncode = on; }
    bool removeEmpty() const { return m_options.removeEmpty; }
    void setRemoveEmpty(bool on) { m_options.removeEmpty = on; }
    OutputQuoting quoting() const { return m_options.quoting; }
    void setQuoting(OutputQuoting quoting) { m_options.quoting = quoting; }
    LineEnding lineEndings() const { return m_options.lineEndings; }
    void setLineEndings(LineEnding ending) { m_options.lineEndings = ending; }
    bool writeHeader() const { return m_options.writeHeader; }
    bool writeHeaderFirstAppendOnly() const { return m_options.writeHeaderFirstAppendOnly; }
    void setWriteHeader(bool writeHeader, bool firstAppendOnly)
    {
        m_options.writeHeader = writeHeader;
        m_options.writeHeaderFirstAppendOnly = firstAppendOnly;
    }
    // The comment option, or with expand a copy with its placeholders filled in.
    QString fileComment(bool expand = false) const;
    void setFileComment(const QString &comment) { m_options.fileComment = comment; }
    bool excelUseStyleTemplate() const { return m_options.excelUseStyleTemplate; }
    void setExcelUseStyleTemplate(bool on) { m_options.excelUseStyleTemplate = on; }
    QString excelStyleTemplatePath() const { return m_options.excelStyleTemplatePath; }
    void setExcelStyleTemplatePath(const QString &path) { m_options.excelStyleTemplatePath = path; }

    bool encodingApplies() const;
    bool bomApplies() const;

    // Column options (by position in the input's table while bound).
    bool columnOptionsPending() const { return m_options.columnOptionsPending; }
    QString multiFileColumnText() const { return m_options.multiFileColumnText; }
    QString excelFormatsText() const { return m_options.excelFormatsText; }
    QString jsonTypesText() const { return m_options.jsonTypesText; }
    const ExcelFormatTable &excelFormatTable() const { return m_options.excelFormatTable; }
    const JsonTypeTable &jsonTypeTable() const { return m_options.jsonTypeTable; }
    ExcelCellFormat excelFormatForColumn(int column) const;
    JsonValueType jsonTypeForColumn(int column) const;
    QList<ExcelCellFormat> excelColumnFormats() const;
    QList<JsonValueType> jsonColumnTypes() const;
    void setExcelColumnFormats(const QList<ExcelCellFormat> &formats);
    void setJsonColumnTypes(const QList<JsonValueType> &types);
    int multiFileColumnNumber() const;
    // exactNumbers, when given, gets the Number columns that Automatic chose: their values are
    // written as numbers only where a number gives their text back.
    ExcelFormatMap resolvedExcelFormats(DateFormatMap *dateFormats, ColumnSet *exactNumbers = nullptr) const;
    JsonTypeMap resolvedJsonTypes() const;

    // Writing.
    bool write();
    bool writeFile(const QString &path, const QString &sheet, const Dataset &table, const ExcelFormatMap &excelFormats,
                   const DateFormatMap &dateFormats, const JsonTypeMap &jsonTypes, const ColumnSet &exactNumbers = {});
    bool writeTextFile(const QString &path, const Dataset &table, const JsonTypeMap &jsonTypes);
    bool writeExcelFile(const QString &path, const QString &sheet, const Dataset &table,
                        const ExcelFormatMap &excelFormats, const DateFormatMap &dateFormats,
                        const ColumnSet &exactNumbers = {});
    bool writeMultipleFiles();
    // The sheet an Excel output writes: the one named, or the product's name for none.
    static QString excelSheetName(const QString &sheet);
    // The write settings of this output's options, with its progress.
    WriteOptions writeOptions();
    bool shouldWriteBom(const QString &path) const;
    bool shouldWriteHeader(const QString &path, const QString &sheet) const;

    // WritesAhead, in runs after which nobody looks at the tables: where the output writes its
    // table in one piece of delimited UTF-8 to a file named without placeholders, that file is
    // opened for the rows as its input reads them.
    bool canWriteAhead() const override;
    std::unique_ptr<FileWrittenAhead> startWriteAhead(HeaderRule isHeader, std::unique_ptr<RowChain> chain,
                                                      std::unique_ptr<JoinedRows> join) override;
    void setWrittenAhead(FileWrittenAhead *file) override;

    // Placeholders.
    void expandPathVariables(QString &path, QString &sheet) const;
    // The same for the file written: a path that held variables and is still relative once they
    // are expanded counts from the document's folder (a variable may give a whole folder).
    void expandFilePath(QString &path, QString &sheet) const;
    QString batchOutputPath(bool withSheet, bool insertAliases) const;
    // The last file written (attempted), with native separators; with withSheet the sheet follows
    // in square brackets for Excel outputs.
    QString writtenPath(bool withSheet = false) const;

    // Where relative paths of cells and style templates are resolved: the open document's path,
    // empty while it was never saved. Replaceable for tests and for runs without a main window.
    using DocumentPathSource = std::function<QString()>;
    static void setDocumentPathSource(DocumentPathSource source);
    static QString documentPath();

private:
    OutputNode(const OutputNode &other);
    bool checkBlocked(const QString &path);
    FileType outputFileType() const { return FileType(fileType()); }
    void addInfoLine(const QString &line) { addInfo(QStringList{line}); }

    OutputOptions m_options;
    QString m_writtenPath;
    QString m_writtenSheet;
    // The workbooks this write made or replaced: a later sheet of one goes in beside the sheets
    // written before it (a write of many files names several sheets of one book).
    QSet<QString> m_booksWritten;
    WriteAhead *m_writeAhead = nullptr;
    qint64 m_rowsWrittenAhead = 0;
};
