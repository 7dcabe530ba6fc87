#pragma once

#include <QHeaderView>

// The headers of a result table. A style sheet that colours header sections (the dark theme's does)
// hides the colours the model gives them, which mark changed rows and columns; under a style sheet
// these headers lay the model's colour over the section, half transparent, so the mark stays.
class DataHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    DataHeaderView(Qt::Orientation orientation, QWidget *parent);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
