#include "transform/VerifyRules.h"

#include <QStringList>

QString VerifyRules::datasetRuleName(int kind, bool appendColon)
{
    static const char *const names[] = {"No duplicate col names", "Minimum number of cols",
                                        "Maximum number of cols", "Minimum number of rows",
                                        "Maximum number of rows", "No empty rows"};
    if (kind < 0 || kind > 5)
        return QString();
    QString name = QString::fromLatin1(names[kind]);
    if (appendColon && kind >= 1 && kind <= 4)
        name += QLatin1Char(':');
    return name;
}

QString VerifyRules::columnRuleName(int kind, bool appendColon)
{
    static const char *const names[] = {
        "Match column name", "Numeric except listed", "Integer except listed", "Valid date in format",
        "No duplicate values", "No gaps in values", "No gaps in values", "No empty values",
        "At least 1 non-empty", "Minimum value", "Maximum value", "Minimum value", "Maximum value",
        "Minimum value", "Maximum value", "Minimum characters", "Maximum characters",
        "Only allow listed values", "Don't allow listed values", "Require listed values", "Matches regex",
        "Starts with", "Ends with", "Contains", "Is lower case", "Is upper case", "Is title case",
        "Is sentence case", "Is local folder", "Is local file", "Is valid email",
        "Is valid telephone num.", "Is valid EAN13", "Is valid UPC-A", "No punctuation", "No digits",
        "No currency", "No whitespace", "No leading/trailing whitespace", "No Tab characters",
        "No Carriage Returns", "No Line Feeds", "No double Spaces", "No blank values", "No symbols",
        "No non-ASCII", "No non-printable", "No duplicate values", "No duplicate values",
        "Is valid ISBN", "Is valid IBAN", "Is valid GTIN", "Is valid ASIN", "All empty values"};
    static_assert(sizeof(names) / sizeof(names[0]) == 54, "one name per column rule kind");
    if (kind < 0 || kind > 53)
        return QString();
    QString name = QString::fromLatin1(names[kind]);
    // Kinds whose rule carries a value of its own (a name, a list, a bound, a format or a pattern).
    static const int withValue[] = {0, 1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    if (appendColon) {
        for (int k : withValue) {
            if (k == kind) {
                name += QLatin1Char(':');
                break;
            }
        }
    }
    return name;
}
