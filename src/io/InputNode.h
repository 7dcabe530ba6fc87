#pragma once

#include "graph/IONode.h"
#include "io/InputSchema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class GraphScene;
class ReadPlan;
class RunPipeline;
class QFileSystemWatcher;
class QTimer;
class ReadRows;
class TextSource;
namespace FixedWidthReader {
struct Options;
struct Result;
} // namespace FixedWidthReader
namespace VCardReader {
struct FileEncoding;
} // namespace VCardReader

// The canvas item through which data enters a graph: it reads one table from a file (delimited
// text, Excel, fixed width, JSON, XML, vCard, plain text) or from pasted clipboard text, shapes it
// (header, meta information, schema, empty columns) and re-imports when its file changes.
class InputNode : public IONode
{
    Q_OBJECT

public:
    enum { Type = 65537 };
    enum Header { HeaderNo = 0, HeaderYes = 1, HeaderAutomatic = 2 };

    // A file input.
    InputNode(int fileType, const QString &path, const QString &worksheet, const QString &alias);
    // A clipboard input holding the pasted text.
    InputNode(int fileType, const QString &text);
    // Every option given (copies and documents).
    InputNode(int medium, int id, int fileType, const QString &comment, const QString &alias, const QString &path,
              const QString &worksheet, int delimiter, QChar customDelimiter, const QString &encoding,
              const QString &clipboardText, bool hasHeader, bool ignoreRepeatedDelim, int quoting,
              int autoFixedWidths, const QList<int> &fixedWidths, bool trim, bool simplify, bool ignoreEmptyRows,
              int ignoredRows, bool ignoreEmptyCols, bool ignoreExcelHiddenCols, bool ignoreExcelHiddenRows,
              int showMeta, const QString &metaText, const QString &metaColName, const InputSchema &schema,
              int longOrWide, bool watching);
    ~InputNode() override;

    // New inputs guess their header when auto run is on; this makes them do so without a main
    // window too (tests, previews).
    static void setAutoRunAtCreation(bool on);
    // The quiet time after a change and the retry interval during a run (tests shorten them).
    static void setReimportDelays(int quietMs, int retryMs);

    void restoreRememberedOptions();

    // The scene's inputs, topmost first.
    static QList<InputNode *> inScene(const GraphScene *scene, bool selectedOnly = false);
    // The scene's inputs whose alias is exactly the text (case-sensitive).
    static QList<InputNode *> withAlias(const GraphScene *scene, const QString &alias);

    // Node
    Node *clone() const override;
    QString defaultName() const override;
    QColor borderColor(bool raw) const override;
    QColor boxColor(bool raw) const override;
    QColor textColor(bool raw) const override;
    bool isReady() const override { return true; }
    // Rows that a test below left out while the table was read count among its rows.
    int rowCount() const override;
    bool hasHeader() const override;
    int maxInputs() const override { return 0; }
    int maxOutputs() const override { return 2147483647; }
    void process(bool recursive, bool releaseInputs) override;
    void readAgain() override;
    void connectToScene(GraphScene *scene) override;
    QVariantList properties() const override;
    // What the last read left goes with the result; a change of the file that was still to be
    // taken up leaves the item needing a run.
    void takeResultOf(Node &live) override;
    QString description() const override;
    QString helpTopic() const override;
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool brief, bool wide) const override;
    SummaryRows optionList() const override;
    QString statusText() const override;
    int type() const override { return Type; }
    void setPathAndSheet(const QString &path, const QString &worksheet) override;

    // Options
    QString clipboardText() const { return m_clipboardText; }
    void setClipboardText(const QString &text);
    int header() const { return m_header; }
    void setHeader(bool on);
    int quoting() const { return m_quoting; }
    void setQuoting(int quoting) { m_quoting = quoting; }
    int autoFixedWidths() const { return m_autoFixedWidths; }
    void setAutoFixedWidths(int mode) { m_autoFixedWidths = mode; }
    QList<int> fixedWidths() const { return m_fixedWidths; }
    void setFixedWidths(const QList<int> &widths);
    QStringList sampleLines() const { return m_sampleLines; }
    bool trimWhitespace() const { return m_trim; }
    void setTrimWhitespace(bool on) { m_trim = on; }
    bool simplifyWhitespace() const { return m_simplify; }
    void setSimplifyWhitespace(bool on) { m_simplify = on; }
    bool ignoreEmptyRows() const { return m_ignoreEmptyRows; }
    void setIgnoreEmptyRows(bool on) { m_ignoreEmptyRows = on; }
    int ignoredRows() const { return m_ignoredRows; }
    void setIgnoredRows(int rows) { m_ignoredRows = rows; }
    bool ignoreEmptyCols() const { return m_ignoreEmptyCols; }
    void setIgnoreEmptyCols(bool on) { m_ignoreEmptyCols = on; }
    bool ignoreExcelHiddenCols() const { return m_ignoreExcelHiddenCols; }
    void setIgnoreExcelHiddenCols(bool on) { m_ignoreExcelHiddenCols = on; }
    bool ignoreExcelHiddenRows() const { return m_ignoreExcelHiddenRows; }
    void setIgnoreExcelHiddenRows(bool on) { m_ignoreExcelHiddenRows = on; }
    bool ignoreRepeatedDelim() const { return m_ignoreRepeatedDelim; }
    void setIgnoreRepeatedDelim(bool on) { m_ignoreRepeatedDelim = on; }
    int showMeta() const { return m_showMeta; }
    QString metaText() const { return m_metaText; }
    QString metaColName() const { return m_metaColName; }
    void setMetaInfo(int placement, const QString &text, const QString &columnName);
    InputSchema schema() const { return m_schema; }
    void setSchema(const InputSchema &schema) { m_schema = schema; }
    int longOrWide() const { return m_longOrWide; }
    void setLongOrWide(int value) { m_longOrWide = value; }
    bool watching() const { return m_watching; }
    void setWatching(bool on);
    void setWatchActive(bool on) override;
    bool isWatchActive() const { return m_watcher != nullptr; }
    // The names of the columns as the last read gave them, before the schema's changes.
    QStringList columnsAsRead() const;

    // Presentation predicates.
    bool usesEncoding() const;
    bool isFixedWidth() const;
    bool isJsonOrXml() const;
    bool hasIgnoredRowsOption() const;

    // Reading steps, public so that panels and tests can drive them.
    bool guessHeader() const;
    // Whether a first row of these values reads as a header, for a table of more than one row.
    static bool looksLikeHeader(const QStringList &first);
    // Header names looked through for repeats after reads, over the process: for tests.
    static qint64 namesCheckedForRepeats();
    void addMetaInfo();
    void checkSchema();
    bool readJson(Dataset &table, const QString &text);
    bool readJsonUtf8(Dataset &table, QByteArray utf8);
    bool readXml(Dataset &table, QString text);
    // The document read straight from its UTF-8 bytes into the table; false, with the table as it
    // was, where the bytes are left to readXml (see XmlReader::readUtf8).
    bool readXmlUtf8(Dataset &table, const QByteArray &utf8);
    // The bytes of a file, read as its encoding says where a value names no character set.
    bool readVCard(Dataset &table, const QByteArray &bytes, const VCardReader::FileEncoding &encoding);
    void readFixedWidthLines(Dataset &table, QStringList lines);

