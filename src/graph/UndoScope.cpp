#include "graph/UndoScope.h"

#include "settings/Settings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

bool stepOpen = false;
std::function<void(const QString &)> prepareHandler;
std::function<void()> finishHandler;

// The text field whose keystroke is being handled, if any.
QPointer<QObject> keystrokeField;
// The field of the run of typing under way (null when none is), its number and the time of its
// last keystroke that opened a step.
QPointer<QObject> typingField;
quint64 runNumber = 0;
QElapsedTimer lastKeystroke;
// The run of the step being opened, while its snapshot is taken.
quint64 openingRun = 0;

// The run a keystroke's step belongs to: the run under way while it goes on in the same field,
// else a new one.
quint64 keystrokeRun()
{
    const qint64 delay = qint64(Settings::current()->processingDelay() * 1000.0);
    if (!typingField || typingField != keystrokeField || !lastKeystroke.isValid()
        || lastKeystroke.elapsed() > delay) {
        typingField = keystrokeField;
        ++runNumber;
    }
    lastKeystroke.restart();
    return runNumber;
}

} // namespace

UndoScope::Typing::Typing(QObject *field)
{
    // A keystroke handled inside another one's handling belongs to the outer field.
    if (keystrokeField || !field)
        return;
    keystrokeField = field;
    m_marks = true;
}

UndoScope::Typing::~Typing()
{
    if (m_marks)
        keystrokeField = nullptr;
}

UndoScope::UndoScope(const QString &hint)
{
    start(hint);
}

UndoScope::~UndoScope()
{
    finish();
}

void UndoScope::start(const QString &hint)
{
    if (stepOpen)
        return;
    quint64 run = 0;
    if (keystrokeField)
        run = keystrokeRun();
    else
        typingField = nullptr; // another edit ends the typing
    const QScopedValueRollback<quint64> opening(openingRun, run);
    if (prepareHandler)
        prepareHandler(hint);
    stepOpen = true;
}

void UndoScope::finish()
{
    stepOpen = false;
    if (finishHandler)
        finishHandler();
}

bool UndoScope::isOpen()
{
    return stepOpen;
}

void UndoScope::endTyping(QObject *field)
{
    if (field && typingField == field)
        typingField = nullptr;
}

quint64 UndoScope::typingRun()
{
    return openingRun;
}

bool UndoScope::hasHandlers()
{
    return prepareHandler && finishHandler;
}

void UndoScope::setHandlers(std::function<void(const QString &)> prepare, std::function<void()> finish)
{
    prepareHandler = std::move(prepare);
    finishHandler = std::move(finish);
}
