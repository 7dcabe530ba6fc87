#pragma once

#include "data/ColumnId.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QVector>

class Dataset;

// How Unique combines one column's values per group; the option is an aggregate function code
// (0 keep unique: the column is part of the key, 1 keep first, ... 16 set empty).
class UniqueColumnOption
{
public:
    enum { KeepUnique = 0, KeepFirst = 1 };

    UniqueColumnOption() = default;
    UniqueColumnOption(ColumnId column, int option) : column(column), option(option) {}

    bool operator==(const UniqueColumnOption &other) const
    {
        return column == other.column && option == other.option;
    }
    bool operator!=(const UniqueColumnOption &other) const { return !(*this == other); }

    ColumnId column;
    int option = KeepFirst;
};

Q_DECLARE_TYPEINFO(UniqueColumnOption, Q_MOVABLE_TYPE);

// The option list of Unique, in the user's order; a later entry for a column overrides an earlier.
// The entries lie in one block: a stored option may list millions of them.
class UniqueColumnOptions : public QVector<UniqueColumnOption>
{
public:
    using QVector<UniqueColumnOption>::QVector;
    UniqueColumnOptions() = default;

    // The first column as the key when the dataset has a column, else empty.
    static UniqueColumnOptions defaultFor(const Dataset &dataset);
    static QList<ColumnId> columnsWithOption(const UniqueColumnOptions &options, int option);
    static int countOption(const UniqueColumnOptions &options, int option);
    static QHash<ColumnId, int> optionByColumn(const UniqueColumnOptions &options);
};

Q_DECLARE_METATYPE(UniqueColumnOptions)

// The options themselves, which compare by their entries. Reading also takes the list form
// [[column, int option], ...], whose entries with fewer than two elements are skipped.
QVariant uniqueOptionsToVariant(const UniqueColumnOptions &options);
UniqueColumnOptions uniqueOptionsFromVariant(const QVariant &variant);
