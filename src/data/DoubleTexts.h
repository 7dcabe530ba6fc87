#pragma once

#include "data/Conversion.h"

#include <QChar>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

// Numbers written as formatDoubleWithLocale(locale, value) writes them (no group separators, about
// 15 significant digits, trailing zeros trimmed), character for character, for a loop that writes
// a number per row. That function asks the locale for its characters at every call and has the
// standard library round to the precision through its general printf-like path (some 1,600
// instructions a number); here the characters are asked for once and the rounding is done in
// whole numbers: the value's 53 bits times the power of ten, shifted back with the remainder
// telling the rounding. Where the rounding is an exact tie (which the locale rounds away from
// zero), the value is zero, not finite or too large, or the locale writes other digits or has
// characters the digits could be taken for, the text comes from formatDoubleWithLocale itself.
//
// Of its own per thread: it keeps a locale, and making one takes a lock.
class DoubleTexts
{
public:
    explicit DoubleTexts(const QLocale &locale = QLocale())
        : m_locale(locale), m_point(locale.decimalPoint()), m_minus(locale.negativeSign()),
          m_plainDigits(locale.zeroDigit() == QLatin1Char('0'))
    {
        const QChar group = locale.groupSeparator();
        auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        m_plain = m_plainDigits && !isDigit(m_point) && !isDigit(m_minus)
                  && m_point != m_minus && group != m_point && group != m_minus && !isDigit(group);
    }

    QString text(double value) const
    {
        QString text;
        if (!m_plain || !written(value, text))
            return formatDoubleWithLocale(m_locale, value);
        return text;
    }

    const QLocale &locale() const { return m_locale; }
    // Whether the locale writes the digits 0 to 9 as they are.
    bool plainDigits() const { return m_plainDigits; }

private:
    bool written(double value, QString &text) const
    {
        if (!std::isfinite(value) || value == 0)
            return false;
        const double magnitude = std::fabs(value);
        if (magnitude >= 1e15)
            return false;
        const int precision = automaticDecimals(value);
        // A sign the locale reads back otherwise than '-' goes the long way.
        const bool negative = value < 0;
        if (negative && m_minus != QLatin1Char('-'))
            return false;

        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        const int biased = int((bits >> 52) & 0x7ff);
        if (biased == 0)
            return false; // below the normal numbers
        const quint64 mantissa = (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
        // value = mantissa / 2^shift; below 1e15, shift is at least 3.
        const int shift = 1075 - biased;
        if (shift <= 0 || shift > 120)
            return false;
        __extension__ typedef unsigned __int128 Wide;
        static const quint64 powers[16] = {1ull,
                                           10ull,
                                           100ull,
                                           1000ull,
                                           10000ull,
                                           100000ull,
                                           1000000ull,
                                           10000000ull,
                                           100000000ull,
                                           1000000000ull,
                                           10000000000ull,
                                           100000000000ull,
                                           1000000000000ull,
                                           10000000000000ull,
                                           100000000000000ull,
                                           1000000000000000ull};
        // mantissa < 2^53 and 10^15 < 2^50: the product fits.
        const Wide scaled = Wide(mantissa) * powers[precision];
        const Wide whole = scaled >> shift;
        const Wide rest = scaled - (whole << shift);
        const Wide half = Wide(1) << (shift - 1);
        if (rest == half)
            return false;
        const quint64 rounded = quint64(whole) + (rest > half ? 1 : 0);

        // The digits, at least one before the point.
        char digits[24];
        int count = 0;
        for (quint64 left = rounded; left != 0; left /= 10)
            digits[count++] = char('0' + left % 10);
        while (count < precision + 1)
            digits[count++] = '0';
        // digits holds them lowest first; the lowest `precision` are the fraction, whose zeros at
        // its end are trimmed, and the point with them when nothing is left.
        int fraction = precision;
        int lowest = 0;
        while (fraction > 0 && digits[lowest] == '0') {
            ++lowest;
            --fraction;
        }
        // A negative value written as zero loses its sign, as formatDoubleWithLocale's does.
        const bool sign = negative && rounded != 0;
        const int before = count - precision;
        const int length = (sign ? 1 : 0) + before + (fraction > 0 ? 1 + fraction : 0);
        text = QString(length, Qt::Uninitialized);
        QChar *out = text.data();
        if (sign)
            *out++ = m_minus;
        for (int i = count - 1; i >= precision; --i)
            *out++ = QLatin1Char(digits[i]);
        if (fraction > 0) {
            *out++ = m_point;
            for (int i = precision - 1; i >= lowest; --i)
                *out++ = QLatin1Char(digits[i]);
        }
        return true;
    }

    const QLocale m_locale;
    const QChar m_point;
    const QChar m_minus;
    const bool m_plainDigits;
    bool m_plain = false;
};
