// ChartNode: the chart item: its options, each setter repainting the box, its texts and colours,
// and the run, which shares its input's table, builds the chart grid and writes the chart file
// when asked.
#include "charts/ChartNode.h"

#include "charts/ChartWidget.h"
#include "data/Conversion.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace {

// An empty stored list reads back as one null id; a chart has no use for null ids.
QList<ColumnId> withoutNullIds(const QList<ColumnId> &ids)
{
    // Order and repeats survive: a null id, A, a null id, B gives A, B.
    QList<ColumnId> kept;
    kept.reserve(ids.size());
    for (const ColumnId &id : ids) {
        if (!id.isNull())
            kept.append(id);
    }
    return kept;
}

} // namespace

// Hands a full set of defaults to the long constructor, whose initialiser list sets every option.
// The default values in the class declaration therefore never take effect, and a changed default
// has to be changed here. The id of -1 goes to Node as it is.
ChartNode::ChartNode(const QString &alias)
    : ChartNode(-1, QString(), ::ChartType::None, ColumnId(), XAxisAs::Automatic, false, {}, ChartLayout::Grouped, 2,
                false, QString(), QString(), ImageType::Png, QSize(1024, 1024), defaultPageSize(),
                PageOrientation::Portrait, ChartAxisSettings(QStringLiteral("$(X)")),
                ChartAxisSettings(QStringLiteral("$(Y)")), ChartTheme::Light, AxisTitleMode::Automatic,
                defaultCustomTitle(), ChartLegendPosition::Automatic, 2.0, 100, false, AutoCustomChoice::Automatic,
                15.0, 150, alias)
{
}

// Stores the values directly, without the setters, so building an item asks for no repaint and
// checks no ranges. Only the Y columns are filtered. Many neighbouring parameters are numbers or
// flags that convert into each other silently, so a new parameter must take the same place here,
// in the default constructor and in clone.
ChartNode::ChartNode(int id, const QString &comment, ::ChartType chartType, const ColumnId &xColumn, XAxisAs xAxisAs,
                     bool yAxisSameRangeAllFacets, const QList<ColumnId> &yColumns, ChartLayout layout,
                     int facetsAcross, bool writeToFile, const QString &path, const QString &writtenPath,
                     ImageType imageType, const QSize &imageSize, PageSize pdfPageSize, PageOrientation pdfOrientation,
                     const ChartAxisSettings &xAxis, const ChartAxisSettings &yAxis, ChartTheme theme,
                     AxisTitleMode titleOption, const QString &customTitle, ChartLegendPosition legendPosition,
                     double lineThickness, int opacity, bool showLineDataPoints, AutoCustomChoice pointSizeOption,
                     double customPointSize, int pdfResolution, const QString &alias)
    : Node(id, comment, alias)
    , m_chartType(chartType)
    , m_xColumn(xColumn)
    , m_xAxisAs(xAxisAs)
    , m_yColumns(withoutNullIds(yColumns))
    , m_layout(layout)
    , m_facetsAcross(facetsAcross)
    , m_writeToFile(writeToFile)
    , m_path(path)
    , m_writtenPath(writtenPath)
    , m_imageType(imageType)
    , m_imageSize(imageSize)
    , m_pdfPageSize(pdfPageSize)
    , m_pdfOrientation(pdfOrientation)
    , m_xAxis(xAxis)
    , m_yAxis(yAxis)
    , m_yAxisSameRangeAllFacets(yAxisSameRangeAllFacets)
    , m_theme(theme)
    , m_titleOption(titleOption)
    , m_customTitle(customTitle)
    , m_legendPosition(legendPosition)
    , m_lineThickness(lineThickness)
    , m_opacity(opacity)
    , m_showLineDataPoints(showLineDataPoints)
    , m_pointSizeOption(pointSizeOption)
    , m_customPointSize(customPointSize)
    , m_pdfResolution(pdfResolution)
{
}

// The grid may already be gone when a panel that showed it deleted it. The QPointer is null then,
// and deleting null does nothing.
ChartNode::~ChartNode()
{
    // The grid's views point at this item: they go before anything of the item does.
    delete m_chartWidget.data();
}

QString ChartNode::defaultCustomTitle()
{
    // Gives "$(X) vs $(Y)". The placeholders stay in the stored text and are replaced only when
    // the title is expanded, so the title follows a later change of columns.
    return QStringLiteral("%1 vs %2").arg(QStringLiteral("$(X)"), QStringLiteral("$(Y)"));
}

