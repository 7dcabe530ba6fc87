// Seeded random sequences of what a person does with the main window, on the example documents:
// clicks, drags and rubber bands on the canvas, double-clicks into full screen and back, typing into
// whatever has the focus, undo and redo, delete, items added from the left pane, runs and stopped
// runs, theme switches, menu commands, context menus and the dialogs they open (answered at random,
// mostly cancelled). Nothing may crash or reach undefined behaviour (sanitized builds), and the right
// pane never shows an item that is not on the canvas.
//
// By default a fixed set of seeds runs, short enough for every test run. The environment changes
// that (scripts/fuzz gui runs it long on a sanitized build):
//   MIROVANE_RANDOM_SEED     the first seed (the following seeds count up from it)
//   MIROVANE_RANDOM_SEEDS    how many seeds to run
//   MIROVANE_RANDOM_ACTIONS  actions per seed
//   MIROVANE_RANDOM_SECONDS  keep taking new seeds until this many seconds have passed
// A failure, crash or sanitizer report prints the seed and the actions that led there.

#include "app/DocumentCommands.h"
#include "app/GuiPrompter.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "panels/ItemWidget.h"
#include "settings/Settings.h"
#include "widgets/ActionButton.h"
#include "widgets/HoverButton.h"

#include "ExampleDocuments.h"
#include "UrlCatcher.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature. The tests are nested because a
// compiler without that macro could not parse the call, even behind an &&.
#define MIROVANE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the same sanitizer with a predefined macro. Defining the name twice with the same
// value is allowed, so a compiler that meets both conditions is fine.
#define MIROVANE_SANITIZED 1
#endif
#ifdef MIROVANE_SANITIZED
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <ucontext.h>
#endif

namespace {

// The actions of the seed now running, written out as they happen; printed when the process dies.
std::string g_trail;

// Called from the signal handler, from the sanitizer's death callback and for an ordinary failure.
// It uses write() and not stdio, because a signal may arrive while a stdio lock or the heap is in
// use.
void printTrail()
{
    // An empty trail prints nothing, which is how onFatalSignal() keeps the death callback from
    // printing the same actions again.
    if (g_trail.empty())
        return;
    const char header[] = "\n==== random actions up to the fault ====\n";
    // One less than the array size leaves out the terminating zero. The results are collected only
    // to satisfy compilers that warn about an ignored write(); a failed write has no other place
    // to be reported.
    ssize_t written = ::write(STDERR_FILENO, header, sizeof(header) - 1);
    written = ::write(STDERR_FILENO, g_trail.data(), g_trail.size());
    (void)written;
}

// The handlers found at installation, indexed by signal number. The five signals used here all
// have numbers below 32; adding one with a higher number needs a larger array.
struct sigaction g_previous[32];

// A fault inside a library that is not instrumented (Qt reading an object freed by our code) gets no
// report of its own: the registers that point into the heap are described instead, with the stacks
// that allocated and freed what they point at.
void describeRegisters(void *context)
{
#if defined(MIROVANE_SANITIZED) && defined(__x86_64__)
    // The register values at the moment of the fault, taken from the context the kernel passes to
    // the handler. This layout is specific to x86-64, hence the condition around it.
    const auto *registers = static_cast<const ucontext_t *>(context)->uc_mcontext.gregs;
    for (int index : {REG_RAX, REG_RBX, REG_RCX, REG_RDX, REG_RSI, REG_RDI, REG_RBP, REG_R8, REG_R9, REG_R10,
                      REG_R11, REG_R12, REG_R13, REG_R14, REG_R15}) {
        // Only the sanitizer's heap: the shadow of any other address may not be readable.
        const auto address = static_cast<unsigned long long>(registers[index]);
        void *value = reinterpret_cast<void *>(address);
        // The range is tested first, and the && keeps the poison query away from addresses outside
        // it. Memory that is still allocated is not poisoned and so is left out; freed blocks and
        // the zones around allocations are described.
        if (address >= 0x600000000000ULL && address < 0x640000000000ULL && __asan_address_is_poisoned(value))
            __asan_describe_address(value);
    }
#else
    (void)context;
#endif
}

// Prints the trail, puts the earlier handler back and lets the signal reach it, so the sanitizer
// or the test library still makes its own report. The order matters: once the earlier handler
// runs, the process may not return here.
void onFatalSignal(int signal, siginfo_t *, void *context)
{
    printTrail();
    // Cleared once printed, as the handler that follows may end in the death callback, which calls
    // printTrail() too.
    g_trail.clear();
    const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    if (signal == SIGSEGV || signal == SIGBUS)
        describeRegisters(context);
    // After a SIGSEGV the handler returns, the same instruction faults again and the restored
    // handler gets it with the true address. SIGABRT has no instruction to repeat, so it is raised
    // again; it is blocked while this handler runs and is delivered on return.
    sigaction(signal, &g_previous[signal], nullptr);
    // A fault happens again on return and reaches the handler before ours with its own details.
    if (!fault)
        raise(signal);
}

// Has to run after the sanitizer and the test library have set up their handlers, since whatever
// is installed at this moment is what g_previous keeps and onFatalSignal() hands over to.
void installTrailPrinter()
{
#ifdef MIROVANE_SANITIZED
    // Errors that the sanitizer finds itself end the process without passing through our signal
    // handler first, so the trail is also tied to its death callback.
    __sanitizer_set_death_callback(printTrail);
#endif
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction action = {};
        action.sa_sigaction = onFatalSignal;
        // With SA_SIGINFO the three-argument handler is called, which is the form that receives
        // the register context.
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &g_previous[signal]);
    }
}

