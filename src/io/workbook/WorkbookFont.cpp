/*
 * Gives a font a palette colour, clearing its other colour fields, or copies another.
 */
#include "io/workbook/WorkbookFont.h"

void WorkbookFont::setColorIndex(int index)
{
    m_colorIndex = index;
    m_colorRgb.clear();
    m_colorTheme = -1;
    m_colorTint = 0.0;
}

void WorkbookFont::copyFrom(const WorkbookFont &other)
{
    *this = other;
}
