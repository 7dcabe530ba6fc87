#pragma once

#include "panels/editors/ColumnsTableWidget.h"
#include "panels/editors/ParameterWidget.h"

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
    QVariant value() const override;

    RenameColumnsTableWidget *table() const { return m_table; }
    DelayedFilterEdit *filterEdit() const { return m_filter; }
    QToolButton *copyButton() const { return m_copy; }

protected slots:
    void onChanged();
    void onFilterChanged();

private:
    QList<QToolButton *> m_buttons;
    QToolButton *m_copy = nullptr;
    DelayedFilterEdit *m_filter = nullptr;
    RenameColumnsTableWidget *m_table = nullptr;
};

// A dialog that changes every new name at once: it previews how many names its choices change and
// applies them on request. Subclasses give the choices and the change itself.
class RenamePreviewDialog : public QDialog
{
    Q_OBJECT

public:
    RenamePreviewDialog(RenameColumnsTableWidget *table, const QString &geometryKey);
    ~RenamePreviewDialog() override;

    QSize sizeHint() const override;

    QLabel *previewLabel() const { return m_resultsLabel; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

protected slots:
    void onApply();
    void onEdited();

protected:
    // Changes the names (or only counts them when !apply); the count of names changed, the first
    // new name in first.
    virtual int rename(bool apply, QString *first) = 0;
    // The preview label and buttons, made by the subclass in its own layout; then the first
    // preview and the saved geometry.
    QLabel *makePreviewLabel();
    QDialogButtonBox *makeButtonBox();
    void finishSetUp();

    RenameColumnsTableWidget *m_table = nullptr;

private:
    QString m_geometryKey;
    QLabel *m_resultsLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};

// Adds a text in front of or behind every new name; previews the change before applying it.
class PrefixSuffixDialog : public RenamePreviewDialog
{
    Q_OBJECT

public:
    explicit PrefixSuffixDialog(RenameColumnsTableWidget *table);

    QComboBox *typeCombo() const { return m_typeComboBox; }
    QLineEdit *textEdit() const { return m_lineEdit; }
    QCheckBox *skipBox() const { return m_ignoreAlreadyCheckBox; }

protected:
    int rename(bool apply, QString *first) override;

private:
    QComboBox *m_typeComboBox = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QCheckBox *m_ignoreAlreadyCheckBox = nullptr;
};

// Replaces text in every new name, as text, whole name or regular expression.
class ReplaceDialog : public RenamePreviewDialog
{
    Q_OBJECT

public:
    explicit ReplaceDialog(RenameColumnsTableWidget *table);

    QComboBox *matchTypeCombo() const { return m_replaceTypeComboBox; }
    QCheckBox *caseBox() const { return m_caseSensitiveCheckBox; }
    QLineEdit *findEdit() const { return m_replaceLineEdit; }
    QLineEdit *withEdit() const { return m_withLineEdit; }

protected:
    int rename(bool apply, QString *first) override;

private:
    QComboBox *m_replaceTypeComboBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QLineEdit *m_replaceLineEdit = nullptr;
    QLineEdit *m_withLineEdit = nullptr;
};
