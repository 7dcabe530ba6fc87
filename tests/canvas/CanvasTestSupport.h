/*
 * Helpers for tests of the canvas: a host that records commands and drops, a prompter with
 * prepared answers, a switchable auto run, and functions that fill and select a scene. Popup menus
 * and message boxes may block the calling code in an event loop of their own, so two timer-based
 * helpers read and close them from inside that loop. Free functions are inline, so several test
 * sources can include the header.
 */
#pragma once

#include "canvas/CanvasHost.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "settings/AppContext.h"
#include "settings/CommandLinePrompter.h"

#include "graph/FakeNode.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Records what the canvas hands to its window and offers the window's shared actions.
class RecordingHost : public CanvasHost
{
public:
    RecordingHost()
    {
        // The order is what matters: windowAction() uses the enum value as an index, so 0 is "Run
        // &Unprocessed" and 5 is "&Delete". An index outside the list gives null.
        const char *names[] = {"Run &Unprocessed", "Run &Selected", "&Zoom Selected", "Compare &Headers...",
                               "Compare &Data...", "&Delete"};
        for (const char *name : names)
            actions.append(new QAction(QString::fromLatin1(name), nullptr));
    }
    // The actions have no parent, so the host owns them and pointers from windowAction() end with
    // it.
    ~RecordingHost() override { qDeleteAll(actions); }

    QAction *windowAction(WindowAction which) const override { return actions.value(int(which)); }
    void connectCommand(Command command, QAction *entry) override
    {
        // The entry is the context, so the connection ends with it. The data is read when the
        // entry is triggered, and both lists grow together, so equal indexes belong to one
        // command.
        QObject::connect(entry, &QAction::triggered, entry, [this, command, entry] {
            commands.append(int(command));
            commandData.append(entry->data());
        });
    }
    void dropFiles(const QList<QUrl> &urls, QPointF scenePos) override
    {
        droppedUrls += urls;
        // Files and texts share this list, one position for each drop in the order they came.
        dropPositions.append(scenePos);
    }
    void dropText(const QString &text, QPointF scenePos) override
    {
        droppedTexts.append(text);
        dropPositions.append(scenePos);
    }

    QList<QAction *> actions;
    QList<int> commands;
    QVariantList commandData;
    QList<QUrl> droppedUrls;
    QStringList droppedTexts;
    QList<QPointF> dropPositions;
};

// Answers OK or Cancel and keeps the questions.
class AnsweringPrompter : public CommandLinePrompter
{
public:
    bool askWarningOkCancel(QWidget *, const QString &text, bool) override
    {
        asked.append(text);
        return answerOk;
    }
    QString askSavePath(QWidget *, const QString &caption, const QString &proposedPath, const QString &filter) override
    {
        asked.append(caption);
        proposed = proposedPath;
        filters = filter;
        return savePath;
    }
    QStringList asked;
    QString proposed;
    QString filters;
    QString savePath;
    bool answerOk = true;
};

// Auto run as a test sets it.
class AutoRunContext : public AppContext
{
public:
    bool isAutoRunOn() const override { return autoRun; }
    bool autoRun = false;
};

inline FakeNode *addNodeOfType(GraphScene &scene, const QString &name, int type, QPointF center, int maxInputs = 0)
{
    auto *node = new FakeNode(name, type, maxInputs);
    scene.addNode(node);
    node->setCenter(center);
    return node;
}

inline NoteNode *addNote(GraphScene &scene, const QString &comment, QPointF center)
{
    auto *note = new NoteNode(-1, comment, 0, QColor(Qt::yellow));
    scene.addNode(note);
    note->setCenter(center);
    return note;
}

inline void selectOnly(GraphScene &scene, const QList<QGraphicsItem *> &items)
{
    scene.clearSelection();
    for (QGraphicsItem *item : items)
        item->setSelected(true);
}

// Runs the action while watching for a popup menu: the menu's visible entries are handed to the
// inspector, then the menu is closed. Returns whether a menu opened.
inline bool whilePopupOpen(const std::function<void()> &action, const std::function<void(QMenu *)> &inspect)
{
    bool opened = false;
    QTimer timer;
    timer.setInterval(20);
    // Works while action() is blocked in a menu's exec(): the timer fires in that nested loop, and
    // closing the menu lets action() return. It stops first, so the menu is inspected once even if
    // the inspector runs events.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        timer.stop();
        inspect(menu);
        menu->close();
    });
    timer.start();
    action();
    return opened;
}

inline QStringList visibleEntries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible())
            texts.append(action->text());
    }
    return texts;
}

// Closes every message box that opens while it lives with its first button, and keeps the texts.
class BoxCatcher : public QObject
{
public:
    BoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Other modal dialogs are left alone; only a QMessageBox is answered. Clicking ends
            // its loop, so the code that opened it goes on.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts.append(box->text());
            box->buttons().value(0)->click();
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QTimer m_timer;
};
