/*
 * Declares the form for choosing how rows are split and its parameter-bound editor. The base form
 * knows only a RowSplitter and a map of column numbers, and reports edits through changed(); the
 * derived editor supplies the columns and commits the result.
 */
#pragma once

#include "data/ColumnId.h"
#include "panels/editors/ParameterWidget.h"
#include "transform/RowSplitter.h"

#include <QHash>
#include <QWidget>

class HighlightEmptyLineEdit;
class NodeColumnComboBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// Where the Split Rows transform cuts each row: before columns whose name matches, every so many
// columns from a start column, or where column names start to repeat.
class SplitRowsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SplitRowsWidget(QWidget *parent);

    // columnNumbers maps ids to 1-based numbers that must match the entries of the start column
    // combo, where entry 0 is none.
    void setValue(const RowSplitter &splitter, const QHash<ColumnId, int> &columnNumbers);
    RowSplitter splitter() const;
    int mode() const;
    int times() const;
    int every() const;
    // Null when the none entry is chosen or the number has no id in m_columnNumbers.
    ColumnId startColumn() const;
    int operatorCode() const;
    QString matchValue() const;
    bool isPopupOpen() const;

    QRadioButton *matchingNameButton() const { return m_matchingColNameRadioButton; }
    QRadioButton *everyNButton() const { return m_everyNColsRadioButton; }
    QRadioButton *automaticButton() const { return m_autoByColNameRadioButton; }
    QComboBox *operatorCombo() const { return m_matchOperationComboBox; }
    HighlightEmptyLineEdit *valueEdit() const { return m_matchValueEdit; }
    QSpinBox *timesSpinBox() const { return m_timesSpinBox; }
    QSpinBox *everySpinBox() const { return m_everySpinBox; }
    NodeColumnComboBox *startColumnCombo() const { return m_startColComboBox; }
    QLabel *startingLabel() const { return m_startingLabel; }

signals:
    // Also emitted by updateAll(), not just for a user's edit.
    void changed();

protected slots:
    void onRadioSelectionChanged();
    void onTimesChanged();
    void onSpacingChanged();
    void onOperatorChanged();

protected:
    void updateEnabledStates();
    void updateAll();
    ColumnId columnIdForNumber(int number) const;

    QWidget *m_form = nullptr;
    QRadioButton *m_matchingColNameRadioButton = nullptr;
    QComboBox *m_matchOperationComboBox = nullptr;
    HighlightEmptyLineEdit *m_matchValueEdit = nullptr;
    QRadioButton *m_everyNColsRadioButton = nullptr;
    // The number of splits, not of resulting rows: 2 splits make up to 3 rows.
    QSpinBox *m_timesSpinBox = nullptr;
    QLabel *m_startingLabel = nullptr;
    NodeColumnComboBox *m_startColComboBox = nullptr;
    QLabel *m_everyLabel = nullptr;
    QSpinBox *m_everySpinBox = nullptr;
    QRadioButton *m_autoByColNameRadioButton = nullptr;
    // The map from the last setValue(); startColumn() reads it, so it has to fit the entries the
    // combo shows.
    QHash<ColumnId, int> m_columnNumbers;
};

// Fills the start column list from the column source and disables the form when the columns cannot
// be edited.
class SplitRowsParameterWidget : public SplitRowsWidget, public ParameterWidget
{
    Q_OBJECT

public:
    SplitRowsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override { return SplitRowsWidget::isPopupOpen(); }
    QVariant value() const override;
};
