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

bool WorkbookFont::sameAs(const WorkbookFont &other) const
{
    return m_name == other.m_name && m_size == other.m_size && m_bold == other.m_bold
        && m_italic == other.m_italic && m_underline == other.m_underline
        && m_strikeOut == other.m_strikeOut && m_colorIndex == other.m_colorIndex
        && m_colorRgb == other.m_colorRgb && m_colorTheme == other.m_colorTheme
        && m_colorTint == other.m_colorTint && m_family == other.m_family
        && m_scheme == other.m_scheme && m_biffFont == other.m_biffFont;
}
