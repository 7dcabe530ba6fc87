#pragma once

#include <QString>
#include <QStringList>

#include "graph/UndoScope.h"

// Records the undo steps that editors open while it lives: each step's hint, and how many steps
// were finished.
struct UndoRecorder
{
    QStringList snapshots;
    int finishes = 0;

    UndoRecorder()
    {
        UndoScope::setHandlers([this](const QString &hint) { snapshots.append(hint); }, [this] { ++finishes; });
    }
    ~UndoRecorder() { UndoScope::setHandlers(nullptr, nullptr); }
};
