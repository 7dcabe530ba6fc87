/*
 * Converts column ids, singly and in lists, to text and to QVariant and back, and reorders lists
 * of them. The list forms go through the single ones element by element, so a null id keeps its
 * place as an empty piece or a null variant.
 */
#include "data/ColumnId.h"

#include <QSet>

namespace {
const QChar unitSeparator(0x1F);
}

QString ColumnId::toString() const
{
    if (isNull())
        return QString();
    return QString::number(m_id) + QLatin1Char('*') + QString::number(m_serial);
}

// "12*3" gives id 12, serial 3. Both parts must be numbers, the serial unsigned; parts after the
// second are ignored.
ColumnId ColumnId::fromString(const QString &text)
{
    if (text.isEmpty())
        return ColumnId();
    const QStringList parts = text.split(QLatin1Char('*'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 2)
        return ColumnId();
    bool okId = false;
    bool okSerial = false;
    const int id = parts.at(0).toInt(&okId);
    const uint serial = parts.at(1).toUInt(&okSerial);
    if (!okId || !okSerial)
        return ColumnId();
    return ColumnId(id, serial);
}

QString ColumnId::listToString(const QList<ColumnId> &ids)
{
    QStringList pieces;
    pieces.reserve(ids.size());
    for (const ColumnId &id : ids)
        pieces.append(id.toString());
    return pieces.join(unitSeparator);
}

QList<ColumnId> ColumnId::listFromString(const QString &text)
{
    // Text without U+001F is split at '^'. A single id has neither and comes out as one piece; an
    // empty text gives a list of one default id.
    const QChar separator = text.contains(unitSeparator) ? unitSeparator : QChar('^');
    QList<ColumnId> ids;
    const QStringList pieces = text.split(separator, Qt::KeepEmptyParts);
    for (const QString &piece : pieces)
        ids.append(fromString(piece));
    return ids;
}

QVariant ColumnId::toVariant() const
{
    if (isNull())
        return QVariant();
    return QVariantList{QVariant(m_id), QVariant(m_serial)};
}

ColumnId ColumnId::fromVariant(const QVariant &variant)
{
    if (variant.isNull() || !variant.isValid())
        return ColumnId();
    const QVariantList list = variant.toList();
    // Only the length is checked: an element that does not convert reads as 0.
    if (list.size() != 2)
        return ColumnId();
    return ColumnId(list.at(0).toInt(), list.at(1).toUInt());
}

QVariant ColumnId::listToVariant(const QList<ColumnId> &ids)
{
    QVariantList list;
    list.reserve(ids.size());
    for (const ColumnId &id : ids)
        list.append(id.toVariant());
    return list;
}

QList<ColumnId> ColumnId::listFromVariant(const QVariant &variant)
{
    QList<ColumnId> ids;
    const QVariantList list = variant.toList();
    ids.reserve(list.size());
    for (const QVariant &element : list)
        ids.append(fromVariant(element));
    return ids;
}

// Ids named in order come first, in its sequence, and the rest follow as they stood: a, b, c
// ordered like c, x, a gives c, a, b. An id repeated in order is placed each time.
QList<ColumnId> ColumnId::orderLike(const QList<ColumnId> &ids, const QList<ColumnId> &order)
{
    QList<ColumnId> result;
    const QSet<ColumnId> present(ids.cbegin(), ids.cend());
    QSet<ColumnId> placed;
    for (const ColumnId &id : order) {
        if (!present.contains(id))
            continue;
        result.append(id);
        placed.insert(id);
    }
    for (const ColumnId &id : ids) {
        if (!placed.contains(id))
            result.append(id);
    }
    return result;
}
