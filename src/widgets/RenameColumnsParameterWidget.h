#pragma once

#include "widgets/ColumnsTableWidget.h"
#include "widgets/ParameterWidget.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class DelayedFilterEdit;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QToolButton;

// A line edit that selects its whole text when it gets the focus.
class FocusSelectLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// One row per input column: its current name and an editable new name. "*NORENAME*" stands for an
// unchanged name in the lists of new names.
class RenameColumnsTableWidget : public ColumnsTableWidget
{
    Q_OBJECT

public:
    explicit RenameColumnsTableWidget(QWidget *parent);

    static QString keepMarker();
    // Emits nothing.
    void setColumns(const QStringList &oldNames, const QStringList &newNames);
    QStringList newNames() const;
    void setFilter(const QString &text);
    void applyFilter();
    void markChangedNames();

    // Batch changes behind the dialogs: counts the names that change (with the first change as
    // "\"old\"->\"new\"") and, with apply, changes them as one content change.
    int addPrefixOrSuffix(bool prefix, const QString &text, bool skipIfPresent, bool apply, QString *firstChange);
    int replaceInNames(int matchType, const QString &find, const QString &replacement, bool caseSensitive,
                       bool apply, QString *firstChange);

    FocusSelectLineEdit *nameEdit(int row) const;

public slots:
    void onUpper();
    void onLower();
    void onTitle();
    void onUnderscore();
    void onReplace();
    void onPrefixSuffix();
    void onUnique();
    void onReset();
    void onPaste();
    void onCopy();

protected slots:
    void onItemChanged();

private:
    QString oldName(int row) const;
    // Sets every new name to change(name), then marks, filters and announces the change.
    void changeAll(const std::function<QString(const QString &)> &change);
    void finishBatch();
    int changeNames(const std::function<QString(const QString &)> &change, bool apply, QString *firstChange);

    QString m_filter;
};

class RenameColumnsParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    RenameColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override { return false; }
    void updateIcons() override;
    QVariant value() const override;

    RenameColumnsTableWidget *table() const { return m_table; }
    DelayedFilterEdit *filterEdit() const { return m_filter; }
    QToolButton *copyButton() const { return m_copy; }

signals:
    void parameterValueChanged(bool startTimer) override;
    void processNow() override;
    void userInteraction() override;

protected slots:
    void onChanged();
    void onFilterChanged();

private:
    QList<QToolButton *> m_buttons;
    QToolButton *m_copy = nullptr;
    DelayedFilterEdit *m_filter = nullptr;
    RenameColumnsTableWidget *m_table = nullptr;
};

// Adds a text in front of or behind every new name; previews the change before applying it.
class PrefixSuffixDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrefixSuffixDialog(RenameColumnsTableWidget *table);
    ~PrefixSuffixDialog() override;

    QSize sizeHint() const override;

    QComboBox *typeCombo() const { return m_typeComboBox; }
    QLineEdit *textEdit() const { return m_lineEdit; }
    QCheckBox *skipBox() const { return m_ignoreAlreadyCheckBox; }
    QLabel *previewLabel() const { return m_resultsLabel; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

protected slots:
    void onApply();
    void onEdited();

private:
    RenameColumnsTableWidget *m_table = nullptr;
    QComboBox *m_typeComboBox = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QCheckBox *m_ignoreAlreadyCheckBox = nullptr;
    QLabel *m_resultsLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};

// Replaces text in every new name, as text, whole name or regular expression.
class ReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReplaceDialog(RenameColumnsTableWidget *table);
    ~ReplaceDialog() override;

    QSize sizeHint() const override;

    QComboBox *matchTypeCombo() const { return m_replaceTypeComboBox; }
    QCheckBox *caseBox() const { return m_caseSensitiveCheckBox; }
    QLineEdit *findEdit() const { return m_replaceLineEdit; }
    QLineEdit *withEdit() const { return m_withLineEdit; }
    QLabel *previewLabel() const { return m_resultsLabel; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

protected slots:
    void onApply();
    void onEdited();

private:
    RenameColumnsTableWidget *m_table = nullptr;
    QComboBox *m_replaceTypeComboBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QLineEdit *m_replaceLineEdit = nullptr;
    QLineEdit *m_withLineEdit = nullptr;
    QLabel *m_resultsLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
