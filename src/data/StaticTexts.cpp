// StaticTexts: the process's shared texts of whole numbers below a million and year-month-day
// dates, laid out as Qt lays out literals and made a run of neighbours at a time, safely on several
// threads; a number's text tells its value by its address alone.
#include "data/StaticTexts.h"

#include "data/CompactSlot.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

namespace {

// A text laid out as Qt lays out its literals: the header, then the characters.
template <int Characters>
struct StaticText
{
    QStringData header;
    char16_t characters[Characters + 1];
};

// The texts are made a run of neighbouring values at a time, each run in one block: finding a
// value's text is then an index into a short table of blocks that stays in the cache, rather
// than a load from a slot per value, which for values read in random order (amounts, ages,
// dates) was a miss of the cache per cell.
template <int Characters, int Count>
struct TextRun
{
    StaticText<Characters> texts[Count];
};

constexpr int numberRunBits = 7;
constexpr int numberRun = 1 << numberRunBits;
constexpr int numberRuns = (StaticTexts::numberLimit + numberRun - 1) / numberRun;
using NumberRun = TextRun<6, numberRun>;

// Dates by month: the run of a month holds its days 01 to 31.
constexpr int firstYear = 1900;
constexpr int years = 200;
constexpr int monthCount = years * 12;
using MonthRun = TextRun<10, 31>;

std::atomic<NumberRun *> numberRunSlots[numberRuns];
std::atomic<MonthRun *> monthRunSlots[monthCount];

// Every run of numbers has its place in one block of the process, whose pages take memory only
// once a run is made there: a number's text then tells its value by its address alone.
NumberRun numberRunBlock[numberRuns];
// Whether a thread has begun to make the run in its place (it is made once its slot is set).
std::atomic<bool> numberRunTaken[numberRuns];

template <int Characters>
void setText(StaticText<Characters> &text, const char *p, int n)
{
    QStringData &header = text.header;
    // A reference count of -1 marks static data: never counted, never freed.
    header.ref.atomic.storeRelaxed(-1);
    header.size = n;
    header.alloc = 0;
    header.capacityReserved = 0;
    header.offset = qptrdiff(offsetof(StaticText<Characters>, characters));
    for (int i = 0; i < n; ++i)
        text.characters[i] = char16_t(p[i]);
    text.characters[n] = 0;
}

// The digits of a value in [0, numberLimit), without leading zeros; their count.
int writeDigits(int value, char *digits)
{
    char reversed[8];
    int n = 0;
    do {
        reversed[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = 0; i < n; ++i)
        digits[i] = reversed[n - 1 - i];
    return n;
}

void fill(NumberRun &run, int index)
{
    for (int i = 0; i < numberRun; ++i) {
        const int value = index * numberRun + i;
        char digits[8];
        setText(run.texts[i], digits, value < StaticTexts::numberLimit ? writeDigits(value, digits) : 0);
    }
}

void fill(MonthRun &run, int index)
{
    const int year = firstYear + index / 12;
    const int month = index % 12 + 1;
    for (int day = 1; day <= 31; ++day) {
        char date[10] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                         char('0' + year % 10), '-', char('0' + month / 10), char('0' + month % 10), '-',
                         char('0' + day / 10), char('0' + day % 10)};
        setText(run.texts[day - 1], date, 10);
    }
}

// The run in the slot, made whole when the slot is still empty. Safe on several threads: the
// first run stored is the one every thread uses.
template <typename Run>
Run &runIn(std::atomic<Run *> &slot, int index)
{
    Run *found = slot.load(std::memory_order_acquire);
    if (found)
        return *found;
    std::unique_ptr<Run> made(new Run);
    fill(*made, index);
    Run *expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    return *expected; // another thread made it first; ours was never seen
}

// The run of numbers in its place in the block, made when its slot is still empty. Safe on several
// threads: one makes it while the others wait for its slot.
NumberRun &numberRunIn(int index)
{
    std::atomic<NumberRun *> &slot = numberRunSlots[index];
    NumberRun *found = slot.load(std::memory_order_acquire);
    if (found)
        return *found;
    if (!numberRunTaken[index].exchange(true, std::memory_order_acq_rel)) {
        NumberRun &made = numberRunBlock[index];
        fill(made, index);
        slot.store(&made, std::memory_order_release);
        return made;
    }
    while (!(found = slot.load(std::memory_order_acquire)))
        std::this_thread::yield();
    return *found;
}

template <int Characters>
QString textOf(StaticText<Characters> &text)
{
    return QString(QStringDataPtr{&text.header});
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
    text = textOf(numberRunIn(value >> numberRunBits).texts[value & (numberRun - 1)]);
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
    const int monthIndex = (year - firstYear) * 12 + month - 1;
    text = textOf(runIn(monthRunSlots[monthIndex], monthIndex).texts[day - 1]);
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
    QString shared;
    lookupNumber(digits, writeDigits(value, digits), shared);
    return shared;
}

namespace {

// The value of the number whose text is held at storage, if it is one of the shared numbers. An
// odd key (a compact cell's) is never one: the texts lie at even addresses.
inline bool sharedNumberAt(const void *storage, int &value)
{
    const quintptr at = quintptr(storage);
    const quintptr first = quintptr(&numberRunBlock[0]);
    constexpr quintptr textSize = sizeof(StaticText<6>);
    static_assert(sizeof(NumberRun) == numberRun * textSize, "the texts of the runs follow one another");
    static_assert(alignof(StaticText<6>) % 2 == 0 && textSize % 2 == 0, "the texts lie at even addresses");
    if (at < first || at >= first + sizeof numberRunBlock || (at - first) % textSize != 0)
        return false;
    const quintptr index = (at - first) / textSize;
    if (index >= quintptr(numberLimit))
        return false;
    value = int(index);
    return true;
}

// Whether the key is of a compact row's cell that holds a number in its slot (a number there has
// exactly one text, its value written plainly); if so, the number.
inline bool numberInSlot(const void *storageKey, qint32 &number)
{
    quint32 slot = 0;
    if (!CompactSlot::ofStorageKey(storageKey, slot) || !CompactSlot::isNumber(slot))
        return false;
    number = CompactSlot::number(slot);
    return true;
}

} // namespace

bool numberAtStorage(const void *storage, int &value)
{
    if (sharedNumberAt(storage, value))
        return true;
    qint32 held = 0;
    if (!numberInSlot(storage, held) || held < 0 || held >= numberLimit)
        return false;
    value = int(held);
    return true;
}

bool numberAt(const QString &text, int &value)
{
    return numberAtStorage(const_cast<QString &>(text).data_ptr(), value);
}

namespace {

// The value of a text of at most maxDigits digits and no leading zero.
bool plainDigits(QStringView text, int maxDigits, int &value)
{
    const int n = text.size();
    if (n == 0 || n > maxDigits || (n > 1 && text.at(0) == QLatin1Char('0')))
        return false;
    int read = 0;
    for (const QChar ch : text) {
        const unsigned digit = unsigned(ch.unicode()) - unsigned('0');
        if (digit > 9)
            return false;
        read = read * 10 + int(digit);
    }
    value = read;
    return true;
}

} // namespace

bool plainNumber(QStringView text, int &value)
{
    return plainDigits(text, 6, value);
}

bool plainWholeNumber(QStringView text, int &value)
{
    return plainDigits(text, 9, value);
}

bool wholeNumberAt(const QString &text, int &value)
{
    return wholeNumberAt(CellView::of(text), value);
}

bool wholeNumberAt(const CellView &cell, int &value)
{
    return wholeNumberAt(cell.storageKey(), cell.chars(), value);
}

bool wholeNumberAt(const void *storageKey, QStringView chars, int &value)
{
    // Told by the key first: a shared number's characters are not read.
    if (sharedNumberAt(storageKey, value))
        return true;
    qint32 held = 0;
    if (numberInSlot(storageKey, held)) {
        // Every whole number a slot holds has at most nine digits.
        if (held < 0)
            return false;
        value = int(held);
        return true;
    }
    return plainWholeNumber(chars, value);
}

int wholeNumberLimit(qint64 count)
{
    constexpr qint64 mostValues = qint64(1) << 27;
    return int(std::min(mostValues, numberLimit + 2 * std::max<qint64>(count, 0)));
}

bool isStatic(const QString &text)
{
    return const_cast<QString &>(text).data_ptr()->ref.isStatic();
}

} // namespace StaticTexts
