#pragma once

#include "data/RowIndex.h"
#include "widgets/HighlightNotLastItemCombo.h"

#include <QList>

// Chooses how many rows an exploration reads. The last entry always means every row; the others
// stand for evenly spaced samples over the whole table. The chosen position is shared by every
// such combo and kept across runs.
class SamplingComboBox : public HighlightNotLastItemCombo
{
    Q_OBJECT

public:
    explicit SamplingComboBox(QWidget *parent = nullptr);

    // Rebuilds the entries for a table of the given size; emits nothing and stores nothing.
    void setRowCount(int rowCount);
    int rowCount() const { return m_rowCount; }
    // The rows to analyse under the current choice, ascending.
    QList<RowIndex> sampledRows() const;
    // The evenly spaced rows for k of n; every row when k equals n.
    static QList<RowIndex> sampleRows(int rowCount, int sampleSize);

private slots:
    void onSelectionChanged();

private:
    int m_rowCount = 0;
};
