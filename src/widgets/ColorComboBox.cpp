/*
 * Fills a combo box with colours, keeping each QColor as the entry's user data, from which the
 * getter and the setter read it back.
 */
#include "widgets/ColorComboBox.h"

#include <QPainter>
#include <QPixmap>

#include "widgets/InterfaceHelpers.h"

namespace {

QPixmap swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    // Leaves a one-pixel black border around the 14 by 14 colour area.
    painter.fillRect(1, 1, 14, 14, color);
    return pixmap;
}

} // namespace

ColorComboBox::ColorComboBox(QWidget *parent, const QList<QPair<QColor, QString>> &colors) : QComboBox(parent)
{
    for (const auto &entry : colors)
        addItem(QIcon(swatch(entry.first)), entry.second, entry.first);
    installWheelFilter(this);
}

QColor ColorComboBox::currentColor() const
{
    if (currentIndex() < 0)
        return QColor();
    return currentData(Qt::UserRole).value<QColor>();
}

void ColorComboBox::setCurrentColor(const QColor &color)
{
    for (int i = 0; i < count(); ++i) {
        // The first match wins. QColor compares the colour model too, so equal shades in RGB and
        // HSV differ.
        if (itemData(i, Qt::UserRole).value<QColor>() == color) {
            setCurrentIndex(i);
            return;
        }
    }
}
