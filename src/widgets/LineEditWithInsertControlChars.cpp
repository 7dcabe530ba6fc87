/*
 * Adds a submenu for control characters to the standard context menu of a line edit. createMenu
 * builds the menu afresh for a request, contextMenuEvent runs it and disposes of it, and the slots
 * put their character at the cursor, replacing a selection.
 */
#include "widgets/LineEditWithInsertControlChars.h"

#include <QContextMenuEvent>
#include <QMenu>

LineEditWithInsertControlChars::LineEditWithInsertControlChars(QWidget *parent) : QLineEdit(parent)
{
}

QMenu *LineEditWithInsertControlChars::createMenu()
{
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    QMenu *insertMenu = menu->addMenu(tr("&Insert Character"));
    connect(insertMenu->addAction(tr("&Carriage Return")), &QAction::triggered, this,
            &LineEditWithInsertControlChars::onInsertCr);
    connect(insertMenu->addAction(tr("&Line Feed")), &QAction::triggered, this,
            &LineEditWithInsertControlChars::onInsertLf);
    connect(insertMenu->addAction(tr("&Tab")), &QAction::triggered, this, &LineEditWithInsertControlChars::onInsertTab);
    connect(insertMenu->addAction(tr("&Null")), &QAction::triggered, this, &LineEditWithInsertControlChars::onInsertNul);
    return menu;
}

void LineEditWithInsertControlChars::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createMenu();
    menu->exec(event->globalPos());
    // exec returns once the menu has closed, so the slot of a chosen action has run by now.
    delete menu;
}

void LineEditWithInsertControlChars::onInsertCr()
{
    insert(QStringLiteral("\r"));
}

void LineEditWithInsertControlChars::onInsertLf()
{
    insert(QStringLiteral("\n"));
}

void LineEditWithInsertControlChars::onInsertTab()
{
    insert(QStringLiteral("\t"));
}

void LineEditWithInsertControlChars::onInsertNul()
{
    // Built from the character, the text has length one; a C string would end at the null and
    // insert nothing.
    insert(QString(QChar(0)));
}
