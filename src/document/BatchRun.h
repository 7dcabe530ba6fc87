#pragma once

#include "data/CancelToken.h"
#include "settings/IoOptions.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class ChartNode;
class GraphScene;
class InputNode;
class Node;
class OutputNode;
class QTextStream;

// The runs of a document over sets of files (File > Batch Process), with or without a window. The
// inputs, outputs and charts that take part are those with an alias that reach a written file;
// the batch table gives, row by row, the files of each alias. Every combination of a row's input
// files runs on a copy of the scene with those paths set, so the document itself never changes.
// Each line of the results goes out as lineLogged and, while a log file is open, into it; the
// counts of the runs end the results and stay in tallies().
class BatchRun : public QObject
{
    Q_OBJECT

public:
    // One row of the batch table: the text of each alias's cell as typed, an input's with any sheet
    // names in square brackets ("book.xlsx[Sheet1, Data*]"). An alias without a cell (an output
    // writing multiple files) is absent.
    using Row = QMap<QString, QString>;

    struct Options
    {
        // Removes the files of append outputs once, before their first append.
        bool clearAppend = false;
        // Logs each item's information lines too.
        bool verbose = false;
        // The log file, variables ({datetime}, ...) unexpanded; empty for none.
        QString logPath;
        // Appends to an existing log file rather than overwriting it.
        bool appendToLog = false;
    };

    // What the runs read and wrote, counted when they end: only items that ended up to date count.
    struct Tallies
    {
        int runs = 0;
        int errors = 0;
        int reads = 0;
        int singleWrites = 0;
        int multiWrites = 0;
        int chartWrites = 0;
        QMap<QString, int> readsByAlias;
        QMap<QString, int> singleWritesByAlias;
        QMap<QString, int> multiWritesByAlias;
        QMap<QString, int> chartWritesByAlias;
        // Overwrite outputs' written paths, with how many runs wrote each.
        QMap<QString, int> overwrites;
        bool stopped = false;
    };

    // Collects the items of the scene that take part; the scene must outlive the run.
    BatchRun(GraphScene *scene, const QString &documentPath, QObject *parent = nullptr);
    ~BatchRun() override;

    // The first reason why the scene cannot run in batch; empty when it can.
    static QString problem(const GraphScene *scene);
    // One entry per alias for each run: the first alias varies slowest, the last fastest.
    static QList<QStringList> combinations(const QMap<QString, QStringList> &filesByAlias);
    // The comma-separated sheet names between the square brackets of a cell's text, each trimmed.
    static QStringList sheetNames(const QString &cellText);

    // The items that take part, in the scene's order, and their aliases, sorted.
    const QList<InputNode *> &inputs() const { return m_inputs; }
    const QList<OutputNode *> &outputs() const { return m_outputs; }
    const QList<ChartNode *> &charts() const { return m_charts; }
    const QStringList &inputAliases() const { return m_inputAliases; }
    const QStringList &outputAliases() const { return m_outputAliases; }
    const QStringList &chartAliases() const { return m_chartAliases; }
    // Whether each input alias reads workbooks.
    const QMap<QString, bool> &inputIsExcel() const { return m_inputIsExcel; }
    // The write mode of an output's or chart's alias (a chart always overwrites).
    WriteMode writeMode(const QString &alias) const { return m_writeModes.value(alias); }
    bool hasAppendOutput() const;
    // Why items with an alias take no part, one line each.
    const QStringList &ignoredItems() const { return m_ignored; }

    // Runs every row, the rows in order and a row's combinations in name order. Stop asked for
    // (cancelled) ends the batch before its next run; the run in progress ends first.
    const Tallies &run(const QList<Row> &rows, const Options &options, const CancelToken &stop);
    const Tallies &tallies() const { return m_tallies; }

signals:
    // A line of the results; errors are told in red and marked "** ... **" in the log file.
    void lineLogged(const QString &line, bool isError);
    // The row (from 0) is about to be read.
    void rowStarting(int row);
    // A run is about to start, numbered from 1.
    void runStarting(int run);
    // A run of the row (from 0) ended, with the part of the row's runs done, in percent.
    void rowProgressed(int row, int percent);

private:
    void collectItems();
    void log(const QString &line, bool isError);
    void logItem(Node *node);
    // The input entries of one cell: files (wildcards expanded) and, for Excel, sheets.
    QStringList inputEntries(const InputNode *input, const QString &cellText);
    void runRow(int row, const Row &cells, const QList<QStringList> &combinations, const QStringList &aliases,
                const CancelToken &stop);
    void logSummary(qint64 elapsed);

    GraphScene *m_scene;
    QString m_documentPath;
    QList<InputNode *> m_inputs;
    QList<OutputNode *> m_outputs;
    QList<ChartNode *> m_charts;
    QStringList m_inputAliases;
    QStringList m_outputAliases;
    QStringList m_chartAliases;
    QMap<QString, bool> m_inputIsExcel;
    QHash<QString, WriteMode> m_writeModes;
    QStringList m_ignored;

    Options m_options;
    Tallies m_tallies;
    QStringList m_clearedAppendFiles;
    QTextStream *m_logStream = nullptr;
};
