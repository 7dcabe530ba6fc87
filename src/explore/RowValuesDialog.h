#pragma once

#include "data/Dataset.h"

#include <QDialog>

class QSpinBox;
class QToolButton;
class ValuesTableWidget;

// One row of a table on its side: each column's name with the row's value, stepping through rows.
class RowValuesDialog : public QDialog
{
    Q_OBJECT

public:
    // row is 0-based. The dialog reads its own implicitly shared copy of the table.
    RowValuesDialog(QWidget *parent, const Dataset &dataset, int row, bool showWhitespace = false);
    static void open(QWidget *parent, const Dataset &dataset, int row, bool showWhitespace = false);

    ValuesTableWidget *table() const { return m_tableWidget; }
    QSpinBox *rowSpinBox() const { return m_rowSpinBox; }

protected slots:
    void onRowChanged(int row);
    void onFirstClicked();
    void onUpClicked();
    void onDownClicked();
    void onLastClicked();

private:
    void populate();
    void updateButtons();

    Dataset m_dataset;
    bool m_showWhitespace = false;
    QSpinBox *m_rowSpinBox = nullptr;
    QToolButton *m_firstToolButton = nullptr;
    QToolButton *m_upToolButton = nullptr;
    QToolButton *m_downToolButton = nullptr;
    QToolButton *m_lastToolButton = nullptr;
    ValuesTableWidget *m_tableWidget = nullptr;
};
