#pragma once

#include "data/ColumnIndex.h"
#include "transform/IfBranch.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

class Dataset;

// The value of an If option: branches tested in order, and the ELSE text.
class IfTable
{
public:
    IfTable() = default;

    static IfTable withOneBranch();
    void clear();
    bool isDefault() const;

    bool operator==(const IfTable &other) const
    {
        return branches == other.branches && elseValue == other.elseValue;
    }
    bool operator!=(const IfTable &other) const { return !(*this == other); }

    QSet<ColumnIndex> columnIndexes(const Dataset &dataset) const;

    QList<IfBranch> branches;
    QString elseValue;
};

// [[column, int op, text, ..., text result], ..., text else]
QVariant ifTableToVariant(const IfTable &table);
IfTable ifTableFromVariant(const QVariant &variant);
