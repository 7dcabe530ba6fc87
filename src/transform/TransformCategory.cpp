/*
 * Maps a category number to a fixed label, plain or with the & that Qt menus read as a mnemonic.
 */
#include "transform/TransformCategory.h"

QString transformCategoryName(int category, bool withAccelerator)
{
    // Cases repeat TransformCategory's values as bare numbers, so renumbering the enum means
    // changing them too.
    switch (category) {
    case 0:
        return withAccelerator ? QStringLiteral("&All") : QStringLiteral("All");
    case 1:
        return withAccelerator ? QStringLiteral("&Merge") : QStringLiteral("Merge");
    case 2:
        return withAccelerator ? QStringLiteral("&Column") : QStringLiteral("Column");
    case 3:
        return withAccelerator ? QStringLiteral("&Row") : QStringLiteral("Row");
    case 4:
        return withAccelerator ? QStringLiteral("&Format") : QStringLiteral("Format");
    // Y, since All already takes A; all seven mnemonics stay distinct.
    case 5:
        return withAccelerator ? QStringLiteral("Anal&ysis") : QStringLiteral("Analysis");
    default:
        return withAccelerator ? QStringLiteral("&Other") : QStringLiteral("Other");
    }
}
