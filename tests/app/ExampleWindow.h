#pragma once

#include "app/DocumentCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/GraphPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/TransformNode.h"

#include "ExampleDocuments.h"

#include <QAction>
#include <QTest>

// Shows the window at a working size and opens a fresh copy of an example document in it, from the
// examples copied into folder; Auto Run is off afterwards, so that nothing runs unless asked.
inline bool showExampleDocument(MainWindow &window, const QString &folder, const QString &document)
{
    if (!copyExamples(folder))
        return false;
    window.resize(1400, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.documents()->openDocument(QDir(folder).filePath(document)))
        return false;
    window.actions()->autoRunAction()->setChecked(false);
    return true;
}

// The document's one transform; null where it has none or several.
inline TransformNode *onlyTransform(MainWindow &window)
{
    const QList<TransformNode *> transforms = window.scene()->transformNodes();
    return transforms.size() == 1 ? transforms.first() : nullptr;
}

// Ctrl and the key, pressed as the system sends it to the window: it goes where the keyboard focus is.
inline void pressControlKeyInWindow(MainWindow &window, Qt::Key key)
{
    QTest::keyClick(window.windowHandle(), key, Qt::ControlModifier);
}

// A left click on the item where the canvas shows it, sent to the window as the system sends it.
inline void clickItemOnCanvas(MainWindow &window, const Node *node)
{
    const QPoint at = window.graphPane()->mapFromScene(node->sceneBoundingRect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      window.graphPane()->viewport()->mapTo(&window, at));
}
