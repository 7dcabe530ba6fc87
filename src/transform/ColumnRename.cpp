/*
 * Converts rename lists to a lookup by column and to nested variant lists and back, keeping entry
 * order in the variant form.
 */
#include "transform/ColumnRename.h"

QHash<ColumnId, QString> columnRenameHash(const QList<ColumnRename> &renames)
{
    QHash<ColumnId, QString> hash;
    for (const ColumnRename &rename : renames)
        hash.insert(rename.column, rename.newName);
    return hash;
}

QVariant columnRenamesToVariant(const QList<ColumnRename> &renames)
{
    QVariantList list;
    list.reserve(renames.size());
    // The explicit QVariant keeps each pair as one element; appending the bare list would splice
    // its two items into the outer list.
    for (const ColumnRename &rename : renames)
        list.append(QVariant(QVariantList{rename.column.toVariant(), rename.newName}));
    return list;
}

QList<ColumnRename> columnRenamesFromVariant(const QVariant &variant)
{
    QList<ColumnRename> renames;
    const QVariantList list = variant.toList();
    for (const QVariant &element : list) {
        const QVariantList entry = element.toList();
        if (entry.size() < 2)
            continue;
        renames.append(ColumnRename(ColumnId::fromVariant(entry.at(0)), entry.at(1).toString()));
    }
    return renames;
}
