// The series builders of the chart view: one series (or bar set) per Y column, read row by row,
// with what they meet in the data reported on the chart item.

#include "charts/ChartNode.h"
#include "charts/ChartView.h"
#include "data/Conversion.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"

#include <QHash>
#include <QLocale>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace {

// Shared by MessageTally and addLogAxisWarning, which fill the same lists; if their caps differed,
// the "+ n others" line would no longer match what was left out.
constexpr int shownPerKind = 5;
// Applied to the column name and the X text separately, so a combined pie label can be about twice
// as long.
constexpr int labelLength = 30;

// Messages of one kind for one series: the first few in full, then how many more there were.
struct MessageTally
{
    int count = 0;
    QStringList shown;

    void add(const QString &message)
    {
        // The count goes on after the list is full, because appendTo derives the number of hidden
        // messages from it.
        if (++count <= shownPerKind)
            shown.append(message);
    }
    void appendTo(QStringList &list) const
    {
        list.append(shown);
        // Seven messages give five in full and "+ 2 others"; six end in "+ 1 other"; five or fewer
        // add no closing line.
        const int more = count - shown.size();
        if (more > 0)
            list.append(QStringLiteral("+ %1 %2").arg(more).arg(more == 1 ? QStringLiteral("other")
                                                                           : QStringLiteral("others")));
    }
};

// Expects a row number that already starts at 1; the callers add 1 to their loop index.
QString invalidNumberMessage(const QString &text, const QString &column, int row)
{
    return QStringLiteral("'%1' is not a valid number in column '%2' at row %3").arg(text, column).arg(row);
}

// Cells read as numbers in the default locale, currency symbols dropped; empty is no number.
// The locale is taken once per build rather than once per cell.
class CellReader
{
public:
    bool read(const QString &text, double &value) const
    {
        bool ok = false;
        // The value is overwritten even when parsing fails, so callers must test the result before
        // using it.
        value = parseDoubleWithLocale(m_locale, text, false, true, &ok);
        return ok;
    }

private:
    const QLocale m_locale;
};

// Point size as the panel offers it; what no spin box can hold is drawn at the automatic size.
double drawnPointSize(const ChartNode *node)
{
    if (node->pointSizeOption() != AutoCustomChoice::Custom)
        return 15.0;
    const double size = node->customPointSize();
    // The finite test comes first because clamping cannot repair a NaN. A size of 2 becomes 5, 300
    // becomes 100, and NaN or infinity becomes 15.
    return std::isfinite(size) ? std::clamp(size, 5.0, 100.0) : 15.0;
}

QString lowerName(ChartLayout layout)
{
    return chartLayoutName(layout).toLower();
}

} // namespace

// Collects the distinct X texts in order of first appearance and returns whether one of them
// repeats. The cells a, b, a, c give the categories a, b, c and one message that 'a' occurs 2
// times. Texts are compared exactly, as strings rather than numbers, so "1" and "1.0" are two
// categories. Without a valid X column both lists stay untouched.
bool ChartView::checkDuplicateX(QStringList &categories, QStringList &messages) const
{
    const Dataset &table = m_node->dataset();
    const ColumnIndex x = xColumn();
    if (!x.isValid())
        return false;
    QHash<QString, int> counts;
    counts.reserve(table.rowCount());
    bool repeats = false;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString text = cellCopy(table, RowIndex(row), x);
        auto it = counts.find(text);
        if (it == counts.end()) {
            counts.insert(text, 1);
            categories.append(text);
        } else {
            ++it.value();
            repeats = true;
        }
    }
    if (!repeats)
        return false;
    int repeated = 0;
    // Walks the category list rather than the hash, whose order is arbitrary, so the messages
    // follow the order of the table.
    for (const QString &text : qAsConst(categories)) {
        const int count = counts.value(text);
        if (count <= 1)
            continue;
        // Counting continues past the limit for the closing line: seven repeated values give five
        // messages and "+ 2 more".
        if (++repeated <= shownPerKind)
            messages.append(QStringLiteral("X axis value '%1' occurs %2 times").arg(text).arg(count));
    }
    if (repeated > shownPerKind)
        messages.append(QStringLiteral("+ %1 more").arg(repeated - shownPerKind));
    return true;
}

