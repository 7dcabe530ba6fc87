/*
 * Builds and compares axis option records; values are stored exactly as given, without range
 * checks.
 */
#include "charts/ChartAxisSettings.h"

ChartAxisSettings::ChartAxisSettings(const QString &customTitle)
    : customTitle(customTitle)
{
}

// In each initializer the outer name is the member and the bracketed one the parameter of the same
// name.
ChartAxisSettings::ChartAxisSettings(bool showAxis, bool showGrid, AxisTitleMode titleOption,
                                     const QString &customTitle, AxisScale scale, AutoCustomChoice minOption,
                                     double minValue, AutoCustomChoice maxOption, double maxValue, bool niceValues,
                                     bool showLabels, int labelAngle, NumberFormatLetter labelFormat,
                                     int labelPrecision)
    : showAxis(showAxis)
    , showGrid(showGrid)
    , titleOption(titleOption)
    , customTitle(customTitle)
    , scale(scale)
    , minOption(minOption)
    , minValue(minValue)
    , maxOption(maxOption)
    , maxValue(maxValue)
    , niceValues(niceValues)
    , showLabels(showLabels)
    , labelAngle(labelAngle)
    , labelFormat(labelFormat)
    , labelPrecision(labelPrecision)
{
}

bool ChartAxisSettings::operator==(const ChartAxisSettings &other) const
{
    // Lists all 14 fields, so a field added to the class must be added here too, or records
    // differing only in it compare equal. Limits count even while their option is Automatic, and a
    // NaN limit makes a record unequal to its own copy.
    return showAxis == other.showAxis && showGrid == other.showGrid && titleOption == other.titleOption
        && customTitle == other.customTitle && scale == other.scale && minOption == other.minOption
        && minValue == other.minValue && maxOption == other.maxOption && maxValue == other.maxValue
        && niceValues == other.niceValues && showLabels == other.showLabels && labelAngle == other.labelAngle
        && labelFormat == other.labelFormat && labelPrecision == other.labelPrecision;
}
