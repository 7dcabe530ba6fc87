#pragma once

#include <QList>
#include <QPageSize>
#include <QString>

#include "settings/Options.h"

// The option vocabularies of chart items. None has a conversion with a fallback: documents store the
// integer and it is read back unchanged (enumFromInt).

enum class ChartType : int {
    None = 0,
    Scatter = 1,
    Line = 2,
    SmoothLine = 3,
    Area = 4,
    VerticalBar = 5,
    HorizontalBar = 6,
    Pie = 7,
    Donut = 8
};
QList<ChartType> chartTypes(bool withNone);
QString chartTypeName(ChartType type); // "<None selected>" outside 1..8
bool chartTypeHasAxes(ChartType type); // false for None, Pie and Donut only
bool isLineChart(ChartType type);
bool isAreaChart(ChartType type);

enum class ChartLayout : int { Grouped = 0, Faceted = 1, Stacked = 2 };
QList<ChartLayout> chartLayouts(ChartType type); // Stacked only for None and types 2..6
QString chartLayoutName(ChartLayout layout);     // "Grouped" for other values

enum class XAxisAs : int { Automatic = 0, Numeric = 1, Text = 2 };
QList<XAxisAs> xAxisAsValues();
QString xAxisAsName(XAxisAs value); // "Automatic" for other values

enum class AxisScale : int { Linear = 0, LogE = 1, Log10 = 2, Log2 = 3 };
QList<AxisScale> axisScales();          // display order Linear, Log e, Log 2, Log 10
QString axisScaleName(AxisScale scale); // "Linear" for other values

enum class AxisTitleMode : int { Automatic = 0, Custom = 1, Hidden = 2 };
QList<AxisTitleMode> chartTitleOptions();
QString chartTitleOptionName(AxisTitleMode mode); // "Automatic" for other values

enum class ChartRangeOption : int { Automatic = 0, Custom = 1 };
QList<ChartRangeOption> chartRangeOptions();
QString chartRangeOptionName(ChartRangeOption option); // as autoCustomName

enum class AutoCustomChoice : int { Automatic = 0, Custom = 1 };
QList<AutoCustomChoice> autoCustomChoices();
QString autoCustomName(AutoCustomChoice choice); // "Custom" for 1, "Automatic" otherwise

enum class ChartLegendPosition : int { Automatic = 0, Bottom = 1, Left = 2, Top = 3, Right = 4, Hidden = 5 };
QList<ChartLegendPosition> chartLegendPositions();
QString chartLegendPositionName(ChartLegendPosition position); // "Automatic" for other values

enum class ChartTheme : int {
    Light = 0,
    NaturalColorSystem = 1,
    IceBlue = 2,
    DarkBlue = 3,
    Green = 4,
    Brown = 5,
    Dark = 6
};
QList<ChartTheme> chartThemes();
QString chartThemeName(ChartTheme theme); // "Light" for other values

enum class NumberFormatLetter : int { Automatic = 0, e = 1, E = 2, f = 3, g = 4, G = 5, i = 6 };
QList<NumberFormatLetter> numberFormatLetters();
QString numberFormatLetterName(NumberFormatLetter letter); // "Automatic" for other values
// "%.<precision><letter>", e.g. letter f with precision 2 gives "%.2f". Not for Automatic.
QString axisLabelFormat(NumberFormatLetter letter, int precision);

enum class ImageType : int { Png = 0, Jpeg = 1, Pdf = 2 };
QList<ImageType> imageTypes();
QString imageTypeName(ImageType type);      // empty for other values
QString imageTypeExtension(ImageType type); // empty for other values
// Lower-cased, "jpeg" read as "jpg"; 9 when no image type has the extension.
int imageTypeFromExtension(const QString &extension);

enum class PageSize : int {
    A0 = 0,
    A1 = 1,
    A2 = 2,
    A3 = 3,
    A4 = 4,
    A5 = 5,
    A6 = 6,
    Ledger = 7,
    Legal = 8,
    Letter = 9,
    Tabloid = 10
};
QList<PageSize> pageSizes();
QString pageSizeName(PageSize size); // "A0" for other values
QPageSize toQPageSize(PageSize size); // A4 for other values
PageSize defaultPageSize();          // Letter when the default locale's country is the United States, else A4

enum class PageOrientation : int { Portrait = 0, Landscape = 1 };
QList<PageOrientation> pageOrientations();
QString pageOrientationName(PageOrientation orientation); // "Landscape" for 1, "Portrait" otherwise
