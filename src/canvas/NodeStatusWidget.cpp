#include "canvas/NodeStatusWidget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const NodeStatusIcon iconOrder[] = {StatusIconUpToDate, StatusIconNeedsUpdate, StatusIconWarnings, StatusIconError,
                                    StatusIconEmpty};

} // namespace

NodeStatusWidget::NodeStatusWidget(QWidget *parent)
    : QWidget(parent)
    , m_counts({0, 0, 0, 0, 0})
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (NodeStatusIcon icon : iconOrder) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(statusIconPixmap(icon, 14));
        auto *count = new QLabel(QStringLiteral("0"), this);
        layout->addWidget(iconLabel);
        layout->addWidget(count);
        layout->addSpacing(4);
        m_labels.append(count);
    }
}

void NodeStatusWidget::setCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty)
{
    m_counts = {upToDate, needsUpdate, warnings, errors, empty};
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(QString::number(m_counts[i]));
}

QList<int> NodeStatusWidget::counts() const
{
    return m_counts;
}
