#include "widgets/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

int s_nesting = 0;
// Whether the override cursor on top of the stack is the one the guards set.
bool s_cursorSetHere = false;

} // namespace

WaitCursor::WaitCursor()
{
    ++s_nesting;
    updateOverrideCursor();
}

WaitCursor::~WaitCursor()
{
    --s_nesting;
    updateOverrideCursor();
}

int WaitCursor::nesting()
{
    return s_nesting;
}

void WaitCursor::updateOverrideCursor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (s_nesting >= 1) {
        if (!QGuiApplication::overrideCursor()) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            s_cursorSetHere = true;
        }
        return;
    }
    if (s_cursorSetHere) {
        s_cursorSetHere = false;
        QGuiApplication::restoreOverrideCursor();
    }
}
