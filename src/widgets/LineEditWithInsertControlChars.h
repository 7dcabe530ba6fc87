#pragma once

#include <QLineEdit>

class QMenu;

// A line edit whose context menu can insert the characters that cannot be typed: carriage return,
// line feed, tab and the null character.
class LineEditWithInsertControlChars : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditWithInsertControlChars(QWidget *parent = nullptr);

public slots:
    void onInsertCr();
    void onInsertLf();
    void onInsertTab();
    void onInsertNul();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The standard menu with the "Insert Character" submenu; the caller owns it.
    QMenu *createMenu();
};
