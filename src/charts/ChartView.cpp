// ChartView: one chart of a chart item: configure builds its series and axes from the item's
// options and table, then the theme, legend, axis options and line styling; the Y range shared by
// facets, the text over a chart with nothing to show, and drawing into a file with fixed fonts.
#include "charts/ChartView.h"

#include "settings/AppContext.h"
#include "charts/ChartNode.h"
#include "data/TableAccess.h"

#include <QCoreApplication>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <limits>

// Keeps one Qt chart in step with its chart item and draws it on screen or into a file. configure
// starts from an empty chart, builds the series and then decorates them; its steps depend on that
// order, because the legend counts markers, the axis options need finished axes, and the theme
// would overwrite pens and fonts set before it. The Y functions work on the axis that configure
// left and do nothing while there is none. Both drawing paths end with the text of
// placeholderText, which is empty when the chart can stand alone. m_lineOwner keeps the lines of
// area series and must outlive those series.
QT_CHARTS_USE_NAMESPACE

namespace {

bool isCustom(AutoCustomChoice option)
{
    return option == AutoCustomChoice::Custom;
}

// Letters outside the list draw as Automatic.
NumberFormatLetter drawnLetter(NumberFormatLetter letter)
{
    // The range is tested on the number, since an enum read from elsewhere can hold a value that
    // has no name.
    const int value = int(letter);
    return value >= 1 && value <= 6 ? letter : NumberFormatLetter::Automatic;
}

// Precision as the panel offers it: larger ones would make every label a huge text.
int drawnPrecision(int precision)
{
    return std::clamp(precision, 1, 10);
}

QString whole32Format()
{
    return axisLabelFormat(NumberFormatLetter::i, 2);
}

// True for -3.0, false for 2.5 and for 3e9. The limits must be tested before the conversion,
// because converting a double outside the range of int is undefined.
bool equalsItsFloorAsInt(double value)
{
    if (!std::isfinite(value))
        return false;
    const double floored = std::floor(value);
    // Beyond 32 bits the conversion is not a number of that width at all.
    if (floored < double(std::numeric_limits<int>::min()) || floored > double(std::numeric_limits<int>::max()))
        return false;
    return value == double(int(floored));
}

QString gFormat(double value)
{
    return QString::number(value, 'g', 6);
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Nice numbers widen the range to round ticks. Near the ends of the doubles their arithmetic
// overflows and yields a range that no longer holds the data; the axis then keeps its own.
void applyNiceNumbers(QValueAxis *axis)
{
    const double min = axis->min();
    const double max = axis->max();
    const int ticks = axis->tickCount();
    // Two finite ends can still be too far apart: from -1e308 to 1e308 the difference overflows to
    // infinity.
    if (!std::isfinite(max - min))
        return;
    axis->applyNiceNumbers();
    const double niceMin = axis->min();
    const double niceMax = axis->max();
    if (!std::isfinite(niceMin) || !std::isfinite(niceMax) || niceMin > min || niceMax < max) {
        axis->setRange(min, max);
        // Nice numbers change the tick count along with the range, so both have to be put back.
        axis->setTickCount(ticks);
    }
}

// Value and logarithmic axes share no setter for a numeric range in their base class, hence the
// two casts. Other axes, such as one of categories, are left as they are.
void setAxisRange(QAbstractAxis *axis, double min, double max)
{
    if (auto *value = qobject_cast<QValueAxis *>(axis))
        value->setRange(min, max);
    else if (auto *log = qobject_cast<QLogValueAxis *>(axis))
        log->setRange(min, max);
}

// The text over a chart that has nothing to show: centred, word-wrapped, inside the rectangle less
// a tenth of its size on each side.
void paintCenteredText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(Qt::darkGray));
    // A rectangle 200 wide loses 20 on each side, which leaves 160 for the text.
    const QRect textRect = rect.adjusted(int(0.1 * rect.width()), int(0.1 * rect.height()), -int(0.1 * rect.width()),
                                         -int(0.1 * rect.height()));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

// Texts of a chart drawn into a file. Sizes are in pixels and hinting and subpixel smoothing are
// fixed, so that neither the screen's resolution, the desktop's font settings nor the interface
// font change the file.
QFont fileFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

// About 10 points on a screen of 96 dots per inch; the text over an empty chart is larger.
const int fileTextPixels = 13;
const int filePlaceholderPixels = 16;

} // namespace

