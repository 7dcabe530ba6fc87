#pragma once

#include <QByteArray>
#include <QString>

class WorkbookFont;

// A cell format of one workbook: font, number format and, for formats read from xlsx, the fill,
// border and alignment kept as they were so that copying a format into another workbook keeps its look.
// Formats belong to their workbook and live as long as it does.
class WorkbookFormat
{
public:
    // Built-in number format ids of the Excel file formats.
    enum NumberFormatId {
        GeneralNumberFormat = 0,
        ShortDateNumberFormat = 14,
        TimeNumberFormat = 21, // h:mm:ss
        TextNumberFormat = 49,
    };

    void setFont(WorkbookFont *font) { m_font = font; }
    WorkbookFont *font() const { return m_font; }

    // A built-in id (below 164), or a custom format code with setNumberFormatCode.
    void setNumberFormatId(int id);
    int numberFormatId() const { return m_numberFormatId; }
    // Custom number format code; the workbook gives it an id when saving.
    void setNumberFormatCode(const QString &code);
    QString numberFormatCode() const { return m_numberFormatCode; }

    // Whether the number format shows a date or a time: built-in ids 14-22 and 45-47, or a custom
    // code with d, m, y, h or s outside quoted text and colour or condition brackets.
    bool isDateFormat() const { return m_dateShape != NoDate; }
    static bool isBuiltInDateFormatId(int id);

    // What a date format shows: a date (with or without its time), a time of day alone (h, m as
    // minutes, s; no day, month or year), or an elapsed time, a duration ([h], [m] or [s]). Worked
    // out as the number format is set, not for every cell that asks.
    enum DateShape { NoDate, DateShown, TimeOfDay, ElapsedTime };
    DateShape dateShape() const { return m_dateShape; }
    // The finest part of the time a time of day format shows: minutes (h:mm, h AM/PM), seconds
    // (h:mm:ss, mm:ss) or fractions of a second (mm:ss.0). Minutes for any other format.
    enum TimeUnit { MinutesShown, SecondsShown, FractionsShown };
    TimeUnit timeUnit() const { return m_timeUnit; }
    // The code of an elapsed time format, the built-in one included.
    QString elapsedCode() const;

    // Kept verbatim from xlsx so a copied format looks like its source. Empty means default.
    QString fillXml() const { return m_fillXml; }
    void setFillXml(const QString &xml) { m_fillXml = xml; }
    QString borderXml() const { return m_borderXml; }
    void setBorderXml(const QString &xml) { m_borderXml = xml; }
    QString alignmentXml() const { return m_alignmentXml; }
    void setAlignmentXml(const QString &xml) { m_alignmentXml = xml; }
    QString protectionXml() const { return m_protectionXml; }
    void setProtectionXml(const QString &xml) { m_protectionXml = xml; }

    // The XF record body a format was read from (xls), so that saving keeps its alignment,
    // borders and fill; the font and number format are written from the format itself.
    QByteArray biffXf() const { return m_biffXf; }
    void setBiffXf(const QByteArray &body) { m_biffXf = body; }

    // The named cell style the format is based on (xlsx); 0 is "Normal".
    int styleXfId() const { return m_styleXfId; }
    void setStyleXfId(int id) { m_styleXfId = id; }

private:
    static DateShape dateShapeOfCode(const QString &code, TimeUnit *unit);
    static DateShape shapeOfBuiltInId(int id, TimeUnit *unit);

    int m_styleXfId = 0;
    WorkbookFont *m_font = nullptr;
    int m_numberFormatId = GeneralNumberFormat;
    QString m_numberFormatCode;
    DateShape m_dateShape = NoDate;
    TimeUnit m_timeUnit = MinutesShown;
    QString m_fillXml;
    QString m_borderXml;
    QString m_alignmentXml;
    QString m_protectionXml;
    QByteArray m_biffXf;
};
