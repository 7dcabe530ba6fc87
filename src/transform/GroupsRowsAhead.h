#pragma once

#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// A column whose cells a grouping keeps per group in a few values, however many rows the group
// has: the last cell, the first or the last that is not empty, how many are not empty, or the
// largest or the smallest (see Extremes.h).
struct KeptCells
{
    enum Rule
    {
        Last,
        FirstFilled,
        LastFilled,
        Filled,
        Largest,
        Smallest
    };
    int column = 0;
    Rule rule = Last;
    // Largest and Smallest: whether the cells compare as dates where the column's type is a date
    // (in one of the grouping's dateFormats), as numbers otherwise; false: always as numbers.
    bool datesRead = false;

    bool operator==(const KeptCells &other) const
    {
        return column == other.column && rule == other.rule && datesRead == other.datesRead;
    }
    bool isExtreme() const { return rule == Largest || rule == Smallest; }
};

// How a kind groups the rows of its one input, by the positions of the columns as read: rows
// with equal cells in the key columns (compared in lower case unless caseSensitive) form a group,
// the numbers of the summed columns are added up per group, and the cells of the kept columns
// kept as their rules say.
struct RowGrouping
{
    std::vector<int> keys;
    bool caseSensitive = true;
    std::vector<int> summed;
    std::vector<KeptCells> kept;
    // The date formats a kept column's cells may compare as dates in, in the order they are tried.
    QStringList dateFormats;
    // Whether the cells of the first summed column are told apart per group: those not empty
    // counted by group, and those that hold no number counted over the table, the first
    // textsListed of them kept with their row.
    bool tellsCells = false;
    int textsListed = 0;
    // Keys that make more groups than half of this many first rows are judged not to repeat.
    qint64 judgedAfterRows = 16384;

    bool operator==(const RowGrouping &other) const
    {
        return keys == other.keys && caseSensitive == other.caseSensitive && summed == other.summed
               && kept == other.kept && dateFormats == other.dateFormats && tellsCells == other.tellsCells
               && textsListed == other.textsListed;
    }
    // The widest position named, plus one: a table narrower than this has none of the column.
    int width() const
    {
        int widest = 0;
        for (int column : keys)
            widest = std::max(widest, column + 1);
        for (int column : summed)
            widest = std::max(widest, column + 1);
        for (const KeptCells &cells : kept)
            widest = std::max(widest, cells.column + 1);
        return widest;
    }
};

// What a grouping kept of one column's cells, by group.
struct KeptColumn
{
    // The cell kept: the last, the first or last not empty, the largest or smallest (a null text
    // where the group has none). Not for Filled.
    std::vector<QString> texts;
    // Largest and Smallest: the number kept (from Extremes::start on), or the date's Julian day.
    std::vector<double> values;
    // Filled: how many cells were not empty.
    std::vector<qint64> filled;
    // Largest and Smallest: the date format the cells compared as dates in (empty: as numbers).
    QString dateFormat;
};

// The groups of a table's rows: in the order of their first rows, each with its first row as
// read, its number of rows, for every summed column the sum of its rows' numbers added in row
// order and how many there were, and for every kept column what its rule keeps of its cells.
struct GroupedRows
{
    std::vector<QStringList> firstRows;
    std::vector<int> sizes;
    // By summed column, then by group.
    std::vector<std::vector<double>> sums;
    std::vector<std::vector<int>> numbers;
    // By kept column.
    std::vector<KeptColumn> kept;
    // Every row grouped.
    qint64 rows = 0;
    // Where the cells are told apart: by group, the cells of the first summed column that are not
    // empty; of all rows, those that hold no number, and the first of them (the row among the
    // rows grouped, from 0, and the cell's text).
    std::vector<qint64> filled;
    qint64 notNumbers = 0;
    std::vector<std::pair<qint64, QString>> firstNotNumbers;
};

// A kind that groups the rows of its one input and can take them grouped while the input reads
// them, its table never held whole.
class GroupsRowsAhead
{
public:
    virtual ~GroupsRowsAhead() = default;
    // The grouping the kind would make of the table the input (of that id) reads next; false
    // where it cannot say before the table is read, or makes more of the rows than groups.
    virtual bool groupingAhead(int inputId, RowGrouping &grouping) const = 0;
    // The id to ask with for the rows kinds above make of an input's rows: no item has it, so
    // that only options still as the document gave them (columns by position) say a grouping.
    static constexpr int madeRowsId = -2;
    // The groups made as the input read reach the kind's run in Transform::madeWhileRead; the
    // input then holds its header, or the first row of a table without one (grouped too).
};