// Works directly on the two members of a caller's MessageTally and keeps the same cap, so that
// appendTo can still work out the remainder. The row comes in counted from 0 and is shown counted
// from 1.
void ChartView::addLogAxisWarning(int &count, QStringList &messages, const QString &text, RowIndex row,
                                  ColumnIndex column) const
{
    ++count;
    if (count <= shownPerKind)
        messages.append(QStringLiteral("'%1' is not a valid number for a logarithmic axis in column '%2' at row %3 "
                                       "(must be > 0)")
                            .arg(text, columnName(column))
                            .arg(row.value() + 1));
}

// Rising and falling sequences both count as ordered, and equal neighbours are allowed: 1, 2, 2, 5
// and 5, 3, 1 pass, while 1, 3, 2 fails at its last step. Null, empty and single-point series pass
// too.
bool ChartView::isXOrdered(const QXYSeries *series)
{
    if (!series)
        return true;
    const QVector<QPointF> points = series->pointsVector();
    bool rose = false;
    bool fell = false;
    for (int i = 1; i < points.size(); ++i) {
        if (points.at(i).x() > points.at(i - 1).x())
            rose = true;
        else if (points.at(i).x() < points.at(i - 1).x())
            fell = true;
        if (rose && fell)
            return false;
    }
    return true;
}

void ChartView::buildScatterSeries(int facet)
{
    buildXYSeries(facet, XYKind::Scatter);
}

void ChartView::buildLineSeries(int facet)
{
    buildXYSeries(facet, XYKind::Line);
}

void ChartView::buildAreaSeries(int facet)
{
    buildXYSeries(facet, XYKind::Area);
}

