#pragma once

#include "data/CellView.h"

#include <QList>
#include <QLocale>
#include <QString>

// Comparison operators of conditions. The codes are stored in documents: never renumber.
enum class FilterOperator : int {
    Contains = 0,
    EqualTo = 1,
    StartsWith = 2,
    EndsWith = 3,
    GreaterThan = 4,
    LessThan = 5,
    GreaterThanOrEqual = 6,
    LessThanOrEqual = 7,
    MatchesRegex = 8,
    DoesntContain = 9,
    NotEqualTo = 10,
    DoesntStartWith = 11,
    DoesntEndWith = 12,
    DoesntMatchRegex = 13,
    Fuzzy90 = 14,
    Fuzzy80 = 15,
    Fuzzy70 = 16,
    Fuzzy60 = 17,
    Fuzzy50 = 18,
    IsEmpty = 19,
    IsNotEmpty = 20
};

constexpr int filterOperatorCount = 21;

// Display text ("=   Equal to"), or only its symbol; a code outside 0 to 20 gives Contains.
QString filterOperatorName(int code, bool symbolOnly);
// 0 to 20 unchanged, anything else Contains.
FilterOperator filterOperatorFromInt(int code);
// The first code whose symbol or whole display text equals the text; 21 when none does.
int filterOperatorFromText(const QString &text);
bool isEmptinessOperator(int code);
// Whether a condition with an empty comparison text still takes part in a filter.
bool filterOperatorAllowsEmptyValue(int code);
// Threshold of the fuzzy codes: 80, 70, 60, 50 for 15 to 18, else 90.
int fuzzyMatchPercent(int code);
// 0 to 20 ascending; without includeEmptiness the two emptiness tests are left out.
QList<int> filterOperators(bool includeEmptiness);

// One comparison of a cell text with a comparison text. Ordering operators compare as dates when
// both formats are given and both texts parse with them, else as numbers when both parse, else
// as texts. An invalid regular expression matches nothing. Codes outside 0 to 20 give false.
bool evaluateComparison(int code, const QString &cell, const QString &comparison,
                        const QString &cellDateFormat, const QString &comparisonDateFormat,
                        bool caseSensitive);
// The same results, with parsed dates and numbers taken from the process-wide parse caches that
// the Filter transform empties after its row loop (clearComparisonCaches).
bool evaluateComparisonCached(int code, const QString &cell, const QString &comparison,
                              const QString &cellDateFormat, const QString &comparisonDateFormat,
                              bool caseSensitive);
// The same results as evaluateComparison, with numbers read in this locale, which is to be the
// default one: threads that each hold their own copy then share nothing while they compare.
bool evaluateComparisonInLocale(int code, const QString &cell, const QString &comparison,
                                const QString &cellDateFormat,
                                const QString &comparisonDateFormat, bool caseSensitive,
                                const QLocale &locale);
// The same three of a table's cell, its characters read where they are: the same results as of
// its text.
bool evaluateComparison(int code, const CellView &cell, const QString &comparison,
                        const QString &cellDateFormat, const QString &comparisonDateFormat,
                        bool caseSensitive);
bool evaluateComparisonCached(int code, const CellView &cell, const QString &comparison,
                              const QString &cellDateFormat, const QString &comparisonDateFormat,
                              bool caseSensitive);
bool evaluateComparisonInLocale(int code, const CellView &cell, const QString &comparison,
                                const QString &cellDateFormat,
                                const QString &comparisonDateFormat, bool caseSensitive,
                                const QLocale &locale);
// Empties the parse caches of evaluateComparisonCached (the Filter transform calls it after its
// row loop).
void clearComparisonCaches();
