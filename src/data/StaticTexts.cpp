#include "data/StaticTexts.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace {

// A text laid out as Qt lays out its literals: the header, then the characters.
struct StaticText
{
    QStringData header;
    char16_t characters[11];
};

constexpr int firstYear = 1900;
constexpr int years = 200;
constexpr int dateCount = years * 12 * 31;

std::atomic<QStringData *> numbers[StaticTexts::numberLimit];
std::atomic<QStringData *> dates[dateCount];

std::unique_ptr<StaticText> makeText(const char *p, int n)
{
    std::unique_ptr<StaticText> made(new StaticText);
    QStringData &header = made->header;
    // A reference count of -1 marks static data: never counted, never freed.
    header.ref.atomic.storeRelaxed(-1);
    header.size = n;
    header.alloc = 0;
    header.capacityReserved = 0;
    header.offset = qptrdiff(offsetof(StaticText, characters));
    for (int i = 0; i < n; ++i)
        made->characters[i] = char16_t(p[i]);
    made->characters[n] = 0;
    return made;
}

// The text in the slot, made from the characters when the slot is still empty.
QString textIn(std::atomic<QStringData *> &slot, const char *p, int n)
{
    QStringData *found = slot.load(std::memory_order_acquire);
    if (!found) {
        std::unique_ptr<StaticText> made = makeText(p, n);
        QStringData *expected = nullptr;
        if (slot.compare_exchange_strong(expected, &made->header, std::memory_order_acq_rel))
            found = &made.release()->header;
        else
            found = expected; // another thread made it first; ours was never seen
    }
    return QString(QStringDataPtr{found});
}

// The value of n digits, or -1 when one is not a digit.
int digitsValue(const char *p, int n)
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned digit = unsigned(p[i]) - unsigned('0');
        if (digit > 9)
            return -1;
        value = value * 10 + int(digit);
    }
    return value;
}

bool lookupNumber(const char *p, int n, QString &text)
{
    // Digits up to the limit's: 1,000,000 has seven, so six at most.
    if (n < 1 || n > 6 || (p[0] == '0' && n > 1))
        return false;
    const int value = digitsValue(p, n);
    if (value < 0)
        return false;
    text = textIn(numbers[value], p, n);
    return true;
}

bool lookupDate(const char *p, QString &text)
{
    if (p[4] != '-' || p[7] != '-')
        return false;
    const int year = digitsValue(p, 4);
    const int month = digitsValue(p + 5, 2);
    const int day = digitsValue(p + 8, 2);
    if (year < firstYear || year >= firstYear + years || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    text = textIn(dates[((year - firstYear) * 12 + month - 1) * 31 + day - 1], p, 10);
    return true;
}

} // namespace

namespace StaticTexts {

bool lookup(const char *p, int n, QString &text)
{
    if (n == 10)
        return lookupDate(p, text);
    return lookupNumber(p, n, text);
}

QString number(int value)
{
    Q_ASSERT(value >= 0 && value < numberLimit);
    char digits[8];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    std::reverse(digits, digits + n);
    QString shared;
    lookupNumber(digits, n, shared);
    return shared;
}

bool isStatic(const QString &text)
{
    return const_cast<QString &>(text).data_ptr()->ref.isStatic();
}

} // namespace StaticTexts
