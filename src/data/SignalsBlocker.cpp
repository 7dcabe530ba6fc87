/*
 * Blocks each added object's signals and lifts the blocks on destruction.
 */
#include "data/SignalsBlocker.h"

#include <QObject>

SignalsBlocker::~SignalsBlocker()
{
    for (const QPointer<QObject> &object : qAsConst(m_objects)) {
        if (object)
            object->blockSignals(false);
    }
}

void SignalsBlocker::add(QObject *object)
{
    if (!object || object->signalsBlocked())
        return;
    // A held object gets this far only if unblocked meanwhile; it isn't listed twice.
    for (const QPointer<QObject> &held : qAsConst(m_objects)) {
        if (held == object)
            return;
    }
    m_objects.append(QPointer<QObject>(object));
    object->blockSignals(true);
}