// Common builder for scatter, line and area charts. Each Y column of the facet becomes one series;
// rows with unusable cells are tallied and the tallies are appended column by column. The axes are
// created once all series are in the chart, and the collected messages go to the chart item last.
void ChartView::buildXYSeries(int facet, XYKind kind)
{
    const ChartType type = m_node->chartType();
    const Dataset &table = m_node->dataset();
    const int rows = table.rowCount();
    const ColumnIndex x = xColumn();
    const QString xName = columnName(x);
    QStringList info;
    QStringList warnings;

    const CellReader reader;
    const bool xText = m_node->xIsText();
    if (m_node->xAxisAs() == XAxisAs::Automatic)
        info.append(QStringLiteral("X axis interpreted as %1").arg(xAxisAsName(xText ? XAxisAs::Text : XAxisAs::Numeric)));
    if (xText) {
        QStringList ignored;
        // The categories are not needed here, only the repeat messages. On a repeat the method
        // ends before any series or axis exists, so the messages have to be handed over at this
        // point.
        if (checkDuplicateX(ignored, warnings)) {
            warnings.append(QStringLiteral("Duplicate values are not allowed for an X axis of type text in %1 charts\n"
                                           "You can use a 'Count' transform to sum duplicates.")
                                .arg(chartTypeName(type)));
            m_node->addInfo(info);
            m_node->addWarnings(warnings);
            return;
        }
    }

    const bool stacked = kind != XYKind::Scatter && m_node->layout() == ChartLayout::Stacked;
    const bool logX = isLogScale(m_node->xAxisScale());
    const bool logY = isLogScale(m_node->yAxisScale());
    // Running sum per table row, carried from one Y column to the next. Cells 2, 3 and 5 in a row
    // are drawn at 2, 5 and 10.
    QVector<double> totals;
    if (stacked)
        totals.fill(0.0, rows);
    int negatives = 0;
    bool unorderedReported = false;
    QLineSeries *previousLine = nullptr;

    const QList<ColumnIndex> columns = buildColumns(facet);
    for (const ColumnIndex y : columns) {
        const QString yName = columnName(y);
        MessageTally invalid;
        MessageTally logMessages;
        QVector<QPointF> points;
        points.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const RowView cells = rowView(table, RowIndex(r));
            // With a text X the row index is the position, so the first row sits at 0. Repeated
            // texts have already ended the method, so each position stands for one distinct text.
            double px = r;
            if (!xText) {
                const QString xCell = cells.text(x);
                if (!reader.read(xCell, px)) {
                    invalid.add(invalidNumberMessage(xCell, xName, r + 1));
                    continue;
                }
                if (logX && px <= 0) {
                    addLogAxisWarning(logMessages.count, logMessages.shown, xCell, RowIndex(r), x);
                    continue;
                }
            }
            const QString yCell = cells.text(y);
            double py = 0;
            if (reader.read(yCell, py)) {
                // Tests the cell itself before stacking, so a rejected value never reaches the
                // running sum.
                if (logY && py <= 0) {
                    addLogAxisWarning(logMessages.count, logMessages.shown, yCell, RowIndex(r), y);
                    continue;
                }
                // Counted before the sum is added, so it is the cell's own sign that matters, not
                // that of the stacked height. On a logarithmic axis such cells were already
                // skipped and reported.
                if (kind == XYKind::Area && !logY && py < 0)
                    ++negatives;
                if (stacked) {
                    // The sum is stored before the point is made, since the next column starts
                    // from this height.
                    totals[r] += py;
                    py = totals.at(r);
                }
                points.append(QPointF(px, py));
            } else {
                // A stack stays closed over a missing value.
                if (stacked)
                    points.append(QPointF(px, totals.at(r)));
                invalid.add(invalidNumberMessage(yCell, yName, r + 1));
            }
        }
        invalid.appendTo(warnings);
        logMessages.appendTo(warnings);

        // No series is created for such a column, and previousLine keeps pointing to the last
        // layer actually drawn.
        if (points.isEmpty()) {
            warnings.append(QStringLiteral("No data points for column '%1'").arg(yName));
            continue;
        }
        QXYSeries *series = nullptr;
        if (kind == XYKind::Scatter)
            series = new QScatterSeries;
        else if (type == ChartType::SmoothLine)
            series = new QSplineSeries;
        else
            series = new QLineSeries;
        series->replace(points);
        if (kind != XYKind::Scatter) {
            if (points.size() == 1) {
                warnings.append(QStringLiteral("1 data point for column '%1'").arg(yName));
            } else if (!unorderedReported && !isXOrdered(series)) {
                unorderedReported = true;
                warnings.append(kind == XYKind::Area
                                    ? QStringLiteral("X values are not ordered in column '%1', use a 'Sort' transform "
                                                     "to sort them").arg(xName)
                                    : QStringLiteral("X values are not ordered in column '%1, use a 'Sort' transform "
                                                     "to sort them").arg(xName));
            }
        }
        // Qt Charts renders names as rich text, so characters such as < and & in a column name
        // must be escaped to appear literally.
        const QString seriesName = yName.toHtmlEscaped();
        if (kind == XYKind::Area) {
            // The cast holds because both non-scatter branches create a QLineSeries or its
            // subclass QSplineSeries.
            auto *line = static_cast<QLineSeries *>(series);
            // The line is never added to the chart itself, so it needs another parent to delete
            // it. In a stack it is the top of one area and the bottom of the next, and must
            // outlive both.
            line->setParent(m_lineOwner);
            // The first stacked layer has no previous line, and unstacked areas get none; a null
            // lower series makes the area reach down to the axis.
            auto *area = new QAreaSeries(line, stacked ? previousLine : nullptr);
            area->setName(seriesName);
            m_chart->addSeries(area);
            previousLine = line;
            continue;
        }
        if (auto *scatter = qobject_cast<QScatterSeries *>(series)) {
            scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            scatter->setMarkerSize(drawnPointSize(m_node));
        }
        series->setName(seriesName);
        m_chart->addSeries(series);
    }

    if (kind == XYKind::Area) {
        // The hint applies only where areas can really hide each other: at least two in the chart,
        // grouped layout and full opacity.
        if (m_chart->series().size() >= 2 && m_node->layout() == ChartLayout::Grouped && m_node->opacity() >= 100)
            warnings.append(QStringLiteral("Data may be obscured in %1 %2 charts - try %3 or %4 instead or set the "
                                           "series opacity to < 100%")
                                .arg(lowerName(ChartLayout::Grouped), chartTypeName(type),
                                     lowerName(ChartLayout::Stacked), lowerName(ChartLayout::Faceted)));
        if (negatives > 0)
            warnings.append(QStringLiteral("%1 charts are not a good choice for negative values (%2 negative %3)")
                                .arg(chartTypeName(type))
                                .arg(negatives)
                                .arg(negatives == 1 ? QStringLiteral("value") : QStringLiteral("values ")));
    }

    createAxes(xText);
    // Must follow createAxes, because it widens the range already set on the Y axis.
    if (type == ChartType::SmoothLine)
        widenSmoothLineAxis();
    m_node->addInfo(info);
    m_node->addWarnings(warnings);
}

