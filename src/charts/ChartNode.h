#pragma once

#include "charts/ChartAxisSettings.h"
#include "data/ColumnId.h"
#include "graph/Node.h"
#include "settings/ChartOptions.h"

#include <QList>
#include <QSize>
#include <QString>

// The chart item: draws the dataset of its one input as a chart and can write the chart to an
// image or PDF file. It holds every chart option the chart panel edits and documents store;
// options keep whatever value they were given (a document may hold any integer).
class ChartNode : public Node
{
    Q_OBJECT

public:
    enum { Type = ChartType };

    // A new chart with every option at its default.
    explicit ChartNode(const QString &alias = QString());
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

    int type() const override { return Type; }
    Node *clone() const override;

    ::ChartType chartType() const { return m_chartType; }
    void setChartType(::ChartType type);
    ColumnId xColumn() const { return m_xColumn; }
    void setXColumn(const ColumnId &column);
    XAxisAs xAxisAs() const { return m_xAxisAs; }
    void setXAxisAs(XAxisAs value);
    QList<ColumnId> yColumns() const { return m_yColumns; }
    void setYColumns(const QList<ColumnId> &columns);
    ChartLayout layout() const { return m_layout; }
    void setLayout(ChartLayout layout);
    int facetsAcross() const { return m_facetsAcross; }
    void setFacetsAcross(int facets);
    bool writeToFile() const { return m_writeToFile; }
    void setWriteToFile(bool on);
    // The path as entered; placeholders are expanded only when a file is written.
    QString path() const { return m_path; }
    void setPath(const QString &path);
    // The last file written, with native separators.
    QString writtenPath() const;
    bool isWritingToFile() const { return m_writeToFile && !m_path.isEmpty(); }
    ImageType imageType() const { return m_imageType; }
    void setImageType(ImageType type);
    QSize imageSize() const { return m_imageSize; }
    void setImageSize(const QSize &size);
    PageSize pdfPageSize() const { return m_pdfPageSize; }
    void setPdfPageSize(PageSize size);
    PageOrientation pdfOrientation() const { return m_pdfOrientation; }
    void setPdfOrientation(PageOrientation orientation);
    ChartAxisSettings xAxisSettings() const { return m_xAxis; }
    void setXAxisSettings(const ChartAxisSettings &settings);
    ChartAxisSettings yAxisSettings() const { return m_yAxis; }
    void setYAxisSettings(const ChartAxisSettings &settings);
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

    // Node
    QString defaultName() const override;
    QString displayName() const override;
    QString description() const override;
    QString helpTopic() const override;
    QString statusText() const override;
    QString compactSizeText() const override;
    QString sizeTextCopy() const override;
    QColor borderColor(bool raw) const override;
    QColor boxColor(bool raw) const override;
    QColor textColor(bool raw) const override;
    bool isReady() const override { return inputsUpToDate(); }
    int shapeKind() const override { return 1; }
    int maxInputs() const override { return 1; }
    int maxOutputs() const override { return 0; }
    void process(bool recursive, bool releaseInputs) override;
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool compact, bool withOptions) const override;
    SummaryRows optionList() const override;

private:
    // Series and points drawn by the last build; nothing is drawn yet.
    int seriesCount() const { return 0; }
    int pointCount() const { return 0; }
    void optionChanged();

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
