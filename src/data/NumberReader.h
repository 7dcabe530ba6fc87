#pragma once

#include "data/CellNumbers.h"
#include "data/CellView.h"
#include "data/Conversion.h"
#include "data/DoubleTexts.h"
#include "data/RowView.h"
#include "data/StaticTexts.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

// A cell of a column summed, averaged or taken at its largest or smallest, read as a number: false
// for an empty cell or a text.
class NumberReader
{
public:
    const QLocale &locale() const { return m_locale; }

    bool read(RowView row, int column, double &number) const
    {
        if (column >= row.size())
            return false;
        // A number held in its slot is read from the slot as readShared reads it, without
        // writing its digits first.
        quint32 slot = 0;
        int shared = 0;
        if (row.valueSlot(column, slot) && m_plainDigits
            && StaticTexts::numberAtStorage(CompactSlot::storageKey(slot), shared)) {
            number = shared;
            return true;
        }
        return readText(row.at(column), number);
    }
    bool read(const QStringList &row, int column, double &number) const
    {
        return read(RowView::of(row), column, number);
    }

    // The cell's text read as a number: false for an empty text or one that is not a number.
    bool readText(CellView cell, double &number) const
    {
        int shared = 0;
        if (readShared(cell, shared)) {
            number = shared;
            return true;
        }
        bool ok = false;
        if (!cell.isEmpty())
            number = parseDoubleWithLocale(m_locale, cell.chars(), false, true, &ok);
        return ok;
    }
    bool readText(const QString &cell, double &number) const { return readText(CellView::of(cell), number); }

    // The cell read as parseIntWithLocale reads it in this reader's locale, from its characters
    // where they are.
    bool readInteger(CellView cell, bool dropCurrency, qint64 &number) const
    {
        int shared = 0;
        if (readShared(cell, shared)) {
            number = shared;
            return true;
        }
        bool ok = false;
        number = parseIntWithLocale(m_locale, cell.chars(), false, dropCurrency, &ok);
        return ok;
    }
    bool readInteger(const QString &cell, bool dropCurrency, qint64 &number) const
    {
        return readInteger(CellView::of(cell), dropCurrency, number);
    }

    // A number the reader shares is known by where its text is kept: its storage, rarely in the
    // cache for numbers in random order, is not read. The locale reads such plain digits as they
    // are, unless it writes digits of its own.
    bool readShared(CellView cell, int &number) const
    {
        return m_plainDigits && StaticTexts::numberAt(cell, number);
    }
    bool readShared(const QString &cell, int &number) const { return readShared(CellView::of(cell), number); }

private:
    // Of its own: making one takes a lock every thread would wait on.
    const QLocale m_locale;
    const bool m_plainDigits = m_locale.zeroDigit() == QLatin1Char('0');
};

// A number as formatDoubleWithLocale(locale, value, false, -1, true) writes it. A whole number below
// the shared numbers' limit is written as its plain digits where the locale writes digits as they
// are: the reader's shared text of it, with no block of its own and no count to write.
inline QString sharedNumberText(const QLocale &locale, double value)
{
    if (value >= 0 && value < StaticTexts::numberLimit && !std::signbit(value) && value == std::floor(value)
        && locale.zeroDigit() == QLatin1Char('0'))
        return StaticTexts::number(int(value));
    return formatDoubleWithLocale(locale, value, false, -1, true);
}

// The same, the other numbers written through texts (of the thread's own, for a loop that writes a
// number per row).
inline QString sharedNumberText(const DoubleTexts &texts, double value)
{
    if (value >= 0 && value < StaticTexts::numberLimit && !std::signbit(value) && value == std::floor(value)
        && texts.plainDigits())
        return StaticTexts::number(int(value));
    return texts.text(value);
}

// A whole number as formatIntegerWithLocale(locale, value) writes it, shared as sharedNumberText
// shares it.
inline QString sharedIntegerText(const QLocale &locale, qint64 value)
{
    if (value >= 0 && value < StaticTexts::numberLimit && locale.zeroDigit() == QLatin1Char('0'))
        return StaticTexts::number(int(value));
    return formatIntegerWithLocale(locale, value, false);
}
