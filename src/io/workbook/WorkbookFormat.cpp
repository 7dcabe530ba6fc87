#include "io/workbook/WorkbookFormat.h"

void WorkbookFormat::setNumberFormatId(int id)
{
    m_numberFormatId = id;
    m_numberFormatCode.clear();
    m_dateShape = shapeOfBuiltInId(id, &m_timeUnit);
}

void WorkbookFormat::setNumberFormatCode(const QString &code)
{
    m_numberFormatCode = code;
    // The workbook assigns a custom id on save; until then mark the format as custom.
    m_numberFormatId = 164;
    m_dateShape = code.isEmpty() ? shapeOfBuiltInId(m_numberFormatId, &m_timeUnit) : dateShapeOfCode(code, &m_timeUnit);
}

bool WorkbookFormat::isBuiltInDateFormatId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

WorkbookFormat::DateShape WorkbookFormat::dateShapeOfCode(const QString &code, TimeUnit *unit)
{
    // The letters of the first section outside quoted text, escapes, padding and brackets, and
    // whether a bracket holds an elapsed unit ([h], [mm], [ss]; colours, conditions and locales do not).
    // Seconds followed by a point and a zero show fractions of a second.
    *unit = MinutesShown;
    QString letters;
    bool fractions = false;
    bool elapsed = false;
    bool inQuotes = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            continue;
        }
        if (QStringView(code).mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            i += 4; // the half of the day, not a month
        } else if (QStringView(code).mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            i += 2;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown literally or used as padding
        } else if (c == QLatin1Char('[')) {
            const int close = code.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return NoDate;
            bool unit = close > i + 1;
            for (int k = i + 1; k < close && unit; ++k) {
                const QChar e = code.at(k).toLower();
                unit = e == QLatin1Char('h') || e == QLatin1Char('m') || e == QLatin1Char('s');
            }
            elapsed = elapsed || unit;
            i = close;
        } else if (c == QLatin1Char(';')) {
            break; // only the first section decides; later ones are for negatives, zero and text
        } else if (c == QLatin1Char('.') && letters.endsWith(QLatin1Char('s')) && i + 1 < code.size()
                   && code.at(i + 1) == QLatin1Char('0')) {
            fractions = true;
        } else {
            const QChar lower = c.toLower();
            if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')
                || lower == QLatin1Char('h') || lower == QLatin1Char('s'))
                letters.append(lower);
        }
    }
    if (elapsed)
        return ElapsedTime;
    if (letters.isEmpty())
        return NoDate;
    // An m right after an h or right before an s is minutes; any other is the month.
    for (int i = 0; i < letters.size(); ++i) {
        const QChar c = letters.at(i);
        if (c == QLatin1Char('d') || c == QLatin1Char('y'))
            return DateShown;
        if (c != QLatin1Char('m'))
            continue;
        int first = i;
        while (first > 0 && letters.at(first - 1) == QLatin1Char('m'))
            --first;
        int end = i;
        while (end < letters.size() && letters.at(end) == QLatin1Char('m'))
            ++end;
        const bool minutes = (first > 0 && letters.at(first - 1) == QLatin1Char('h'))
            || (end < letters.size() && letters.at(end) == QLatin1Char('s'));
        if (!minutes)
            return DateShown;
        i = end - 1;
    }
    if (letters.contains(QLatin1Char('s')))
        *unit = fractions ? FractionsShown : SecondsShown;
    return TimeOfDay;
}

WorkbookFormat::DateShape WorkbookFormat::shapeOfBuiltInId(int id, TimeUnit *unit)
{
    // 18 h:mm AM/PM, 19 h:mm:ss AM/PM, 20 h:mm, 21 h:mm:ss, 45 mm:ss, 47 mm:ss.0
    *unit = id == 19 || id == 21 || id == 45 ? SecondsShown : id == 47 ? FractionsShown : MinutesShown;
    if (!isBuiltInDateFormatId(id))
        return NoDate;
    if (id == 46)
        return ElapsedTime;
    return (id >= 18 && id <= 21) || id == 45 || id == 47 ? TimeOfDay : DateShown;
}

QString WorkbookFormat::elapsedCode() const
{
    return m_numberFormatCode.isEmpty() && m_numberFormatId == 46 ? QStringLiteral("[h]:mm:ss") : m_numberFormatCode;
}

