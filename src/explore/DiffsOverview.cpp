/*
 * Draws a narrow strip that maps the rows of a table view onto its own height. Runs of differing
 * rows are rendered into a cached pixmap, and painting copies that pixmap and lays the outline of
 * the visible rows over it. Scrolling the view therefore just repaints, while a new colour or size
 * rebuilds the pixmap. Mouse input takes the reverse path, from a pixel to a row that the view is
 * told to show.
 */
#include "explore/DiffsOverview.h"

#include "panels/DataTableModel.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <cmath>

DiffsOverview::DiffsOverview(QWidget *parent) : QLabel(parent)
{
    setText(QString());
    setFixedWidth(30);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    if (uiTheme() == UiTheme::Light) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    setToolTip(tr("Difference overview. Click or drag to navigate."));
}

// The view must not be null, since its scroll bar is taken at once. Its model may come later, as
// it is looked up on each use.
void DiffsOverview::setView(QTableView *view)
{
    m_view = view;
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DiffsOverview::onViewScrolled);
}

void DiffsOverview::setColor(const QColor &color)
{
    m_color = color;
    updatePixmap();
    repaint();
}

// Scales rows to pixels by s = (height - 1) / n and merges neighbouring differing rows into one
// rectangle. With height 101 and 200 rows, s is 0.5, so a run of rows 10 to 13 gets top 5 and
// height 2. A run that would round to 0 pixels gets 1.
QList<QRect> DiffsOverview::runRects(const DataTableModel &model, int width, int height)
{
    QList<QRect> rects;
    const int n = model.rowCount();
    if (n == 0)
        return rects;
    const double s = double(height - 1) / double(n);
    auto round = [](double value) { return int(std::floor(value + 0.5)); };
    for (int row = 0; row < n;) {
        if (!model.rowHasDiff(row)) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < n && model.rowHasDiff(row))
            ++row;
        const int count = row - first;
        const int top = round(first * s);
        rects.append(QRect(0, top, width - 1, std::max(1, round(count * s))));
    }
    return rects;
}

void DiffsOverview::updatePixmap()
{
    if (!m_view || !m_view->model())
        return;
    auto *model = qobject_cast<DataTableModel *>(m_view->model());
    if (!model)
        return;
    WaitCursor wait;
    // A pixmap with a zero side is null and cannot be painted on, hence the minimum of 1.
    m_pixmap = QPixmap(std::max(1, width() - 1), std::max(1, height() - 1));
    m_pixmap.fill(palette().color(QPalette::Window));
    QPainter painter(&m_pixmap);
    painter.setPen(m_color);
    painter.setBrush(m_color);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height;
    // the adjustment takes that back.
    for (const QRect &rect : runRects(*model, width(), height()))
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void DiffsOverview::onViewScrolled()
{
    repaint();
}

void DiffsOverview::scrollToPosition(int y)
{
    auto *model = m_view ? qobject_cast<DataTableModel *>(m_view->model()) : nullptr;
    if (!model || height() <= 1)
        return;
    const int rows = model->rowCount();
    if (rows == 0)
        return;
    // A click on the last pixel row or a drag past either end goes to the first or last row.
    int row = int(std::floor(double(y) / double(height() - 1) * rows + 0.5));
    // At height 101 with 200 rows, y 25 gives row 50, while y 100 gives 200 and is brought down to
    // 199.
    row = qBound(0, row, rows - 1);
    m_view->scrollTo(model->cellIndex(row, 0), QAbstractItemView::EnsureVisible);
}

void DiffsOverview::mousePressEvent(QMouseEvent *event)
{
    scrollToPosition(event->pos().y());
}

void DiffsOverview::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        scrollToPosition(event->pos().y());
}

void DiffsOverview::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_pixmap.isNull())
        updatePixmap();
    const QRect r(0, 0, width() - 1, height() - 1);
    const QColor line = uiTheme() == UiTheme::Light ? QColor(Qt::black) : QColor(Qt::white);
    QPainter painter(this);
    if (m_view && m_view->model()) {
        painter.drawPixmap(r.topLeft(), m_pixmap);
        const int rows = m_view->model()->rowCount();
        if (rows > 0 && m_view->viewport()) {
            const double s = double(height() - 1) / double(rows);
            const int t = std::max(0, m_view->rowAt(0));
            // rowAt gives -1 where no row lies, as at the bottom when the rows end above the
            // viewport's edge; the last row then closes the outline.
            int b = m_view->rowAt(m_view->viewport()->height());
            if (b < 0)
                b = rows - 1;
            QPen pen(line, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            auto round = [](double value) { return int(std::floor(value + 0.5)); };
            painter.drawRect(QRect(1, round(t * s), width() - 3 - 1 + 1, std::max(1, round((b - t + 1) * s))));
        }
    }
    QPen frame(line, 0);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

void DiffsOverview::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updatePixmap();
    repaint();
}
