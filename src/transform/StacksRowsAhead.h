#pragma once

#include "transform/RowMaker.h"

#include <QStringList>

#include <memory>
#include <vector>

// The rows of a kind that puts its inputs' rows one below another, made as each input reads: each
// row read placed in the stacked table's columns. The first input names the stacked table's
// columns (start, as for any maker, with the names of its table read); each input after it is
// placed once its own names are known (placeNext), before any of its rows is made. Rows of a
// narrower input get empty cells in the columns it lacks.
class StackedRows : public RowMaker
{
public:
    // The rows made next are those of the next input, whose table names its columns so: false
    // where that input would change the stacked table's columns (a column of its own added), so
    // that the rows made so far are not the stacked table's.
    virtual bool placeNext(const QStringList &names) = 0;
    // The columns of the next input that go under the stacked columns flagged in used (by
    // stacked column, one flag each; every stacked column where the stacked table is narrower
    // than allBelowWidth), told by that input's first row alone, its header, before its other
    // rows are read: by column of that input, one flag each in read. False where the first row
    // cannot tell (the stacked columns are not known yet, a column of the input's own would be
    // added): the input then reads the columns it would otherwise.
    virtual bool columnsOfNext(const QStringList &first, const std::vector<char> &used, int allBelowWidth,
                               std::vector<char> &read) const = 0;
};

// A kind that stacks the rows of its inputs and can place them as each input reads, its stacked
// table never held whole.
class StacksRowsAhead
{
public:
    virtual ~StacksRowsAhead() = default;
    // How the kind places its inputs' rows, for a run whose inputs are read one after the other in
    // the kind's order of them and whose result goes on row by row; null where its options make
    // rows of their own (separator rows) or cannot be read before the run.
    virtual std::shared_ptr<StackedRows> stackedRowsAhead() const = 0;
};
