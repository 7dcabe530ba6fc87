#pragma once

#include <QDialog>
#include <QPoint>

class Dataset;
class DataTableView;
class QVBoxLayout;

// A quick look at one item's result table from the canvas: a modal window at the mouse cursor that
// "#" or "=" closes again. It remembers its size. The dataset must outlive the dialog.
class DataPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    DataPreviewDialog(QWidget *parent, const QPoint &position, const QString &title, const Dataset &dataset);
    ~DataPreviewDialog() override;

    DataTableView *tableView() const { return m_tableView; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_verticalLayout = nullptr;
    DataTableView *m_tableView = nullptr;
};