bool isLogScale(AxisScale scale)
{
    return scale == AxisScale::LogE || scale == AxisScale::Log10 || scale == AxisScale::Log2;
}

// The view is made with its chart: a view made without one makes a default chart, which a later
// chart would replace without deleting.
ChartView::ChartView(QWidget *parent, ChartNode *node, bool forFile)
    : QChartView(new QChart, parent)
    , m_node(node)
    , m_forFile(forFile)
    , m_chart(chart())
    , m_lineOwner(new QObject(this))
{
    setRenderHint(QPainter::Antialiasing);
    // A scatter series is one item per point, all moved at every change of range or size; an
    // index of their places costs more to keep up than it saves.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_chart->setDropShadowEnabled(false);
    m_chart->setLocalizeNumbers(true);
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setTheme(QChart::ChartThemeLight);
}

ChartView::~ChartView()
{
    // The series go while the lines they may point at still exist: m_lineOwner is a child of the
    // view and is deleted later, by the base destructor.
    m_chart->removeAllSeries();
    delete m_chart;
}

void ChartView::removeSeriesAndAxes()
{
    m_chart->removeAllSeries();
    // Area series leave the lines they span between; they are kept apart so that no area is
    // left pointing at a line of an area already deleted.
    delete m_lineOwner;
    m_lineOwner = new QObject(this);
    // Removing an axis only hands it back; every rebuild would otherwise keep the old ones.
    const QList<QAbstractAxis *> axes = m_chart->axes();
    for (QAbstractAxis *axis : axes) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    // Has to come last, when the removed series and axes have already posted the deletion of their
    // items.
    deleteRemovedItems();
}

// The chart hands the drawing items of removed series and axes to the event loop for deletion.
// Runs rebuild charts without returning to it (a console or batch run never does), so the old
// items would pile up in the view's scene, each rebuild slower than the last. They are deleted
// here; only the items of this view's own scene are looked at.
void ChartView::deleteRemovedItems()
{
    // Guarded pointers, because deleting one item also deletes its children, which may stand later
    // in the same list.
    QList<QPointer<QObject>> objects;
    const QList<QGraphicsItem *> items = scene()->items();
    for (QGraphicsItem *item : items) {
        QGraphicsObject *object = item->toGraphicsObject();
        if (object && object != m_chart)
            objects.append(object);
    }
    for (const QPointer<QObject> &object : qAsConst(objects)) {
        // Delivers deferred deletions alone and for this object alone; an item with none pending
        // stays.
        if (object)
            QCoreApplication::sendPostedEvents(object, QEvent::DeferredDelete);
    }
}

void ChartView::clear()
{
    m_chart->setTitle(QString());
    removeSeriesAndAxes();
}

// A negative facet takes all Y columns. The facet is matched against the position in the full
// list, before columns beyond the table are dropped, so its number keeps meaning the same column.
// With columns at 2 and 7 and a table of 5 columns, facet 0 gives the first and facet 1 gives
// nothing.
QList<ColumnIndex> ChartView::buildColumns(int facet) const
{
    const int columnCount = m_node->dataset().columnCount();
    QList<ColumnIndex> columns;
    const QList<ColumnIndex> found = m_node->yColumnIndexes();
    for (int i = 0; i < found.size(); ++i) {
        if (facet >= 0 && i != facet)
            continue;
        // The item's table can lag behind its input's (an image asked for before a new run).
        if (found.at(i).value() < columnCount)
            columns.append(found.at(i));
    }
    return columns;
}

