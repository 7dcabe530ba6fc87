#pragma once

#include <QList>
#include <QWidget>

#include "graph/Node.h"

class QLabel;

// The status bar's counts of items by status, each beside its status icon.
class NodeStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NodeStatusWidget(QWidget *parent = nullptr);

    void setCounts(int upToDate, int needsUpdate, int warnings, int errors, int empty);
    // The five counts in the order of setCounts.
    QList<int> counts() const;

signals:
    void selectIconsOfType(NodeStatusIcon icon);

private:
    QList<int> m_counts;
    QList<QLabel *> m_labels;
};
