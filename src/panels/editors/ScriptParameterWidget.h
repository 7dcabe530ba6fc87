#pragma once

#include "panels/editors/ParameterWidget.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SingleColumnFilteredWidget;

// A script field with an expand button, a chooser that inserts column variables and an Evaluate
// button.
class ScriptWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScriptWidget(QWidget *parent);

    QSize sizeHint() const override;

    QLabel *label() const { return m_label; }
    QToolButton *expandButton() const { return m_expandToolButton; }
    QPlainTextEdit *scriptEdit() const { return m_scriptEdit; }
    SingleColumnFilteredWidget *columnChooser() const { return m_columnValueComboBox; }
    QPushButton *evalButton() const { return m_evalButton; }

protected slots:
    void onExpandChanged();

protected:
    QLabel *m_label = nullptr;
    QToolButton *m_expandToolButton = nullptr;
    QPlainTextEdit *m_scriptEdit = nullptr;
    SingleColumnFilteredWidget *m_columnValueComboBox = nullptr;
    QPushButton *m_evalButton = nullptr;
};

// The editor of a script: every change commits at once but waits for Evaluate (or for the editor
// to be left) before it is processed; Evaluate is red while a change waits.
class ScriptParameterWidget : public ScriptWidget, public ParameterWidget
{
    Q_OBJECT

public:
    ScriptParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    void setPending(bool pending);
    bool isPending() const { return m_pending; }
    void setEvalButtonVisible(bool visible);
    // The column variables offered for the columns, in column order.
    static QStringList columnVariables(const QStringList &names);

protected slots:
    void onScriptChange();
    void onEval();
    void onColumnValueChanged();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    bool m_pending = false;
};
