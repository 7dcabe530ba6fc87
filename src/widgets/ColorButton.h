#pragma once

#include <QColor>
#include <QLabel>

// A swatch that opens a colour dialog when clicked (or on Space or Return). Cancelling the dialog
// reports the unchanged colour.
class ColorButton : public QLabel
{
    Q_OBJECT

public:
    ColorButton(QWidget *parent, const QColor &color);

    QColor color() const { return m_color; }
    // Emits nothing.
    void setColor(const QColor &color);

signals:
    void clicked();
    void colorChanged(const QColor &color);

public slots:
    void onChangeColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
