#include "canvas/ActionPane.h"

#include <QLabel>
#include <QVBoxLayout>

ActionPane::ActionPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ActionPane"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *heading = new QLabel(tr("Items"), this);
    layout->addWidget(heading);
    layout->addStretch();
}

void ActionPane::onTransformNodeAddedByUser(const QString &typeName)
{
    Q_UNUSED(typeName)
}
