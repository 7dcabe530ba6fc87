#pragma once

#include <QDialog>
#include <QList>
#include <QSet>

class ColorButton;
class Node;
class QComboBox;
class QLabel;
class TableWidgetWithBorders;

// Lines up the column headers of two or more items: by name (the positions of each name in each
// item) or by position (the name at each position). Rows that differ between items are coloured,
// counted and can be filtered.
class CompareHeadersDialog : public QDialog
{
    Q_OBJECT

public:
    CompareHeadersDialog(QWidget *parent, const QList<Node *> &nodes);
    ~CompareHeadersDialog() override;
    static void open(QWidget *parent, const QList<Node *> &nodes);

    TableWidgetWithBorders *table() const { return m_tableWidget; }
    QComboBox *showCombo() const { return m_showCombo; }
    QLabel *sameLabel() const { return m_sameLabel; }
    const QSet<int> &diffRows() const { return m_diffRows; }

protected slots:
    void onChangeCompareBy();
    void onChangeShow();
    void onChangeColor(const QColor &color);

private:
    QComboBox *m_byCombo = nullptr;
    QComboBox *m_showCombo = nullptr;
    QLabel *m_sameLabel = nullptr;
    TableWidgetWithBorders *m_tableWidget = nullptr;
    ColorButton *m_colorButton = nullptr;
    QList<Node *> m_nodes;
    QSet<int> m_diffRows;
};
