#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QToolButton;
class QVBoxLayout;

// Asks which sheets of an Excel workbook to read, all ticked at first. OK needs at least one sheet.
class ExcelWorksheetsDialog : public QDialog
{
    Q_OBJECT

public:
    ExcelWorksheetsDialog(QWidget *parent, const QStringList &entries, const QString &labelSuffix);

    // The ticked entries, in list order.
    QStringList checkedSheets() const;

public slots:
    void onChanged();
    void onSelectAll();
    void onUnselectAll();

private:
    void setAllChecked(bool checked);

    QVBoxLayout *m_verticalLayout = nullptr;
    QLabel *m_label = nullptr;
    QToolButton *m_selectAllButton = nullptr;
    QToolButton *m_unselectAllButton = nullptr;
    QListWidget *m_listWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
