/*
 * Holds the whole value of an If option and turns it into a QVariant list and back. The list has
 * one nested entry for each branch and ends with the ELSE text, and a branch's entry ends with its
 * result, so both readers take the last element first and then walk what stands before it.
 */
#include "transform/IfTable.h"

#include "data/Dataset.h"

IfTable IfTable::withOneBranch()
{
    IfTable table;
    table.branches.append(IfBranch::withOneCondition());
    return table;
}

void IfTable::clear()
{
    elseValue.clear();
    branches.clear();
}

bool IfTable::isDefault() const
{
    return *this == withOneBranch();
}

QSet<ColumnIndex> IfTable::columnIndexes(const Dataset &dataset) const
{
    QSet<ColumnIndex> columns;
    for (const IfBranch &branch : branches) {
        for (const Condition &test : branch.tests) {
            // A null column id means any column, so the test looks at them all.
            if (test.column.isNull()) {
                for (int column = 0; column < dataset.columnCount(); ++column)
                    columns.insert(ColumnIndex(column));
                continue;
            }
            const ColumnIndex column = dataset.indexOfColumnId(test.column);
            if (column.isValid())
                columns.insert(column);
        }
    }
    return columns;
}

QVariant ifTableToVariant(const IfTable &table)
{
    QVariantList list;
    for (const IfBranch &branch : table.branches) {
        QVariantList entry;
        for (const Condition &test : branch.tests) {
            entry.append(test.column.toVariant());
            entry.append(test.op);
            entry.append(test.value);
        }
        entry.append(branch.result);
        list.append(QVariant(entry));
    }
    list.append(table.elseValue);
    return list;
}

IfTable ifTableFromVariant(const QVariant &variant)
{
    const QVariantList list = variant.toList();
    // ifTableToVariant always writes the ELSE text, so an empty list means that no table was
    // stored, and the default is given.
    if (list.isEmpty())
        return IfTable::withOneBranch();
    IfTable table;
    table.elseValue = list.last().toString();
    for (int i = 0; i < list.size() - 1; ++i) {
        const QVariantList entry = list.at(i).toList();
        IfBranch branch;
        if (!entry.isEmpty()) {
            branch.result = entry.last().toString();
            const int conditionEntries = entry.size() - 1;
            // Three elements make a condition. An entry of 7 has 6 before its result, so j takes 0
            // and 3 and two tests are read; a remainder of one or two is ignored.
            for (int j = 0; conditionEntries - j > 2; j += 3)
                branch.tests.append(Condition(ColumnId::fromVariant(entry.at(j)),
                                              entry.at(j + 1).toInt(), entry.at(j + 2).toString()));
        }
        table.branches.append(branch);
    }
    return table;
}