// Copies the options, the id, the alias, the position and the last written path, but not the grid:
// the copy starts with a null m_chartWidget. An option left out of this call would be lost in the
// copy.
Node *ChartNode::clone() const
{
    auto *copy = new ChartNode(id(), comment(), m_chartType, m_xColumn, m_xAxisAs, m_yAxisSameRangeAllFacets,
                               m_yColumns, m_layout, m_facetsAcross, m_writeToFile, m_path, m_writtenPath, m_imageType,
                               m_imageSize, m_pdfPageSize, m_pdfOrientation, m_xAxis, m_yAxis, m_theme, m_titleOption,
                               m_customTitle, m_legendPosition, m_lineThickness, m_opacity, m_showLineDataPoints,
                               m_pointSizeOption, m_customPointSize, m_pdfResolution, alias());
    copy->setPos(pos());
    return copy;
}

void ChartNode::optionChanged()
{
    // Schedules a repaint of the box, whose name may depend on the option. Neither the status nor
    // the chart grid is touched here, and the setters call this even when the value is the same as
    // before.
    update();
}

void ChartNode::setChartType(::ChartType type)
{
    m_chartType = type;
    optionChanged();
}

void ChartNode::setXColumn(const ColumnId &column)
{
    m_xColumn = column;
    optionChanged();
}

void ChartNode::setXAxisAs(XAxisAs value)
{
    m_xAxisAs = value;
    optionChanged();
}

void ChartNode::setYColumns(const QList<ColumnId> &columns)
{
    // The same filter as in the constructor, so m_yColumns holds no null id whichever way it was
    // set.
    m_yColumns = withoutNullIds(columns);
    optionChanged();
}

void ChartNode::setLayout(ChartLayout layout)
{
    m_layout = layout;
    optionChanged();
}

void ChartNode::setFacetsAcross(int facets)
{
    m_facetsAcross = facets;
    optionChanged();
}

int ChartNode::facetsAcrossForLayout() const
{
    // The stored number stays as given and only the number used is limited: 0 or -3 gives 1, 4
    // stays 4, and 9 gives 5.
    return std::clamp(m_facetsAcross, 1, maxFacetRows());
}

void ChartNode::setWriteToFile(bool on)
{
    m_writeToFile = on;
    optionChanged();
}

void ChartNode::setPath(const QString &path)
{
    m_path = path;
    optionChanged();
}

QString ChartNode::writtenPath() const
{
    return QDir::toNativeSeparators(m_writtenPath);
}

void ChartNode::setImageType(ImageType type)
{
    m_imageType = type;
    optionChanged();
}

void ChartNode::setImageSize(const QSize &size)
{
    m_imageSize = size;
    optionChanged();
}

void ChartNode::setPdfPageSize(PageSize size)
{
    m_pdfPageSize = size;
    optionChanged();
}

void ChartNode::setPdfOrientation(PageOrientation orientation)
{
    m_pdfOrientation = orientation;
    optionChanged();
}

void ChartNode::setYAxisSameRangeAllFacets(bool on)
{
    m_yAxisSameRangeAllFacets = on;
    optionChanged();
}

void ChartNode::setTheme(ChartTheme theme)
{
    m_theme = theme;
    optionChanged();
}

void ChartNode::setTitleOption(AxisTitleMode option)
{
    m_titleOption = option;
    optionChanged();
}

void ChartNode::setCustomTitle(const QString &title)
{
    m_customTitle = title;
    optionChanged();
}

void ChartNode::setLegendPosition(ChartLegendPosition position)
{
    m_legendPosition = position;
    optionChanged();
}

void ChartNode::setLineThickness(double thickness)
{
    m_lineThickness = thickness;
    optionChanged();
}

void ChartNode::setOpacity(int percent)
{
    m_opacity = percent;
    optionChanged();
}

void ChartNode::setShowLineDataPoints(bool on)
{
    m_showLineDataPoints = on;
    optionChanged();
}

void ChartNode::setPointSizeOption(AutoCustomChoice option)
{
    m_pointSizeOption = option;
    optionChanged();
}

void ChartNode::setCustomPointSize(double size)
{
    m_customPointSize = size;
    optionChanged();
}

void ChartNode::setPdfResolution(int dotsPerInch)
{
    m_pdfResolution = dotsPerInch;
    optionChanged();
}

QString ChartNode::defaultName() const
{
    if (m_chartType == ::ChartType::None)
        return QStringLiteral("Chart");
    return QStringLiteral("%1 chart").arg(chartTypeName(m_chartType));
}

QString ChartNode::displayName() const
{
    // The file last written comes first, then the path as entered with its placeholders still in
    // it, and the name made from the chart type only when both are empty.
    if (!m_writtenPath.isEmpty())
        return writtenPath();
    if (!m_path.isEmpty())
        return m_path;
    return defaultName();
}

QString ChartNode::description() const
{
    return QStringLiteral("Output to chart.");
}

