/*
 * Derives the list's preferred height from its rows and draws a message when there are none.
 */
#include "widgets/ReorderListWidget.h"

#include <QScrollBar>

#include "widgets/InterfaceHelpers.h"

ReorderListWidget::ReorderListWidget(QWidget *parent) : QListWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QSize ReorderListWidget::sizeHint() const
{
    QSize hint = QAbstractScrollArea::sizeHint();
    int height = 0;
    if (count() > 0) {
        // Row 0 stands for all rows: 4 rows of 20 pixels give 82, and 1 row gives 22, raised to 50
        // below.
        height = sizeHintForRow(0) * count() + 2;
        if (horizontalScrollBar()->isVisible())
            height += horizontalScrollBar()->height();
    }
    height = qMax(height, 50);
    // The screen limit comes last, so it wins over the minimum.
    hint.setHeight(qMin(height, screenAvailableHeight(this)));
    return hint;
}

void ReorderListWidget::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (count() == 0)
        paintCenteredMessage(viewport(), tr("No columns"), false);
}
