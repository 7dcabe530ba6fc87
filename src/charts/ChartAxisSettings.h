#pragma once

#include "settings/ChartOptions.h"

#include <QString>

// The options of one chart axis. A plain copyable record; the chart item holds one for X and one
// for Y. Enumerations keep whatever integer a document held.
class ChartAxisSettings
{
public:
    // Every field at its default, with the given custom title ("$(X)" or "$(Y)").
    explicit ChartAxisSettings(const QString &customTitle);
    ChartAxisSettings(bool showAxis, bool showGrid, AxisTitleMode titleOption, const QString &customTitle,
                      AxisScale scale, AutoCustomChoice minOption, double minValue, AutoCustomChoice maxOption,
                      double maxValue, bool niceValues, bool showLabels, int labelAngle, NumberFormatLetter labelFormat,
                      int labelPrecision);

    bool operator==(const ChartAxisSettings &other) const;
    bool operator!=(const ChartAxisSettings &other) const { return !(*this == other); }

    bool showAxis = true;
    bool showGrid = true;
    AxisTitleMode titleOption = AxisTitleMode::Hidden;
    QString customTitle;
    AxisScale scale = AxisScale::Linear;
    AutoCustomChoice minOption = AutoCustomChoice::Automatic;
    double minValue = 0.0;
    AutoCustomChoice maxOption = AutoCustomChoice::Automatic;
    double maxValue = 10.0;
    bool niceValues = true;
    bool showLabels = true;
    int labelAngle = 0;
    NumberFormatLetter labelFormat = NumberFormatLetter::Automatic;
    int labelPrecision = 2;
};
