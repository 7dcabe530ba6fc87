#include "explore/CompareDatasetsModel.h"

#include "data/Dataset.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

CompareDatasetsModel::CompareDatasetsModel(const Dataset *first, const QString &firstName, const Dataset *second,
                                           const QString &secondName, QObject *parent)
    : QAbstractTableModel(parent)
    , m_first(first)
    , m_second(second)
{
    m_names[0] = firstName;
    m_names[1] = secondName;
    m_rows = std::max(first->rowCount(), second->rowCount());
    m_columns = std::max(first->columnCount(), second->columnCount());
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            if (differs(row, column)) {
                m_differingRows.append(row);
                break;
            }
        }
    }
}

void CompareDatasetsModel::setDifferencesOnly(bool on)
{
    if (on == m_differencesOnly)
        return;
    beginResetModel();
    m_differencesOnly = on;
    endResetModel();
}

int CompareDatasetsModel::differingRowCount() const
{
    return m_differingRows.size();
}

int CompareDatasetsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_differencesOnly ? m_differingRows.size() : m_rows;
}

int CompareDatasetsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2 * m_columns;
}

int CompareDatasetsModel::sourceRow(int row) const
{
    return m_differencesOnly ? m_differingRows.value(row, -1) : row;
}

QString CompareDatasetsModel::sideCell(int side, int row, int column) const
{
    const Dataset *data = table(side);
    if (row < 0 || column < 0 || row >= data->rowCount() || column >= data->columnCount())
        return QString();
    return data->cell(RowIndex(row), ColumnIndex(column));
}

bool CompareDatasetsModel::differs(int row, int column) const
{
    const bool inFirst = row < m_first->rowCount() && column < m_first->columnCount();
    const bool inSecond = row < m_second->rowCount() && column < m_second->columnCount();
    if (inFirst != inSecond)
        return true;
    return inFirst && sideCell(0, row, column) != sideCell(1, row, column);
}

QVariant CompareDatasetsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = sourceRow(index.row());
    const int column = index.column() / 2;
    const int side = index.column() % 2;
    if (role == Qt::DisplayRole)
        return sideCell(side, row, column);
    if (role == Qt::BackgroundRole && differs(row, column))
        return QBrush(QColor(255, 210, 210));
    return QVariant();
}

QVariant CompareDatasetsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return sourceRow(section) + 1;
    const int side = section % 2;
    const int column = section / 2;
    const Dataset *data = table(side);
    const QString name = column < data->columnCount() ? data->columnName(ColumnIndex(column)) : QString();
    return QStringLiteral("%1: %2").arg(m_names[side], name);
}