ColumnIndex ChartView::xColumn() const
{
    // Same check as in buildColumns: the position comes from the input's table, while the cells
    // are read from the item's own.
    const ColumnIndex x = m_node->xColumnIndex();
    return x.isValid() && x.value() < m_node->dataset().columnCount() ? x : ColumnIndex();
}

QString ChartView::columnName(ColumnIndex column) const
{
    return m_node->dataset().columnName(column);
}

void ChartView::configure(int facet)
{
    m_chart->setTitle(QString());
    removeSeriesAndAxes();
    m_chart->setLocale(QLocale());

    // Without a type, an X column and at least one Y column there is nothing to build. The chart
    // is hidden, and paintForFile then draws just the placeholder text.
    if (m_node->chartType() == ChartType::None || !xColumn().isValid() || buildColumns(facet).isEmpty()) {
        m_chart->setVisible(false);
        viewport()->update();
        return;
    }

    switch (m_node->chartType()) {
    case ChartType::Scatter: buildScatterSeries(facet); break;
    case ChartType::Line:
    case ChartType::SmoothLine: buildLineSeries(facet); break;
    case ChartType::Area: buildAreaSeries(facet); break;
    case ChartType::VerticalBar:
    case ChartType::HorizontalBar: buildBarSeries(facet); break;
    case ChartType::Pie:
    case ChartType::Donut: buildPieSeries(facet); break;
    case ChartType::None: break;
    }

    // Setting a theme overwrites the look of series and axes, so it follows the building of the
    // series and precedes the styling of lines and fonts.
    applyTheme();
    // The chart reads its title as HTML; unescaped, a column named a<b could lose part of its
    // name.
    m_chart->setTitle(escaped(m_node->chartTitle(facet)));
    applyLegend();
    applyAxisOptions(xAxis(), m_node->xAxisSettings(), m_node->xAxisTitle(), QStringLiteral("X"), false);
    applyAxisOptions(yAxis(), m_node->yAxisSettings(), m_node->yAxisTitle(facet), QStringLiteral("Y"), true);
    applyLineStyling();
    if (m_forFile)
        applyFileFonts();
    m_chart->setDropShadowEnabled(false);
    m_chart->setVisible(true);
    viewport()->update();
}

void ChartView::applyFileFonts()
{
    // The theme gives every text the interface font; a file has its own.
    const QFont text = fileFont(fileTextPixels, false);
    m_chart->setTitleFont(text);
    if (QLegend *legend = m_chart->legend())
        legend->setFont(text);
    const QList<QAbstractAxis *> axes = m_chart->axes();
    for (QAbstractAxis *axis : axes) {
        axis->setLabelsFont(text);
        axis->setTitleFont(fileFont(fileTextPixels, true));
    }
    const QList<QAbstractSeries *> series = m_chart->series();
    // Each kind of series keeps its label font in a different place. Line, smooth line and scatter
    // series share the QXYSeries branch; an area series is not one of them and needs its own.
    for (QAbstractSeries *one : series) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(one)) {
            for (QBarSet *set : bars->barSets())
                set->setLabelFont(text);
        } else if (auto *pie = qobject_cast<QPieSeries *>(one)) {
            for (QPieSlice *slice : pie->slices())
                slice->setLabelFont(text);
        } else if (auto *xy = qobject_cast<QXYSeries *>(one)) {
            xy->setPointLabelsFont(text);
        } else if (auto *area = qobject_cast<QAreaSeries *>(one)) {
            area->setPointLabelsFont(text);
        }
    }
}

