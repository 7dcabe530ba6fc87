#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QVBoxLayout;

// Asks which one sheet of an Excel workbook to read. Entries are the display texts of the usable sheets
// ("Data (3 cols x 10 rows)"); the answer is one of them.
class ExcelWorksheetDialog : public QDialog
{
    Q_OBJECT

public:
    // index: the entry to preselect; outside the entries the first stays selected.
    ExcelWorksheetDialog(QWidget *parent, const QStringList &entries, const QString &labelSuffix, int index);

    QString selectedSheet() const;

private:
    QVBoxLayout *m_verticalLayout = nullptr;
    QLabel *m_label = nullptr;
    QComboBox *m_comboBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
