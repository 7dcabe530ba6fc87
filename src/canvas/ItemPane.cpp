#include "canvas/ItemPane.h"

#include <QLabel>
#include <QVBoxLayout>

ItemPane::ItemPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ItemPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *hint = new QLabel(tr("Select an item to see its options and data."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();
}

void ItemPane::notifyNodeChanged(Node *node)
{
    Q_UNUSED(node)
}

void ItemPane::refreshNode(Node *node)
{
    Q_UNUSED(node)
}

void ItemPane::updateRunButton()
{
}

QString ItemPane::selectedCellsSummary() const
{
    return QString();
}
