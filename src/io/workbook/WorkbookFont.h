#pragma once

#include <QByteArray>
#include <QString>

// A font of one workbook. Fonts belong to their workbook and live as long as it does.
class WorkbookFont
{
public:
    // Colour index 12 of the default palette is blue; used for link cells.
    static constexpr int BlueColorIndex = 12;
    static constexpr int NoColorIndex = -1;

    void setBold(bool bold) { m_bold = bold; }
    bool bold() const { return m_bold; }
    // Sets an indexed palette colour, dropping any colour given as RGB or theme.
    void setColorIndex(int index);
    int colorIndex() const { return m_colorIndex; }

    void setItalic(bool italic) { m_italic = italic; }
    bool italic() const { return m_italic; }
    void setUnderline(bool underline) { m_underline = underline; }
    bool underline() const { return m_underline; }
    void setStrikeOut(bool strikeOut) { m_strikeOut = strikeOut; }
    bool strikeOut() const { return m_strikeOut; }
    void setName(const QString &name) { m_name = name; }
    QString name() const { return m_name; }
    void setSize(double points) { m_size = points; }
    double size() const { return m_size; }

    // Colour as "AARRGGBB" or a theme colour (xlsx only); empty when not set.
    void setColorRgb(const QString &argb) { m_colorRgb = argb; m_colorIndex = NoColorIndex; m_colorTheme = -1; }
    QString colorRgb() const { return m_colorRgb; }
    void setColorTheme(int theme, double tint = 0.0) { m_colorTheme = theme; m_colorTint = tint; }
    int colorTheme() const { return m_colorTheme; }
    double colorTint() const { return m_colorTint; }
    void setFamily(int family) { m_family = family; }
    int family() const { return m_family; }
    void setScheme(const QString &scheme) { m_scheme = scheme; }
    QString scheme() const { return m_scheme; }

    // The FONT record body a font was read from (xls), so that saving keeps its character set,
    // super- and subscript and outline; the other properties are written from the font itself.
    QByteArray biffFont() const { return m_biffFont; }
    void setBiffFont(const QByteArray &body) { m_biffFont = body; }

    // Takes every property of another font, also one of another workbook.
    void copyFrom(const WorkbookFont &other);

private:
    QString m_name = QStringLiteral("Calibri");
    double m_size = 11.0;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    int m_colorIndex = NoColorIndex;
    QString m_colorRgb;
    int m_colorTheme = -1;
    double m_colorTint = 0.0;
    int m_family = 2;
    QString m_scheme;
    QByteArray m_biffFont;
};
