#pragma once

#include <QString>

// The one-line result texts that several row kinds share, so that the wording and the
// group separators stay the same everywhere.
class RowSummary
{
public:
    // "row" for exactly one, else "rows".
    static QString rowWord(qint64 count);
    // "No changes" for 0, else "%1 %2 removed" with the count in group separators.
    static QString removed(qint64 count);
    // "No changes" for 0, else "%1 new %2 added".
    static QString added(qint64 count);
};