// A smooth line swings beyond its points; room at each automatic end keeps it inside the chart.
void ChartView::widenSmoothLineAxis()
{
    const bool minAutomatic = m_node->yAxisMinOption() != AutoCustomChoice::Custom;
    const bool maxAutomatic = m_node->yAxisMaxOption() != AutoCustomChoice::Custom;
    if (!minAutomatic && !maxAutomatic)
        return;
    QAbstractAxis *axis = yAxis();
    if (auto *value = qobject_cast<QValueAxis *>(axis)) {
        const double width = value->max() - value->min();
        // Written as a negated comparison so that a NaN width is refused along with zero and
        // negative ones.
        if (!(width > 0) || !std::isfinite(width))
            return;
        // Both ends use the width measured beforehand, so each gains 5%: 0 to 10 becomes -0.5 to
        // 10.5. A custom end stays where the user put it.
        const double min = minAutomatic ? value->min() - 0.05 * width : value->min();
        const double max = maxAutomatic ? value->max() + 0.05 * width : value->max();
        value->setRange(min, max);
    } else if (auto *log = qobject_cast<QLogValueAxis *>(axis)) {
        if (!(log->max() > log->min()))
            return;
        // Scales instead of subtracting, since a logarithmic axis must stay above zero: 1 to 1000
        // becomes 0.5 to 2000, whereas taking 5% of the width off 1 would go negative.
        const double min = minAutomatic ? log->min() / 2 : log->min();
        const double max = maxAutomatic ? log->max() * 2 : log->max();
        log->setRange(min, max);
    }
}

// Sums each Y column per X text and draws one bar set per column over a shared category axis.
// Repeated X values are allowed here, unlike in the XY charts, and are reported as information
// rather than as a warning.
void ChartView::buildBarSeries(int facet)
{
    const ChartType type = m_node->chartType();
    const Dataset &table = m_node->dataset();
    const int rows = table.rowCount();
    const ColumnIndex x = xColumn();
    QStringList categories;
    QStringList info;
    QStringList warnings;
    if (checkDuplicateX(categories, info))
        info.append(QStringLiteral("Y values with the same X value are summed"));

    const bool horizontal = type == ChartType::HorizontalBar;
    const bool stacked = m_node->layout() == ChartLayout::Stacked;
    QAbstractBarSeries *bars = nullptr;
    if (horizontal)
        bars = stacked ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                       : static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries);
    else
        bars = stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                       : static_cast<QAbstractBarSeries *>(new QBarSeries);
    const bool logY = isLogScale(m_node->yAxisScale());
    const CellReader reader;

    const QList<ColumnIndex> columns = buildColumns(facet);
    for (const ColumnIndex y : columns) {
        const QString yName = columnName(y);
        MessageTally invalid;
        MessageTally logMessages;
        QHash<QString, double> sums;
        for (int r = 0; r < rows; ++r) {
            const RowView cells = rowView(table, RowIndex(r));
            const QString yCell = cells.text(y);
            double value = 0;
            if (!reader.read(yCell, value)) {
                invalid.add(invalidNumberMessage(yCell, yName, r + 1));
                continue;
            }
            // Judged per cell, before summing, so a rejected cell does not reduce the total of its
            // category.
            if (logY && value <= 0) {
                addLogAxisWarning(logMessages.count, logMessages.shown, yCell, RowIndex(r), y);
                continue;
            }
            sums[cells.text(x)] += value;
        }
        invalid.appendTo(warnings);
        logMessages.appendTo(warnings);
        QList<qreal> values;
        values.reserve(categories.size());
        // Bars are matched to categories by position, so each set needs a value for every
        // category, in the same order. With categories A and B and a number only for B, the set
        // holds 0 and 4 if B sums to 4.
        for (const QString &category : qAsConst(categories))
            values.append(sums.value(category, 0.0));
        auto *set = new QBarSet(yName.toHtmlEscaped());
        set->append(values);
        bars->append(set);
    }
    m_chart->addSeries(bars);

    QStringList labels;
    labels.reserve(categories.size());
    // Keeps the order of the categories, because the values in the bar sets are matched to these
    // labels by index.
    for (const QString &category : qAsConst(categories))
        labels.append(category.isEmpty() ? QStringLiteral("(empty)") : category.toHtmlEscaped());
    auto *categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(labels);
    QAbstractAxis *valueAxis = createValueAxis(m_node->yAxisScale());
    // Horizontal bars swap the sides: categories on the left, values at the bottom.
    m_chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    m_chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // Attaching works only once both the series and the axis belong to the chart, hence after
    // addSeries and addAxis.
    bars->attachAxis(categoryAxis);
    bars->attachAxis(valueAxis);

    m_node->addInfo(info);
    m_node->addWarnings(warnings);
}