// The chart takes the size of the target first, since the layout that follows is computed for that
// size. Rendering before the layout has run would show titles, legend and axes at their old
// places.
void ChartView::paintForFile(QPainter *painter, const QRectF &target)
{
    m_chart->resize(target.size());
    // The chart lays out its title, legend and axes on a posted request, which a chart drawn
    // without the event loop never sees.
    QCoreApplication::sendPostedEvents(m_chart, QEvent::LayoutRequest);
    if (QGraphicsLayout *layout = m_chart->layout())
        layout->activate();
    // The source rectangle starts at the chart's place in the scene and has the target's size, so
    // the picture is copied at a scale of 1.
    if (m_chart->isVisible())
        scene()->render(painter, target, QRectF(m_chart->pos(), target.size()), Qt::IgnoreAspectRatio);
    // Comes after the chart so that the text lies on top of it; an empty text draws nothing.
    paintCenteredText(*painter, target.toRect(), placeholderText(), fileFont(filePlaceholderPixels, false));
}

void ChartView::applyTheme()
{
    // A theme value that matches no case draws as Light.
    QChart::ChartTheme theme = QChart::ChartThemeLight;
    switch (m_node->theme()) {
    case ChartTheme::Light: theme = QChart::ChartThemeLight; break;
    case ChartTheme::NaturalColorSystem: theme = QChart::ChartThemeBlueNcs; break;
    case ChartTheme::IceBlue: theme = QChart::ChartThemeBlueIcy; break;
    case ChartTheme::DarkBlue: theme = QChart::ChartThemeBlueCerulean; break;
    case ChartTheme::Green: theme = QChart::ChartThemeQt; break;
    case ChartTheme::Brown: theme = QChart::ChartThemeBrownSand; break;
    case ChartTheme::Dark: theme = QChart::ChartThemeDark; break;
    }
    m_chart->setTheme(theme);
}

void ChartView::applyLegend()
{
    QLegend *legend = m_chart->legend();
    if (!legend)
        return;
    legend->setShowToolTips(true);
    auto showAt = [legend](Qt::Alignment alignment) {
        legend->setAlignment(alignment);
        legend->show();
    };
    switch (m_node->legendPosition()) {
    case ChartLegendPosition::Bottom: showAt(Qt::AlignBottom); return;
    case ChartLegendPosition::Left: showAt(Qt::AlignLeft); return;
    case ChartLegendPosition::Top: showAt(Qt::AlignTop); return;
    case ChartLegendPosition::Right: showAt(Qt::AlignRight); return;
    case ChartLegendPosition::Hidden: legend->hide(); return;
    case ChartLegendPosition::Automatic: break;
    }
    // Automatic goes by the number of markers, so the series must be in the chart by now. One
    // marker or none hides the legend, 2 to 5 put it at the bottom, and 6 or more on the left,
    // where they stand below one another.
    const int markers = legend->markers().size();
    if (markers <= 1)
        legend->hide();
    else
        showAt(markers > 5 ? Qt::AlignLeft : Qt::AlignBottom);
}

