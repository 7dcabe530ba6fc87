#pragma once

#include <QBrush>
#include <QStyledItemDelegate>

// Draws a horizontal bar behind a cell's text, as long as the fraction (0 to 1) the model gives in
// Qt::UserRole + 1.
class BarDelegate : public QStyledItemDelegate
{
public:
    explicit BarDelegate(QObject *parent = nullptr);

    void setShowBars(bool show) { m_showBars = show; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QBrush m_barBrush;
    bool m_showBars = true;
};
