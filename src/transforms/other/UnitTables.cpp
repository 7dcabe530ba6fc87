/*
 * Holds the conversion factors and offsets for eleven dimensions and serves them as lists per
 * dimension or by unit name. The constant tables in dimensionUnits are the single source:
 * unitNames and buildUnitMap both read them through it. buildUnitMap copies them into one map
 * shared by the whole process, and unitByName looks names up there, so it finds nothing until the
 * map is built. The lists need no such preparation.
 */
#include "transforms/other/UnitTables.h"

#include <map>

namespace {

// The map is created on the first call, so it exists whichever function asks first. It has no
// lock, so filling it must not overlap with lookups.
std::map<QString, UnitConversion> &unitsByName()
{
    static std::map<QString, UnitConversion> map;
    return map;
}

struct UnitRow
{
    const char *name;
    double factor;
    double offset;
};

} // namespace

QList<UnitDimension> unitDimensions()
{
    QList<UnitDimension> dimensions;
    // Relies on the enumerators running without gaps from 0 to Volume; one added after Volume
    // would be left out here and rejected by the range checks below.
    for (int d = 0; d <= int(UnitDimension::Volume); ++d)
        dimensions.append(UnitDimension(d));
    return dimensions;
}

QString unitDimensionName(UnitDimension dimension)
{
    // Indexed by the enumerator's number, so the order must match the enumeration.
    static const char *const names[] = {"Angle",    "Area",        "Energy", "Length",
                                        "Mass",     "Power",       "Pressure", "Temperature",
                                        "Time",     "Velocity",    "Volume"};
    const int d = int(dimension);
    if (d < 0 || d > int(UnitDimension::Volume))
        return QString();
    return QLatin1String(names[d]);
}

