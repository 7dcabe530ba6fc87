#pragma once

#include <QColor>
#include <QComboBox>
#include <QList>
#include <QPair>

// A combo box of named colours, each entry with a swatch.
class ColorComboBox : public QComboBox
{
public:
    ColorComboBox(QWidget *parent, const QList<QPair<QColor, QString>> &colors);

    // Invalid when there is no current entry.
    QColor currentColor() const;
    // Leaves the current entry when no entry holds the colour.
    void setCurrentColor(const QColor &color);
};
