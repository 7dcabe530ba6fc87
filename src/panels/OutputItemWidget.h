#pragma once

#include "panels/ItemWidget.h"
#include "settings/FileType.h"

#include <QPointer>

class BrowseFileWidget;
class DelayedEditLineEdit;
class DelimWidget;
class ExcelColumnFormatsWidget;
class HighlightEmptyLineEdit;
class JsonColumnTypesWidget;
class NodeColumnComboBox;
class OutputNode;
class QCheckBox;
class QLineEdit;
class WriteHeaderWidget;
class WriteModeWidget;

// The panel of an output: every option of the output as one row, each change one undo step written
// into the item. Rows that do not apply to the chosen file type are hidden. Fourteen options are
// remembered as the defaults of new outputs of the same medium, type and extension.
class OutputItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    OutputItemWidget(QWidget *parent, OutputNode *node);
    ~OutputItemWidget() override;

    void refresh() override;
    void updateRunButton() override;
    // The panel gave the item's options a value: the item announces it.
    void optionsChanged();
    void updateDataButtons() override;
    void nodeChanged(Node *) override {}

    void updateOptionStates();
    void updateFilesOptionStates();
    void fillFilesColumnCombo();
    // Selects the Type entry of that type without a change signal; nothing when it is not offered.
    void selectFileType(FileType type);
    // Run the per-column dialogs; true when the item was changed.
    bool editExcelColumnFormats();
    bool editJsonColumnTypes();

    // Whether the next processing warns about files written more than once.
    bool isDuplicateCheckPending() const { return m_duplicateCheckPending; }

    // The controls, for the right pane's tests and the user-level tests.
    QComboBox *outputToCombo() const { return m_outputToCombo; }
    BrowseFileWidget *fileWidget() const { return m_fileWidget; }
    NodeColumnComboBox *filesColumnCombo() const { return m_filesColumnCombo; }
    QCheckBox *confirmFilesBox() const { return m_confirmFilesBox; }
    QComboBox *typeCombo() const { return m_typeCombo; }
    JsonColumnTypesWidget *jsonTypesWidget() const { return m_jsonTypesWidget; }
    DelimWidget *delimWidget() const { return m_delimWidget; }
    QComboBox *quotingCombo() const { return m_quotingCombo; }
    QComboBox *lineEndingsCombo() const { return m_lineEndingsCombo; }
    QComboBox *encodingCombo() const { return m_encodingCombo; }
    QCheckBox *bomBox() const { return m_bomBox; }
    ExcelColumnFormatsWidget *excelFormatsWidget() const { return m_excelFormatsWidget; }
    QWidget *styleTemplateRow() const { return m_styleTemplateRow; }
    QCheckBox *styleTemplateBox() const { return m_styleTemplateBox; }
    BrowseFileWidget *styleTemplateWidget() const { return m_styleTemplateWidget; }
    QCheckBox *removeEmptyBox() const { return m_removeEmptyBox; }
    QPlainTextEdit *xmlAboveRootEdit() const { return m_xmlAboveRootEdit; }
    HighlightEmptyLineEdit *xmlRootEdit() const { return m_xmlRootEdit; }
    QPlainTextEdit *xmlBelowRootEdit() const { return m_xmlBelowRootEdit; }
    HighlightEmptyLineEdit *xmlRowEdit() const { return m_xmlRowEdit; }
    QCheckBox *htmlEscapeBox() const { return m_htmlEscapeBox; }
    WriteHeaderWidget *writeHeaderWidget() const { return m_writeHeaderWidget; }
    WriteModeWidget *writeModeWidget() const { return m_writeModeWidget; }
    QLineEdit *fileCommentEdit() const { return m_fileCommentEdit; }
    DelayedEditLineEdit *aliasEdit() const { return m_aliasEdit; }
    QToolButton *editFileButton() const { return m_editButton; }
    QToolButton *folderButton() const { return m_folderButton; }
    QToolButton *runButton() const { return m_runButton; }

public slots:
    void onProcessSelected() override;
    void onOutputSingleOrMultiChanged();
    void onMultiFileColumnComboChanged();
    void onMultiFileConfirmCheckBoxToggled();
    void onPathChanged();
    void onFileTypeChanged();
    void onDelimiterChanged();
    void onQuoteDelimitedChanged();
    void onFileCommentEdited();
    void onLineEndingsChanged();
    void onEncodingChanged();
    void onBOMToggled();
    void onExcelOutputFormatChanged();
    void onExcelOutputFormatSetManual();
    void onUseExcelTemplateToggled();
    void onExcelTemplatePathChanged();
    void onJsonOutputTypeChanged();
    void onJsonOutputTypeSetManual();
    void onWriteModeChanged();
    void onExcelOverwriteModeChanged();
    void onClickedEditOutputFile();
    void onClickedShowOutputFolder();
    void onXmlAboveRootEdited();
    void onXmlRootEdited();
    void onXmlBelowRootEdited();
    void onXmlRowEdited();
    void onHtmlEscapeToggled();
    void onRemoveEmptyToggled();
    void onWriteHeaderChanged();
    void onAliasEdited();

protected:
    void showEvent(QShowEvent *event) override;
    void afterRun() override;

private:
    void createOptionRows();
    void createToolRow();
    QComboBox *createOptionCombo(const QString &objectName, const QString &toolTip);
    void rememberOption(const QString &key, const QVariant &value);

    QPointer<OutputNode> m_outputNode;
    bool m_duplicateCheckPending = false;

    QComboBox *m_outputToCombo = nullptr;
    BrowseFileWidget *m_fileWidget = nullptr;
    NodeColumnComboBox *m_filesColumnCombo = nullptr;
    QCheckBox *m_confirmFilesBox = nullptr;
    QComboBox *m_typeCombo = nullptr;
    JsonColumnTypesWidget *m_jsonTypesWidget = nullptr;
    DelimWidget *m_delimWidget = nullptr;
    QComboBox *m_quotingCombo = nullptr;
    QComboBox *m_lineEndingsCombo = nullptr;
    QComboBox *m_encodingCombo = nullptr;
    QCheckBox *m_bomBox = nullptr;
    ExcelColumnFormatsWidget *m_excelFormatsWidget = nullptr;
    QWidget *m_styleTemplateRow = nullptr;
    QCheckBox *m_styleTemplateBox = nullptr;
    BrowseFileWidget *m_styleTemplateWidget = nullptr;
    QCheckBox *m_removeEmptyBox = nullptr;
    QPlainTextEdit *m_xmlAboveRootEdit = nullptr;
    HighlightEmptyLineEdit *m_xmlRootEdit = nullptr;
    QPlainTextEdit *m_xmlBelowRootEdit = nullptr;
    HighlightEmptyLineEdit *m_xmlRowEdit = nullptr;
    QCheckBox *m_htmlEscapeBox = nullptr;
    WriteHeaderWidget *m_writeHeaderWidget = nullptr;
    WriteModeWidget *m_writeModeWidget = nullptr;
    QLineEdit *m_fileCommentEdit = nullptr;
    DelayedEditLineEdit *m_aliasEdit = nullptr;
    QToolButton *m_editButton = nullptr;
    QToolButton *m_folderButton = nullptr;
};
