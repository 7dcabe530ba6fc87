// The column positions, texts and limits of a chart item.

#include "charts/ChartNode.h"

#include "charts/ChartWidget.h"
#include "data/TextHelpers.h"
#include "graph/NodeLinks.h"

#include <QApplication>
#include <QSet>

#include <algorithm>

namespace {

// Turns the column ids a chart item stores into positions in its input's table, and derives
// titles, the text-or-number choice for X and the size limits from them. Positions are looked up
// afresh on each call, so a column that has left the input drops out. Names come from the item's
// own dataset, which may differ from the input's, so ownColumnText checks a position before
// reading it. A facet number is an index into the sorted list of yColumnIndexes, and a negative
// one stands for all Y columns together.
constexpr int titleNameLength = 30;

const QString xVariable = QStringLiteral("$(X)");
const QString yVariable = QStringLiteral("$(Y)");

} // namespace

ColumnIndex ChartNode::xColumnIndex() const
{
    const Node *input = singleInputOf(this);
    if (!input)
        return ColumnIndex();
    return input->dataset().indexOfColumnId(m_xColumn);
}

// One-based: index 0 gives 1, which leaves 0 to mean that no column was found.
int ChartNode::xColumnNumber() const
{
    const ColumnIndex x = xColumnIndex();
    return x.isValid() ? x.value() + 1 : 0;
}