// Visibility, grid, title and labels apply to every kind of axis; ranges and number formats only
// to value and logarithmic ones. A null axis is accepted, as xAxis and yAxis return one for a
// chart without axes.
void ChartView::applyAxisOptions(QAbstractAxis *axis, const ChartAxisSettings &options, const QString &title,
                                 const QString &axisName, bool isY)
{
    if (!axis)
        return;
    if (options.showAxis)
        axis->show();
    else
        axis->hide();
    axis->setGridLineVisible(options.showGrid);
    axis->setTitleText(escaped(title));
    axis->setTitleVisible(!title.isEmpty());
    axis->setLabelsVisible(options.showLabels);
    axis->setLabelsAngle(options.labelAngle);

    auto *valueAxis = qobject_cast<QValueAxis *>(axis);
    auto *logAxis = qobject_cast<QLogValueAxis *>(axis);
    if (!valueAxis && !logAxis)
        return;

    // An end that is no number counts as Automatic; a range too wide to compute with is not
    // applied at all, since nothing could be drawn of it.
    bool minCustom = isCustom(options.minOption) && std::isfinite(options.minValue);
    bool maxCustom = isCustom(options.maxOption) && std::isfinite(options.maxValue);
    if (minCustom || maxCustom) {
        // An end left automatic takes part with the value the axis has now. A custom minimum of
        // -1e308 against a current maximum of 1e308 overflows, and then both custom ends are given
        // up.
        const double lo = minCustom ? options.minValue : (valueAxis ? valueAxis->min() : logAxis->min());
        const double hi = maxCustom ? options.maxValue : (valueAxis ? valueAxis->max() : logAxis->max());
        if (!std::isfinite(hi - lo)) {
            m_node->addWarning(QStringLiteral("%1 axis range %2 to %3 is too wide to be drawn")
                                   .arg(axisName, gFormat(lo), gFormat(hi)));
            minCustom = false;
            maxCustom = false;
        }
    }
    const NumberFormatLetter letter = drawnLetter(options.labelFormat);
    const QString customFormat = letter == NumberFormatLetter::Automatic
        ? QString()
        : axisLabelFormat(letter, drawnPrecision(options.labelPrecision));

    if (valueAxis) {
        if (minCustom)
            valueAxis->setMin(options.minValue);
        if (maxCustom)
            valueAxis->setMax(options.maxValue);
        // Y values that are all zero give a range from 0 to 0, which has no height to draw in. It
        // is widened before the nice numbers, so that they work on a real range.
        if (isY && !minCustom && !maxCustom && valueAxis->min() == 0 && valueAxis->max() == 0)
            valueAxis->setRange(-0.5, 0.5);
        // Follows the custom ends and may move them outwards to round values; the checks of ticks
        // below must see the result.
        if (options.niceValues)
            applyNiceNumbers(valueAxis);
        // Compares the options, not the axis: its setters move the other end along to keep the
        // range valid, so a minimum of 10 with a maximum of 5 no longer shows there as reversed.
        if (minCustom && maxCustom && options.minValue >= options.maxValue)
            m_node->addWarning(QStringLiteral("%1 axis minimum (%2) should be < %1 axis maximum (%3)")
                                   .arg(axisName, gFormat(options.minValue), gFormat(options.maxValue)));
        if (letter != NumberFormatLetter::Automatic) {
            valueAxis->setLabelFormat(customFormat);
            // The chosen format is kept even when it does not suit the ticks. A range from 0 to 10
            // with 5 ticks has steps of 2.5, so whole-number labels would be wrong there and a
            // warning is given.
            if (letter == NumberFormatLetter::i && !ticksAreWhole(valueAxis))
                m_node->addWarning(QStringLiteral("Label format '%1' may truncate %2 axis values.")
                                       .arg(numberFormatLetterName(letter), axisName));
        } else if (ticksAreWhole(valueAxis)) {
            valueAxis->setLabelFormat(whole32Format());
        } else if (isY) {
            valueAxis->setLabelFormat(QString());
        }
        return;
    }

    // Logarithms exist only for numbers above 0, so a custom end at or below it gets a warning.
    // Nice numbers and the check for whole ticks have no part here, as the value axis branch has
    // already returned.
    if (minCustom) {
        logAxis->setMin(options.minValue);
        if (options.minValue <= 0)
            m_node->addWarning(QStringLiteral("%1 axis minimum should be > 0 for a logarithmic scale").arg(axisName));
    }
    if (maxCustom) {
        logAxis->setMax(options.maxValue);
        if (options.maxValue <= 0)
            m_node->addWarning(QStringLiteral("%1 axis maximum should be > 0 for a logarithmic scale").arg(axisName));
    }
    if (minCustom && maxCustom && options.minValue >= options.maxValue) {
        const QString text = isY ? QStringLiteral("%1 axis minimum (%2) should be < %1 axis maximum (%3)")
                                 : QStringLiteral("%1 axis minimum (%2) should < %1 axis maximum (%3)");
        m_node->addWarning(text.arg(axisName, gFormat(options.minValue), gFormat(options.maxValue)));
    }
    // Automatic leaves the axis its own format, since customFormat is empty in that case.
    if (letter != NumberFormatLetter::Automatic)
        logAxis->setLabelFormat(customFormat);
}

