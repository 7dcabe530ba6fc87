#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The units of measure the Units kind converts between. Every unit is defined against its
// dimension's base unit: value in unit = factor * value in base unit + offset.
enum class UnitDimension {
    Angle = 0,
    Area,
    Energy,
    Length,
    Mass,
    Power,
    Pressure,
    Temperature,
    Time,
    Velocity,
    Volume
};

struct UnitRecord
{
    QString name;
    double factor = 0.0;
    double offset = 0.0;
};

struct UnitConversion
{
    double factor = 0.0;
    double offset = 0.0;
};

QList<UnitDimension> unitDimensions();
QString unitDimensionName(UnitDimension dimension);
// Base unit first, the others in alphabetical order; empty for a value outside the enumeration.
QList<UnitRecord> dimensionUnits(UnitDimension dimension);
QStringList unitNames(UnitDimension dimension);

// Fills the process-wide name-to-conversion map once at start-up; calling it again changes
// nothing. Readers only read it afterwards.
void buildUnitMap();
// {0, 0} for a name the map does not hold, which callers treat as "cannot convert".
UnitConversion unitByName(const QString &name);