// Makes one pie per Y column, with a slice for each X text whose sum is not zero. Pies are
// collected first and added afterwards, because their sizes depend on how many have slices.
void ChartView::buildPieSeries(int facet)
{
    const ChartType type = m_node->chartType();
    const Dataset &table = m_node->dataset();
    const int rows = table.rowCount();
    const ColumnIndex x = xColumn();
    QStringList categories;
    QStringList info;
    QStringList warnings;
    if (checkDuplicateX(categories, info))
        info.append(QStringLiteral("Y values with the same X value are summed"));

    const QList<ColumnIndex> columns = buildColumns(facet);
    const bool namedByColumn = columns.size() >= 2;
    const CellReader reader;
    int negatives = 0;
    QList<QPieSeries *> pies;
    for (const ColumnIndex y : columns) {
        const QString yName = columnName(y);
        const QString yLabel = elideText(yName, labelLength);
        MessageTally invalid;
        QHash<QString, double> sums;
        QHash<QString, QString> sliceLabels;
        for (int r = 0; r < rows; ++r) {
            const RowView cells = rowView(table, RowIndex(r));
            const QString yCell = cells.text(y);
            double value = 0;
            if (!reader.read(yCell, value)) {
                invalid.add(invalidNumberMessage(yCell, yName, r + 1));
                continue;
            }
            // Counts single cells, so a negative value is reported even if the sum of its slice
            // ends up positive.
            if (value < 0)
                ++negatives;
            const QString xText = cells.text(x);
            sums[xText] += value;
            // Sums and labels are keyed by the full X text; two long texts that shorten to the
            // same label remain separate slices.
            if (!sliceLabels.contains(xText)) {
                const QString xLabel = xText.isEmpty() ? QStringLiteral("(empty)") : elideText(xText, labelLength);
                sliceLabels.insert(xText, namedByColumn ? QStringLiteral("%1 / %2").arg(yLabel, xLabel) : xLabel);
            }
        }
        invalid.appendTo(warnings);
        auto *pie = new QPieSeries;
        for (const QString &category : qAsConst(categories)) {
            auto it = sums.constFind(category);
            // Leaves out categories without a valid number and those that add up to zero, such as
            // 3 and -3.
            if (it != sums.constEnd() && it.value() != 0)
                pie->append(sliceLabels.value(category).toHtmlEscaped(), it.value());
        }
        if (pie->count() == 0) {
            // The pie has no parent and is not in the chart yet, so nothing else would delete it.
            delete pie;
            warnings.append(QStringLiteral("No data points for column '%1'").arg(yName));
            continue;
        }
        if (pie->count() == 1)
            warnings.append(QStringLiteral("1 data point for column '%1'").arg(yName));
        pies.append(pie);
    }

    const bool donut = type == ChartType::Donut;
    const double hole = donut ? 0.35 : 0.0;
    // Shares the room between the outer size 0.8 and the hole among the pies. Two donuts get a
    // step of 0.225, and a single pie needs none.
    const double step = pies.size() >= 2 ? (0.8 - hole) / pies.size() : 0.0;
    for (QPieSeries *pie : qAsConst(pies)) {
        if (donut)
            pie->setHoleSize(0.35);
        // Starting from an empty chart, the first pie gets 0.8 and each later one is a step
        // smaller: two donuts measure 0.8 and 0.575. The smallest donut remains one step wider
        // than the hole.
        pie->setPieSize(0.8 - m_chart->series().size() * step);
        m_chart->addSeries(pie);
    }
    if (negatives > 0)
        warnings.append(QStringLiteral("%1 charts are not a good choice for negative values (%2 negative %3)")
                            .arg(chartTypeName(type))
                            .arg(negatives)
                            .arg(negatives == 1 ? QStringLiteral("value") : QStringLiteral("values ")));

    m_node->addInfo(info);
    m_node->addWarnings(warnings);
}