void ChartView::applyLineStyling()
{
    const ChartType type = m_node->chartType();
    if (type != ChartType::Line && type != ChartType::SmoothLine && type != ChartType::Area)
        return;
    const double width = m_node->lineThickness();
    // Opacity is a percentage: 40 becomes an alpha of 0.4, and 130 is held at 1.
    const double alpha = std::clamp(m_node->opacity(), 0, 100) / 100.0;
    const QList<QAbstractSeries *> seriesList = m_chart->series();
    for (QAbstractSeries *series : seriesList) {
        // Smooth lines are handled here too, because QSplineSeries derives from QLineSeries.
        if (auto *line = qobject_cast<QLineSeries *>(series)) {
            QPen pen = line->pen();
            pen.setWidthF(width);
            if (type == ChartType::Line)
                pen.setCapStyle(Qt::RoundCap);
            QColor color = pen.color();
            color.setAlphaF(alpha);
            pen.setColor(color);
            line->setPen(pen);
            line->setPointsVisible(m_node->showLineDataPoints());
        } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            // An area has an outline and a fill, and both take the opacity; changing the pen alone
            // would leave the fill as the theme made it.
            QPen pen = area->pen();
            pen.setWidthF(width);
            QColor penColor = pen.color();
            penColor.setAlphaF(alpha);
            pen.setColor(penColor);
            area->setPen(pen);
            QBrush brush = area->brush();
            QColor brushColor = brush.color();
            brushColor.setAlphaF(alpha);
            brush.setColor(brushColor);
            area->setBrush(brush);
        }
    }
}

// ---- Counts and axes ----

qint64 ChartView::pointCount() const
{
    qint64 points = 0;
    const QList<QAbstractSeries *> seriesList = m_chart->series();
    for (const QAbstractSeries *series : seriesList) {
        if (const auto *xy = qobject_cast<const QXYSeries *>(series)) {
            points += xy->count();
        } else if (const auto *area = qobject_cast<const QAreaSeries *>(series)) {
            // An area counts the points of its upper line; adding the lower one would count the
            // same places twice.
            if (area->upperSeries())
                points += area->upperSeries()->count();
        } else if (const auto *bars = qobject_cast<const QAbstractBarSeries *>(series)) {
            const QList<QBarSet *> sets = bars->barSets();
            // Bars count one point per value: 2 sets of 5 values make 10.
            for (const QBarSet *set : sets)
                points += set->count();
        } else if (const auto *pie = qobject_cast<const QPieSeries *>(series)) {
            points += pie->count();
        }
    }
    return points;
}

int ChartView::seriesCount() const
{
    return m_chart->series().size();
}

bool ChartView::isEmpty() const
{
    return !m_chart || m_chart->series().isEmpty();
}

// X means the axis of the X column, not the horizontal one: in a horizontal bar chart it runs
// vertically, and yAxis swaps the other way.
QAbstractAxis *ChartView::xAxis() const
{
    const Qt::Orientation orientation =
        m_node->chartType() == ChartType::HorizontalBar ? Qt::Vertical : Qt::Horizontal;
    const QList<QAbstractAxis *> axes = m_chart->axes(orientation);
    return axes.isEmpty() ? nullptr : axes.first();
}

QAbstractAxis *ChartView::yAxis() const
{
    const Qt::Orientation orientation =
        m_node->chartType() == ChartType::HorizontalBar ? Qt::Horizontal : Qt::Vertical;
    const QList<QAbstractAxis *> axes = m_chart->axes(orientation);
    return axes.isEmpty() ? nullptr : axes.first();
}

// Leaves min and max untouched when the Y axis is neither a value nor a logarithmic one, so the
// caller must give them values beforehand.
void ChartView::yRange(double &min, double &max) const
{
    QAbstractAxis *axis = yAxis();
    if (auto *value = qobject_cast<QValueAxis *>(axis)) {
        min = value->min();
        max = value->max();
    } else if (auto *log = qobject_cast<QLogValueAxis *>(axis)) {
        min = log->min();
        max = log->max();
    }
}

