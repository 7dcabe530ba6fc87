/*
 * Draws and measures entries of two lines for the column combo and the column list. The shared
 * base class does the work in paintEntry() and entrySize(), and the two delegates differ only in
 * the arguments they pass: room for a check box when painting, extra width when measuring. The
 * style paints everything except the texts, which are drawn by hand afterwards.
 */
#include "widgets/ColumnComboDelegate.h"

#include <QApplication>
#include <QPainter>

#include "widgets/InterfaceHelpers.h"


void TwoLineEntryDelegate::paintEntry(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index, bool besideCheckBox) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // With the text emptied, the style still paints the background, the selection and a check box,
    // but not the name, which would otherwise appear twice.
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(option.font);
    // The bright colour is used only on a selected entry with the focus; a selected one without it
    // keeps the normal colours.
    const bool selectedWithFocus =
        option.state.testFlag(QStyle::State_Selected) && option.state.testFlag(QStyle::State_HasFocus);
    const QColor nameColor = selectedWithFocus ? paletteBrightTextColor(option.palette) : paletteTextColor(option.palette);
    const QColor sampleColor =
        selectedWithFocus ? paletteBrightTextColor(option.palette) : paletteMidColor(option.palette);

    const int height = option.rect.height();
    int left = 10;
    // An indicator whose right edge is at 15 moves the texts from 10 to 25.
    if (besideCheckBox)
        left += style->subElementRect(QStyle::SE_CheckBoxIndicator, &item, widget).right();
    // In an entry 44 pixels high the name gets the upper 22 and the sample the lower 22. Aligning
    // one to the bottom and the other to the top makes the lines meet in the middle.
    QRect nameRect = option.rect.adjusted(left, 0, 0, -(height / 2));
    QRect sampleRect = option.rect.adjusted(left, height / 2, 0, 0);
    painter->setPen(nameColor);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->setPen(sampleColor);
    painter->drawText(sampleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data(Qt::UserRole).toString());
    painter->restore();
}

QSize TwoLineEntryDelegate::entrySize(const QStyleOptionViewItem &option, const QModelIndex &index,
                                      int extraWidth) const
{
    const QFontMetrics metrics(option.font);
    const int width = qMax(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                           metrics.horizontalAdvance(index.data(Qt::UserRole).toString()));
    // The wider text decides the width. A font 20 pixels high gives 44, two lines and a little
    // air.
    return QSize(width + extraWidth, int(metrics.height() * 2.2));
}

ColumnComboDelegate::ColumnComboDelegate(QObject *parent) : TwoLineEntryDelegate(parent)
{
}

void ColumnComboDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintEntry(painter, option, index, false);
}

QSize ColumnComboDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The 10 makes up for the left inset that paintEntry() puts before the texts.
    return entrySize(option, index, 10);
}

ColumnListViewDelegate::ColumnListViewDelegate(QObject *parent) : TwoLineEntryDelegate(parent)
{
}

void ColumnListViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Rows get their check box from the check state that the list stores in its items.
    paintEntry(painter, option, index, true);
}

QSize ColumnListViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return entrySize(option, index, 0);
}
