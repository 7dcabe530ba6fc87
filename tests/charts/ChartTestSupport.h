#pragma once

#include "charts/ChartNode.h"

#include <QVariantList>

// Charts shared by the chart and document tests.
namespace chart_test {

// A chart whose every option differs from its default.
inline ChartNode *customChart(int id)
{
    ChartAxisSettings x(false, false, AxisTitleMode::Custom, "X is $(X)", AxisScale::Log2, AutoCustomChoice::Custom,
                        -1.5, AutoCustomChoice::Custom, 99.25, false, false, 45, NumberFormatLetter::f, 3);
    ChartAxisSettings y(true, false, AxisTitleMode::Automatic, "Y", AxisScale::LogE, AutoCustomChoice::Automatic, 2,
                        AutoCustomChoice::Custom, 1e6, true, false, -30, NumberFormatLetter::G, 0);
    return new ChartNode(id, "my chart", ChartType::Area, ColumnId(3, 2), XAxisAs::Text, true,
                         {ColumnId(3, 1), ColumnId(4, 0)}, ChartLayout::Faceted, 3, true, "/out/{alias}.pdf",
                         "/out/c.pdf", ImageType::Pdf, QSize(640, 480), PageSize::Legal, PageOrientation::Landscape, x,
                         y, ChartTheme::Brown, AxisTitleMode::Custom, "Title $(X)", ChartLegendPosition::Right, 1.5, 40,
                         true, AutoCustomChoice::Custom, 7.5, 300, "c1");
}

// Every stored option, in one comparable list.
inline QVariantList options(const ChartNode &c)
{
    auto axis = [](const ChartAxisSettings &a) {
        return QVariantList{a.showAxis,      a.showGrid,        int(a.titleOption), a.customTitle, int(a.scale),
                            int(a.minOption), a.minValue,       int(a.maxOption),   a.maxValue,    a.niceValues,
                            a.showLabels,    a.labelAngle,      int(a.labelFormat), a.labelPrecision};
    };
    return QVariantList{c.id(),
                        c.comment(),
                        int(c.chartType()),
                        c.xColumn().toString(),
                        int(c.xAxisAs()),
                        c.yAxisSameRangeAllFacets(),
                        ColumnId::listToString(c.yColumns()),
                        int(c.layout()),
                        c.facetsAcross(),
                        c.writeToFile(),
                        c.path(),
                        c.writtenPath(),
                        int(c.imageType()),
                        c.imageSize(),
                        int(c.pdfPageSize()),
                        int(c.pdfOrientation()),
                        axis(c.xAxisSettings()),
                        axis(c.yAxisSettings()),
                        int(c.theme()),
                        int(c.titleOption()),
                        c.customTitle(),
                        int(c.legendPosition()),
                        c.lineThickness(),
                        c.opacity(),
                        c.showLineDataPoints(),
                        int(c.pointSizeOption()),
                        c.customPointSize(),
                        c.pdfResolution(),
                        c.alias(),
                        c.pos()};
}

} // namespace chart_test
