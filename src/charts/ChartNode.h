#pragma once

#include "charts/ChartAxisSettings.h"
#include "data/ColumnId.h"
#include "graph/Node.h"
#include "settings/ChartOptions.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class ChartWidget;

// The chart item: draws the dataset of its one input as a chart and can write the chart to an
// image or PDF file. It holds every chart option the chart panel edits and documents store;
// options keep whatever value they were given (a document may hold any integer), and the drawing
// keeps what it does with them within what it can draw.
//
// The item owns one chart grid (chartWidget) for its whole life. A panel may show it inside its
// own layout; should the panel delete it, the item makes a new one when next asked.
class ChartNode : public Node
{
    Q_OBJECT

public:
    enum { Type = ChartType };

    // A new chart with every option at its default.
    explicit ChartNode(const QString &alias = QString());
    ~ChartNode() override;
    // Every stored option, taken as passed (documents and clones).
    ChartNode(int id, const QString &comment, ::ChartType chartType, const ColumnId &xColumn, XAxisAs xAxisAs,
              bool yAxisSameRangeAllFacets, const QList<ColumnId> &yColumns, ChartLayout layout, int facetsAcross,
              bool writeToFile, const QString &path, const QString &writtenPath, ImageType imageType,
              const QSize &imageSize, PageSize pdfPageSize, PageOrientation pdfOrientation,
              const ChartAxisSettings &xAxis, const ChartAxisSettings &yAxis, ChartTheme theme,
              AxisTitleMode titleOption, const QString &customTitle, ChartLegendPosition legendPosition,
              double lineThickness, int opacity, bool showLineDataPoints, AutoCustomChoice pointSizeOption,
              double customPointSize, int pdfResolution, const QString &alias);

    static QString defaultCustomTitle();
    static constexpr int maxFacetRows() { return 5; }
    // Widths, heights and pixel counts of the images the item can draw; beyond them a file is not
    // written. PDF pages larger than maxImageSide on a side are laid out smaller and scaled up.
    static constexpr int maxImageSide() { return 16384; }
    static constexpr qint64 maxImagePixels() { return qint64(8192) * 8192; }
    static bool isImageSizeSupported(const QSize &size);

    int type() const override { return Type; }
    Node *clone() const override;

