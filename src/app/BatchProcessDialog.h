#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

class BatchPathCell;
class BatchRun;
class BatchSettings;
class CancelToken;
class GraphScene;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;
class TableWidget;

// File > Batch Process: a table with one column per input, output and chart alias and one row per
// set of files. Process hands the rows to a BatchRun (document/), which runs the document over
// them, and shows its lines and each row's progress.
class BatchProcessDialog : public QDialog
{
    Q_OBJECT

public:
    BatchProcessDialog(QWidget *parent, GraphScene *scene, BatchSettings *batchSettings, const QString &documentPath);
    ~BatchProcessDialog() override;

    // Writes the table and the log options back into the batch settings.
    void saveSettings();
    void setPathCell(int row, int column, const QString &path, int mode);
    void setMultipleFilesCell(int row, int column);
    void updateHeader();

    TableWidget *table() const { return m_tableWidget; }
    QStringList columnAliases() const { return m_columnAliases; }
    BatchPathCell *pathCell(int row, int column) const;
    QPlainTextEdit *resultsPane() const { return m_logTextEdit; }
    QPushButton *processButton() const { return m_processButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QPushButton *addButton() const { return m_addButton; }
    QCheckBox *logCheckBox() const { return m_logCheckBox; }
    QLineEdit *logLineEdit() const { return m_logLineEdit; }
    // The results pane as plain text lines.
    QStringList resultLines() const;
    // Called with the row and its percentage each time a run of the row ends (tests, screenshots).
    void setProgressObserver(std::function<void(int row, int percent)> observer) { m_progressObserver = std::move(observer); }
    // Called before each run starts, with its number from 1 (tests).
    void setRunObserver(std::function<void(int run)> observer) { m_runObserver = std::move(observer); }

public slots:
    void onAddRow();
    void onRemoveRows();
    void onClear();
    void onUpdateButtons();
    void onProcess();
    void onStop();
    void onHelpRequested();
    void onPathModified();
    void onEnableLogging(bool on);
    void onEditLogFile();
    void onBrowseLogFile();
    void onModeChangeLogFile();
    void onTipsToggled(bool on);
    void onSetSplitterDefaultLayout();

private:
    void buildForm();
    void fillTable();
    void markModified();
    // One line of the results pane, in red for an error.
    void appendLog(const QString &line, bool isError);
    void showProgress(int row, int percent);

    GraphScene *m_scene = nullptr;
    BatchRun *m_run = nullptr;
    BatchSettings *m_batchSettings = nullptr;
    QString m_documentPath;
    QStringList m_columnAliases;
    // The stop request of the batch under way; null between batches.
    CancelToken *m_stop = nullptr;
    QMap<int, QProgressBar *> m_rowProgress;
    std::function<void(int, int)> m_progressObserver;
    std::function<void(int)> m_runObserver;

    QLabel *m_helpLabel = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QCheckBox *m_clearAppendCheckBox = nullptr;
    QCheckBox *m_tipsCheckBox = nullptr;
    QSplitter *m_splitter = nullptr;
    TableWidget *m_tableWidget = nullptr;
    QPushButton *m_processButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QCheckBox *m_soundCheckBox = nullptr;
    QPlainTextEdit *m_logTextEdit = nullptr;
    QCheckBox *m_verboseCheckBox = nullptr;
    QCheckBox *m_logCheckBox = nullptr;
    QLineEdit *m_logLineEdit = nullptr;
    QToolButton *m_logBrowseButton = nullptr;
    QComboBox *m_logModeComboBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