signals:
    void sourceChanged(Node *node);

private slots:
    void onFileChanged();
    void onDelayedImport();

private:
    // Reads the file or the clipboard text into the table, the run's stop able to end the read
    // (its progress reports throw then); false when it did, the table then half made.
    bool readUnlessStopped();
    void readTextFile();
    void readExcel();
    void readClipboard();
    void readDelimited(TextSource &source);
    void readPlainText(TextSource &source);
    void parseDelimited(TextSource &source, QChar delimiter);
    void takeRows(ReadRows &rows, bool delimited);
    // This input's part of the plan of the run under way (see RunPlan); outside a planned run,
    // one made for it alone.
    ReadPlan readPlan(bool releaseInputs) const;
    // Whether the first row read is the header, as the read decides it.
    std::function<bool(const QStringList &)> headerRule() const;
    void loadJson(const QString &text);
    FixedWidthReader::Options fixedWidthOptions() const;
    void takeFixedWidthRows(Dataset &table, FixedWidthReader::Result &result);
    void loadXml(QString text);
    // Text already decoded, or a file's bytes.
    void loadVCard(QString text);
    void loadVCard(const QByteArray &bytes, const VCardReader::FileEncoding &encoding);
    void tooBig(const QString &path);
    // Whether a delimited text of about this many rows and values can be read within the memory limit.
    bool sizeFitsMemoryLimit(qint64 rows, qint64 values) const;
    void startWatching(const QString &path);
    void stopWatching();
    void checkExtension();

    QString m_clipboardText;
    int m_header = HeaderYes;
    bool m_ignoreRepeatedDelim = false;
    int m_quoting = 0;
    int m_autoFixedWidths = 1;
    QList<int> m_fixedWidths;
    QStringList m_sampleLines;
    bool m_trim = true;
    bool m_simplify = true;
    bool m_ignoreEmptyRows = true;
    int m_ignoredRows = 0;
    bool m_ignoreEmptyCols = false;
    bool m_ignoreExcelHiddenCols = false;
    bool m_ignoreExcelHiddenRows = false;
    int m_showMeta = 0;
    QString m_metaText;
    QString m_metaColName = QStringLiteral("Meta Info");
    InputSchema m_schema;
    int m_longOrWide = 0;
    bool m_watching = false;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_reimportTimer = nullptr;
    // The header and the column count the last read left, for columnsAsRead(): the header is
    // shared with the table, and names the header leaves out are made only when asked for. A
    // list of names of its own, made after every read, took a text and a list entry per column
    // not named (every column of a table without a header).
    QStringList m_headerAsRead;
    bool m_hadHeaderAsRead = false;
    int m_columnCountAsRead = 0;
    // Whether the names the last read gave the table are distinct as made: a tree's names (JSON,
    // XML, vCard) are found through an index of them, so none repeats. Their table is then not
    // looked through for repeated names (a hash slot or two per column, 10 MB at a million
    // columns, at the top of the read's peak), unless a column was added to them.
    bool m_namesDistinctAsRead = false;
    // The stream of the read under way (see RunPipeline), which says what the read does for the
    // items below; null outside process.
    RunPipeline *m_pipeline = nullptr;
    // While the table is read again (readAgain): the run hears nothing of it.
    bool m_readingAgain = false;
    // The rows of the last read that the table does not hold: those the test of the transform
    // below left out, and those the stream passed on as they were read (all but the first).
    qint64 m_rowsLeftOut = 0;
    qint64 m_rowsPassedOn = 0;
};
