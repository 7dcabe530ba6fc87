/*
 * Pairs a table that converts between its rows and ReplaceTerm values with an option editor that
 * keeps a pointer to that table and a list of tool buttons.
 */
#pragma once

#include "panels/editors/ParameterWidget.h"
#include "transform/ReplaceTerm.h"
#include "widgets/TableWidget.h"
#include "widgets/WarningFramed.h"

#include <QWidget>

class QToolButton;

// The terms of a multi-term replace, one row each: match type, find text and replacement.
class ReplaceTableWidget : public WarningFramed<TableWidget>
{
    Q_OBJECT

public:
    explicit ReplaceTableWidget(QWidget *parent);

    void setTerms(const QList<ReplaceTerm> &terms);
    void setRow(int row, const ReplaceTerm &term);
    QList<ReplaceTerm> terms() const;

public slots:
    void onAdd();
    void onCopy();
    void onPaste();
    void onComboChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A table without rows asks for input; one row is enough to end that, whatever its cells hold.
    bool wantsInput() const override { return rowCount() == 0; }
    QString emptyHint() const override;

private:
    bool rowTerm(int row, ReplaceTerm *term) const;

    QStringList m_matchTypeNames;
};

class ReplaceTermsParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    ReplaceTermsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    ReplaceTableWidget *table() const { return m_table; }
    // The button accessors go by position, so the order in which m_buttons is filled is fixed: add
    // at 0, copy at 4, paste at 5. The list needs at least six entries before they are called.
    QToolButton *addButton() const { return m_buttons.at(0); }
    QToolButton *copyButton() const { return m_buttons.at(4); }
    QToolButton *pasteButton() const { return m_buttons.at(5); }

protected slots:
    void onChanged();
    void onSelectionChanged();

private:
    QList<QToolButton *> m_buttons;
    ReplaceTableWidget *m_table = nullptr;
};
