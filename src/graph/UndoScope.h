#pragma once

#include <QString>

#include <functional>

// Brackets one user edit as one undo step. The first scope to open asks for a snapshot of the scene
// as it was; scopes opened inside it do nothing at opening. Every close ends the step and asks for
// it to be finished (the finisher drops the snapshot when the edit changed nothing).
class UndoScope
{
public:
    explicit UndoScope(const QString &hint);
    ~UndoScope();
    UndoScope(const UndoScope &) = delete;
    UndoScope &operator=(const UndoScope &) = delete;

    // For a step that opens in one event handler and closes in another.
    static void start(const QString &hint);
    static void finish();
    static bool isOpen();

    // Who takes and finishes the snapshots (the main window); without them the scopes only track
    // whether a step is open.
    static void setHandlers(std::function<void(const QString &)> prepare, std::function<void()> finish);
    static bool hasHandlers();
};
