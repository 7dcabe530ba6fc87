/*
 * Turns a widget's updates off on construction and back on at destruction, provided this guard
 * switched them off itself.
 */
#include "widgets/UpdateBlocker.h"

#include <QWidget>

UpdateBlocker::UpdateBlocker(QWidget *widget)
    : m_widget(widget)
{
    if (m_widget && m_widget->updatesEnabled()) {
        m_widget->setUpdatesEnabled(false);
        m_disabledHere = true;
    }
}

UpdateBlocker::~UpdateBlocker()
{
    if (m_widget && m_disabledHere)
        m_widget->setUpdatesEnabled(true);
}
