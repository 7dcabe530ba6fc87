#pragma once

#include <QList>
#include <QPointer>

class QObject;

// Blocks the signals of the objects added to it, so that values set by code do not reach the handlers
// of user edits; unblocks them when the guard ends. An object whose signals were already blocked is
// left to whoever blocked it; objects destroyed meanwhile are skipped.
class SignalsBlocker
{
public:
    SignalsBlocker() = default;
    ~SignalsBlocker();

    SignalsBlocker(const SignalsBlocker &) = delete;
    SignalsBlocker &operator=(const SignalsBlocker &) = delete;

    void add(QObject *object);

private:
    QList<QPointer<QObject>> m_objects;
};
