#pragma once

#include <QDialog>
#include <QList>

class Node;
class QCheckBox;
class QTableWidget;

// Shows the column names of several items side by side: one column per item, one row per name
// (in the order names first appear), rows that not every item has marked.
class CompareHeadersDialog : public QDialog
{
    Q_OBJECT

public:
    CompareHeadersDialog(QWidget *parent, const QList<Node *> &nodes);
    // Keeps the choices and the geometry for the next comparison.
    ~CompareHeadersDialog() override;

    QTableWidget *table() const { return m_table; }

private:
    void fill();

    QList<Node *> m_nodes;
    QTableWidget *m_table = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_differencesOnly = nullptr;
};
