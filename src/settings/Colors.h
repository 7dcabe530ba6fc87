#pragma once

#include <QColor>

#include "settings/UiOptions.h"

// The canvas colours: the colour of a role in a colour scheme, the gradient level of item boxes and the
// thickness of connection lines. Ten schemes are built in; Custom (and any value outside 0..10) takes
// every answer from the settings. Holds no state: every answer reads the settings at the moment of the
// call, so a change shows at the next repaint. The preferences preview derives from it to show choices
// before they are saved.
class Colors
{
public:
    virtual ~Colors();

    virtual QColor colorForScheme(ColorScheme scheme, ColorRole role) const;
    // The colour of the role in the scheme chosen in the settings.
    virtual QColor color(ColorRole role) const;
    // The stored custom colour; while none is stored, the role's colour in the default scheme of the
    // system theme (Dark or Modern).
    virtual QColor customColor(ColorRole role) const;
    virtual void setCustomColor(ColorRole role, const QColor &color);
    virtual int gradientEffectForScheme(ColorScheme scheme) const;
    virtual int gradientEffect() const;
    virtual int customGradientEffect() const;
    virtual void setCustomGradientEffect(int level);
    virtual double connectionThicknessForScheme(ColorScheme scheme) const;
    virtual double connectionThickness() const;
    virtual double customConnectionThickness() const;
    virtual void setCustomConnectionThickness(double thickness);

    // The highest gradient level.
    static int maxGradientEffect();

    // The colour table in use; never null (without one installed, a table that reads the settings).
    static Colors *current();
    // Installs a table (not owned; null restores the default). The caller keeps it alive until it is
    // replaced.
    static void setCurrent(Colors *colors);

private:
    // The built-in colour of a role in schemes 1..10; invalid where the scheme has none of its own.
    static QColor builtInColor(ColorScheme scheme, ColorRole role);
};
