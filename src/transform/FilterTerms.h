#pragma once

#include "data/ColumnIndex.h"
#include "data/ColumnReferences.h"
#include "data/RowIndex.h"
#include "transform/Condition.h"
#include "transform/FilterOperator.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QVariant>

class Dataset;

// Detected date format per column; a column that is absent compares without dates.
using ColumnDateFormats = QHash<ColumnIndex, QString>;

// The value of a filter option: conditions, whether one suffices (matchAny) or all must hold,
// and whether matching rows are kept or removed.
class FilterTerms
{
public:
    FilterTerms() = default;

    // Keep, match any, one condition on any column with Contains and an empty text.
    static FilterTerms withOneTerm();
    bool isDefault() const;

    bool operator==(const FilterTerms &other) const
    {
        return keep == other.keep && matchAny == other.matchAny && terms == other.terms;
    }
    bool operator!=(const FilterTerms &other) const { return !(*this == other); }

    // The columns the terms look at: every column for a term on any column.
    QSet<ColumnIndex> columnIndexes(const Dataset &dataset) const;

    // Whether the row is to be kept. Terms with an empty text take part only when their operator
    // allows one; with no such term every row is kept.
    bool matchesRow(const Dataset &dataset, const ColumnReferences &references, RowIndex row,
                    const ColumnDateFormats &dateFormats, bool caseSensitive) const;
    bool matchesRowUncached(const Dataset &dataset, const ColumnReferences &references,
                            RowIndex row, const ColumnDateFormats &dateFormats,
                            bool caseSensitive) const;
    // The same, with numbers read in this locale (the default one, held by the calling thread).
    bool matchesRowInLocale(const Dataset &dataset, const ColumnReferences &references,
                            RowIndex row, const ColumnDateFormats &dateFormats,
                            bool caseSensitive, const QLocale &locale) const;

    // Whether a row is kept, given whether each term holds on it: holds(index, term) is asked
    // of the terms that take part (see matchesRow), in order, until the answer is known.
    template <typename Holds>
    bool keepsRow(Holds holds) const
    {
        bool anyActive = false;
        bool matched = !matchAny;
        for (int i = 0; i < terms.size(); ++i) {
            const Condition &term = terms.at(i);
            if (!takesPart(term))
                continue;
            anyActive = true;
            const bool termHolds = holds(i, term);
            if (matchAny && termHolds) {
                matched = true;
                break;
            }
            if (!matchAny && !termHolds) {
                matched = false;
                break;
            }
        }
        if (!anyActive)
            return true;
        return keep ? matched : !matched;
    }
    // Whether a term takes part in the filter: a text, or an operator that needs none.
    static bool takesPart(const Condition &term)
    {
        return !term.value.isEmpty() || filterOperatorAllowsEmptyValue(term.op);
    }

    bool keep = true;
    bool matchAny = true;
    QList<Condition> terms;
};

// [bool keep, bool matchAny, [column, int op, text], ...]
QVariant filterTermsToVariant(const FilterTerms &terms);
FilterTerms filterTermsFromVariant(const QVariant &variant);
