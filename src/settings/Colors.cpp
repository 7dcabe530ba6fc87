/*
 * Answers which colour, gradient level and line thickness the canvas uses, from constants for the
 * ten built-in schemes and from the settings otherwise. color, gradientEffect and
 * connectionThickness read the chosen scheme from Settings and pass it to their ForScheme
 * counterparts, which turn to the custom getters for Custom and for unknown values. These steps go
 * through virtual methods, so a derived class that overrides one getter also changes the answers
 * built on it. Setters write straight to Settings.
 */
#include "settings/Colors.h"

#include <cmath>

#include "data/ColorText.h"
#include "settings/Settings.h"

namespace {

// Rows are roles 0..14, columns schemes 1..10; 0 stands for no colour of the scheme's own.
const quint32 noColor = 0;
// Cells are found by number, so the rows must keep the order of ColorRole and the columns that of
// ColorScheme. A colour put into an empty cell shows only once its flag in hasColor is set as
// well.
const quint32 builtInTable[colorRoleCount][10] = {
    // Modern    Original  Candy     TheBlues  Vivid     Hotblack  Dark      Quartzite Obsidian  Sapphire
    {noColor, noColor, noColor, noColor, noColor, noColor, noColor, 0xF6A102, noColor, 0xF6A102}, // selection
    {0xFBFBFB, 0xFFFFFF, 0xF1F7FC, 0x20364E, 0x2C2C2C, 0x171819, 0x1D1E1E, 0x414241, 0x1D1E1E, 0x203658}, // background
    {0x5A5A5A, 0x141414, 0x888888, 0x5C768D, 0xD4D4D4, 0xC0C0C0, 0x7F7F7F, 0xDDDDDD, 0x7F7F7F, 0x8CA7BE}, // arrow
    {0xFFE0EA, 0xFFE0EA, 0xF8D4F8, 0x354A67, 0xAB358D, 0x171819, 0x333336, 0x7A3A7A, 0x333336, 0x354A7D}, // input_box
    {0xC0C0C0, 0x808080, 0xFF00FF, 0xAA007F, 0xAB358D, 0xF4002E, 0xAA007F, 0x7A3A7A, 0xAA007F, 0xAA007F}, // input_border
    {0x3C3C3C, 0x323232, 0x3C3C3C, 0xD2D2D2, 0xDCDCDC, 0xDCDCDC, 0xD2D2D2, 0xFFFFFF, 0xD2D2D2, 0xD2D2D2}, // input_text
    {0xD6EAFF, 0xD6EAFF, 0xD8EFFF, 0x354A67, 0x0076BF, 0x171819, 0x333336, 0x315FA9, 0x333336, 0x354A7D}, // transform_box
    {0xC0C0C0, 0x808080, 0x00AAFF, 0x55AAFF, 0x0076BF, 0x006CFF, 0x55AAFF, 0x315FA9, 0x55AAFF, 0x55AAFF}, // transform_border
    {0x3C3C3C, 0x323232, 0x3C3C3C, 0xD2D2D2, 0xDCDCDC, 0xDCDCDC, 0xD2D2D2, 0xFFFFFF, 0xD2D2D2, 0xD2D2D2}, // transform_text
    {0xD6FFEA, 0xD6FFEA, 0xCAF0EC, 0x354A67, 0x058C71, 0x171819, 0x333336, 0x10621B, 0x333336, 0x354A7D}, // output_box
    {0xC0C0C0, 0x808080, 0x00D200, 0x00AA00, 0x058C71, 0x08A146, 0x00AA00, 0x10621B, 0x00AA00, 0x00AA00}, // output_border
    {0x3C3C3C, 0x323232, 0x3C3C3C, 0xD2D2D2, 0xDCDCDC, 0xDCDCDC, 0xD2D2D2, 0xFFFFFF, 0xD2D2D2, 0xD2D2D2}, // output_text
    {0xC0C0C0, 0x808080, 0xC0C0C0, 0x20364E, 0x2C2C2C, 0x171819, 0x1D1E1E, 0x414241, 0x1D1E1E, 0x203658}, // note_border
    {0x3C3C3C, 0x323232, 0x3C3C3C, 0x20364E, 0x323232, 0x171819, 0x1D1E1E, 0x000000, 0x1D1E1E, 0x203658}, // note_text
    {0xA0A0A0, 0x3F3F3F, noColor, 0x000000, noColor, noColor, 0x000000, 0x000000, 0x000000, 0x000000}, // shadow
};
// Black is a real colour in the table; the cells without a colour are marked here.
const bool hasColor[colorRoleCount][10] = {
    {false, false, false, false, false, false, false, true, false, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true},
    {true, true, false, true, false, false, true, true, true, true},
};

// False for Custom and for any stray number, which sends both to the custom colours.
bool isBuiltInScheme(ColorScheme scheme)
{
    const int value = static_cast<int>(scheme);
    return value >= 1 && value <= 10;
}

} // namespace

