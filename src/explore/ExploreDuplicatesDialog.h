#pragma once

#include "data/Dataset.h"
#include "transforms/row/DedupeProgress.h"

#include <QDialog>
#include <QSet>

class BarDelegate;
class DataTableView;
class MultipleColumnsWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QToolButton;
class ValuesTableWidget;

// Tries the duplicate search with other key columns and matching options before they are kept:
// every input row with its group, closeness and number of duplicates, the duplicate rows
// coloured, and summaries by closeness and by number of duplicates.
class ExploreDuplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    // keyColumns are 1-based; closeness 100 means exact matching.
    ExploreDuplicatesDialog(QWidget *parent, const Dataset &input, const QList<int> &keyColumns, int closeness,
                            bool caseSensitive, bool ignoreSpaces, bool ignorePunctuation);
    ~ExploreDuplicatesDialog() override;

    QList<int> checkedColumns() const; // 1-based
    int matchTypeIndex() const;
    int fuzziness() const;
    bool caseSensitive() const;
    bool ignoreSpaces() const;
    bool ignorePunctuation() const;

    bool isSearching() const { return m_searching; }
    // True while a stop has been asked of a search still under way.
    bool isStopPending() const { return m_progress && m_progress->isStopRequested(); }
    const Dataset &result() const;
    const QSet<int> &duplicateRows() const { return m_duplicateRows; }
    QLabel *infoLabel() const { return m_infoLabel; }
    DataTableView *resultView() const { return m_tableView; }
    ValuesTableWidget *closenessTable() const { return m_percentageTableWidget; }
    ValuesTableWidget *matchesTable() const { return m_matchesTableWidget; }

    static QString timeText(qint64 milliseconds);
    static QString infoText(int nonDupes, int dupes, qint64 milliseconds, bool stopped);
    // The same for the rich-text label: "<0.1" must not read as markup.
    static QString infoHtml(int nonDupes, int dupes, qint64 milliseconds, bool stopped);

    void done(int result) override;

public slots:
    void onRunTip();
    void onColumnsChanged();
    void onCurrentMatchComboChanged();
    void onNextClicked();
    void onPrevClicked();
    void onRun();
    void onStop();
    void onProcessed(double progress, int nonDupesFound, int dupesFound);
    void onPopulateTable();
    void onHideUncheckedChanged();
    void onHideNonDupeRowsChanged();

private:
    void updateRunEnabled();
    void updateNavigationEnabled();

    Dataset m_input; // an implicitly shared copy: the input may be re-imported meanwhile
    bool m_searching = false;
    bool m_closing = false;
    // The running search's progress, which carries its stop request; null between searches.
    DedupeProgress *m_progress = nullptr;
    QSet<int> m_duplicateRows;

    MultipleColumnsWidget *m_columnsListWidget = nullptr;
    QComboBox *m_matchComboBox = nullptr;
    QLabel *m_fuzzyLabel = nullptr;
    QSpinBox *m_fuzzySpinBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QCheckBox *m_ignoreSpacesCheckBox = nullptr;
    QCheckBox *m_ignorePunctuationCheckBox = nullptr;
    QToolButton *m_runToolButton = nullptr;
    QToolButton *m_stopToolButton = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_infoLabel = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    QCheckBox *m_hideUncheckedColsCheckBox = nullptr;
    QCheckBox *m_hideNonDupeRowsCheckBox = nullptr;
    QToolButton *m_nextToolButton = nullptr;
    QToolButton *m_prevToolButton = nullptr;
    Dataset m_result; // the view shows it; replaced by each search
    DataTableView *m_tableView = nullptr;
    ValuesTableWidget *m_percentageTableWidget = nullptr;
    ValuesTableWidget *m_matchesTableWidget = nullptr;
    BarDelegate *m_barDelegate = nullptr;
};
