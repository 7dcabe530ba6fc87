#pragma once

#include "data/ColumnId.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// One entry of a rename list: a column by identity and its new name.
class ColumnRename
{
public:
    ColumnRename() = default;
    ColumnRename(ColumnId column, const QString &newName) : column(column), newName(newName) {}

    bool operator==(const ColumnRename &other) const
    {
        return column == other.column && newName == other.newName;
    }
    bool operator!=(const ColumnRename &other) const { return !(*this == other); }

    ColumnId column;
    QString newName;
};

// Column -> new name; a later entry for the same column replaces an earlier one.
QHash<ColumnId, QString> columnRenameHash(const QList<ColumnRename> &renames);

// [[column, text new name], ...]; entries with fewer than two elements are skipped when read.
QVariant columnRenamesToVariant(const QList<ColumnRename> &renames);
QList<ColumnRename> columnRenamesFromVariant(const QVariant &variant);
