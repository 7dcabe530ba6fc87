/*
 * Builds the row in call order: makeOptionRow first, as the other two need its layout, then the
 * combo, then the button, which takes its height from that combo. The row is the parent of both
 * and so owns them.
 */
#include "widgets/OptionRow.h"

#include "widgets/InterfaceHelpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

QHBoxLayout *makeOptionRow(QWidget *row)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    row->setSizePolicy(policy);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QComboBox *addOptionCombo(QWidget *row, QHBoxLayout *layout, const QString &objectName,
                          QSizePolicy::Policy horizontal)
{
    auto *combo = new QComboBox(row);
    combo->setObjectName(objectName);
    // The width hint follows the minimum contents length, so a long entry does not widen the
    // panel.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QSizePolicy policy(horizontal, combo->sizePolicy().verticalPolicy());
    policy.setHorizontalStretch(1);
    combo->setSizePolicy(policy);
    installWheelFilter(combo);
    layout->addWidget(combo);
    return combo;
}

QToolButton *addEditButton(QWidget *row, QHBoxLayout *layout, const QComboBox *beside, const QString &objectName,
                           const QString &toolTip)
{
    auto *button = new QToolButton(row);
    button->setObjectName(objectName);
    button->setText(QString(QChar(0x2026)));
    button->setToolTip(toolTip);
    // A maximum only: the button can be lower than the combo's hint, not taller.
    button->setMaximumHeight(widgetSizeHintHeight(beside));
    layout->addWidget(button);
    return button;
}
