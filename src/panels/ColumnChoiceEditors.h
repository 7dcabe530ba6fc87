#pragma once

#include "widgets/TableWidget.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QToolButton;

// What the Excel-format and JSON-type editors of an output share: a per-column choice made from one
// fixed list of names, whose index is the stored value.

// A mode combo with a "…" button that is shown only for the mode that edits by column.
class ColumnChoiceModeWidget : public QWidget
{
    Q_OBJECT

public:
    ColumnChoiceModeWidget(QWidget *parent, const QStringList &modeNames, int mode, int manualMode,
                           const QString &comboToolTip, const QString &buttonToolTip);

    int currentMode() const;
    QComboBox *combo() const { return m_combo; }
    QToolButton *editButton() const { return m_button; }

signals:
    // The user changed the mode.
    void comboChanged();
    void manualEditClicked();

public slots:
    void onComboChanged();

private:
    void updateButton();

    QComboBox *m_combo = nullptr;
    QToolButton *m_button = nullptr;
    int m_manualMode = 2;
};

// Two columns: the read-only column name and a combo cell with the choice.
class ColumnChoiceTableWidget : public TableWidget
{
    Q_OBJECT

public:
    ColumnChoiceTableWidget(QWidget *parent, const QString &valueHeader, const QStringList &choiceNames);

    // One row per name; a value list shorter than the names leaves the rest at the first choice.
    void setColumns(const QStringList &names, const QList<int> &values);
    QList<int> values() const;
    void setRowValue(int row, int index);
    QStringList choiceNames() const { return m_choiceNames; }

private:
    QStringList m_choiceNames;
};

// The modal per-column editor: the table, a quick "Set" row for all or the selected rows, OK and Cancel.
class ColumnChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    struct Texts
    {
        QString title;
        QString tableToolTip;
        QString setToolTip;
        QString valueToolTip;
        QString geometryKey;
    };

    // Takes the table (made without a parent by the caller).
    ColumnChoiceDialog(QWidget *parent, const Texts &texts, ColumnChoiceTableWidget *table, const QStringList &names,
                       const QList<int> &values);
    ~ColumnChoiceDialog() override;

    QList<int> values() const;
    QList<int> rowsToSet() const;

    ColumnChoiceTableWidget *tableWidget() const { return m_tableWidget; }
    QPushButton *setButton() const { return m_setButton; }
    QComboBox *setModeCombo() const { return m_setModeCombo; }
    QComboBox *setValueCombo() const { return m_setValueCombo; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

public slots:
    void onSetClicked();
    void onModeComboChanged();
    void onSelectionChanged();

private:
    void updateSetButton();

    QString m_geometryKey;
    ColumnChoiceTableWidget *m_tableWidget = nullptr;
    QPushButton *m_setButton = nullptr;
    QComboBox *m_setModeCombo = nullptr;
    QLabel *m_toLabel = nullptr;
    QComboBox *m_setValueCombo = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