int ChartView::yTickCount() const
{
    QAbstractAxis *axis = yAxis();
    if (auto *value = qobject_cast<QValueAxis *>(axis))
        return value->tickCount();
    if (auto *log = qobject_cast<QLogValueAxis *>(axis))
        return log->tickCount();
    return 0;
}

void ChartView::setYMin(double value)
{
    QAbstractAxis *axis = yAxis();
    if (auto *valueAxis = qobject_cast<QValueAxis *>(axis))
        valueAxis->setMin(value);
    else if (auto *log = qobject_cast<QLogValueAxis *>(axis))
        log->setMin(value);
}

void ChartView::setYMax(double value)
{
    QAbstractAxis *axis = yAxis();
    if (auto *valueAxis = qobject_cast<QValueAxis *>(axis))
        valueAxis->setMax(value);
    else if (auto *log = qobject_cast<QLogValueAxis *>(axis))
        log->setMax(value);
}

void ChartView::setYTickCount(int count)
{
    // The tick count of a logarithmic axis follows from its range and base and cannot be set, so
    // such an axis is passed over here although yTickCount reads it.
    if (auto *valueAxis = qobject_cast<QValueAxis *>(yAxis()))
        valueAxis->setTickCount(count);
}

// Judges the ticks as they are now, so it belongs after changes of the range or the tick count. It
// replaces whatever label format the axis had, a custom one included.
void ChartView::updateYLabelFormat()
{
    if (auto *valueAxis = qobject_cast<QValueAxis *>(yAxis()))
        valueAxis->setLabelFormat(ticksAreWhole(valueAxis) ? whole32Format() : QString());
}

// The new axis belongs to the caller until it is added to a chart.
QAbstractAxis *ChartView::createValueAxis(AxisScale scale)
{
    QLogValueAxis *log = nullptr;
    switch (scale) {
    case AxisScale::LogE:
        log = new QLogValueAxis;
        log->setBase(2.71828182845);
        return log;
    case AxisScale::Log10:
        log = new QLogValueAxis;
        log->setBase(10);
        return log;
    case AxisScale::Log2:
        log = new QLogValueAxis;
        log->setBase(2);
        return log;
    case AxisScale::Linear:
        break;
    }
    return new QValueAxis;
}

// Needs the series in the chart already, since it attaches them and reads their points. Default
// axes serve when X is a number and both scales are linear; a text X or one logarithmic scale
// means that both axes are made here.
void ChartView::createAxes(bool xIsText)
{
    const QList<QAbstractSeries *> seriesList = m_chart->series();
    QAbstractAxis *x = nullptr;
    if (xIsText) {
        const Dataset &table = m_node->dataset();
        const ColumnIndex column = xColumn();
        QStringList categories;
        categories.reserve(table.rowCount());
        for (int row = 0; row < table.rowCount(); ++row) {
            const QString text = cellCopy(table, RowIndex(row), column);
            categories.append(text.isEmpty() ? QStringLiteral("(empty)") : escaped(text));
        }
        auto *categoryAxis = new QBarCategoryAxis;
        categoryAxis->append(categories);
        x = categoryAxis;
    } else if (isLogScale(m_node->xAxisScale()) || isLogScale(m_node->yAxisScale())) {
        x = createValueAxis(m_node->xAxisScale());
    } else {
        m_chart->createDefaultAxes();
        return;
    }
    QAbstractAxis *y = createValueAxis(m_node->yAxisScale());
    // An axis must belong to the chart before a series can be attached to it.
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *series : seriesList) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    double xMin, xMax, yMin, yMax;
    dataRange(xMin, xMax, yMin, yMax);
    // Without points dataRange returns yMax below yMin, and the axis gets 0 to 1 instead of that
    // reversed range.
    if (yMax >= yMin)
        setAxisRange(y, yMin, yMax);
    else
        setAxisRange(y, 0, 1);
}

