#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

// Asks, when the process has gone past the memory limit, whether to raise the limit and go on or
// to end the program. It only collects the choice; the caller acts on it.
class InsufficientMemoryDialog : public QDialog
{
    Q_OBJECT

public:
    // documentModified: the open document has unsaved changes, which ending the program loses.
    InsufficientMemoryDialog(QWidget *parent, double usageGiB, double limitGiB, bool documentModified);

    // True when the user chose to end the program.
    bool shouldStop() const;
    // The new limit in GB.
    double newLimit() const;

    QLabel *label() const { return m_label; }
    QRadioButton *increaseButton() const { return m_increaseMemoryRadioButton; }
    QRadioButton *exitButton() const { return m_exitNowRadioButton; }
    QDoubleSpinBox *spinBox() const { return m_gbMemorySpinBox; }

private:
    QLabel *m_label = nullptr;
    QRadioButton *m_increaseMemoryRadioButton = nullptr;
    QDoubleSpinBox *m_gbMemorySpinBox = nullptr;
    QRadioButton *m_exitNowRadioButton = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
