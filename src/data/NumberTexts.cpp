#include "data/NumberTexts.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace {

// A text laid out as Qt lays out its literals: the header, then the characters.
struct StaticText
{
    QStringData header;
    char16_t characters[8];
};

std::atomic<QStringData *> texts[NumberTexts::limit];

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

} // namespace

namespace NumberTexts {

bool lookup(const char *p, int n, QString &text)
{
    // Digits up to the limit's: 1,000,000 has seven, so six at most.
    if (n < 1 || n > 6 || (p[0] == '0' && n > 1))
        return false;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned digit = unsigned(p[i]) - unsigned('0');
        if (digit > 9)
            return false;
        value = value * 10 + int(digit);
    }
    std::atomic<QStringData *> &slot = texts[value];
    QStringData *found = slot.load(std::memory_order_acquire);
    if (!found) {
        std::unique_ptr<StaticText> made = makeText(p, n);
        QStringData *expected = nullptr;
        if (slot.compare_exchange_strong(expected, &made->header, std::memory_order_acq_rel))
            found = &made.release()->header;
        else
            found = expected; // another thread made it first; ours was never seen
    }
    text = QString(QStringDataPtr{found});
    return true;
}

QString text(int value)
{
    Q_ASSERT(value >= 0 && value < limit);
    char digits[8];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    std::reverse(digits, digits + n);
    QString shared;
    lookup(digits, n, shared);
    return shared;
}

bool isStatic(const QString &text)
{
    return const_cast<QString &>(text).data_ptr()->ref.isStatic();
}

} // namespace NumberTexts