    ::ChartType chartType() const { return m_chartType; }
    void setChartType(::ChartType type);
    ColumnId xColumn() const { return m_xColumn; }
    void setXColumn(const ColumnId &column);
    XAxisAs xAxisAs() const { return m_xAxisAs; }
    void setXAxisAs(XAxisAs value);
    QList<ColumnId> yColumns() const { return m_yColumns; }
    // Null ids are dropped: an empty stored list reads back as one null id.
    void setYColumns(const QList<ColumnId> &columns);
    ChartLayout layout() const { return m_layout; }
    void setLayout(ChartLayout layout);
    int facetsAcross() const { return m_facetsAcross; }
    void setFacetsAcross(int facets);
    // The facets across that layout and the facet-row limit use: 1 to maxFacetRows.
    int facetsAcrossForLayout() const;
    bool writeToFile() const { return m_writeToFile; }
    void setWriteToFile(bool on);
    // The path as entered; placeholders are expanded only when a file is written.
    QString path() const { return m_path; }
    void setPath(const QString &path);
    // The last file written, with native separators.
    QString writtenPath() const;
    bool isWritingToFile() const { return m_writeToFile && !m_path.isEmpty(); }
    // The chart path a new batch row proposes: with batch, "_{alias}" of each of 1 to 3 upstream
    // inputs inserted before the extension.
    QString batchOutputPath(bool batch) const;
    ImageType imageType() const { return m_imageType; }
    void setImageType(ImageType type);
    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize &size);
    PageSize pdfPageSize() const { return m_pdfPageSize; }
    void setPdfPageSize(PageSize size);
    PageOrientation pdfOrientation() const { return m_pdfOrientation; }
    void setPdfOrientation(PageOrientation orientation);
    ChartAxisSettings xAxisSettings() const { return m_xAxis; }
    ChartAxisSettings yAxisSettings() const { return m_yAxis; }
    // Each field of the two axes.
    bool showXAxis() const { return m_xAxis.showAxis; }
    void setShowXAxis(bool value) { m_xAxis.showAxis = value; optionChanged(); }
    void setShowXAxisGrid(bool value) { m_xAxis.showGrid = value; optionChanged(); }
    void setXAxisTitleOption(AxisTitleMode value) { m_xAxis.titleOption = value; optionChanged(); }
    AxisScale xAxisScale() const { return m_xAxis.scale; }
    void setXAxisScale(AxisScale value) { m_xAxis.scale = value; optionChanged(); }
    void setXAxisMinOption(AutoCustomChoice value) { m_xAxis.minOption = value; optionChanged(); }
    void setXAxisMinValue(double value) { m_xAxis.minValue = value; optionChanged(); }
    void setXAxisMaxOption(AutoCustomChoice value) { m_xAxis.maxOption = value; optionChanged(); }
    void setXAxisMaxValue(double value) { m_xAxis.maxValue = value; optionChanged(); }
    void setXAxisNiceValues(bool value) { m_xAxis.niceValues = value; optionChanged(); }
    bool xAxisShowLabels() const { return m_xAxis.showLabels; }
    void setXAxisShowLabels(bool value) { m_xAxis.showLabels = value; optionChanged(); }
    void setXAxisLabelAngle(int value) { m_xAxis.labelAngle = value; optionChanged(); }
    void setXAxisLabelFormat(NumberFormatLetter value) { m_xAxis.labelFormat = value; optionChanged(); }
    void setXAxisLabelPrecision(int value) { m_xAxis.labelPrecision = value; optionChanged(); }
    bool showYAxis() const { return m_yAxis.showAxis; }
    void setShowYAxis(bool value) { m_yAxis.showAxis = value; optionChanged(); }
    void setShowYAxisGrid(bool value) { m_yAxis.showGrid = value; optionChanged(); }
    void setYAxisTitleOption(AxisTitleMode value) { m_yAxis.titleOption = value; optionChanged(); }
    AxisScale yAxisScale() const { return m_yAxis.scale; }
    void setYAxisScale(AxisScale value) { m_yAxis.scale = value; optionChanged(); }
    AutoCustomChoice yAxisMinOption() const { return m_yAxis.minOption; }
    void setYAxisMinOption(AutoCustomChoice value) { m_yAxis.minOption = value; optionChanged(); }
    void setYAxisMinValue(double value) { m_yAxis.minValue = value; optionChanged(); }
    AutoCustomChoice yAxisMaxOption() const { return m_yAxis.maxOption; }
    void setYAxisMaxOption(AutoCustomChoice value) { m_yAxis.maxOption = value; optionChanged(); }
    void setYAxisMaxValue(double value) { m_yAxis.maxValue = value; optionChanged(); }
    void setYAxisNiceValues(bool value) { m_yAxis.niceValues = value; optionChanged(); }
    bool yAxisShowLabels() const { return m_yAxis.showLabels; }
    void setYAxisShowLabels(bool value) { m_yAxis.showLabels = value; optionChanged(); }
    void setYAxisLabelAngle(int value) { m_yAxis.labelAngle = value; optionChanged(); }
    void setYAxisLabelFormat(NumberFormatLetter value) { m_yAxis.labelFormat = value; optionChanged(); }
    void setYAxisLabelPrecision(int value) { m_yAxis.labelPrecision = value; optionChanged(); }
    void setXAxisCustomTitle(const QString &title) { m_xAxis.customTitle = title; optionChanged(); }
    void setYAxisCustomTitle(const QString &title) { m_yAxis.customTitle = title; optionChanged(); }
    bool yAxisSameRangeAllFacets() const { return m_yAxisSameRangeAllFacets; }
    void setYAxisSameRangeAllFacets(bool on);
    ChartTheme theme() const { return m_theme; }
    void setTheme(ChartTheme theme);
    AxisTitleMode titleOption() const { return m_titleOption; }
    void setTitleOption(AxisTitleMode option);
    // The custom title as entered, with its "$(X)" and "$(Y)" placeholders.
    QString customTitle() const { return m_customTitle; }
    void setCustomTitle(const QString &title);
    ChartLegendPosition legendPosition() const { return m_legendPosition; }
    void setLegendPosition(ChartLegendPosition position);
    double lineThickness() const { return m_lineThickness; }
    void setLineThickness(double thickness);
    int opacity() const { return m_opacity; }
    void setOpacity(int percent);
    bool showLineDataPoints() const { return m_showLineDataPoints; }
    void setShowLineDataPoints(bool on);
    AutoCustomChoice pointSizeOption() const { return m_pointSizeOption; }
    void setPointSizeOption(AutoCustomChoice option);
    double customPointSize() const { return m_customPointSize; }
    void setCustomPointSize(double size);
    int pdfResolution() const { return m_pdfResolution; }
    void setPdfResolution(int dotsPerInch);

    // ---- Columns and texts ----
    // A facet of -1 means all Y columns; 0 or more the Y column at that position of yColumnIndexes.

    // The X column in the single input's table; invalid without a single input or the column.
    ColumnIndex xColumnIndex() const;
    int xColumnNumber() const; // 1-based, 0 when not found
    // The Y columns found in the single input's table, in column order whatever the chosen order.
    QList<ColumnIndex> yColumnIndexes() const;
    QList<int> yColumnNumbers() const;
    // Names from the item's own table, cut to 30 characters; empty while nothing is chosen.
    QString xColumnText() const;
    QString yColumnsText(int facet) const;
    // The custom titles; expanded, "$(X)" and "$(Y)" are replaced by the column texts (an axis
    // title only by its own).
    QString customTitle(bool expand, int facet) const;
    QString xAxisCustomTitle(bool expand = false) const;
    QString yAxisCustomTitle(bool expand = false, int facet = -1) const;
    // The titles as drawn, by their title options; plain text.
    QString chartTitle(int facet) const;
    QString xAxisTitle() const;
    QString yAxisTitle(int facet) const;
    // Whether X values are drawn as texts (categories) rather than numbers.
    bool xIsText() const;

    // ---- Limits ----
    int maxPointsPerFacet() const;
    int facetCount() const;
    // Points are Y columns found times the rows of the item's own table, counted in 64 bits.
    qint64 pointsToDraw() const;
    bool tooManyPoints() const;
    bool tooManyFacetRows() const;

    // ---- Drawing and files ----
    // The chart grid the panel shows and runs build; null only without a widget application.
    ChartWidget *chartWidget() const;
    qint64 seriesCount() const;
    qint64 pointCount() const;
    // The chart drawn off screen into a white image of the image size; null when the size is not
    // one the item can draw.
    QImage renderImage();
    // Writes the chart to the file at path (placeholders allowed) as the image type says; reports
    // what happened in the item's messages. False when no file was written, with error (when given)
    // set to why.
    bool writeChartFile(const QString &path, QString *error = nullptr);
    // The chart as a PDF page; the reason it was not written, empty once it was.
    QString writePdf(const QString &path);
    // Replaces the path placeholders; values that come from input files cannot steer the path. A
    // path that held any and is still relative after them counts from the document's folder.
    void expandPathVariables(QString &path) const;

    // Node
    QString defaultName() const override;
    QString displayName() const override;
    QString description() const override;
    QString helpTopic() const override;
    QString statusText() const override;
    QString shortSizeText() const override;
    QString sizeTextCopy() const override;
    QColor borderColor(bool raw) const override;
    QColor boxColor(bool raw) const override;
    QColor textColor(bool raw) const override;
    void setStatus(NodeStatus status, bool propagate) override;
    // The chart options follow the Node values.
    QVariantList properties() const override;
    // The chart as drawn and the file last written go with the result.
    void takeResultOf(Node &live) override;
    bool isEmpty() const override;
    bool isReady() const override { return inputsUpToDate(); }
    int shapeKind() const override { return 1; }
    int maxInputs() const override { return 1; }
    int maxOutputs() const override { return 0; }
    void process(bool recursive, bool releaseInputs) override;
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool brief, bool withOptions) const override;
    SummaryRows optionList() const override;

