#pragma once

#include <QDialog>
#include <QList>

class CompareDatasetsModel;
class Node;
class QCheckBox;
class QLabel;
class QTableView;

// Shows the tables of the first two given items side by side, row by row, with the differing
// cells marked and a count of the rows that differ.
class CompareDatasetsDialog : public QDialog
{
    Q_OBJECT

public:
    CompareDatasetsDialog(QWidget *parent, const QList<Node *> &nodes);
    // Keeps the choices and the geometry for the next comparison.
    ~CompareDatasetsDialog() override;

    CompareDatasetsModel *model() const { return m_model; }

private:
    CompareDatasetsModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QCheckBox *m_differencesOnly = nullptr;
    QLabel *m_summary = nullptr;
};
