#include "io/workbook/WorkbookFormat.h"

void WorkbookFormat::setNumberFormatId(int id)
{
    m_numberFormatId = id;
    m_numberFormatCode.clear();
}

void WorkbookFormat::setNumberFormatCode(const QString &code)
{
    m_numberFormatCode = code;
    // The workbook assigns a custom id on save; until then mark the format as custom.
    m_numberFormatId = 164;
}

bool WorkbookFormat::isBuiltInDateFormatId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

bool WorkbookFormat::isDateFormatCode(const QString &code)
{
    bool inQuotes = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"'))
                inQuotes = false;
            continue;
        }
        switch (c.unicode()) {
        case '"':
            inQuotes = true;
            break;
        case '\\':
        case '_':
        case '*':
            ++i; // the next character is shown literally or used as padding
            break;
        case '[': {
            // Elapsed times ([h], [mm], [ss]) are times; colours, conditions and locales are not.
            const int close = code.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            bool elapsed = close > i + 1;
            for (int k = i + 1; k < close && elapsed; ++k) {
                const QChar e = code.at(k).toLower();
                elapsed = e == QLatin1Char('h') || e == QLatin1Char('m') || e == QLatin1Char('s');
            }
            if (elapsed)
                return true;
            i = close;
            break;
        }
        case ';':
            // Only the first section decides; later ones are for negatives, zero and text.
            return false;
        default: {
            const QChar lower = c.toLower();
            if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')
                || lower == QLatin1Char('h') || lower == QLatin1Char('s'))
                return true;
            break;
        }
        }
    }
    return false;
}

bool WorkbookFormat::isDateFormat() const
{
    if (!m_numberFormatCode.isEmpty())
        return isDateFormatCode(m_numberFormatCode);
    return isBuiltInDateFormatId(m_numberFormatId);
}
