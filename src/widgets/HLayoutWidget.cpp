/*
 * Lays out its widgets in one row without outer margins; adding a widget also makes it a child of
 * this one.
 */
#include "widgets/HLayoutWidget.h"

#include <QHBoxLayout>

HLayoutWidget::HLayoutWidget(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void HLayoutWidget::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
}