Colors::~Colors() = default;

QColor Colors::builtInColor(ColorScheme scheme, ColorRole role)
{
    // Schemes count from 1 and columns from 0, so scheme 8 reads column 7.
    const int column = static_cast<int>(scheme) - 1;
    const int row = static_cast<int>(role);
    // The range tests come first so that hasColor is never indexed out of bounds. An invalid
    // QColor means that the scheme has no colour for the role, as for selection in Modern, so
    // callers have to check isValid().
    if (column < 0 || column >= 10 || row < 0 || row >= colorRoleCount || !hasColor[row][column])
        return QColor();
    // The table holds only red, green and blue; the added top byte makes the colour opaque, so
    // 0xF6A102 becomes 0xFFF6A102.
    return QColor(QRgb(0xFF000000u | builtInTable[row][column]));
}

QColor Colors::colorForScheme(ColorScheme scheme, ColorRole role) const
{
    if (!isBuiltInScheme(scheme))
        return customColor(role);
    return builtInColor(scheme, role);
}

QColor Colors::color(ColorRole role) const
{
    return colorForScheme(Settings::current()->colorScheme(), role);
}

QColor Colors::customColor(ColorRole role) const
{
    // Worked out at each call, so while no custom colour is stored the answer follows a change of
    // the system theme. It is passed on as text, the form in which Settings takes its default.
    const QColor reference = builtInColor(defaultColorScheme(systemUsesDarkTheme()), role);
    return Settings::current()->customColor(role, colorToText(reference));
}

void Colors::setCustomColor(ColorRole role, const QColor &color)
{
    Settings::current()->setCustomColor(role, color);
}

int Colors::gradientEffectForScheme(ColorScheme scheme) const
{
    switch (scheme) {
    case ColorScheme::Modern:
    case ColorScheme::Original:
    case ColorScheme::Candy:
    case ColorScheme::Vivid:
    case ColorScheme::Hotblack:
    case ColorScheme::TheBlues:
    case ColorScheme::Dark: return 0;
    case ColorScheme::Quartzite: return 5;
    case ColorScheme::Obsidian: return 9;
    case ColorScheme::Sapphire: return 6;
    // Custom leaves the switch and gets the stored level, as does a number that matches no scheme.
    case ColorScheme::Custom: break;
    }
    return customGradientEffect();
}

int Colors::gradientEffect() const
{
    return gradientEffectForScheme(Settings::current()->colorScheme());
}

int Colors::customGradientEffect() const
{
    return Settings::current()->customGradientEffect();
}

void Colors::setCustomGradientEffect(int level)
{
    Settings::current()->setCustomGradientEffect(level);
}

double Colors::connectionThicknessForScheme(ColorScheme scheme) const
{
    switch (scheme) {
    case ColorScheme::Modern:
    case ColorScheme::Original:
    case ColorScheme::Candy:
    case ColorScheme::Vivid:
    case ColorScheme::Hotblack:
    case ColorScheme::Quartzite: return 2.0;
    case ColorScheme::TheBlues:
    case ColorScheme::Dark:
    case ColorScheme::Obsidian:
    case ColorScheme::Sapphire: return 4.0;
    case ColorScheme::Custom: break;
    }
    // Only whole thicknesses are drawn: a stored 3.7 gives 3.0. customConnectionThickness itself
    // returns the stored value with its fraction.
    return std::trunc(customConnectionThickness());
}

double Colors::connectionThickness() const
{
    return connectionThicknessForScheme(Settings::current()->colorScheme());
}

double Colors::customConnectionThickness() const
{
    return Settings::current()->customConnectionThickness();
}

void Colors::setCustomConnectionThickness(double thickness)
{
    Settings::current()->setCustomConnectionThickness(thickness);
}

int Colors::maxGradientEffect()
{
    // The built-in levels, 0 to 9, stay below this.
    return 10;
}

namespace {

// The destructor does not reset this pointer, so an installed table must be replaced, or cleared
// with setCurrent(nullptr), before it is destroyed.
Colors *s_currentColors = nullptr;

} // namespace

Colors *Colors::current()
{
    if (s_currentColors)
        return s_currentColors;
    // Made at the first call that finds no table installed, then kept until the program ends, so
    // the returned pointer stays valid between calls.
    static Colors fallback;
    return &fallback;
}

void Colors::setCurrent(Colors *colors)
{
    s_currentColors = colors;
}
