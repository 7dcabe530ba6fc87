#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

class DataTableModel;
class QTableView;

// The strip beside the left table of a comparison: where the differing rows lie in the whole
// comparison, and the part the view shows. A click or a drag scrolls the view there. It reads the
// marks from the view's model and keeps no copy of the data.
class DiffsOverview : public QLabel
{
    Q_OBJECT

public:
    explicit DiffsOverview(QWidget *parent = nullptr);
    void setView(QTableView *view);
    void setColor(const QColor &color);
    void updatePixmap();
    const QPixmap &pixmap() const { return m_pixmap; }
    // The rectangles painted for the runs of differing rows, in strip coordinates.
    static QList<QRect> runRects(const DataTableModel &model, int width, int height);
    void scrollToPosition(int y);

public slots:
    void onViewScrolled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_color;
    QPointer<QTableView> m_view;
    QPixmap m_pixmap;
};