QString ChartNode::helpTopic() const
{
    // There is no default label, so a compiler can warn when a new chart type has no topic. None,
    // and a stored number that matches no type, both end at the general topic below.
    switch (m_chartType) {
    case ::ChartType::Scatter: return QStringLiteral("Scatter_chart");
    case ::ChartType::Line: return QStringLiteral("Line_chart");
    case ::ChartType::SmoothLine: return QStringLiteral("Smooth_line_chart");
    case ::ChartType::Area: return QStringLiteral("Area_chart");
    case ::ChartType::VerticalBar: return QStringLiteral("Vertical_bar_chart");
    case ::ChartType::HorizontalBar: return QStringLiteral("Horizontal_bar_chart");
    case ::ChartType::Pie: return QStringLiteral("Pie_chart");
    case ::ChartType::Donut: return QStringLiteral("Donut_chart");
    case ::ChartType::None: break;
    }
    return QStringLiteral("Chart_data");
}

QString ChartNode::statusText() const
{
    return status() == NodeStatus::Error ? QStringLiteral("Error plotting") : QStringLiteral("Plotted");
}

QString ChartNode::shortSizeText() const
{
    // Only exactly one point takes the singular: 1 gives "1 point", while 0 gives "0 points". The
    // word "series" is the same in both numbers.
    const qint64 points = pointCount();
    return QStringLiteral("%1 series / %2 %3")
        .arg(seriesCount())
        .arg(points)
        .arg(points == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString ChartNode::sizeTextCopy() const
{
    return shortSizeText();
}

QColor ChartNode::borderColor(bool raw) const
{
    return sceneColor(ColorRole::OutputBorder, raw);
}

QColor ChartNode::boxColor(bool raw) const
{
    return sceneColor(ColorRole::OutputBox, raw);
}

QColor ChartNode::textColor(bool raw) const
{
    return sceneColor(ColorRole::OutputText, raw);
}

void ChartNode::setStatus(NodeStatus status, bool propagate)
{
    // The base goes first, so the new status is already in place when the views are cleared.
    Node::setStatus(status, propagate);
    // A chart that waits for new data shows none of the old.
    if (status == NodeStatus::NeedsUpdating && m_chartWidget)
        m_chartWidget->clearViews();
}

namespace {

// One axis as a flat list of 14 values in a fixed order, with enums as plain integers. A reader of
// the list tells the values apart by position alone, so a new one belongs at the end.
QVariantList axisValues(const ChartAxisSettings &axis)
{
    return {axis.showAxis,  axis.showGrid,   int(axis.titleOption), axis.customTitle,     int(axis.scale),
            int(axis.minOption), axis.minValue, int(axis.maxOption), axis.maxValue,       axis.niceValues,
            axis.showLabels, axis.labelAngle, int(axis.labelFormat), axis.labelPrecision};
}

} // namespace

QVariantList ChartNode::properties() const
{
    // The 25 chart values follow whatever Node puts first. The written path is not among them,
    // because it is a result of a run and not an option.
    QVariantList list = Node::properties();
    QVariantList yColumns;
    for (const ColumnId &column : m_yColumns)
        yColumns << column.toVariant();
    // The Y columns and the two axes are wrapped in QVariant so that each goes in as one nested
    // entry. Without the wrapping, << would append their elements one by one, and the positions
    // after the Y columns would shift with the number of columns chosen.
    list << int(m_chartType) << m_xColumn.toVariant() << int(m_xAxisAs) << m_yAxisSameRangeAllFacets
         << QVariant(yColumns) << int(m_layout) << m_facetsAcross << m_writeToFile << m_path << int(m_imageType)
         << m_imageSize << int(m_pdfPageSize) << int(m_pdfOrientation) << QVariant(axisValues(m_xAxis))
         << QVariant(axisValues(m_yAxis)) << int(m_theme) << int(m_titleOption) << m_customTitle
         << int(m_legendPosition) << m_lineThickness << m_opacity << m_showLineDataPoints << int(m_pointSizeOption)
         << m_customPointSize << m_pdfResolution;
    return list;
}

void ChartNode::takeResultOf(Node &live)
{
    // A live item that is not a chart passes on only what Node itself takes over.
    if (auto *other = qobject_cast<ChartNode *>(&live)) {
        m_writtenPath = other->m_writtenPath;
        if (other->m_chartWidget) {
            // QPointer does not own what it points at, so this item's old grid has to be deleted
            // before the pointer is replaced. When the other item has no grid, this one keeps its
            // own.
            delete m_chartWidget.data();
            m_chartWidget = other->m_chartWidget;
            // Without this the other item's destructor would delete the grid that now belongs
            // here.
            other->m_chartWidget = nullptr;
            // Out of any panel that showed it for the other item.
            m_chartWidget->setParent(nullptr);
            m_chartWidget->passTo(this);
        }
    }
    Node::takeResultOf(live);
}

bool ChartNode::isEmpty() const
{
    // Rows alone are not enough: a chart whose table has rows still counts as empty while it has
    // no grid or while every view in the grid is empty.
    if (dataset().rowCount() == 0)
        return true;
    return !m_chartWidget || m_chartWidget->allViewsEmpty();
}

void ChartNode::process(bool /*recursive*/, bool releaseInputs)
{
    // A stopped run, a chart already up to date or inputs that are not ready leave the old chart,
    // table and messages as they are. The upstream data is not released either.
    if (isRunStopped() || status() == NodeStatus::UpToDate || !isReady())
        return;
    // Old views, rows and messages go before the inputs are looked at, so a chart that has lost
    // its input does not keep showing the previous result.
    if (m_chartWidget)
        m_chartWidget->clearViews();
    dataset().clear();
    clearMessages();
    const QList<Node *> inputs = inputsOf(this);
    // Having no input is a warning and not an error: the item ends up to date, with an empty
    // table.
    if (inputs.size() != 1) {
        setStatus(NodeStatus::UpToDate, false);
        addWarning(QStringLiteral("No transforms or inputs connected"));
    } else {
        setStatus(NodeStatus::Updating, false);
        // Shares the input's rows: the chart only reads them.
        dataset() = inputs.first()->dataset();
        announceProcessingStart();
        QElapsedTimer timer;
        timer.start();
        setProgress(0);
        ChartWidget *grid = chartWidget();
        // Without a grid there is nothing to draw, and the run counts as successful.
        const bool ok = grid ? grid->build() : true;
        assignColumnIds();
        // The time is taken here, so it covers the build but not the writing of the file below.
        setProcessingTime(timer.elapsed(), QDateTime::currentDateTime());
        setStatus(ok ? NodeStatus::UpToDate : NodeStatus::Error, false);
        // The file is tried only after a good build, with writing on, a path entered and at least
        // one series drawn. The status is already UpToDate by then, and a failed write turns it
        // into Error while the chart stays in the grid.
        if (ok && isWritingToFile() && seriesCount() > 0 && !writeChartFile(m_path))
            setStatus(NodeStatus::Error, false);
        announceProcessingEnd();
        // Comes after the build and the file, the last steps of the run that may need the texts of
        // the table.
        dataset().releaseStringPools();
    }
    update();
    // Reached with or without an input, once this item has finished with the data above it.
    if (releaseInputs)
        releaseUpstreamData();
}

SummaryRows ChartNode::infoTable(bool brief, bool withOptions) const
{
    SummaryRows rows;
    // The brief form leaves out only the connection count. The options, when asked for, stand
    // between it and the two chart counts.
    if (!brief)
        rows << summaryEntry(QStringLiteral("Connections in"), formatInteger(connections(Incoming).size(), true));
    if (withOptions)
        rows << optionList();
    rows << summaryEntry(QStringLiteral("Chart data series"), formatInteger(seriesCount(), true));
    rows << summaryEntry(QStringLiteral("Chart data points"), formatInteger(pointCount(), true));
    return rows;
}

SummaryRows ChartNode::optionList() const
{
    SummaryRows rows;
    rows << summaryEntry(QStringLiteral("Chart type"), chartTypeName(m_chartType));
    // Names come from the input's table, not from the item's own, which is empty until a run has
    // filled it. Without a single input both axis rows are left out.
    if (const Node *input = singleInputOf(this)) {
        // A chosen column that the input does not have gives an invalid index and reads the same
        // as no choice at all.
        const ColumnIndex x = input->dataset().indexOfColumnId(m_xColumn);
        rows << summaryEntry(QStringLiteral("X axis data"),
                             x.isValid() ? input->dataset().columnName(x) : QStringLiteral("<None selected>"));
        rows << summaryEntry(QStringLiteral("Y axis data"), input->columnSummary(m_yColumns, 3));
    }
    rows << summaryEntry(QStringLiteral("Chart layout"), chartLayoutName(m_layout));
    // Says "Yes" only when writing is on and a path is entered; writing switched on with an empty
    // path shows "No" and hides the file rows.
    const bool writing = isWritingToFile();
    rows << summaryEntry(QStringLiteral("Write to file"), writing ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (writing) {
        // The file is looked up by the stored path, while the row shows it with native separators.
        // Before a first write the path is empty, and the file then counts as neither readable nor
        // writable.
        const QFileInfo info(m_writtenPath);
        rows << fileInfoHtml(writtenPath(), info.isReadable(), info.isWritable());
        rows << summaryEntry(QStringLiteral("Image type"), imageTypeName(m_imageType));
        rows << summaryEntry(QStringLiteral("Alias"), alias());
    }
    return rows;
}