// An unset variable and one that is not a whole number both give the fallback. A zero or a
// negative number is a valid value and is passed on.
int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Names a widget for the trail: class, object name, then a button's text or else the first line of
// its tooltip, cut to 40 characters. A button without text may read QToolButton 'name' (Undo).
// Window titles are added for windows only.
QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" '%1'").arg(widget->objectName());
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (!button->text().isEmpty())
            text += QStringLiteral(" \"%1\"").arg(button->text());
        else if (!button->toolTip().isEmpty())
            text += QStringLiteral(" (%1)").arg(button->toolTip().section(QLatin1Char('\n'), 0, 0).left(40));
    }
    if (!widget->windowTitle().isEmpty() && widget->isWindow())
        text += QStringLiteral(" [%1]").arg(widget->windowTitle());
    return text;
}

// Commands a person can give but that leave the test's world: another process, the network, the end
// of the program.
bool isOffLimits(const QAction *action)
{
    // Compared by object name, which does not change with the language or wording of a menu. Both
    // menuCommand() and the menu answers in tend() ask here, so a new command that leaves the
    // program needs adding only once.
    static const QStringList names{QStringLiteral("m_fileExitAction"), QStringLiteral("m_fileNewWindowAction"),
                                   QStringLiteral("m_helpCheckForUpdatesAction")};
    return names.contains(action->objectName());
}

// Drives one window through random actions. Modal windows and menus that open on the way are
// answered by a timer, as the person would answer them.
class Monkey : public QObject
{
public:
    // The window is held by reference and must exist for as long as actions run. The timer starts
    // at once and also fires in the event loops of modal dialogs and menus, so it can answer them
    // while step() is still waiting inside the action that opened them.
    Monkey(MainWindow &window, quint64 seed)
        : m_window(window)
        , m_random(seed)
    {
        QObject::connect(&m_tender, &QTimer::timeout, this, [this] { tend(); });
        m_tender.start(15);
    }

    int steps() const { return m_steps; }

    // Called before the action it describes, so the last line of the trail is the action during
    // which a crash happened. Lines from tend() carry the number of the step they interrupted.
    void log(const QString &line)
    {
        // The number is filled in before the text, so a percent sign in an item's name or in typed
        // text is not taken for a placeholder.
        g_trail += QStringLiteral("%1. %2\n").arg(m_steps).arg(line).toStdString();
    }

