#pragma once

#include <QStyledItemDelegate>

// What both column delegates share: an entry drawn on two lines, the name (display role) above and,
// in a paler colour, a sample of the column's first values (Qt::UserRole) below.
class TwoLineEntryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // besideCheckBox places the texts right of the entry's check box.
    void paintEntry(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    bool besideCheckBox) const;
    QSize entrySize(const QStyleOptionViewItem &option, const QModelIndex &index, int extraWidth) const;
};

// The two-line entries of the drop-down lists of column combos.
class ColumnComboDelegate : public TwoLineEntryDelegate
{
public:
    explicit ColumnComboDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The two-line entries of a checkable column list.
class ColumnListViewDelegate : public TwoLineEntryDelegate
{
public:
    explicit ColumnListViewDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
