#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

// Brackets one user edit as one undo step. The first scope to open asks for a snapshot of the scene
// as it was; scopes opened inside it do nothing at opening. Every close ends the step and asks for
// it to be finished (the finisher drops the snapshot when the edit changed nothing).
//
// Typing is told apart: a step opened while a keystroke in a text field is handled (Typing) belongs
// to a run of typing in that field, and the snapshot taker keeps the keystrokes of one run in the
// step the first of them opened. A run ends when the field loses the focus (endTyping), another
// edit opens a step, or the processing delay passes without a keystroke.
class UndoScope
{
public:
    // Marks the handling of one keystroke in a text field.
    class Typing
    {
    public:
        explicit Typing(QObject *field);
        ~Typing();
        Typing(const Typing &) = delete;
        Typing &operator=(const Typing &) = delete;

    private:
        bool m_marks = false;
    };

    explicit UndoScope(const QString &hint);
    ~UndoScope();
    UndoScope(const UndoScope &) = delete;
    UndoScope &operator=(const UndoScope &) = delete;

    // For a step that opens in one event handler and closes in another.
    static void start(const QString &hint);
    static void finish();
    static bool isOpen();

    // The field has lost the focus: its next keystroke starts a run of its own.
    static void endTyping(QObject *field);
    // Asked by the snapshot taker while a step opens: the number of the run of typing the step
    // belongs to, the same for every keystroke of one run; 0 for a step that is no typing.
    static quint64 typingRun();

    // Who takes and finishes the snapshots (the main window); without them the scopes only track
    // whether a step is open.
    static void setHandlers(std::function<void(const QString &)> prepare, std::function<void()> finish);
    static bool hasHandlers();
};