    void step()
    {
        ++m_steps;
        struct Choice
        {
            int weight;
            void (Monkey::*act)();
        };
        // The weights add up to 90, so clickItem is picked in 12 of 90 steps. What really happens
        // differs a little, because several actions fall back to another one when they have
        // nothing to work on.
        static const Choice choices[] = {
            {12, &Monkey::clickItem},      {3, &Monkey::clickEmpty},       {5, &Monkey::rubberBand},
            {5, &Monkey::dragItem},        {4, &Monkey::doubleClickItem},  {3, &Monkey::leaveFullScreen},
            {10, &Monkey::usePanelWidget}, {9, &Monkey::typeIntoFocus},    {3, &Monkey::undo},
            {3, &Monkey::redo},            {3, &Monkey::deleteSelection},  {5, &Monkey::addFromLeftPane},
            {3, &Monkey::run},             {2, &Monkey::stopRun},          {2, &Monkey::toggleAutoRun},
            {1, &Monkey::switchTheme},     {4, &Monkey::menuCommand},      {3, &Monkey::contextMenu},
            {2, &Monkey::closeOtherWindows}, {4, &Monkey::pause},          {4, &Monkey::keyOnCanvas},
        };
        int total = 0;
        for (const Choice &choice : choices)
            total += choice.weight;
        // Walks the table, taking off each weight passed. A pick of 14 is not below 12, becomes 2,
        // and 2 is below 3: clickEmpty. The total is summed from the table, so weights can be
        // changed and rows added freely.
        int pick = int(m_random.bounded(total));
        for (const Choice &choice : choices) {
            if (pick < choice.weight) {
                (this->*choice.act)();
                break;
            }
            pick -= choice.weight;
        }
        // Lets queued work from the action happen now, so that runSeed() checks the right pane in
        // its settled state and a fault is charged to the step that caused it.
        QCoreApplication::processEvents();
    }

    // Answers what is left open, so that the window can go.
    void closeEverything()
    {
        // Limited to 50 rounds, so a window that refuses to close or keeps opening another cannot
        // hold up the test for ever. A popup is closed before the modal window, because it may
        // belong to it and lies on top.
        for (int round = 0; round < 50; ++round) {
            QWidget *open = QApplication::activePopupWidget();
            if (!open)
                open = QApplication::activeModalWidget();
            if (!open)
                break;
            if (auto *dialog = qobject_cast<QDialog *>(open))
                dialog->reject();
            else
                open->close();
            QCoreApplication::processEvents();
        }
        // The loop deals with popups and modal windows only; ordinary windows left open are closed
        // here.
        closeOtherWindows();
    }

private:
    GraphScene *scene() const { return m_window.scene(); }
    GraphPane *pane() const { return m_window.graphPane(); }
    QWidget *viewport() const { return m_window.graphPane()->viewport(); }

    // A number from 0 to n - 1, or 0 when n is not positive. This and step() draw from one
    // generator, as does tend() by way of these helpers, so an added or removed draw shifts
    // everything after it for a given seed.
    int below(int n) { return n <= 0 ? 0 : int(m_random.bounded(n)); }
    // below(100) gives 0 to 99, so chance(30) is true for 0 to 29: 0 is never and 100 is certain.
    bool chance(int percent) { return below(100) < percent; }

    // An empty list gives a default value, which is a null pointer for the lists used here.
    // Callers have to test for it, as a canvas without items is an ordinary state after random
    // deletes.
    template <typename T>
    T pickFrom(const QList<T> &list)
    {
        return list.isEmpty() ? T() : list.at(below(list.size()));
    }

    // One roll in ten holds Ctrl, one holds Shift, and the other eight hold nothing.
    Qt::KeyboardModifiers someModifiers()
    {
        const int roll = below(10);
        return roll == 0 ? Qt::ControlModifier : roll == 1 ? Qt::ShiftModifier : Qt::NoModifier;
    }

    Node *someNode() { return pickFrom(scene()->nodes()); }

    // Where the node is seen in the canvas, scrolled into view first as a person would.
    QPoint pointOn(Node *node)
    {
        QPoint point = pane()->mapFromScene(node->center());
        if (!viewport()->rect().contains(point)) {
            // Scrolling changes the mapping from scene to viewport, so the point has to be worked
            // out again afterwards. Nothing scrolls when the centre is already in view.
            pane()->centerOn(node);
            point = pane()->mapFromScene(node->center());
        }
        return point;
    }

    QPoint somePoint()
    {
        const QRect area = viewport()->rect();
        return QPoint(below(std::max(1, area.width())), below(std::max(1, area.height())));
    }

    QString nodeName(const Node *node) const
    {
        return node ? QStringLiteral("'%1'").arg(node->displayName()) : QStringLiteral("nothing");
    }

