/*
 * Orders two entries by trying both texts as numbers, then as dates, and falling back to plain
 * text comparison.
 */
#include "widgets/SmartSortListWidgetitem.h"

#include "data/Conversion.h"
#include "settings/Settings.h"

SmartSortListWidgetitem::SmartSortListWidgetitem(const QString &text, QListWidget *list)
    : QListWidgetItem(text, list)
{
}

bool SmartSortListWidgetitem::operator<(const QListWidgetItem &other) const
{
    const QString mine = text();
    const QString theirs = other.text();
    bool mineIsNumber = false;
    bool theirsIsNumber = false;
    const double myNumber = parseDouble(mine, false, true, &mineIsNumber);
    const double theirNumber = parseDouble(theirs, false, true, &theirsIsNumber);
    // One number is not enough: with both, "9" sorts before "10", which text order would reverse.
    if (mineIsNumber && theirsIsNumber)
        return myNumber < theirNumber;
    const QStringList formats = Settings::current()->dateFormats();
    const QDate myDate = parseDateAnyFormat(mine, formats);
    const QDate theirDate = parseDateAnyFormat(theirs, formats);
    if (myDate.isValid() && theirDate.isValid())
        return myDate < theirDate;
    // Compares code units, so case counts: "Zebra" comes before "apple".
    return mine < theirs;
}