QList<UnitRecord> dimensionUnits(UnitDimension dimension)
{
    static const std::initializer_list<UnitRow> angle = {
        {"Degrees", 1, 0}, {"Minutes of arc", 60, 0}, {"Radians", 0.0174533, 0}, {"Seconds of arc", 3600, 0}};
    static const std::initializer_list<UnitRow> area = {
        {"Square meters", 1, 0},         {"Acres", 0.000247105, 0},      {"Hectares", 0.0001, 0},
        {"Square foot", 10.7639, 0},     {"Square inch", 1550, 0},       {"Square kilometers", 0.000001, 0},
        {"Square miles", 0.0000003861, 0}, {"Square yards", 1.19599, 0}};
    static const std::initializer_list<UnitRow> energy = {
        {"Joules", 1, 0},               {"British Thermal Units", 0.000947817, 0},
        {"Calories", 0.239006, 0},      {"Erg", 10000000, 0},
        {"Foot pounds", 0.737562, 0},   {"Kilocalories", 0.000239006, 0},
        {"Kilojoules", 0.001, 0},       {"Kilowatt hours", 0.00000027778, 0},
        {"Therms (US)", 0.0000000094804, 0}, {"Watt hours", 0.000277778, 0}};
    static const std::initializer_list<UnitRow> length = {
        {"Meters", 1, 0},       {"Centimeters", 100, 0},        {"Feet", 3.28084, 0},
        {"Inches", 39.3701, 0}, {"Kilometers", 0.001, 0},       {"Miles", 0.0006213699, 0},
        {"Millimeters", 1000, 0}, {"Nautical miles", 0.0005399568, 0}, {"Yards", 1.09361, 0}};
    static const std::initializer_list<UnitRow> mass = {
        {"Kilograms", 1, 0}, {"Grams", 1000, 0},      {"Milligrams", 1000000, 0},
        {"Ounces", 35.274, 0}, {"Pounds", 2.20462, 0}, {"Stones", 0.157473, 0},
        {"Tonnes", 0.001, 0}, {"Tons (Imperial)", 0.000984207, 0}, {"Tons (US)", 0.00110231, 0}};
    static const std::initializer_list<UnitRow> power = {
        {"Watts", 1, 0},          {"Horsepower (Imperial)", 0.0013410221, 0},
        {"Horsepower (Metric)", 0.0013596216, 0}, {"Kilowatts", 0.001, 0},
        {"Megawatts", 0.000001, 0}, {"Milliwatts", 1000, 0}};
    static const std::initializer_list<UnitRow> pressure = {
        {"Pascals", 1, 0}, {"Bars", 0.00001, 0}, {"Pounds per square inch", 0.000145038, 0},
        {"Standard atmospheres", 0.0000098692, 0}};
    // The only table with offsets. 100 Celsius gives 1.8 * 100 + 32 = 212 Fahrenheit; going back,
    // the offset is subtracted before dividing by the factor.
    static const std::initializer_list<UnitRow> temperature = {
        {"Celsius/Centigrade", 1, 0}, {"Fahrenheit", 1.8, 32}, {"Kelvin", 1, 273.15}};
    // The 1.0 keeps the divisions in floating point; 1 / 86400 in integers would be 0. 43200
    // seconds give 0.5 days.
    static const std::initializer_list<UnitRow> time = {
        {"Seconds", 1, 0},          {"Days", 1.0 / 86400, 0},  {"Hours", 1.0 / 3600, 0},
        {"Milliseconds", 1000, 0},  {"Minutes", 1.0 / 60, 0},  {"Weeks", 1.0 / 604800, 0},
        {"Years", 1.0 / 31557600, 0}};
    static const std::initializer_list<UnitRow> velocity = {
        {"Meters per second", 1, 0}, {"Feet per second", 3.28084, 0}, {"Kilometers per hour", 3.6, 0},
        {"Knots", 1.94384, 0},       {"Miles per hour", 2.23694, 0}};
    static const std::initializer_list<UnitRow> volume = {
        {"Liters", 1, 0},           {"Cubic feet", 0.0353147, 0},        {"Cubic inches", 61.0237, 0},
        {"Cubic meters", 0.001, 0}, {"Fluid ounces", 33.814, 0},         {"Gallons (Imperial)", 0.219969, 0},
        {"Gallons (US)", 0.264172, 0}, {"Milliliters", 1000, 0},         {"Pints (Imperial)", 1.75975, 0},
        {"Pints (US)", 2.11338, 0}};
    // Picked by the enumerator's number, so a table out of place would give a dimension another
    // one's units.
    static const std::initializer_list<UnitRow> *const tables[] = {
        &angle, &area, &energy, &length, &mass, &power, &pressure, &temperature, &time, &velocity, &volume};

    QList<UnitRecord> units;
    const int d = int(dimension);
    if (d < 0 || d > int(UnitDimension::Volume))
        return units;
    // Names are read as Latin-1, so a character outside it would come out garbled.
    for (const UnitRow &row : *tables[d])
        units.append(UnitRecord{QLatin1String(row.name), row.factor, row.offset});
    return units;
}

QStringList unitNames(UnitDimension dimension)
{
    QStringList names;
    for (const UnitRecord &unit : dimensionUnits(dimension))
        names.append(unit.name);
    return names;
}

void buildUnitMap()
{
    auto &map = unitsByName();
    for (const UnitDimension dimension : unitDimensions()) {
        // All dimensions share one set of keys, so a unit name must be unique across them: a
        // repeated one would silently take the later factor and offset.
        for (const UnitRecord &unit : dimensionUnits(dimension))
            map[unit.name] = UnitConversion{unit.factor, unit.offset};
    }
}

// The name must match exactly, including case: "meters" does not find "Meters". Using find rather
// than [] keeps an unknown name from being added to the map. The result doesn't tell the
// dimension, so a caller pairing two units must know that they belong together.
UnitConversion unitByName(const QString &name)
{
    const auto &map = unitsByName();
    const auto found = map.find(name);
    return found == map.end() ? UnitConversion{} : found->second;
}
