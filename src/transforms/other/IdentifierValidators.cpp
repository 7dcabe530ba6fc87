/*
 * Decides whether a cell's text is a well-formed identifier and reduces the answer to a small
 * integer code. Each check filters the characters first, stopping at one it cannot accept, then
 * tests the length, and does the check-digit arithmetic last where the kind has any. The GS1 kinds
 * differ just in the lengths and padding they pass to checkGs1; the ISBN, IBAN and ASIN checks
 * read the text themselves. The only state kept between calls is the table of IBAN lengths.
 */
#include "transforms/other/IdentifierValidators.h"

#include <QHash>
#include <QVarLengthArray>

namespace {

using Digits = QVarLengthArray<int, 16>;

bool isDecimalDigit(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit;
}

// Collects the decimal digits of the text; false when any other non-space character occurs.
bool collectDigits(const QString &text, Digits &digits)
{
    for (const QChar c : text) {
        if (isDecimalDigit(c))
            digits.append(c.digitValue());
        else if (!c.isSpace())
            return false;
    }
    return true;
}

// GS1 modulo 10: weight 3 next to the check digit, then alternately 1 and 3 going left.
bool gs1CheckDigitHolds(const Digits &digits)
{
    // Needs at least one digit, which checkGs1 ensures by testing the length first.
    const int last = digits.size() - 1;
    int sum = 0;
    for (int i = last - 1, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += digits.at(i) * weight;
    // For 96385074 the weighted sum is 86, so the check digit must be 10 - 6 = 4. The outer modulo
    // turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10 == digits.at(last);
}

int checkGs1(const QString &text, std::initializer_list<int> lengths, int paddedLength)
{
    Digits digits;
    if (!collectDigits(text, digits))
        return 3;
    if (std::find(lengths.begin(), lengths.end(), digits.size()) == lengths.end())
        return 1;
    // Leading zeros add nothing to the sum, and the weights are counted from the right, so padding
    // leaves the result as it was.
    while (digits.size() < paddedLength)
        digits.prepend(0);
    return gs1CheckDigitHolds(digits) ? 0 : 2;
}

const QHash<QString, int> &ibanLengths()
{
    // Built on the first call and then shared; returning a reference lets checkIban compare
    // iterators from separate calls.
    static const QHash<QString, int> lengths = [] {
        const struct {
            const char *code;
            int length;
        } entries[] = {
            {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16},
            {"BG", 22}, {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22},
            {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20},
            {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22},
            {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HN", 28}, {"HR", 21},
            {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30},
            {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20},
            {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
            {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23},
            {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22},
            {"RU", 33}, {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24},
            {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26},
            {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
        };
        QHash<QString, int> table;
        for (const auto &entry : entries)
            table.insert(QLatin1String(entry.code), entry.length);
        return table;
    }();
    return lengths;
}

bool isAsciiUpper(QChar c)
{
    return c.unicode() >= 'A' && c.unicode() <= 'Z';
}

bool isAsciiLower(QChar c)
{
    return c.unicode() >= 'a' && c.unicode() <= 'z';
}

} // namespace

int checkEan13(const QString &text)
{
    return checkGs1(text, {13}, 13);
}

int checkUpcA(const QString &text)
{
    return checkGs1(text, {12}, 12);
}

int checkGtin(const QString &text)
{
    return checkGs1(text, {8, 12, 13, 14}, 14);
}

int checkIsbn(const QString &text)
{
    Digits values;
    bool hasX = false;
    for (const QChar c : text) {
        if (isDecimalDigit(c)) {
            values.append(c.digitValue());
        } else if (c == QLatin1Char('-') || c.isSpace()) {
            continue;
        } else if ((c == QLatin1Char('X') || c == QLatin1Char('x')) && values.size() == 9) {
            // X counts as ten and is accepted only as the tenth value. Digits may still follow it,
            // so hasX is needed to refuse a thirteen-value text containing one.
            values.append(10);
            hasX = true;
        } else {
            return 3;
        }
    }
    if (values.size() == 10) {
        int sum = 0;
        // Weights fall from 10 to 1. For 0-8044-2957-X the sum is 199 + 10 = 209 = 19 * 11, so it
        // holds.
        for (int i = 0; i < 10; ++i)
            sum += (10 - i) * values.at(i);
        return sum % 11 == 0 ? 0 : 2;
    }
    if (values.size() == 13) {
        if (hasX)
            return 3;
        if (values.at(0) != 9 || values.at(1) != 7 || (values.at(2) != 8 && values.at(2) != 9))
            return 4;
        int sum = 0;
        // The check digit is summed too, with weight 1, so a valid total is a multiple of ten.
        for (int i = 0; i < 13; ++i)
            sum += values.at(i) * (i % 2 == 0 ? 1 : 3);
        return sum % 10 == 0 ? 0 : 2;
    }
    return 1;
}

int checkIban(const QString &text, bool caseSensitive)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (isDecimalDigit(c)) {
            // Digits of other scripts become ASCII here, as the remainder loop below recognises
            // only '0' to '9'.
            cleaned.append(QLatin1Char(char('0' + c.digitValue())));
        } else if (c.isLetter()) {
            if (!caseSensitive)
                cleaned.append(c.toUpper());
            else if (c.isUpper())
                cleaned.append(c);
            else
                return 5;
        } else if (!c.isSpace()) {
            return 3;
        }
    }
    if (cleaned.size() < 2)
        return 1;
    const auto found = ibanLengths().constFind(cleaned.left(2));
    if (found == ibanLengths().constEnd())
        return 4;
    // The length is tested after the country, so an unknown country gives 4 whatever the length.
    if (cleaned.size() != found.value())
        return 1;
    const QString rearranged = cleaned.mid(4) + cleaned.left(4);
    int remainder = 0;
    for (const QChar c : rearranged) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            remainder = (remainder * 10 + (c.unicode() - '0')) % 97;
        } else if (isAsciiUpper(c)) {
            const int value = c.unicode() - 'A' + 10;
            // A letter counts as two decimal digits, A = 10 to Z = 35, hence the factor 100.
            // Reducing at each step keeps the number small: remainder 5 followed by B gives 511 %
            // 97 = 26.
            remainder = (remainder * 100 + value) % 97;
        } else {
            // Reached by letters outside A to Z, which the first loop lets through.
            return 3;
        }
    }
    return remainder == 1 ? 0 : 2;
}

int checkAsin(const QString &text, bool caseSensitive)
{
    int count = 0;
    for (const QChar c : text) {
        if (isDecimalDigit(c) || isAsciiUpper(c) || (!caseSensitive && isAsciiLower(c)))
            ++count;
        else if (!c.isSpace())
            return 2;
    }
    return count == 10 ? 0 : 1;
}