void ChartView::dataRange(double &xMin, double &xMax, double &yMin, double &yMax) const
{
    // Starts reversed, so that the first point replaces both ends and an untouched range shows
    // that there were no points. The lowest double is -max(), as min() is the smallest positive
    // one.
    xMin = yMin = std::numeric_limits<double>::max();
    xMax = yMax = -std::numeric_limits<double>::max();
    auto take = [&](const QXYSeries *series, bool all) {
        if (!series)
            return;
        const QVector<QPointF> points = series->pointsVector();
        for (const QPointF &point : points) {
            // The running value has to stay the first argument: std::min and std::max return it
            // when the comparison with a NaN fails, so such a coordinate does not spoil the range.
            xMin = std::min(xMin, point.x());
            yMin = std::min(yMin, point.y());
            if (all) {
                xMax = std::max(xMax, point.x());
                yMax = std::max(yMax, point.y());
            }
        }
    };
    const bool area = m_node->chartType() == ChartType::Area;
    const QList<QAbstractSeries *> seriesList = m_chart->series();
    for (const QAbstractSeries *series : seriesList) {
        if (area) {
            if (const auto *areaSeries = qobject_cast<const QAreaSeries *>(series)) {
                // The lower line can pull the minimum down but has no say in the maximum. A lower
                // line at 0 under an upper one from 3 to 8 gives a Y range of 0 to 8.
                take(areaSeries->lowerSeries(), false);
                take(areaSeries->upperSeries(), true);
            }
        } else if (const auto *xy = qobject_cast<const QXYSeries *>(series)) {
            take(xy, true);
        }
    }
}

// ---- Placeholder ----

QString ChartView::placeholderText() const
{
    // The first match wins, so the order matters. The run status goes before the choices still to
    // be made, and those before the limits. "No data" comes last, because a chart can also lack
    // series for one of the earlier reasons, which tells the user more.
    switch (m_node->status()) {
    case NodeStatus::NeedsUpdating:
        return AppContext::current()->isAutoRunOn() ? QStringLiteral("Awaiting update") : QStringLiteral("Run to update");
    case NodeStatus::Updating:
        return QStringLiteral("Processing...");
    default:
        break;
    }
    if (m_node->chartType() == ChartType::None)
        return QStringLiteral("Select a chart type");
    if (m_node->xColumn().isNull())
        return QStringLiteral("Select a column for the X axis");
    if (m_node->yColumns().isEmpty())
        return QStringLiteral("Select one or more columns for the Y axis");
    if (m_node->tooManyPoints())
        return QStringLiteral("Too many data points");
    if (m_node->tooManyFacetRows())
        return QStringLiteral("Too many rows of facets");
    if (m_chart->series().isEmpty())
        return QStringLiteral("No data");
    return QString();
}

void ChartView::paintEvent(QPaintEvent *event)
{
    // The base class paints the chart first; text drawn before it would be covered.
    QChartView::paintEvent(event);
    const QString text = placeholderText();
    if (text.isEmpty())
        return;
    QFont font = viewport()->font();
    // A font sized in pixels reports a point size of -1 and is left alone; a font below 12 points
    // is raised to 12.
    if (font.pointSizeF() > 0 && font.pointSizeF() < 12)
        font.setPointSizeF(12);
    QPainter painter(viewport());
    paintCenteredText(painter, viewport()->rect(), text, font);
}

// With a whole first tick and a whole step, the ticks between are whole too. From 0 to 10, 6 ticks
// have a step of 2 and pass, while 5 ticks have a step of 2.5 and fail.
bool ticksAreWhole(const QValueAxis *axis)
{
    if (!axis)
        return false;
    const int ticks = axis->tickCount();
    // Fewer than two ticks have no step, and a single one would divide by zero below.
    if (ticks < 2)
        return false;
    const double min = axis->min();
    const double step = (axis->max() - min) / (ticks - 1);
    return equalsItsFloorAsInt(min) && equalsItsFloorAsInt(step);
}
