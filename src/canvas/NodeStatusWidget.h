#pragma once

#include <QList>
#include <QWidget>

#include "graph/Node.h"

class QLabel;
class QPushButton;

// The status bar's counts of items by status: a small status icon per group followed by its count.
// Groups without items are hidden, and so is the whole widget while every count is 0. Clicking an
// icon asks for the items of that status to be selected.
class NodeStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NodeStatusWidget(QWidget *parent = nullptr);

    // Replaces what is shown; the widget keeps no counts of its own.
    void setCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty);
    void clear();
    // The counts shown, in the order of setCounts.
    QList<int> counts() const;

    // The icon button and count label of a group, in the order of setCounts.
    QPushButton *groupButton(int group) const { return m_buttons.value(group); }
    QLabel *groupLabel(int group) const { return m_labels.value(group); }

signals:
    void selectIconsOfType(NodeStatusIcon icon);

public slots:
    void onUpToDateClicked();
    void onNeedsUpdateClicked();
    void onWarningClicked();
    void onErrorClicked();
    void onEmptyClicked();

private:
    QList<QPushButton *> m_buttons;
    QList<QLabel *> m_labels;
};
