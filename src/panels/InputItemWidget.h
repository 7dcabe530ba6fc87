#pragma once

#include "panels/ItemWidget.h"

#include <QPointer>

class BrowseFileWidget;
class DelayedEditLineEdit;
class DelimWidget;
class FixedWidthAutoManualWidget;
class HLayoutWidget;
class InputNode;
class MetaInfoWidget;
class QCheckBox;
class QComboBox;
class QSpinBox;
class SchemaWidget;

// The panel of an input: one row per reading option, shown only where the file type uses it, and the
// tools of a file (edit, open folder) or of the clipboard (import). Every edit is one undo step on the
// node; the options users tend to reuse are also remembered for new inputs of the same kind.
class InputItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    InputItemWidget(QWidget *parent, InputNode *node);
    ~InputItemWidget() override;


    void refresh() override;
    void nodeChanged(Node *node) override;
    void updateRunButton() override;
    // The panel gave the item's options a value: the item announces it.
    void optionsChanged();
    void updateDataButtons() override;

    // Enables the rows by the node's medium and type and lays the form out again.
    void updateOptionStates();
    // Runs the widths dialog; true when the node took new widths.
    bool editFixedWidths();

    BrowseFileWidget *browseWidget() const { return m_browse; }
    QComboBox *typeCombo() const { return m_typeCombo; }
    DelimWidget *delimWidget() const { return m_delim; }
    QCheckBox *ignoreRepeatedDelimCheck() const { return m_ignoreRepeatedDelim; }
    QComboBox *quotingCombo() const { return m_quotingCombo; }
    FixedWidthAutoManualWidget *fixedWidthWidget() const { return m_fixedWidth; }
    QComboBox *encodingCombo() const { return m_encodingCombo; }
    QSpinBox *ignoreRowsSpin() const { return m_ignoreRowsSpin; }
    QCheckBox *hasHeaderCheck() const { return m_hasHeader; }
    SchemaWidget *schemaWidget() const { return m_schema; }
    QComboBox *formatCombo() const { return m_formatCombo; }
    QCheckBox *trimCheck() const { return m_trim; }
    QCheckBox *simplifyCheck() const { return m_simplify; }
    QCheckBox *ignoreEmptyRowsCheck() const { return m_ignoreEmptyRows; }
    QCheckBox *ignoreEmptyColsCheck() const { return m_ignoreEmptyCols; }
    QCheckBox *ignoreHiddenRowsCheck() const { return m_ignoreHiddenRows; }
    QCheckBox *ignoreHiddenColsCheck() const { return m_ignoreHiddenCols; }
    QCheckBox *watchCheck() const { return m_watch; }
    MetaInfoWidget *metaInfoWidget() const { return m_metaInfo; }
    DelayedEditLineEdit *aliasEdit() const { return m_alias; }
    QToolButton *runButton() const { return m_runButton; }
    QToolButton *importButton() const { return m_importButton; }
    QToolButton *editInputButton() const { return m_editButton; }
    QToolButton *folderButton() const { return m_folderButton; }
    // The labels of the rows shown now, in order ("" for a row without visible label, else the
    // check box's text for a single check box).
    QStringList shownRowTexts() const;

public slots:
    void onProcessSelected() override;
    void onClickedRunButton() override;
    void onClickedImportFromClipboard();
    void onPathChanged();
    void onFileTypeChanged();
    void onDelimiterChanged();
    void onToggledIgnoreRepeatedDelim();
    void onQuotingChanged();
    void onFixedWidthAutoManualChanged();
    void onFixedWidthSetManualCols();
    void onEncodingChanged();
    void onClickedEditInput();
    void onClickedShowOutputFolder();
    void onToggledHasHeader(bool hasHeader);
    void onToggledTrimWhitespace(bool trim);
    void onToggledSimplifyWhitespace(bool simplify);
    void onToggledIgnoreEmptyRows(bool ignore);
    void onToggledIgnoreEmptyCols(bool ignore);
    void onToggledIgnoreHiddenExcelCols(bool ignore);
    void onToggledIgnoreHiddenExcelRows(bool ignore);
    void onLongWideChanged();
    void onToggledWatch(bool watch);
    void onIgnoreRowsChanged(int value);
    void onMetaInfoChanged();
    void onSchemaChanged();
    void onAliasEdited();
    void onShowWideLongTip();

protected:
    void showEvent(QShowEvent *event) override;
    void afterRun() override;

private:
    void createOptionRows(InputNode *node);
    void createToolRow();
    void saveDefault(const QString &key, const QVariant &value);
    // Asks whether to switch to the type suggested by a new source; Yes switches the node and the combo.
    void offerFileType(int type);
    void selectFileType(int type);
    QCheckBox *addCheck(HLayoutWidget *row, const QString &text, const QString &toolTip, bool checked);

    QPointer<InputNode> m_inputNode;
    BrowseFileWidget *m_browse = nullptr;
    QComboBox *m_typeCombo = nullptr;
    DelimWidget *m_delim = nullptr;
    QCheckBox *m_ignoreRepeatedDelim = nullptr;
    QComboBox *m_quotingCombo = nullptr;
    FixedWidthAutoManualWidget *m_fixedWidth = nullptr;
    QComboBox *m_encodingCombo = nullptr;
    QSpinBox *m_ignoreRowsSpin = nullptr;
    QCheckBox *m_hasHeader = nullptr;
    SchemaWidget *m_schema = nullptr;
    QComboBox *m_formatCombo = nullptr;
    HLayoutWidget *m_whitespaceRow = nullptr;
    QCheckBox *m_trim = nullptr;
    QCheckBox *m_simplify = nullptr;
    HLayoutWidget *m_ignoreEmptyRow = nullptr;
    QCheckBox *m_ignoreEmptyRows = nullptr;
    QCheckBox *m_ignoreEmptyCols = nullptr;
    HLayoutWidget *m_ignoreHiddenRow = nullptr;
    QCheckBox *m_ignoreHiddenRows = nullptr;
    QCheckBox *m_ignoreHiddenCols = nullptr;
    QCheckBox *m_watch = nullptr;
    MetaInfoWidget *m_metaInfo = nullptr;
    DelayedEditLineEdit *m_alias = nullptr;
    QToolButton *m_importButton = nullptr;
    QToolButton *m_editButton = nullptr;
    QToolButton *m_folderButton = nullptr;
};
