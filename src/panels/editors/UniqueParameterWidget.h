/*
 * Declares a parameter editor that shows one table row per input column, each row carrying an
 * integer option. Names and options enter the table through setRows, setRowOption changes a single
 * row, and options gives the list back. The editor joins that table to a filter box, two combo
 * boxes, a button and a summary label, and meets the ParameterWidget interface by overriding
 * updateFromParameter, value and isPopupOpen.
 */
#pragma once

#include "panels/editors/ColumnsTableWidget.h"
#include "panels/editors/ParameterWidget.h"

#include <QWidget>

class DelayedFilterEdit;
class QComboBox;
class QLabel;
class QPushButton;

// One row per input column: its name and what the Unique transform does with its values.
class UniqueTableWidget : public ColumnsTableWidget
{
    Q_OBJECT

public:
    explicit UniqueTableWidget(QWidget *parent);

    void setRows(const QStringList &names, const QList<int> &options);
    QList<int> options() const;
    void setRowOption(int row, int function);
    int keepUniqueCount() const;
    void setFilter(const QString &text);
    void applyFilter();

private:
    QString m_filter;
};

// QWidget has to stay the first base, because moc expects the QObject-derived class to come first.
class UniqueParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    UniqueParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    UniqueTableWidget *table() const { return m_table; }
    DelayedFilterEdit *filterEdit() const { return m_filter; }
    QComboBox *modeCombo() const { return m_modeCombo; }
    QComboBox *optionCombo() const { return m_optionCombo; }
    QPushButton *applyButton() const { return m_applyButton; }
    QLabel *summaryLabel() const { return m_summary; }

protected slots:
    void onChanged();
    void onSetClicked();
    void onModeComboChanged();
    void onSelectionChanged();
    void onFilterChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<int> rowsToSet() const;
    void updateApplyButton();
    void updateSummary();

    // The accessors above return these pointers unchecked, so a caller gets null until they are
    // assigned.
    DelayedFilterEdit *m_filter = nullptr;
    UniqueTableWidget *m_table = nullptr;
    QComboBox *m_modeCombo = nullptr;
    QComboBox *m_optionCombo = nullptr;
    QPushButton *m_applyButton = nullptr;
    QLabel *m_summary = nullptr;
};
