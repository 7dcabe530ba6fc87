#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

class Dataset;

// Two tables side by side, row by row: column 2k shows the first table's column k, 2k+1 the
// second's. Cells that differ (or exist on one side only) are marked. Cells are read on demand,
// so large tables cost nothing until they are scrolled to.
class CompareDatasetsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    CompareDatasetsModel(const Dataset *first, const QString &firstName, const Dataset *second,
                         const QString &secondName, QObject *parent = nullptr);

    // Shows only the rows with at least one differing cell.
    void setDifferencesOnly(bool on);
    int differingRowCount() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell of one side, or a null text where that side has no such cell.
    QString sideCell(int side, int row, int column) const;
    bool differs(int row, int column) const;

private:
    const Dataset *table(int side) const { return side == 0 ? m_first : m_second; }
    int sourceRow(int row) const;

    const Dataset *m_first;
    const Dataset *m_second;
    QString m_names[2];
    int m_rows = 0;
    int m_columns = 0;
    bool m_differencesOnly = false;
    QVector<int> m_differingRows;
};
