/*
 * Shows how many items are in each of five status groups and turns a click on a group's icon into
 * a request to select those items. The constructor builds one button and one label per group;
 * setCounts then fills, shows or hides them, and counts reads the numbers back from the label
 * texts. Group numbers 0 to 4 tie icons, click handlers, tooltip parts, buttons and labels
 * together, so their order must agree everywhere.
 */
#include "canvas/NodeStatusWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace {

const NodeStatusIcon groupIcons[] = {StatusIconUpToDate, StatusIconNeedsUpdate, StatusIconWarnings, StatusIconError,
                                     StatusIconEmpty};
// Must equal the number of entries in groupIcons, handlers and values, as the loops index those
// arrays up to it without a check.
constexpr int groupCount = 5;

QString groupToolTipPart(int group, int count)
{
    const QString n = QString::number(count);
    switch (group) {
    case 0: return NodeStatusWidget::tr("%1 ok").arg(n);
    case 1: return NodeStatusWidget::tr("%1 %2 update").arg(n, count == 1 ? QStringLiteral("needs") : QStringLiteral("need"));
    case 2: return NodeStatusWidget::tr("%1 %2").arg(n, count == 1 ? QStringLiteral("warning") : QStringLiteral("warnings"));
    case 3: return NodeStatusWidget::tr("%1 %2").arg(n, count == 1 ? QStringLiteral("error") : QStringLiteral("errors"));
    default: return NodeStatusWidget::tr("%1 empty").arg(n);
    }
}

} // namespace

NodeStatusWidget::NodeStatusWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NodeStatusWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(0, 0, 0, 0);
    // Icons take 90% of the font height, cut to whole pixels: a height of 21 gives 18 (from 18.9),
    // in a button of 20 by 20.
    const int s = int(fontMetrics().height() * 0.9);
    using Slot = void (NodeStatusWidget::*)();
    const Slot handlers[] = {&NodeStatusWidget::onUpToDateClicked, &NodeStatusWidget::onNeedsUpdateClicked,
                          &NodeStatusWidget::onWarningClicked, &NodeStatusWidget::onErrorClicked,
                          &NodeStatusWidget::onEmptyClicked};
    for (int group = 0; group < groupCount; ++group) {
        auto *groupLayout = new QHBoxLayout();
        groupLayout->setSpacing(5);
        auto *button = new QPushButton(this);
        button->setFlat(true);
        button->setFixedSize(s + 2, s + 2);
        button->setIcon(QIcon(statusIconPixmap(groupIcons[group], s)));
        button->setIconSize(QSize(s, s));
        connect(button, &QPushButton::clicked, this, handlers[group]);
        auto *label = new QLabel(QStringLiteral("0"), this);
        groupLayout->addWidget(button);
        groupLayout->addWidget(label);
        layout->addLayout(groupLayout);
        m_buttons.append(button);
        m_labels.append(label);
    }
    // Nothing is counted yet; setCounts shows the widget once the sum is above 0.
    hide();
}

void NodeStatusWidget::setCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty)
{
    // The values 3, 1, 0, 0, 0 give the tooltip parts "3 ok" and "1 needs update", and the other
    // three groups stay hidden.
    const int values[] = {upToDate, needsUpdate, warnings, errors, empty};
    QStringList parts;
    int sum = 0;
    for (int group = 0; group < groupCount; ++group) {
        const int count = values[group];
        // counts() parses this text with toInt, so it must stay plain digits: a grouped "1,234"
        // would be read back as 0.
        m_labels[group]->setText(QStringLiteral("%1").arg(count));
        m_buttons[group]->setVisible(count > 0);
        m_labels[group]->setVisible(count > 0);
        if (count > 0)
            parts.append(groupToolTipPart(group, count));
        sum += count;
    }
    setToolTip(tr("Item status: %1.\nClick an icon to select and zoom to items with that status.")
                   .arg(parts.join(QStringLiteral(", "))));
    setVisible(sum > 0);
}

void NodeStatusWidget::clear()
{
    setCounts(0, 0, 0, 0, 0);
}

QList<int> NodeStatusWidget::counts() const
{
    QList<int> result;
    for (const QLabel *label : m_labels)
        result.append(label->text().toInt());
    return result;
}

void NodeStatusWidget::onUpToDateClicked()
{
    emit selectIconsOfType(StatusIconUpToDate);
}

void NodeStatusWidget::onNeedsUpdateClicked()
{
    emit selectIconsOfType(StatusIconNeedsUpdate);
}

void NodeStatusWidget::onWarningClicked()
{
    emit selectIconsOfType(StatusIconWarnings);
}

void NodeStatusWidget::onErrorClicked()
{
    emit selectIconsOfType(StatusIconError);
}

void NodeStatusWidget::onEmptyClicked()
{
    emit selectIconsOfType(StatusIconEmpty);
}
