#pragma once

#include <QStyledItemDelegate>

class QComboBox;

// Shows the full name of each comparison operator in a combo's drop-down list, whatever short text the
// entry itself holds. The list must hold the operators in code order from 0.
class OperatorComboBoxDelegate : public QStyledItemDelegate
{
public:
    explicit OperatorComboBoxDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Gives the combo the delegate and a drop-down list wide enough for the longest operator name.
void installOperatorDelegate(QComboBox *combo);
