/*
 * Edits a filter option as a table of terms with two combos and a summary line. The outer widget
 * loads the option into the table together with the source's column names and numbers. A content
 * change in the table or a new combo choice runs onChanged, which reads the widgets back and
 * commits the option as a whole. Cells hold a column by number and conditions hold it by id, so
 * setTerms has to supply the numbers before rows are read or written.
 */
#pragma once

#include "data/ColumnId.h"
#include "panels/editors/ColumnCellTableWidget.h"
#include "panels/editors/ParameterWidget.h"
#include "transform/Condition.h"
#include "widgets/WarningFramed.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

// The terms of a filter, one row each: a column (or "<Any>"), an operator and a value.
class FilterColumnsTableWidget : public WarningFramed<ColumnCellTableWidget>
{
    Q_OBJECT

public:
    explicit FilterColumnsTableWidget(QWidget *parent);

    void setTerms(const QStringList &names, const QStringList &toolTips, const QList<Condition> &conditions,
                  const QHash<ColumnId, int> &columnNumbers);
    void setTermRow(int row, const Condition &condition);
    QList<Condition> conditions() const;
    static QStringList operatorTexts();

public slots:
    void onAdd();
    void onCopy();
    void onPaste();
    // Sets the enabled state of the value fields only; it announces no content change.
    void onOperatorChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool wantsInput() const override { return rowCount() == 0; }
    QString emptyHint() const override;

private:
    Condition rowCondition(int row, bool *complete) const;
    ColumnId columnIdForNumber(int number) const;

    // Entry 0 is "<Any>", so a column's number, counted from 1, is also its index here.
    QStringList m_names;
    // Has no entry for "<Any>" and so is one shorter than m_names.
    QStringList m_toolTips;
    QStringList m_operatorTexts;
    // This map and the next are inverses of each other and are replaced together.
    QHash<ColumnId, int> m_columnNumbers;
    QHash<int, ColumnId> m_columnIds;
};

class FilterColumnsParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    FilterColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    FilterColumnsTableWidget *table() const { return m_table; }
    QComboBox *keepCombo() const { return m_keepCombo; }
    QComboBox *matchCombo() const { return m_matchCombo; }
    QLabel *summaryLabel() const { return m_summary; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *copyButton() const { return m_copy; }
    QToolButton *pasteButton() const { return m_paste; }

protected slots:
    void onChanged();
    void onSelectionChanged();

private:
    void updateMatchCombo();
    // Shows the committed option, so it must run after the commit.
    void updateSummary();
    void updateEnabling();

    FilterColumnsTableWidget *m_table = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_copy = nullptr;
    QToolButton *m_paste = nullptr;
    QToolButton *m_removeAll = nullptr;
    QComboBox *m_keepCombo = nullptr;
    QComboBox *m_matchCombo = nullptr;
    QLabel *m_summary = nullptr;
};
