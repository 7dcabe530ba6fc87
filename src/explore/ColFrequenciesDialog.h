#pragma once

#include "data/ColumnSummary.h"
#include "data/Dataset.h"

#include <QDialog>
#include <QHash>

class BarDelegate;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QToolButton;
class SamplingComboBox;
class SingleColumnFilteredWidget;
class ValuesTableWidget;

// Profiles one column: its most (or least) frequent values and the metrics of its values, over
// a sample of the rows or all of them, with drill-down to the rows behind a figure.
class ColFrequenciesDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog reads its own implicitly shared copy of the table, so the caller's may be
    // replaced meanwhile. showWhitespace: cell texts show their invisible characters.
    ColFrequenciesDialog(QWidget *parent, const Dataset &dataset, int column, bool showWhitespace = false);
    ~ColFrequenciesDialog() override;
    static void open(QWidget *parent, const Dataset &dataset, int column, bool showWhitespace = false);

    const ColumnSummary &summary() const { return m_summary; }
    int shownColumn() const;
    ValuesTableWidget *frequencyTable() const { return m_frequencyTable; }
    ValuesTableWidget *metricTable() const { return m_metricTable; }
    SamplingComboBox *samplingCombo() const { return m_sampleCombo; }
    // The rows a double click on the line or metric would open; false when it opens nothing.
    bool frequencyDrilldownRows(int row, QList<RowIndex> *rows) const;
    int metricAt(int row) const { return m_metricMap.value(row, -1); }
    // How many times the column's values were worked out since the dialog opened.
    int summariesWorkedOut() const { return m_summariesWorkedOut; }

protected slots:
    void onColChanged(int col);
    void onSamplingChanged(int index);
    void onShowNumFrequenciesChanged();
    void onShowTopBottomChanged();
    void onFrequenciesPercentageToggled();
    void onIncludeDatesToggled();
    void onIncludeStatsToggled();
    void onShowBarsToggled();
    void onFirstClicked();
    void onPrevClicked();
    void onNextClicked();
    void onLastClicked();
    void onFrequencyTableCellDoubleClicked(int row, int col);
    void onMetricTableCellDoubleClicked(int row, int col);

private:
    void update();
    void fillFrequencies();
    void fillMetrics();
    void setNavigationButtons();

    Dataset m_dataset;
    bool m_showWhitespace = false;
    ColumnSummary m_summary;
    int m_sampledCount = 0;
    int m_summariesWorkedOut = 0;
    QHash<int, int> m_metricMap;
    BarDelegate *m_barDelegate = nullptr;

    SingleColumnFilteredWidget *m_colsComboBox = nullptr;
    QToolButton *m_firstToolButton = nullptr;
    QToolButton *m_prevToolButton = nullptr;
    QToolButton *m_nextToolButton = nullptr;
    QToolButton *m_lastToolButton = nullptr;
    SamplingComboBox *m_sampleCombo = nullptr;
    QSpinBox *m_numFrequenciesSpinBox = nullptr;
    QComboBox *m_topBottomComboBox = nullptr;
    QCheckBox *m_showFrequencyBarsCheckBox = nullptr;
    QCheckBox *m_frequenciesPercentageCheckBox = nullptr;
    QCheckBox *m_includeDatesCheckBox = nullptr;
    QCheckBox *m_includeStatsCheckBox = nullptr;
    ValuesTableWidget *m_frequencyTable = nullptr;
    ValuesTableWidget *m_metricTable = nullptr;
};
