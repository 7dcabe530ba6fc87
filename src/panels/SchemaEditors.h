#pragma once

#include "io/InputSchema.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class InputNode;
class QComboBox;
class QDialogButtonBox;
class QShowEvent;
class QToolButton;
class TableWidget;

// The "Use schema" option of an input: No / Yes, and "…" to edit the expected columns and policies.
// Switching to No keeps the names and policies, so Yes brings them back.
class SchemaWidget : public QWidget
{
    Q_OBJECT

public:
    SchemaWidget(QWidget *parent, InputNode *node);

    InputSchema schema() const { return m_schema; }

    QComboBox *combo() const { return m_combo; }
    QToolButton *editButton() const { return m_editButton; }

signals:
    void changed();

public slots:
    void onShowChanged();
    void onExpandClicked();

private:
    // Runs the dialog; true when a change was reported.
    bool editSchema();

    InputNode *m_node = nullptr;
    InputSchema m_schema;
    QComboBox *m_combo = nullptr;
    QToolButton *m_editButton = nullptr;
};

// Edits the expected column names (with a fill value each for a column that is missing) and the three
// policies for missing, re-ordered and extra columns. The table is the only store while it is open.
class SchemaDialog : public QDialog
{
    Q_OBJECT

public:
    SchemaDialog(QWidget *parent, const InputSchema &schema, const QStringList &currentColumnNames);
    ~SchemaDialog() override;

    InputSchema schema() const;
    // Inserts rows after the last selected row (or at the end); with select, the new rows are selected.
    void insertColumns(const QStringList &names, const QStringList &missingValues, bool select);

    TableWidget *table() const { return m_tableWidget; }
    QComboBox *missingColsCombo() const { return m_missingColsComboBox; }
    QComboBox *extraColsCombo() const { return m_extraColsComboBox; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    QToolButton *importButton() const { return m_importToolButton; }
    QToolButton *addButton() const { return m_addToolButton; }
    QToolButton *upButton() const { return m_upToolButton; }
    QToolButton *downButton() const { return m_downToolButton; }
    QToolButton *sortAscendingButton() const { return m_sortAscendingToolButton; }
    QToolButton *sortDescendingButton() const { return m_sortDescendingToolButton; }
    QToolButton *deleteButton() const { return m_delToolButton; }
    QToolButton *copyButton() const { return m_copyToolButton; }
    QToolButton *pasteButton() const { return m_pasteToolButton; }
    QToolButton *clearButton() const { return m_clearToolButton; }

public slots:
    void accept() override;
    void onImportClicked();
    void onAddClicked();
    void onUpClicked();
    void onDownClicked();
    void onSortAscendingClicked();
    void onSortDescendingClicked();
    void onDelClicked();
    void onCopyClicked();
    void onPasteClicked();
    void onClearClicked();
    void onUpdateButtons();
    void onUpdateTableCols();
    void onShowTip();
    void onHelpRequested();
    void onModified();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sortRows(bool ascending);
    void removeAllRows();
    void selectRows(int first, int count);

    QStringList m_currentColumnNames;
    TableWidget *m_tableWidget = nullptr;
    QComboBox *m_missingColsComboBox = nullptr;
    QComboBox *m_reorderedColsComboBox = nullptr;
    QComboBox *m_extraColsComboBox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QToolButton *m_importToolButton = nullptr;
    QToolButton *m_addToolButton = nullptr;
    QToolButton *m_upToolButton = nullptr;
    QToolButton *m_downToolButton = nullptr;
    QToolButton *m_sortAscendingToolButton = nullptr;
    QToolButton *m_sortDescendingToolButton = nullptr;
    QToolButton *m_delToolButton = nullptr;
    QToolButton *m_copyToolButton = nullptr;
    QToolButton *m_pasteToolButton = nullptr;
    QToolButton *m_clearToolButton = nullptr;
};
