#pragma once

#include <QString>

// Copies of a text handed out for very many cells. Each copy of a text writes its reference
// count: a miss of the cache when the count is seldom used, and a wait on the other cores when
// they copy the same text at the same time. Here the holder raises the count for a batch of
// copies at once, and each copy handed out takes one of them (spare counts the ones left), so
// most copies touch nothing but the holder's own counter. The holder gives back the copies not
// handed out when it is done, keeping a reference of its own until then. The count is never
// below the number of copies that exist, so a copy dropped early frees nothing; while copies are
// spare the text looks shared, which only makes a change to it copy the text first.
namespace CountedText {

constexpr quint8 batch = 128;

inline QString copy(const QString &text, quint8 &spare)
{
    QStringData *data = const_cast<QString &>(text).data_ptr();
    if (data->ref.isStatic())
        return text;
    if (spare == 0) {
        data->ref.atomic.fetchAndAddRelaxed(batch);
        spare = batch;
    }
    --spare;
    return QString(QStringDataPtr{data});
}

inline void giveBack(const QString &text, quint8 &spare)
{
    // The holder's own reference keeps the count above zero.
    if (spare != 0)
        const_cast<QString &>(text).data_ptr()->ref.atomic.fetchAndSubRelaxed(spare);
    spare = 0;
}

} // namespace CountedText