private:
    void optionChanged();
    // The name of a column of the item's own table, cut for titles; empty when it is not there.
    QString ownColumnText(ColumnIndex column) const;
    // The image written for PNG and JPEG; the reason it was not written, empty once it was.
    QString writeImage(const QString &path, const char *format);

    mutable QPointer<ChartWidget> m_chartWidget;

    ::ChartType m_chartType = ::ChartType::None;
    ColumnId m_xColumn;
    XAxisAs m_xAxisAs = XAxisAs::Automatic;
    QList<ColumnId> m_yColumns;
    ChartLayout m_layout = ChartLayout::Grouped;
    int m_facetsAcross = 2;
    bool m_writeToFile = false;
    QString m_path;
    QString m_writtenPath;
    ImageType m_imageType = ImageType::Png;
    QSize m_imageSize{1024, 1024};
    PageSize m_pdfPageSize;
    PageOrientation m_pdfOrientation = PageOrientation::Portrait;
    ChartAxisSettings m_xAxis;
    ChartAxisSettings m_yAxis;
    bool m_yAxisSameRangeAllFacets = false;
    ChartTheme m_theme = ChartTheme::Light;
    AxisTitleMode m_titleOption = AxisTitleMode::Automatic;
    QString m_customTitle;
    ChartLegendPosition m_legendPosition = ChartLegendPosition::Automatic;
    double m_lineThickness = 2.0;
    int m_opacity = 100;
    bool m_showLineDataPoints = false;
    AutoCustomChoice m_pointSizeOption = AutoCustomChoice::Automatic;
    double m_customPointSize = 15.0;
    int m_pdfResolution = 150;
};

// The list without later repeats; first occurrences keep their order.
QStringList removeDuplicateTexts(const QStringList &texts);