QList<ColumnIndex> ChartNode::yColumnIndexes() const
{
    QList<ColumnIndex> indexes;
    const Node *input = singleInputOf(this);
    if (!input)
        return indexes;
    const Dataset &table = input->dataset();
    for (const ColumnId &id : m_yColumns) {
        const ColumnIndex index = table.indexOfColumnId(id);
        // Ids that are no longer in the input are dropped, and two ids that lead to the same
        // column count once.
        if (index.isValid() && !indexes.contains(index))
            indexes.append(index);
    }
    // Table order, not the order of selection. Facet numbers index this list, so a change of order
    // moves titles and facets alike.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

QList<int> ChartNode::yColumnNumbers() const
{
    QList<int> numbers;
    for (const ColumnIndex index : yColumnIndexes())
        numbers.append(index.value() + 1);
    return numbers;
}

QString ChartNode::ownColumnText(ColumnIndex column) const
{
    // A position found in the input's table may lie past the end of this one; the text is then
    // empty.
    const Dataset &table = dataset();
    if (!column.isValid() || column.value() >= table.columnCount())
        return QString();
    return elideText(table.columnName(column), titleNameLength);
}

QString ChartNode::xColumnText() const
{
    if (m_chartType == ::ChartType::None || m_xColumn.isNull())
        return QString();
    return ownColumnText(dataset().indexOfColumnId(m_xColumn));
}

// With the columns Height and Width, facet 1 gives "Width" and facet -1 gives "Height / Width". A
// facet past the end gives an empty text.
QString ChartNode::yColumnsText(int facet) const
{
    if (m_chartType == ::ChartType::None || m_yColumns.isEmpty())
        return QString();
    QList<ColumnIndex> columns = yColumnIndexes();
    if (facet >= 0)
        columns = facet < columns.size() ? QList<ColumnIndex>{columns.at(facet)} : QList<ColumnIndex>();
    QStringList names;
    for (const ColumnIndex column : qAsConst(columns)) {
        const QString name = ownColumnText(column);
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(" / "));
}

QString ChartNode::customTitle(bool expand, int facet) const
{
    if (!expand)
        return m_customTitle;
    QString title = m_customTitle;
    title.replace(xVariable, xColumnText());
    title.replace(yVariable, yColumnsText(facet));
    return title;
}

QString ChartNode::xAxisCustomTitle(bool expand) const
{
    if (!expand)
        return m_xAxis.customTitle;
    QString title = m_xAxis.customTitle;
    return title.replace(xVariable, xColumnText());
}

QString ChartNode::yAxisCustomTitle(bool expand, int facet) const
{
    if (!expand)
        return m_yAxis.customTitle;
    QString title = m_yAxis.customTitle;
    return title.replace(yVariable, yColumnsText(facet));
}

QString ChartNode::chartTitle(int facet) const
{
    // A custom title is returned even while no columns are chosen; the automatic one needs a chart
    // type and a name on both sides, so it never reads "vs" with one side blank.
    switch (m_titleOption) {
    case AxisTitleMode::Custom:
        return customTitle(true, facet);
    case AxisTitleMode::Hidden:
        return QString();
    case AxisTitleMode::Automatic:
        break;
    }
    if (m_chartType == ::ChartType::None || m_xColumn.isNull() || m_yColumns.isEmpty())
        return QString();
    const QString x = xColumnText();
    const QString y = yColumnsText(facet);
    if (x.isEmpty() || y.isEmpty())
        return QString();
    return QStringLiteral("%1 vs %2").arg(x, y);
}

QString ChartNode::xAxisTitle() const
{
    switch (m_xAxis.titleOption) {
    case AxisTitleMode::Automatic: return xColumnText();
    case AxisTitleMode::Custom: return xAxisCustomTitle(true);
    case AxisTitleMode::Hidden: break;
    }
    return QString();
}

QString ChartNode::yAxisTitle(int facet) const
{
    switch (m_yAxis.titleOption) {
    case AxisTitleMode::Automatic: return yColumnsText(facet);
    case AxisTitleMode::Custom: return yAxisCustomTitle(true, facet);
    case AxisTitleMode::Hidden: break;
    }
    return QString();
}

// Chart types other than the four listed have X as text whatever the option says. For the four,
// the option decides first, and the input's column is examined only when it names neither kind.
bool ChartNode::xIsText() const
{
    switch (m_chartType) {
    case ::ChartType::Scatter:
    case ::ChartType::Line:
    case ::ChartType::SmoothLine:
    case ::ChartType::Area:
        break;
    default:
        return true;
    }
    if (m_xAxisAs == XAxisAs::Text)
        return true;
    if (m_xAxisAs == XAxisAs::Numeric)
        return false;
    const Node *input = singleInputOf(this);
    if (!input)
        return false;
    const ColumnIndex x = input->dataset().indexOfColumnId(m_xColumn);
    if (!x.isValid())
        return false;
    return !input->dataset().isNumericColumn(x, true, 100);
}

// ---- Limits ----

int ChartNode::maxPointsPerFacet() const
{
    switch (m_chartType) {
    // The largest 32-bit number, so an item without a chart type does not count as having too many
    // points.
    case ::ChartType::None: return 2147483647;
    case ::ChartType::VerticalBar:
    case ::ChartType::HorizontalBar: return 1000;
    case ::ChartType::Pie:
    case ::ChartType::Donut: return 100;
    default: return 10000;
    }
}

int ChartNode::facetCount() const
{
    if (m_layout != ChartLayout::Faceted)
        return 1;
    return yColumnIndexes().size();
}

qint64 ChartNode::pointsToDraw() const
{
    if (!singleInputOf(this))
        return 0;
    // Widened before multiplying: 30 columns of 100,000,000 rows make 3,000,000,000 points, more
    // than 32 bits hold.
    return qint64(yColumnIndexes().size()) * dataset().rowCount();
}

bool ChartNode::tooManyPoints() const
{
    // The limit grows with the facets. Three Y columns of 4,000 rows make 12,000 points: too many
    // for one line chart with its 10,000, but within the 30,000 of three facets.
    return pointsToDraw() > qint64(maxPointsPerFacet()) * facetCount();
}

bool ChartNode::tooManyFacetRows() const
{
    if (m_layout != ChartLayout::Faceted)
        return false;
    const int across = facetsAcrossForLayout();
    // Division rounded up: 7 facets with 3 across give (7 + 2) / 3 = 3 rows. The number across
    // must be at least 1.
    const int rows = (facetCount() + across - 1) / across;
    return rows > maxFacetRows();
}

// ---- The chart grid ----

ChartWidget *ChartNode::chartWidget() const
{
    // Widgets need a widget application; a console tool that reads documents has none.
    if (!m_chartWidget && qobject_cast<QApplication *>(QCoreApplication::instance()))
        m_chartWidget = new ChartWidget(const_cast<ChartNode *>(this));
    return m_chartWidget;
}

qint64 ChartNode::seriesCount() const
{
    // Asking for a count does not make the grid; before chartWidget has made one, the answer is 0.
    return m_chartWidget ? m_chartWidget->seriesCount() : 0;
}

qint64 ChartNode::pointCount() const
{
    return m_chartWidget ? m_chartWidget->pointCount() : 0;
}

// The first of equal texts keeps its place: a, b, a becomes a, b.
QStringList removeDuplicateTexts(const QStringList &texts)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &text : texts) {
        if (!seen.contains(text)) {
            seen.insert(text);
            kept.append(text);
        }
    }
    return kept;
}
