#pragma once

#include "data/ColumnId.h"

#include <QSet>

class Parameter;

// Which columns of a table a run reads: every one, or only those named, by identity or by 1-based
// position. An option read from a document names its columns by position until its input has
// run, so a run that starts from a document names positions; once options are bound they name
// identities. Naming more columns than are read is always safe; naming fewer never is.
struct ColumnsRead
{
    bool all = true;
    QSet<ColumnId> ids;
    QSet<int> numbers;
    // Every column after all when the table has fewer columns than this (0: never). An option
    // read from a document takes a column number beyond the table's last as "any column".
    int allBelowWidth = 0;

    static ColumnsRead everything() { return ColumnsRead(); }
    static ColumnsRead nothing()
    {
        ColumnsRead read;
        read.all = false;
        return read;
    }
    // The columns an option names (see addColumnsOf); every column without the option.
    static ColumnsRead namedBy(const Parameter *parameter);

    // What either reads.
    void add(const ColumnsRead &other);
    // The columns an option of columns names (a column, a list of columns, sort or pivot keys,
    // filter terms); every column for an option of another kind.
    void addColumnsOf(const Parameter &parameter);

private:
    void addTermsOf(const Parameter &parameter);
};
