/*
 * Turns each text into a key of a class and a number, then orders by class, number and finally the
 * text itself. The comparison operator builds both keys on every call, while the list functions
 * build them once per value and sort positions. Numbers are read in the default locale, so the
 * order depends on it.
 */
#include "data/ValueLessThan.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Class 0 empty, 1 number, 2 date, 3 other text; value is the number or the Julian day.
struct ValueKey
{
    int kind = 3;
    double value = 0;
};

ValueKey keyOf(const QString &text, const QString &dateFormat, const QLocale &locale)
{
    ValueKey key;
    if (text.isEmpty()) {
        key.kind = 0;
        return key;
    }
    const QString trimmed = text.trimmed();
    const bool word = trimmed.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0 ||
                      trimmed.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0 ||
                      trimmed.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0;
    if (!word) {
        bool ok = false;
        const double number = locale.toDouble(trimmed, &ok);
        // A NaN compares false with everything, which would break the strict weak ordering that
        // sorting requires.
        if (ok && std::isfinite(number)) {
            key.kind = 1;
            key.value = number;
            return key;
        }
    }
    // Tried only after the number: with the format "yyyy", "2024" is a number and never a date.
    if (!dateFormat.isEmpty()) {
        const QDate date = QDate::fromString(trimmed, dateFormat);
        if (date.isValid()) {
            key.kind = 2;
            key.value = double(date.toJulianDay());
            return key;
        }
    }
    return key;
}

bool keyLess(const ValueKey &ka, const QString &a, const ValueKey &kb, const QString &b)
{
    if (ka.kind != kb.kind)
        return ka.kind < kb.kind;
    if ((ka.kind == 1 || ka.kind == 2) && ka.value != kb.value)
        return ka.value < kb.value;
    // Equal values fall through to here: "1" and "1.0" are both 1, and "1" goes first as the
    // shorter text.
    return a < b;
}

} // namespace

bool ValueLessThan::operator()(const QString &a, const QString &b) const
{
    const QLocale locale;
    return keyLess(keyOf(a, m_dateFormat, locale), a, keyOf(b, m_dateFormat, locale), b);
}

std::vector<int> sortedOrder(const QStringList &values, const QString &dateFormat)
{
    const QLocale locale;
    const int n = values.size();
    std::vector<ValueKey> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = keyOf(values.at(i), dateFormat, locale);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // Moves only positions, so keys and values stay aligned: "b", "10", "", "9" give 2, 3, 1, 0.
    // Identical texts keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return keyLess(keys[size_t(x)], values.at(x), keys[size_t(y)], values.at(y));
    });
    return order;
}

void sortValues(QStringList &values, const QString &dateFormat)
{
    QStringList sorted;
    sorted.reserve(values.size());
    for (int i : sortedOrder(values, dateFormat))
        sorted.append(values.at(i));
    values = sorted;
}
