#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class HighlightEmptyLineEdit;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QToolButton;

// Where an item adds meta information to its table (not at all, first row, last row, a new column)
// and, behind "…", the text with its variables and the new column's name. The text and the name are
// kept while the placement is "Not added", so switching it off and on loses nothing.
class MetaInfoWidget : public QWidget
{
    Q_OBJECT

public:
    MetaInfoWidget(QWidget *parent, int placement, const QString &text, const QString &columnName,
                   bool offerFileVariables);

    int placement() const;
    QString text() const { return m_text; }
    QString columnName() const { return m_columnName; }

    QComboBox *combo() const { return m_combo; }
    QToolButton *editButton() const { return m_editButton; }

signals:
    void changed();

public slots:
    void onShowChanged();
    void onExpandClicked();

private:
    bool editText();

    QComboBox *m_combo = nullptr;
    QToolButton *m_editButton = nullptr;
    QString m_text;
    QString m_columnName;
    bool m_offerFileVariables = false;
    int m_previousPlacement = 0;
};

// The meta information text, with a list of variables to insert at the cursor, and the name of the new
// column when the information goes on every row.
class MetaInfoTextDialog : public QDialog
{
    Q_OBJECT

public:
    MetaInfoTextDialog(QWidget *parent, const QString &text, const QString &columnName, bool offerFileVariables,
                       bool showColumnName);
    ~MetaInfoTextDialog() override;

    QString text() const;
    QString columnName() const;

    HighlightEmptyLineEdit *textEdit() const { return m_textEdit; }
    QComboBox *variableCombo() const { return m_metaInfoComboBox; }
    HighlightEmptyLineEdit *columnNameEdit() const { return m_newColNameLineEdit; }
    QPushButton *clearButton() const { return m_clearPushButton; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

private slots:
    void onVariableSelected();
    void onClearClicked();
    void onHelpRequested();

private:
    HighlightEmptyLineEdit *m_textEdit = nullptr;
    QPushButton *m_clearPushButton = nullptr;
    QComboBox *m_metaInfoComboBox = nullptr;
    QLabel *m_newColNameLabel = nullptr;
    HighlightEmptyLineEdit *m_newColNameLineEdit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