    // The event is built by hand so that it says the left button is held down during the move. A
    // move without a held button would be treated as hovering, and neither a drag nor a rubber
    // band would follow it.
    void moveWithButton(QWidget *target, QPoint to, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &move);
    }

    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
        // Two to five moves between press and release, so the canvas sees a path and not a jump.
        // Multiplying before dividing makes the last move land exactly on the target: four steps
        // over 100 pixels stop at 25, 50, 75 and 100.
        const int steps = 2 + below(4);
        for (int i = 1; i <= steps; ++i)
            moveWithButton(viewport(), from + (to - from) * i / steps, modifiers);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
    }

    void clickItem()
    {
        Node *node = someNode();
        // On an empty canvas the step becomes a click on nothing, so it still does something.
        if (!node)
            return clickEmpty();
        const Qt::KeyboardModifiers modifiers = someModifiers();
        log(QStringLiteral("click item %1%2").arg(nodeName(node), modifiers ? QStringLiteral(" with a modifier") : QString()));
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, pointOn(node));
    }

    void clickEmpty()
    {
        const QPoint point = somePoint();
        log(QStringLiteral("click canvas at %1,%2").arg(point.x()).arg(point.y()));
        QTest::mouseClick(viewport(), Qt::LeftButton, someModifiers(), point);
    }

    void rubberBand()
    {
        const QPoint from = somePoint();
        const QPoint to = somePoint();
        log(QStringLiteral("rubber band %1,%2 to %3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
        drag(from, to, someModifiers());
    }

    void dragItem()
    {
        Node *node = someNode();
        if (!node)
            return rubberBand();
        const QPoint from = pointOn(node);
        // Moves by -150 to 150 across and -100 to 100 down. The end may lie outside the viewport,
        // as when a person drags past its edge.
        const QPoint to = from + QPoint(below(301) - 150, below(201) - 100);
        log(QStringLiteral("drag item %1 by %2,%3").arg(nodeName(node)).arg(to.x() - from.x()).arg(to.y() - from.y()));
        drag(from, to, Qt::NoModifier);
    }

    void doubleClickItem()
    {
        Node *node = someNode();
        if (!node)
            return;
        log(QStringLiteral("double-click item %1").arg(nodeName(node)));
        // Taken once for both events: the first click may change the layout, and a second lookup
        // could then give another position. The plain click comes first because a real
        // double-click also begins with one.
        const QPoint point = pointOn(node);
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // Null when the right pane shows no panel, or a widget that is not an ItemWidget, so each
    // caller tests for it.
    ItemWidget *panel() const { return qobject_cast<ItemWidget *>(m_window.itemPane()->panelWidget()); }

    void leaveFullScreen()
    {
        ItemWidget *shown = panel();
        // With no full-screen panel to leave, the step double-clicks an item, which is the way in.
        // Both directions therefore get exercised from the one entry in the table.
        if (!shown || !shown->isFullScreenShown())
            return doubleClickItem();
        if (chance(50)) {
            log(QStringLiteral("press Escape in the full-screen panel"));
            QTest::keyClick(shown, Qt::Key_Escape);
        } else {
            log(QStringLiteral("click the full-screen button of the panel"));
            QTest::mouseClick(shown->fullScreenButton(), Qt::LeftButton);
        }
    }

    // A visible, enabled widget of the shown panel or the left pane that a person can click or
    // type into.
    QList<QWidget *> usableWidgets() const
    {
        QList<QWidget *> found;
        QList<QWidget *> roots{m_window.actionPane()};
        if (ItemWidget *shown = panel())
            roots.prepend(shown);
        for (QWidget *root : qAsConst(roots)) {
            const QList<QWidget *> children = root->findChildren<QWidget *>();
            for (QWidget *child : children) {
                // isVisible() also takes the parents into account, so widgets on a hidden tab or
                // in a collapsed part are skipped.
                if (!child->isVisible() || !child->isEnabled())
                    continue;
                // The search covers all depths, so parts of a compound widget count as well: the
                // line edit inside a spin box is listed beside the spin box itself.
                if (qobject_cast<QLineEdit *>(child) || qobject_cast<QAbstractSpinBox *>(child)
                    || qobject_cast<QComboBox *>(child) || qobject_cast<QAbstractButton *>(child)
                    || qobject_cast<QPlainTextEdit *>(child) || qobject_cast<QTextEdit *>(child))
                    found.append(child);
            }
        }
        return found;
    }

    void usePanelWidget()
    {
        QWidget *target = pickFrom(usableWidgets());
        if (!target)
            return clickItem();
        QWidget *where = target;
        // Text edits are scroll areas and get their mouse events through the viewport. The point
        // is therefore chosen within the viewport's size, and the click is sent there.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
            where = area->viewport();
        const QPoint point(below(std::max(1, where->width())), below(std::max(1, where->height())));
        log(QStringLiteral("click %1 at %2,%3").arg(describe(target)).arg(point.x()).arg(point.y()));
        QTest::mouseClick(where, Qt::LeftButton, Qt::NoModifier, point);
        if (target && chance(30))
            target->setFocus(Qt::MouseFocusReason);
    }

    void typeIntoFocus()
    {
        // When nothing has the focus the keys go to the window, where they can still act as
        // shortcuts.
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            focus = &m_window;
        // A quarter of the time one editing or navigation key is pressed; otherwise one to six
        // characters are typed. Return, Tab and Escape matter most, as they finish, leave or
        // abandon an edit.
        if (chance(25)) {
            static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Escape,
                                           Qt::Key_Up,     Qt::Key_Down, Qt::Key_Delete,   Qt::Key_Home};
            const Qt::Key key = keys[below(int(sizeof(keys) / sizeof(keys[0])))];
            log(QStringLiteral("press key %1 in %2").arg(QKeySequence(key).toString(), describe(focus)));
            QTest::keyClick(focus, key);
            return;
        }
        // Besides letters and digits it holds separators, signs and brackets, to bring number,
        // date and pattern fields into half-valid states.
        static const QString alphabet = QStringLiteral("abcxyzABC0123456789 ,.-_;:/$()*");
        QString text;
        const int length = 1 + below(6);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(below(alphabet.size()));
        log(QStringLiteral("type \"%1\" into %2").arg(text, describe(focus)));
        QTest::keyClicks(focus, text);
    }

    // A missing or disabled action is passed over without a line, so the trail lists only commands
    // that were really given.
    void trigger(QAction *action, const QString &what)
    {
        if (!action || !action->isEnabled())
            return;
        log(what);
        action->trigger();
    }

    void undo()
    {
        // Undo is given through the action or through its shortcut, as the two take different
        // routes when a text field has the focus. The enabled state is asked before the key press
        // too, so the trail does not claim an undo that could not happen.
        if (chance(50))
            trigger(m_window.actions()->undoAction(), QStringLiteral("undo"));
        else if (m_window.actions()->undoAction()->isEnabled()) {
            log(QStringLiteral("press Ctrl+Z"));
            QTest::keyClick(&m_window, Qt::Key_Z, Qt::ControlModifier);
        }
    }

    void redo() { trigger(m_window.actions()->redoAction(), QStringLiteral("redo")); }

    void deleteSelection()
    {
        if (chance(50)) {
            trigger(m_window.actions()->deleteAction(), QStringLiteral("delete the selection"));
        } else {
            log(QStringLiteral("press Delete on the canvas"));
            // The canvas takes the focus first, so the key is not meant for a text field in which
            // an edit may be pending. Losing the focus in this way is itself part of what is
            // tried.
            viewport()->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(viewport(), Qt::Key_Delete);
        }
    }

    void addFromLeftPane()
    {
        QList<ActionButton *> buttons;
        for (ActionButton *button : m_window.actionPane()->findChildren<ActionButton *>()) {
            // The pane's entry must be visible, but it is its inner main button that has to be
            // enabled, as that is the one clicked.
            if (button->isVisible() && button->mainButton()->isEnabled())
                buttons.append(button);
        }
        ActionButton *button = pickFrom(buttons);
        if (!button)
            return;
        log(QStringLiteral("click left-pane button %1").arg(describe(button->mainButton())));
        QTest::mouseClick(button->mainButton(), Qt::LeftButton);
    }

    void run()
    {
        const QList<QAction *> runs{m_window.actions()->runEverythingAction(), m_window.actions()->runChangesAction(),
                                    m_window.actions()->runSelectedAction()};
        // The list is never empty, so the action can be used for its text straight away. A
        // disabled choice makes the step do nothing.
        QAction *action = pickFrom(runs);
        trigger(action, QStringLiteral("run: %1").arg(action->text()));
    }

    void stopRun()
    {
        // Stop comes while the run pumps events, as a person's click would.
        QTimer::singleShot(0, &m_window, [this] {
            // By the time the timer fires the run may have ended. A disabled stop action is then
            // left alone and nothing is logged.
            if (m_window.actions()->runStopAction()->isEnabled()) {
                log(QStringLiteral("  stop the run"));
                m_window.actions()->runStopAction()->trigger();
            }
        });
        // Without Auto Run a run is started directly, and the timer set above fires inside it.
        // With Auto Run on, an item is selected and its panel's run button is used to start the
        // work instead.
        if (!m_window.isAutoRun())
            return run();
        Node *node = someNode();
        if (!node)
            return;
        log(QStringLiteral("select %1 and run it again").arg(nodeName(node)));
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, pointOn(node));
        if (ItemWidget *shown = panel())
            shown->onClickedRunButton();
    }

    void toggleAutoRun() { trigger(m_window.actions()->autoRunAction(), QStringLiteral("toggle Auto Run")); }

    void switchTheme() { trigger(m_window.actions()->toggleThemeAction(), QStringLiteral("toggle the theme")); }

    void collectActions(const QList<QAction *> &actions, QList<QAction *> *into) const
    {
        // Goes down into submenus and collects only entries that can be triggered. An action that
        // opens a submenu is never added itself.
        for (QAction *action : actions) {
            if (action->menu())
                collectActions(action->menu()->actions(), into);
            else if (!action->isSeparator() && action->isEnabled() && !isOffLimits(action))
                into->append(action);
        }
    }

    void menuCommand()
    {
        // All entries of the menu bar go into one list, so each has the same chance however deep
        // it lies, and long menus are used more often than short ones.
        QList<QAction *> actions;
        collectActions(m_window.menuBar()->actions(), &actions);
        QAction *action = pickFrom(actions);
        if (action)
            trigger(action, QStringLiteral("menu command %1").arg(action->text()));
    }

    void contextMenu()
    {
        // Seven in ten go to an item and the rest to a random point. On an empty canvas the item
        // is null and a random point is used as well.
        Node *node = chance(70) ? someNode() : nullptr;
        const QPoint point = node ? pointOn(node) : somePoint();
        log(QStringLiteral("right-click %1").arg(node ? nodeName(node) : QStringLiteral("the canvas")));
        QTest::mouseClick(viewport(), Qt::RightButton, Qt::NoModifier, point);
    }

    void closeOtherWindows()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            // Menus, popups and modal windows are left to tend(), which answers them in order;
            // closing them here could interrupt an answer already queued.
            if (window == &m_window || !window->isVisible() || window->isModal()
                || qobject_cast<QMenu *>(window) || window->windowType() == Qt::Popup)
                continue;
            log(QStringLiteral("close window %1").arg(describe(window)));
            window->close();
        }
    }

    void pause()
    {
        const int ms = below(80);
        log(QStringLiteral("wait %1 ms").arg(ms));
        // Runs the event loop for up to 79 ms, so timers fire. initTestCase() sets the processing
        // delay to 20 ms, so the longer waits let a pending edit through and the shorter ones do
        // not.
        QTest::qWait(ms);
    }

    void keyOnCanvas()
    {
        struct Press
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        // Keys with a meaning on the canvas, with their modifiers. They are pressed there directly
        // and not through typeIntoFocus(), which depends on where the focus happens to be.
        static const Press presses[] = {
            {Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier},
            {Qt::Key_Up, Qt::ControlModifier},   {Qt::Key_Down, Qt::ControlModifier},
            {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_D, Qt::ControlModifier},
            {Qt::Key_S, Qt::NoModifier},         {Qt::Key_F, Qt::NoModifier},
            {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Escape, Qt::NoModifier},
            {Qt::Key_Space, Qt::NoModifier},     {Qt::Key_Y, Qt::ControlModifier},
        };
        const Press press = presses[below(int(sizeof(presses) / sizeof(presses[0])))];
        log(QStringLiteral("press %1 on the canvas").arg(QKeySequence(int(press.key) | int(press.modifiers)).toString()));
        viewport()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(viewport(), press.key, press.modifiers);
    }

    // Menus get an entry chosen (or Escape); modal windows are cancelled, now and then accepted. The
    // answer is queued: what it opens in turn must find this timer free to answer it.
    void tend()
    {
        // The popup is asked for first, since a menu opened from a dialog has to be answered
        // before the dialog can be.
        QWidget *open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open || open == &m_window) {
            m_answered = nullptr;
            return;
        }
        // A window already answered gets time to close. Only when it is still open at the
        // twentieth tick, about 300 ms at 15 ms a tick, is it answered again, for instance after a
        // dialog refused the input it was accepted with.
        if (open == m_answered && ++m_waited < 20)
            return;
        m_answered = open;
        m_waited = 0;
        // The answer runs later, when the window may have closed and been deleted. The guarded
        // pointer then reads as null and the answer is dropped.
        QPointer<QWidget> target(open);
        if (auto *menu = qobject_cast<QMenu *>(open)) {
            QList<QAction *> entries;
            for (QAction *action : menu->actions()) {
                if (action->isVisible() && action->isEnabled() && !action->isSeparator() && !isOffLimits(action))
                    entries.append(action);
            }
            // Escape in 15 of 100 cases, and also when the menu has no entry that may be chosen.
            QAction *entry = chance(15) ? nullptr : pickFrom(entries);
            QPointer<QAction> chosen(entry);
            log(QStringLiteral("  menu: %1").arg(entry ? entry->text() : QStringLiteral("Escape")));
            // A timer is not fired again while its own slot is still running. Choosing the entry
            // from here could open a dialog that never gets an answer; posted to the event loop,
            // the choice runs after this slot has returned.
            QMetaObject::invokeMethod(
                this,
                [target, chosen] {
                    auto *menu = qobject_cast<QMenu *>(target.data());
                    if (!menu || !menu->isVisible())
                        return;
                    if (chosen) {
                        menu->setActiveAction(chosen);
                        // Right opens a submenu, which becomes the active popup and is answered at
                        // a later tick. Return triggers an ordinary entry.
                        QTest::keyClick(menu, chosen->menu() ? Qt::Key_Right : Qt::Key_Return);
                    } else {
                        QTest::keyClick(menu, Qt::Key_Escape);
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        // Mostly cancelled, since accepting can start long work or change the document in ways
        // that leave little for later steps.
        const bool accept = chance(20);
        log(QStringLiteral("  %1 %2").arg(accept ? QStringLiteral("accept") : QStringLiteral("cancel"), describe(open)));
        QMetaObject::invokeMethod(
            this,
            [target, accept] {
                if (!target || !target->isVisible())
                    return;
                // Dialogs are ended through accept() or reject() so that their own checks run.
                // Other modal windows know no such choice and are closed either way.
                if (auto *dialog = qobject_cast<QDialog *>(target.data()))
                    accept ? dialog->accept() : dialog->reject();
                else
                    target->close();
            },
            Qt::QueuedConnection);
    }

    MainWindow &m_window;
    QRandomGenerator m_random;
    QTimer m_tender;
    // The window answered last, with m_waited counting the ticks since. It turns null when that
    // window is deleted, so a new one at the same address is not mistaken for it.
    QPointer<QWidget> m_answered;
    int m_waited = 0;
    int m_steps = 0;
};

} // namespace

class TstRandomActions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;
    // The program's own prompter, so that questions open real dialogs for tend() to answer.
    GuiPrompter m_prompter;
    UrlCatcher m_urls{{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                       QStringLiteral("file")}};

    // One seed: a fresh copy of the examples, a window on one of them (or on nothing), the actions.
    // False when the invariant broke; the trail says how.
    bool runSeed(quint64 seed, int actions, QString *failure)
    {
        // The actions can save or overwrite documents, so each seed works on its own copy, which
        // is removed at the end.
        QTemporaryDir folder;
        if (!folder.isValid() || !copyExamples(folder.path())) {
            *failure = QStringLiteral("could not copy the examples");
            return false;
        }
        const QStringList documents = exampleDocuments();
        // Successive seeds go round the examples, with one extra place for a new document. With
        // five examples, seed 4 opens the last one, seed 5 starts empty and seed 6 opens the
        // second.
        const int which = int(seed % quint64(documents.size() + 1));
        const QString document = which < documents.size() ? documents.at(which) : QString();
        // Replaces the trail of the seed before, so a failure shows only the actions that belong
        // to it.
        g_trail = QStringLiteral("seed %1 on %2\n").arg(seed).arg(document.isEmpty() ? QStringLiteral("a new document") : document).toStdString();

        auto window = std::make_unique<MainWindow>();
        window->resize(1400, 900);
        window->show();
        // Clicks and the search for usable widgets depend on real sizes and visibility, which
        // exist only once the window is on the screen.
        if (!QTest::qWaitForWindowExposed(window.get())) {
            *failure = QStringLiteral("the window did not show");
            return false;
        }
        if (!document.isEmpty() && !window->documents()->openDocument(QDir(folder.path()).filePath(document))) {
            *failure = QStringLiteral("could not open %1").arg(document);
            return false;
        }
        Monkey monkey(*window, seed);
        for (int i = 0; i < actions; ++i) {
            monkey.step();
            ItemPane *pane = window->itemPane();
            Node *shown = pane->shownNode();
            // Compares pointers and never looks into the node, so the check also works when the
            // pane still holds an item that has been deleted. It runs after each step, so the last
            // action in the trail is the one that broke the rule.
            if (shown && !window->scene()->nodes().contains(shown)) {
                *failure = QStringLiteral("the right pane shows an item that is not on the canvas");
                return false;
            }
        }
        // Open menus and dialogs go before the window, so that none of them is left in use while
        // their parent is destroyed.
        monkey.closeEverything();
        window.reset();
        // Carries out deletions put off with deleteLater(), so a fault in them is charged to this
        // seed. Only these events are delivered: the Monkey exists until the function returns, and
        // its timer must not run once the window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        // Set before a window is built, so that what the actions change in the preferences goes to
        // a temporary file and not to the user's own settings.
        Settings::setCurrent(new Settings(m_state.filePath(QStringLiteral("random.ini"))));
        Prompter::setCurrent(&m_prompter);
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
        // Pending edits are delivered after a short pause, so that waits let them through.
        Settings::current()->setProcessingDelay(0.02);
        installTrailPrinter();
    }

    // The prompter is a member of this object, so the pointer to it is withdrawn before the object
    // is destroyed.
    void cleanupTestCase() { Prompter::setCurrent(nullptr); }

    void survivesRandomActions()
    {
        const int actions = environmentNumber("MIROVANE_RANDOM_ACTIONS", 300);
        const int seconds = environmentNumber("MIROVANE_RANDOM_SECONDS", 0);
        bool given = false;
        quint64 first = qEnvironmentVariable("MIROVANE_RANDOM_SEED").toULongLong(&given);
        // An unset variable and one that is not a number both start at seed 1, so a plain test run
        // uses the same seeds each time.
        if (!given)
            first = 1;
        // With a time limit the default count is so high that the clock ends the run; without one,
        // 8 seeds are run. A count given in the environment holds in both cases.
        const int seeds = environmentNumber("MIROVANE_RANDOM_SEEDS", seconds > 0 ? 1000000 : 8);
        QElapsedTimer clock;
        clock.start();
        int done = 0;
        qint64 total = 0;
        for (int i = 0; i < seeds; ++i) {
            // Looked at only between seeds: one that has begun is finished, so a run can last
            // longer than the limit by up to one seed.
            if (seconds > 0 && clock.elapsed() >= qint64(seconds) * 1000)
                break;
            const quint64 seed = first + quint64(i);
            QString failure;
            if (!runSeed(seed, actions, &failure)) {
                // A broken rule does not end the process, so neither the signal handler nor the
                // death callback would print the actions. The message that follows gives the
                // settings to run this one seed again.
                printTrail();
                QFAIL(qPrintable(QStringLiteral("seed %1: %2 (again: MIROVANE_RANDOM_SEED=%1 MIROVANE_RANDOM_SEEDS=1 "
                                                "MIROVANE_RANDOM_ACTIONS=%3)")
                                     .arg(seed)
                                     .arg(failure)
                                     .arg(actions)));
            }
            ++done;
            total += actions;
        }
        // A crash after this point, while the program shuts down, must not be blamed on the
        // actions of the last seed.
        g_trail.clear();
        // Past Qt Test's cap on messages, which the window's warnings reach in a long run.
        fprintf(stderr, "%d seeds from %llu, %lld actions\n", done, static_cast<unsigned long long>(first),
                static_cast<long long>(total));
        // A count of zero or less runs no seed at all, which is reported as a failure and not as a
        // pass.
        QVERIFY(done > 0);
    }
};

MIROVANE_TEST_MAIN(TstRandomActions)
#include "tst_randomactions.moc"
