/*
 * Gathers counts, a running sum and the extremes from cell texts handed over one at a time, then
 * puts them into one line of labelled figures. The constructor fixes the number of selected cells;
 * add() updates the other figures, and text() formats what has been gathered so far without
 * changing it.
 */
#include "panels/CellStatistics.h"

#include <QStringList>

#include "data/Conversion.h"
#include "data/TextHelpers.h"

CellStatistics::CellStatistics(qint64 selectedCells) : m_selected(selectedCells)
{
}

void CellStatistics::add(const QString &text)
{
    if (text.isEmpty()) {
        ++m_empty;
        return;
    }
    bool number = false;
    const double value = parseDoubleWithLocale(m_locale, text, false, true, &number);
    // Text that is no number raises neither count, so Empty and Numeric may add up to less than
    // Selected.
    if (!number)
        return;
    // The first number seeds both extremes. Starting from the zeros in the fields, 5 and 8 would
    // give a minimum of 0.
    if (m_numeric == 0) {
        m_min = value;
        m_max = value;
    } else {
        m_min = qMin(m_min, value);
        m_max = qMax(m_max, value);
    }
    ++m_numeric;
    m_sum += value;
}

QString CellStatistics::text() const
{
    const auto item = [](const QString &label, const QString &value) {
        return QStringLiteral("%1: %2").arg(label, value);
    };
    const auto number = [](double value) { return formatDouble(value, true, 3, true); };
    QStringList items;
    if (m_selected > maxReadCells) {
        items << item(QObject::tr("Selected"), formatInteger(m_selected, true));
    } else if (m_selected >= 2) {
        items << item(QObject::tr("Selected"), formatInteger(m_selected, true))
              << item(QObject::tr("Empty"), formatInteger(m_empty, true))
              << item(QObject::tr("Numeric"), formatInteger(m_numeric, true));
        if (m_numeric > 0) {
            items << item(QObject::tr("Sum"), number(m_sum));
            // Numbers that sum to 0 get no average.
            if (m_sum != 0)
                items << item(QObject::tr("Average"), number(m_sum / double(m_numeric)));
            items << item(QObject::tr("Min"), number(m_min)) << item(QObject::tr("Max"), number(m_max));
        }
    }
    return elideText(items.join(QLatin1Char(' ')), 100);
}
