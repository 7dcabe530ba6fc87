#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QMap>
#include <QSet>

class QTableView;
class QToolButton;
class QTreeWidget;

// A read-only view of a table whose vertical header names the source rows shown.
class DrilldownTableModel : public QAbstractTableModel
{
public:
    explicit DrilldownTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setTable(const Dataset &table, const QStringList &rowLabels);
    // Rows drawn black on a warm background.
    void setHighlightedRows(const QSet<int> &rows);
    const Dataset &table() const { return m_table; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Dataset m_table;
    QStringList m_rowLabels;
    QSet<int> m_highlighted;
};

namespace Drilldown {
// The listed rows of the source, in list order (repeats kept, indexes outside skipped), and
// their 1-based source row numbers.
Dataset buildTable(const Dataset &source, const QList<RowIndex> &rows, bool alwaysCopyHeader,
                   QStringList *rowLabels);
// Puts the table on the clipboard, asking first when it is large; false when declined.
bool copyToClipboard(QWidget *parent, const Dataset &table);
} // namespace Drilldown

// The source rows behind a summarised value.
class DrilldownDialog : public QDialog
{
    Q_OBJECT

public:
    DrilldownDialog(QWidget *parent, const Dataset &source, const QList<RowIndex> &rows);
    ~DrilldownDialog() override;
    static void open(QWidget *parent, const Dataset &source, const QList<RowIndex> &rows);

    const Dataset &table() const { return m_model->table(); }
    QTableView *tableView() const { return m_tableView; }

public slots:
    void onClickedClipboard();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_clipboardButton = nullptr;
    QTableView *m_tableView = nullptr;
    DrilldownTableModel *m_model = nullptr;
};

// Values that occur in several rows, with the rows of the one selected.
class DrilldownDuplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    DrilldownDuplicatesDialog(QWidget *parent, const Dataset &source, const QMap<QString, QList<RowIndex>> &duplicates);
    ~DrilldownDuplicatesDialog() override;
    static void open(QWidget *parent, const Dataset &source, const QMap<QString, QList<RowIndex>> &duplicates);

    const Dataset &table() const { return m_model->table(); }
    QTreeWidget *treeWidget() const { return m_treeWidget; }

public slots:
    void onClickedClipboard();
    void onItemSelectionChanged();

private:
    Dataset m_source; // an implicitly shared copy: the caller's table may be replaced meanwhile
    QMap<QString, QList<RowIndex>> m_duplicates;
    QTreeWidget *m_treeWidget = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    QTableView *m_tableView = nullptr;
    DrilldownTableModel *m_model = nullptr;
};
