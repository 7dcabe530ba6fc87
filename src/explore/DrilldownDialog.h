#pragma once

#include "data/Dataset.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

class DataTableView;
class QToolButton;
class QTreeWidget;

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

    const Dataset &table() const { return m_table; }
    DataTableView *tableView() const { return m_tableView; }

public slots:
    void onClickedClipboard();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The view reads it in place: it lives as long as the dialog.
    Dataset m_table;
    QToolButton *m_clipboardButton = nullptr;
    DataTableView *m_tableView = nullptr;
};

// Values that occur in several rows, with the rows of the one selected.
class DrilldownDuplicatesDialog : public QDialog
{
    Q_OBJECT

public:
    DrilldownDuplicatesDialog(QWidget *parent, const Dataset &source, const QMap<QString, QList<RowIndex>> &duplicates);
    ~DrilldownDuplicatesDialog() override;
    static void open(QWidget *parent, const Dataset &source, const QMap<QString, QList<RowIndex>> &duplicates);

    const Dataset &table() const { return m_table; }
    QTreeWidget *treeWidget() const { return m_treeWidget; }
    DataTableView *tableView() const { return m_tableView; }

public slots:
    void onClickedClipboard();
    void onItemSelectionChanged();

private:
    Dataset m_source; // an implicitly shared copy: the caller's table may be replaced meanwhile
    QMap<QString, QList<RowIndex>> m_duplicates;
    // The rows of the value selected, read in place by the view.
    Dataset m_table;
    QTreeWidget *m_treeWidget = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    DataTableView *m_tableView = nullptr;
};
