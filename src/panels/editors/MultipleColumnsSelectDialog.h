#pragma once

#include "data/Dataset.h"

#include <QDialog>
#include <QList>

class DelayedEditLineEdit;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QPlainTextEdit;

// Checks or unchecks columns by a rule over their names or values, previewing what would change;
// each Apply changes the choice and announces it by applied, so that the editor behind can show it.
// The choice is read from checkedColumns once the dialog has closed.
class MultipleColumnsSelectDialog : public QDialog
{
    Q_OBJECT

public:
    // The dataset is copied (it shares its cells), so that a run that replaces the source's table
    // while the dialog is open cannot pull it away.
    MultipleColumnsSelectDialog(QWidget *parent, const Dataset &dataset, const QList<int> &checkedColumns,
                                bool fewerThanHalfChecked);
    ~MultipleColumnsSelectDialog() override;

    bool hasChanges() const { return m_changed; }
    // The 0-based positions checked after the Applies so far, in column order.
    QList<int> checkedColumns() const { return m_checkedColumns; }
    QList<int> matchingColumns() const;

    QComboBox *actionCombo() const { return m_checkUncheckComboBox; }
    QComboBox *ruleCombo() const { return m_selectComboBox; }
    DelayedEditLineEdit *matchEdit() const { return m_matchEdit; }
    QCheckBox *caseBox() const { return m_caseCheckBox; }
    QPlainTextEdit *resultsEdit() const { return m_resultsEdit; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

signals:
    void applied(const QList<int> &checkedColumns);

protected slots:
    void onSelectComboChanged();
    void onPreviewChanges();
    void onApply();

private:
    Dataset m_dataset;
    QList<int> m_checkedColumns;
    QList<int> m_pendingColumns;
    bool m_changed = false;
    QComboBox *m_checkUncheckComboBox = nullptr;
    QComboBox *m_selectComboBox = nullptr;
    DelayedEditLineEdit *m_matchEdit = nullptr;
    QCheckBox *m_caseCheckBox = nullptr;
    QPlainTextEdit *m_resultsEdit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
