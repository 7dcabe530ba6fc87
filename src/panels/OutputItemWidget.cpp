// OutputItemWidget: the panel of an output: its option rows (hidden where the file type does not
// use them) and tools, the run button, and one handler per option, grouped as where and what is
// written, delimited text and encodings, Excel and JSON, markup, and the write mode; each sets the
// option for the item to announce and remembers the reusable ones for new outputs.
#include "panels/OutputItemWidget.h"

#include "data/CodecNames.h"
#include "data/Dataset.h"
#include "data/FileLocations.h"
#include "data/TextHelpers.h"
#include "graph/NodeLinks.h"
#include "graph/UndoScope.h"
#include "io/OutputNode.h"
#include "panels/DataTableView.h"
#include "panels/ExcelColumnFormats.h"
#include "panels/JsonColumnTypes.h"
#include "settings/AppContext.h"
#include "settings/FileNameVariables.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/DelimWidget.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/NodeColumnComboBox.h"
#include "widgets/WriteModeWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isAutoRunOn()
{
    return AppContext::current()->isAutoRunOn();
}

// For paths shown to the user: on Windows the forward slashes become backslashes, elsewhere the
// path stays as it is.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The order matters: the option state methods use the option rows and the edit and folder buttons
// without null checks, so createOptionRows and createToolRow have to come first. With a null node
// updateOptionStates returns at once, and the layout made by updateFilesOptionStates is the one
// that stands.
OutputItemWidget::OutputItemWidget(QWidget *parent, OutputNode *node) : ItemWidget(parent, node), m_outputNode(node)
{
    createOptionRows();
    createMessageTabs();
    createStatusRow(m_dataLayout);
    createToolRow();
    createDataTableView(node);
    updateFilesOptionStates();
    updateOptionStates();
    updateTheme();
    updateRunButton();
}

OutputItemWidget::~OutputItemWidget()
{
    m_outputNode = nullptr;
}

// The size policy measures the combo by its minimum contents length and not by its longest entry,
// so a long name cannot force the pane wider. The caller adds the entries, selects the current one
// and registers the row.
QComboBox *OutputItemWidget::createOptionCombo(const QString &objectName, const QString &toolTip)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setToolTip(toolTip);
    installWheelFilter(combo);
    return combo;
}

// Creates the editors of all file types at once, in the order the rows appear on the form. Rows
// that do not suit the current type are left out later by layoutOptions, so changing the type only
// switches rows and no editor is rebuilt. A null node fills the controls from default options.
void OutputItemWidget::createOptionRows()
{
    OutputNode *node = m_outputNode;
    const OutputOptions options = node ? node->options() : OutputOptions();

    m_outputToCombo = createOptionCombo(QStringLiteral("outputToCombo"),
                                        tr("Choose to output to:\n - a single file; or\n - multiple files read from a "
                                           "column of the dataset."));
    for (OutputFilesMode mode : outputFilesModes())
        m_outputToCombo->addItem(outputFilesModeName(mode), int(mode));
    // Set by position, so the single-file entry has to be the first and the multi-file entry the
    // second. updateFilesOptionStates and onOutputSingleOrMultiChanged count on the same
    // positions.
    m_outputToCombo->setCurrentIndex(int(options.singleOrMulti) == 1 ? 1 : 0);
    addOptionRow(tr("Output to:"), m_outputToCombo);

    m_fileWidget = new BrowseFileWidget(this, node ? node->displayPath(node->isExcel()) : QString(),
                                        BrowseFileWidget::Write, false);
    m_fileWidget->setObjectName(QStringLiteral("fileWidget"));
    addOptionRow(tr("File:"), m_fileWidget);

    m_filesColumnCombo = new NodeColumnComboBox(this);
    m_filesColumnCombo->setObjectName(QStringLiteral("filesColumnCombo"));
    m_filesColumnCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    installWheelFilter(m_filesColumnCombo);
    m_filesColumnCombo->setToolTip(
        tr("Choose the column file names/paths are stored in.\nPaths can be relative to the .transform file. E.g.:\n") +
        QStringLiteral("\noutput.csv") + QStringLiteral("\noutput.xlsx[sheet1]") +
        QStringLiteral("\nresults\\output.csv") + QStringLiteral("\nc:\\users\\tovin\\output.csv") +
        QStringLiteral("\n..\\output.csv") +
        tr("\n\nFolders output to must already exist. The files column is not output."));
    addOptionRow(tr("Files column:"), m_filesColumnCombo);
    // Safe to fill here because the combo's signal is connected further down, and the method
    // blocks signals anyway.
    fillFilesColumnCombo();

    m_confirmFilesBox = new QCheckBox(tr("confirm files"), this);
    m_confirmFilesBox->setObjectName(QStringLiteral("confirmFilesBox"));
    m_confirmFilesBox->setChecked(options.multiFileConfirm);
    m_confirmFilesBox->setToolTip(tr("Confirm files written to, before writing.\nIgnored for command line processing."));
    // The label is one space and not empty: an empty text would make a full-width row, while the
    // space keeps the box aligned with the other editors. The other check box rows below do the
    // same.
    addOptionRow(QStringLiteral(" "), m_confirmFilesBox);

    // The tool tip gets one line for each type while the entries are added, so the combo starts
    // without one and receives the finished text after the loop.
    QString typeTip = tr("Choose file type.");
    m_typeCombo = createOptionCombo(QStringLiteral("typeCombo"), QString());
    for (FileType type : outputFileTypes()) {
        m_typeCombo->addItem(fileTypeName(type), int(type));
        typeTip += QStringLiteral("\n%1: %2").arg(fileTypeName(type), fileTypeDescription(type));
    }
    m_typeCombo->setToolTip(typeTip);
    // A type that is not among the output types leaves the combo on its first entry and the node
    // unchanged.
    if (node)
        selectFileType(FileType(node->fileType()));
    addOptionRow(tr("Type:"), m_typeCombo);

    m_jsonTypesWidget = new JsonColumnTypesWidget(this, options.jsonTypes);
    m_jsonTypesWidget->setObjectName(QStringLiteral("jsonTypesWidget"));
    addOptionRow(tr("Value types:"), m_jsonTypesWidget);

    m_delimWidget = new DelimWidget(this, node ? delimiterFromInt(node->delimiter()) : Delimiter::Comma,
                                    node ? node->customDelimiterChar() : QChar(), false);
    m_delimWidget->setObjectName(QStringLiteral("delimWidget"));
    addOptionRow(tr("Delimiter:"), m_delimWidget);

    m_quotingCombo =
        createOptionCombo(QStringLiteral("quotingCombo"), tr("Choose when to surround values with pairs of quotes (\")."));
    for (OutputQuoting quoting : outputQuotings())
        m_quotingCombo->addItem(outputQuotingName(quoting), int(quoting));
    selectComboData(m_quotingCombo, int(options.quoting));
    addOptionRow(tr("Quoting:"), m_quotingCombo);

    m_lineEndingsCombo = createOptionCombo(
        QStringLiteral("lineEndingsCombo"),
        tr("Choose the line endings. '%1' chooses standard line endings for the current operating system.")
            .arg(lineEndingName(LineEnding::Automatic)));
    for (LineEnding ending : lineEndings())
        m_lineEndingsCombo->addItem(lineEndingName(ending), int(ending));
    selectComboData(m_lineEndingsCombo, int(options.lineEndings));
    addOptionRow(tr("Line endings:"), m_lineEndingsCombo);

    m_encodingCombo =
        createOptionCombo(QStringLiteral("encodingCombo"), tr("Choose the file encoding. If in doubt, choose UTF-8."));
    m_encodingCombo->addItems(codecNames());
    if (node) {
        // An encoding not on the list keeps the item's value; the combo just shows its first entry.
        const int index = m_encodingCombo->findText(node->encoding(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_encodingCombo->setCurrentIndex(index);
    }
    addOptionRow(tr("Encoding:"), m_encodingCombo);

    m_bomBox = new QCheckBox(tr("Byte Order Mark"), this);
    m_bomBox->setObjectName(QStringLiteral("bomBox"));
    m_bomBox->setChecked(options.bom);
    m_bomBox->setToolTip(tr("Write Byte Order Mark (BOM). The BOM is a special character to signify Unicode "
                            "output.\nThe BOM is not written when appending to an existing file."));
    addOptionRow(QStringLiteral(" "), m_bomBox);

    m_excelFormatsWidget = new ExcelColumnFormatsWidget(this, options.excelOutput);
    m_excelFormatsWidget->setObjectName(QStringLiteral("excelFormatsWidget"));
    addOptionRow(tr("Formatting:"), m_excelFormatsWidget);

    // The check box and the path field share this container, and the container is the registered
    // editor. Disabling it therefore removes the whole row, while disabling only the path field
    // greys that field and leaves the check box usable.
    m_styleTemplateRow = new QWidget(this);
    m_styleTemplateRow->setObjectName(QStringLiteral("styleTemplateRow"));
    auto *templateLayout = new QHBoxLayout(m_styleTemplateRow);
    templateLayout->setSpacing(2);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    m_styleTemplateBox = new QCheckBox(tr("use style template"), m_styleTemplateRow);
    m_styleTemplateBox->setObjectName(QStringLiteral("styleTemplateBox"));
    m_styleTemplateBox->setChecked(options.excelUseStyleTemplate);
    m_styleTemplateBox->setToolTip(
        tr("Check to use another Excel sheet for styling.\nRow height, column width, row/column hidden status, colors "
           "and fonts\nwill be copied from this sheet (but no content)."));
    templateLayout->addWidget(m_styleTemplateBox);
    m_styleTemplateWidget =
        new BrowseFileWidget(m_styleTemplateRow, options.excelStyleTemplatePath, BrowseFileWidget::Read, false);
    m_styleTemplateWidget->setObjectName(QStringLiteral("styleTemplateWidget"));
    templateLayout->addWidget(m_styleTemplateWidget);
    addOptionRow(QStringLiteral(" "), m_styleTemplateRow);

    m_removeEmptyBox = new QCheckBox(tr("remove empty"), this);
    m_removeEmptyBox->setObjectName(QStringLiteral("removeEmptyBox"));
    m_removeEmptyBox->setChecked(options.removeEmpty);
    m_removeEmptyBox->setToolTip(
        tr("Check to recursively remove empty 'leaf' values.\n\nClick the ? button for more details."));
    addOptionRow(QStringLiteral(" "), m_removeEmptyBox);

    // Shared by the two XML text fields. Without line wrapping, each line of markup stays on one
    // line of the field.
    auto plainEdit = [this](const QString &objectName, const QString &text, const QString &toolTip) {
        auto *edit = new QPlainTextEdit(this);
        edit->setObjectName(objectName);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->document()->setDocumentMargin(0);
        edit->setPlainText(text);
        edit->setToolTip(toolTip);
        return edit;
    };
    m_xmlAboveRootEdit =
        plainEdit(QStringLiteral("xmlAboveRootEdit"), options.xmlAboveRoot, tr("XML to output above root tag."));
    addOptionRow(tr("Above root:"), m_xmlAboveRootEdit);

    m_xmlRootEdit = new HighlightEmptyLineEdit(this);
    m_xmlRootEdit->setObjectName(QStringLiteral("xmlRootEdit"));
    m_xmlRootEdit->setText(options.xmlRoot);
    m_xmlRootEdit->setToolTip(tr("The name to use for the XML root node.\nUse '.' for nested nodes. E.g. 'a.b' for "
                                 "<a><b>..</b></a>."));
    addOptionRow(tr("Root name:"), m_xmlRootEdit);

    m_xmlBelowRootEdit =
        plainEdit(QStringLiteral("xmlBelowRootEdit"), options.xmlBelowRoot, tr("XML to output below root tag."));
    addOptionRow(tr("Below root:"), m_xmlBelowRootEdit);
    // Allows for about two lines: with a line edit 22 pixels high the limit is 2 * 22 + 2 = 46
    // pixels. Both multi-line fields get the same limit, so they cannot push the other rows far
    // down.
    const int plainHeight = 2 * m_xmlRootEdit->sizeHint().height() + 2;
    m_xmlAboveRootEdit->setMaximumHeight(plainHeight);
    m_xmlBelowRootEdit->setMaximumHeight(plainHeight);

    m_xmlRowEdit = new HighlightEmptyLineEdit(this);
    m_xmlRowEdit->setObjectName(QStringLiteral("xmlRowEdit"));
    m_xmlRowEdit->setText(options.xmlRow);
    m_xmlRowEdit->setToolTip(tr("The name to use for the XML row nodes.\nUse '.' for nested nodes. E.g. 'a.b' for "
                                "<a><b>..</b></a>."));
    addOptionRow(tr("Row name:"), m_xmlRowEdit);

    m_htmlEscapeBox = new QCheckBox(tr("escape special characters"), this);
    m_htmlEscapeBox->setObjectName(QStringLiteral("htmlEscapeBox"));
    m_htmlEscapeBox->setChecked(options.htmlEncode);
    m_htmlEscapeBox->setToolTip(
        tr("Escape special HTML characters in column names and data values.\nFor example escape '<' to '&lt;' so that "
           "it will be displayed as '<'.\nUncheck this if you want to output raw HTML, such as <a "
           "href=\"https://www.example.com\">example</a>.\nSee also the 'Decode' transform."));
    addOptionRow(QStringLiteral(" "), m_htmlEscapeBox);

    // The header widget needs the write mode too, because its choices include one about appending.
    // onWriteModeChanged passes on later changes of the mode.
    m_writeHeaderWidget = new WriteHeaderWidget(this, int(options.writeMode), options.writeHeader,
                                                options.writeHeaderFirstAppendOnly);
    m_writeHeaderWidget->setObjectName(QStringLiteral("writeHeaderWidget"));
    addOptionRow(QStringLiteral(" "), m_writeHeaderWidget);

    m_writeModeWidget =
        new WriteModeWidget(this, int(options.writeMode), options.overwriteSheet, node && node->isExcel());
    m_writeModeWidget->setObjectName(QStringLiteral("writeModeWidget"));
    addOptionRow(tr("Write mode:"), m_writeModeWidget);

    m_fileCommentEdit = new QLineEdit(this);
    m_fileCommentEdit->setObjectName(QStringLiteral("fileCommentEdit"));
    m_fileCommentEdit->setText(options.fileComment);
    // A long comment in a narrow pane would otherwise show only its end.
    m_fileCommentEdit->setCursorPosition(0);
    m_fileCommentEdit->setToolTip(
        tr("A comment to be added to the top of the output file.\nCan include variables such as: %1, %2, %3 and "
           "%4.\nLeave empty for no comment.\nSee 'File name variables' in the help for more details.")
            .arg(dateVariable(), timeVariable(), dateTimeVariable(), versionVariable()));
    addOptionRow(tr("File comment:"), m_fileCommentEdit);

    m_aliasEdit = new DelayedEditLineEdit(this);
    m_aliasEdit->setObjectName(QStringLiteral("aliasEdit"));
    m_aliasEdit->setText(node ? node->alias() : QString());
    m_aliasEdit->setToolTip(tr("Alias for command line arguments and batch processing. See 'batch processing' in help "
                               "for more details."));
    addOptionRow(tr("Alias:"), m_aliasEdit);

    // Connected once every control shows the item's values, so that filling them changes nothing.
    connect(m_outputToCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onOutputSingleOrMultiChanged);
    connect(m_fileWidget, &BrowseFileWidget::pathChanged, this, &OutputItemWidget::onPathChanged);
    connect(m_filesColumnCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onMultiFileColumnComboChanged);
    connect(m_confirmFilesBox, &QCheckBox::toggled, this, &OutputItemWidget::onMultiFileConfirmCheckBoxToggled);
    connect(m_typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onFileTypeChanged);
    connect(m_jsonTypesWidget, &ColumnChoiceModeWidget::comboChanged, this, &OutputItemWidget::onJsonOutputTypeChanged);
    connect(m_jsonTypesWidget, &ColumnChoiceModeWidget::manualEditClicked, this,
            &OutputItemWidget::onJsonOutputTypeSetManual);
    connect(m_delimWidget, &DelimWidget::delimChanged, this, &OutputItemWidget::onDelimiterChanged);
    connect(m_quotingCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onQuoteDelimitedChanged);
    connect(m_lineEndingsCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onLineEndingsChanged);
    connect(m_encodingCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OutputItemWidget::onEncodingChanged);
    connect(m_bomBox, &QCheckBox::toggled, this, &OutputItemWidget::onBOMToggled);
    connect(m_excelFormatsWidget, &ColumnChoiceModeWidget::comboChanged, this,
            &OutputItemWidget::onExcelOutputFormatChanged);
    connect(m_excelFormatsWidget, &ColumnChoiceModeWidget::manualEditClicked, this,
            &OutputItemWidget::onExcelOutputFormatSetManual);
    connect(m_styleTemplateBox, &QCheckBox::toggled, this, &OutputItemWidget::onUseExcelTemplateToggled);
    connect(m_styleTemplateWidget, &BrowseFileWidget::pathChanged, this,
            &OutputItemWidget::onExcelTemplatePathChanged);
    connect(m_removeEmptyBox, &QCheckBox::toggled, this, &OutputItemWidget::onRemoveEmptyToggled);
    // A plain text edit has no textEdited signal, so textChanged is used for the two XML text
    // fields. It also fires when code sets the text, so a later setPlainText on them needs a
    // signal blocker if it must not count as an edit. The line edits use textEdited, which reports
    // the user's typing only.
    connect(m_xmlAboveRootEdit, &QPlainTextEdit::textChanged, this, &OutputItemWidget::onXmlAboveRootEdited);
    connect(m_xmlRootEdit, &QLineEdit::textEdited, this, &OutputItemWidget::onXmlRootEdited);
    connect(m_xmlBelowRootEdit, &QPlainTextEdit::textChanged, this, &OutputItemWidget::onXmlBelowRootEdited);
    connect(m_xmlRowEdit, &QLineEdit::textEdited, this, &OutputItemWidget::onXmlRowEdited);
    connect(m_htmlEscapeBox, &QCheckBox::toggled, this, &OutputItemWidget::onHtmlEscapeToggled);
    connect(m_writeHeaderWidget, &WriteHeaderWidget::changed, this, &OutputItemWidget::onWriteHeaderChanged);
    connect(m_writeModeWidget, &WriteModeWidget::writeModeChanged, this, &OutputItemWidget::onWriteModeChanged);
    connect(m_writeModeWidget, &WriteModeWidget::excelOverwriteModeChanged, this,
            &OutputItemWidget::onExcelOverwriteModeChanged);
    connect(m_fileCommentEdit, &QLineEdit::textEdited, this, &OutputItemWidget::onFileCommentEdited);
    connect(m_aliasEdit, &DelayedEditLineEdit::delayedEditTextChanged, this, &OutputItemWidget::onAliasEdited);
}

// The buttons stand in the order they are created here: run, clipboard, edit, folder. addDataTools
// then completes the row with the common tools, so it has to be called last.
void OutputItemWidget::createToolRow()
{
    auto *tools = new QHBoxLayout;
    createRunButton(tools);
    createClipboardButton(tools);
    m_editButton = createToolButton(QStringLiteral("edit@2x.png"),
                                    tr("Open the output file in a local editor.\nChanges made in the editor may later "
                                       "be overwritten by %1.")
                                        .arg(QStringLiteral("Mirovane")));
    m_editButton->setObjectName(QStringLiteral("editFileButton"));
    connect(m_editButton, &QToolButton::clicked, this, &OutputItemWidget::onClickedEditOutputFile);
    tools->addWidget(m_editButton);
    m_folderButton =
        createToolButton(QStringLiteral("folder@2x.png"), tr("Open the folder containing the output file."));
    m_folderButton->setObjectName(QStringLiteral("folderButton"));
    connect(m_folderButton, &QToolButton::clicked, this, &OutputItemWidget::onClickedShowOutputFolder);
    tools->addWidget(m_folderButton);
    addDataTools(tools);
}

// ---- option states

void OutputItemWidget::updateOptionStates()
{
    // Decides which option rows fit the node's file type. Enabling an editor here also shows its
    // row, because the closing layoutOptions(true) leaves out rows with a disabled editor. The
    // tests ask the node and not the type combo, so a handler must store a new type in the node
    // before calling this.
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    const FileType type = FileType(node->fileType());
    const bool excel = node->isExcel();
    m_jsonTypesWidget->setEnabled(type == FileType::Json);
    m_delimWidget->setEnabled(node->isDelimitedText());
    m_quotingCombo->setEnabled(node->isDelimitedText());
    m_lineEndingsCombo->setEnabled(!excel);
    m_encodingCombo->setEnabled(node->encodingApplies());
    m_bomBox->setEnabled(node->bomApplies());
    m_excelFormatsWidget->setEnabled(excel);
    m_styleTemplateRow->setEnabled(excel);
    // Not the editor of a row, so it is greyed but stays visible while the box is unchecked.
    m_styleTemplateWidget->setEnabled(excel && m_styleTemplateBox->isChecked());
    m_removeEmptyBox->setEnabled(type == FileType::Json || type == FileType::Xml);
    // The element type is spelled out because the list mixes plain text edits and line edits, from
    // which the compiler could not deduce a common pointer type.
    for (QWidget *xml : std::initializer_list<QWidget *>{m_xmlAboveRootEdit, m_xmlRootEdit, m_xmlBelowRootEdit,
                                                         m_xmlRowEdit})
        xml->setEnabled(type == FileType::Xml);
    m_htmlEscapeBox->setEnabled(type == FileType::Html);
    m_writeHeaderWidget->setEnabled(node->supportsHeader());
    m_fileCommentEdit->setEnabled(node->isMarkupFormat());
    // The write mode row suits every type, so it is not disabled here; its widget only learns
    // whether the output is an Excel file.
    m_writeModeWidget->setExcelOutput(excel);
    layoutOptions(true);
}

// Switches between the single-file rows and the multi-file rows by the position in the combo,
// where 0 is the single file. It works without a node, so the constructor can rely on it for the
// first layout.
void OutputItemWidget::updateFilesOptionStates()
{
    const bool single = m_outputToCombo->currentIndex() == 0;
    m_fileWidget->setEnabled(single);
    m_editButton->setEnabled(single);
    m_folderButton->setEnabled(single);
    // The two buttons sit in the tool row, which layoutOptions does not manage, so they have to be
    // hidden here as well as disabled.
    m_editButton->setVisible(single);
    m_folderButton->setVisible(single);
    m_filesColumnCombo->setEnabled(!single);
    m_confirmFilesBox->setEnabled(!single);
    layoutOptions(true);
}

void OutputItemWidget::fillFilesColumnCombo()
{
    // Rebuilds the list of columns and selects the one stored in the node. The node itself is not
    // changed: when its column cannot be shown, the combo stands on "<None selected>" while the
    // node keeps its column id.
    OutputNode *node = m_outputNode;
    QStringList names{tr("<None selected>")};
    // Starts with an empty sample, so that the samples stay in step with the names, whose first
    // entry is no column.
    QStringList samples{QString()};
    int current = 0;
    if (node) {
        const Node *input = singleInputOf(node);
        const Node *source = nullptr;
        // The output's own table is preferred once it has been processed and has a column;
        // otherwise the names come from the processed input. If neither is ready, only "<None
        // selected>" is listed.
        if (node->isProcessed() && node->dataset().columnCount() >= 1)
            source = node;
        else if (input && input->isProcessed())
            source = input;
        if (source) {
            names += source->columnNames();
            samples += source->columnSamples(3, 20);
        }
        if (input && !node->multiFileColumn().isNull()) {
            // The entry is one higher than the column index because of the leading "<None
            // selected>": column index 2 becomes entry 3, and is accepted only if the list has at
            // least 4 names.
            const ColumnIndex index = input->dataset().indexOfColumnId(node->multiFileColumn());
            if (index.isValid() && index.value() + 1 < names.size())
                current = index.value() + 1;
        }
    }
    // Refilling moves the current entry. Without the blocker, onMultiFileColumnComboChanged would
    // take that for a choice by the user and write it into the node as an undo step.
    const QSignalBlocker blocker(m_filesColumnCombo);
    m_filesColumnCombo->setItems(names, samples, current);
}

// Shows a type without running onFileTypeChanged, so neither its question about the extension nor
// a second undo step comes up. The caller has to set the type in the node itself.
void OutputItemWidget::selectFileType(FileType type)
{
    const int index = m_typeCombo->findData(int(type));
    if (index < 0)
        return;
    const QSignalBlocker blocker(m_typeCombo);
    m_typeCombo->setCurrentIndex(index);
}

// Stores a default under the node's medium, file type and file suffix, so a choice made for one
// type does not become the default of another. All three are read from the node at the time of the
// call, so the node has to hold the right type and path by then.
void OutputItemWidget::rememberOption(const QString &key, const QVariant &value)
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    Settings::current()->setOutputOptionDefault(mediumFromInt(node->medium()), FileType(node->fileType()),
                                                node->fileSuffix(), key, value);
}

// ---- processing

void OutputItemWidget::optionsChanged()
{
    // The common end of most option handlers. The change is announced by the node and not by the
    // panel, and comes back through showOptionChange, which is why handlers ending here do not
    // emit changeNeedsSave themselves. Handlers whose change needs no new run emit that signal
    // instead of calling this.
    if (OutputNode *node = m_outputNode)
        node->announceOptionChange(true);
}

void OutputItemWidget::afterRun()
{
    // The flag is passed by reference so that the shared code can reset it: the path, write mode
    // and overwrite handlers raise it, and one run answers it with at most one warning.
    finishWritingRun(m_outputNode, m_duplicateCheckPending);
}

void OutputItemWidget::onProcessSelected()
{
    // An explicit request to write. The node takes over the path and sheet the field shows and is
    // marked as needing an update whatever its status was, so an output that is already up to date
    // is written again.
    OutputNode *node = m_outputNode;
    if (node) {
        node->setPathAndSheet(m_fileWidget->path(false), m_fileWidget->sheetName());
        node->setStatus(NodeStatus::NeedsUpdating, true);
    }
    // The panel is refreshed before the run, so that it shows the new path and status even when
    // the run has to wait.
    refresh();
    onProcessChanges();
}

void OutputItemWidget::refresh()
{
    ItemWidget::refresh();
    // The columns on offer can differ after a run or a change of the input, so the list is rebuilt
    // on each refresh.
    fillFilesColumnCombo();
}

void OutputItemWidget::updateRunButton()
{
    if (m_runButton)
        m_runButton->setToolTip(tr("Write to file."));
}

void OutputItemWidget::updateDataButtons()
{
    // The data tools need a table to act on: the view must exist and the node must be processed
    // with at least one column. The row and column value buttons have conditions of their own, so
    // they are updated separately at the end, whatever the result here.
    OutputNode *node = m_outputNode;
    const bool enabled = m_dataTableView && node && node->isProcessed() && node->dataset().columnCount() >= 1;
    // A button may still be null, since each is made by its own create method.
    for (QToolButton *button : {m_clipboardButton, m_showWhitespaceButton, m_filterButton}) {
        if (button)
            button->setEnabled(enabled);
    }
    onUpdateRowValuesButtonStatus();
    onUpdateColFrequencyButtonStatus();
}

void OutputItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    // Asked after the base has handled the event. isVisible() is false while any parent is hidden,
    // for example when the options area is not shown, and then no tip is asked for.
    if (m_writeModeWidget && m_writeModeWidget->isVisible())
        showBalloonTipOnce(m_writeModeWidget, nullptr, QStringLiteral("tip_auto_output"), tr("Automatic output"),
                           tr("If 'Write mode' is not 'Disabled' outputs are written automatically, every time the "
                              "dataset changes."),
                           QString(), 20000, true, true, false);
}

// ---- where and what is written

void OutputItemWidget::onOutputSingleOrMultiChanged()
{
    // Going back to a single file also forgets the files column, all in one undo step. Switching
    // to multiple files keeps the column unset until the user picks one.
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_outputToCombo));
    const auto mode = OutputFilesMode(m_outputToCombo->currentIndex() == 1 ? 1 : 0);
    node->setSingleOrMulti(mode);
    if (mode == OutputFilesMode::SingleFile) {
        {
            // Blocked so that onMultiFileColumnComboChanged does not run in the middle of this
            // change and announce it a second time; the column is cleared directly in the node
            // below.
            const QSignalBlocker blocker(m_filesColumnCombo);
            m_filesColumnCombo->setCurrentIndex(0);
        }
        node->setMultiFileColumn(ColumnId());
    }
    // Follows the combo, which already has its new entry: the file row and its two buttons give
    // way to the column and confirm rows, or the other way round.
    updateFilesOptionStates();
    updateCaption();
    optionsChanged();
}

void OutputItemWidget::onMultiFileColumnComboChanged()
{
    // Translates the entry back into a column of the input. Entry 0, no entry (-1) and an entry
    // beyond the input's columns all leave the id null, which means no column is chosen.
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_filesColumnCombo));
    const int entry = m_filesColumnCombo->currentIndex();
    const Node *input = singleInputOf(node);
    ColumnId column;
    // One less than the entry because of "<None selected>": entry 3 is column index 2. The id is
    // stored and not the index, so the choice does not depend on the column's position.
    if (entry >= 1 && input && entry - 1 < input->dataset().columnCount())
        column = input->dataset().columnId(ColumnIndex(entry - 1));
    node->setMultiFileColumn(column);
    optionsChanged();
}

void OutputItemWidget::onMultiFileConfirmCheckBoxToggled()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_confirmFilesBox));
    node->setMultiFileConfirm(m_confirmFilesBox->isChecked());
    // Asking first does not change what is written: nothing to process again.
    emit changeNeedsSave();
}

void OutputItemWidget::onPathChanged()
{
    // Takes a new path in this order: refuse a blocked extension, offer to change the type to suit
    // the extension, store the path and sheet, and then run or refresh. It does not end in
    // optionsChanged like the other handlers but sets the status and starts the run itself.
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    // The message boxes below run their own event loop, in which a pending delay could otherwise
    // expire and start a run with the old path.
    stopDelay();
    {
        UndoScope scope(changeText(m_fileWidget));
        const QString path = m_fileWidget->path(false);
        Settings *settings = Settings::current();
        // Checked before anything is stored. On refusal the field goes back to the node's path,
        // and neither the node nor the remembered folder has changed.
        if (settings->isOutputExtensionBlocked(path)) {
            showWarningBox(this, tr("The extension for this file is blocked in 'Preferences>Output Extensions':\n%1")
                                     .arg(nativePath(path)));
            m_fileWidget->setPath(node->displayPath(node->isExcel()));
            return;
        }
        if (!path.isEmpty())
            setLastOutputDir(path);
        const QString sheet = m_fileWidget->sheetName();
        const FileType type = settings->outputFormatForExtension(this, path, FileType::DelimitedText, true);
        // A type question the user cancelled gives no type: the item keeps its own.
        if (outputFileTypes().contains(type) && int(type) != node->fileType()) {
            if (showInformationBox(this, tr("Change file type to '%1'?").arg(fileTypeName(type)),
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
                // The combo is moved silently because onFileTypeChanged would ask about the
                // extension, although the extension is what led to this question. That is why the
                // node's type is set by hand in the next step. If the user says No, the path is
                // still taken and the type stays.
                selectFileType(type);
                node->setFileType(int(type));
            }
        }
        node->setPathAndSheet(path, sheet);
        updateCaption();
        // Needed after both the type and the path are in the node, since the rows on show depend
        // on what the node says about itself.
        updateOptionStates();
        // A disabled output writes nothing, so it cannot clash with another one and needs no
        // check.
        if (node->writeMode() != WriteMode::Disabled)
            m_duplicateCheckPending = true;
        node->setStatus(NodeStatus::NeedsUpdating, true);
        emit nodeStatusChanged();
    }
    // Processed once the step is closed, so that writing never lands inside the edit's undo step.
    if (isAutoRunOn()) {
        onProcessChanges();
    } else {
        // With auto run off nothing is written: the item and the panel only show that an update is
        // due, until the user starts the run.
        node->update();
        refresh();
    }
    emit changeNeedsSave();
}

void OutputItemWidget::onFileTypeChanged()
{
    // Stores the new type and then offers to change the file's extension to match. The questions
    // concern only the path: whatever the user answers, the new type stays. The whole change,
    // questions included, is one undo step.
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_typeCombo));
    const FileType type = FileType(m_typeCombo->currentData().toInt());
    node->setFileType(int(type));
    const QString path = m_fileWidget->path(false);
    const QString sheet = m_fileWidget->sheetName();
    Settings *settings = Settings::current();
    // Without a path there is no extension to change: a bare "/.json" would name a hidden file in the root.
    if (!path.trimmed().isEmpty() && settings->outputFormatForExtension(this, path, type, true) != type) {
        const QString extension = settings->outputExtensionForType(type);
        // An empty extension means there is nothing to offer, so the question is skipped.
        if (!extension.isEmpty() &&
            showInformationBox(this, tr("Change file extension to '%1'?").arg(extension),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            // completeBaseName drops only the last suffix: "data/sales.north.csv" with the
            // extension "json" becomes "data/sales.north.json". A name without a folder gets "./"
            // in front, because path() then returns ".".
            const QFileInfo info(path);
            const QString newPath =
                nativePath(info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension);
            // The second question is asked only when the new file already exists. Any answer but
            // Yes keeps the old path.
            const bool keep = QFileInfo::exists(newPath) &&
                              showWarningBox(this, tr("%1 already exists.\nDo you want to replace it?").arg(newPath),
                                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes;
            if (!keep) {
                const QString shownSheet =
                    isExcelFileType(type) ? (sheet.isEmpty() ? QStringLiteral("Mirovane") : sheet) : QString();
                {
                    // Setting the field from here must not reach onPathChanged, which would ask
                    // about the type again and could start a run before this change is complete.
                    const QSignalBlocker blocker(m_fileWidget);
                    m_fileWidget->setPath(appendBracketPart(newPath, shownSheet));
                }
                node->setPathAndSheet(newPath, sheet);
                updateCaption();
            }
        }
    }
    // Called even when the path was kept, because the type alone decides most of the rows.
    updateOptionStates();
    optionsChanged();
}

// ---- delimited text and encodings

void OutputItemWidget::onDelimiterChanged()
{
    // Handles the list entry and the custom character together, since the widget has one signal
    // for both. As in the handlers that follow, the value is remembered as read back from the
    // node, so the default for new outputs is what the node really holds.
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_delimWidget));
    node->setDelimiter(int(m_delimWidget->delimiter()));
    node->setCustomDelimiterChar(m_delimWidget->customDelimiterChar());
    rememberOption(QStringLiteral("delimiter"), node->delimiter());
    const QChar custom = node->customDelimiterChar();
    // A null character is stored as an empty text, so that "no custom delimiter" can be told from
    // a real character.
    rememberOption(QStringLiteral("custom_delimiter"), custom.isNull() ? QString() : QString(custom));
    optionsChanged();
}

void OutputItemWidget::onQuoteDelimitedChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_quotingCombo));
    // The value comes from the entry's item data and not from its position, so the order of the
    // list does not matter. Line endings work the same way.
    node->setQuoting(outputQuotingFromInt(m_quotingCombo->currentData().toInt()));
    rememberOption(QStringLiteral("quoting"), int(node->quoting()));
    optionsChanged();
}

void OutputItemWidget::onLineEndingsChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_lineEndingsCombo));
    node->setLineEndings(lineEndingFromInt(m_lineEndingsCombo->currentData().toInt()));
    rememberOption(QStringLiteral("line_endings"), int(node->lineEndings()));
    optionsChanged();
}

void OutputItemWidget::onEncodingChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_encodingCombo));
    // Encodings have no enum: the entry's text is itself the value, so the names in the combo must
    // not be translated or altered for display.
    node->setEncoding(m_encodingCombo->currentText());
    rememberOption(QStringLiteral("encoding"), node->encoding());
    // Asked of the node after it has the new encoding; asked earlier, the answer would be for the
    // previous one.
    m_bomBox->setEnabled(node->bomApplies());
    // The Byte Order Mark row comes and goes with the encoding, not only with the type.
    layoutOptions(true);
    optionsChanged();
}

void OutputItemWidget::onBOMToggled()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_bomBox));
    node->setBom(m_bomBox->isChecked());
    rememberOption(QStringLiteral("bom"), node->bom());
    optionsChanged();
}

// ---- Excel and JSON

bool OutputItemWidget::editExcelColumnFormats()
{
    // Lets the user choose a format for each column and returns true only if the node was changed.
    // The caller announces the change, so this method can serve both the switch to Manual and the
    // button that reopens the dialog.
    OutputNode *node = m_outputNode;
    if (!node)
        return false;
    QList<ExcelCellFormat> formats;
    QStringList names;
    const Node *input = singleInputOf(node);
    // Until the input has been processed its columns are not known, and the dialog opens with
    // empty lists.
    if (input && input->isProcessed()) {
        formats = node->excelColumnFormats();
        names = input->columnNames();
    }
    ExcelColumnFormatsDialog dialog(this, names, formats);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<ExcelCellFormat> chosen = dialog.formats();
    // OK without a different choice counts as no change, just like Cancel, so the file is not
    // written again for nothing.
    if (chosen == formats)
        return false;
    node->setExcelColumnFormats(chosen);
    return true;
}

bool OutputItemWidget::editJsonColumnTypes()
{
    // Works like editExcelColumnFormats, with value types in place of cell formats: empty lists
    // while the input is unprocessed, and true only for an accepted, different choice.
    OutputNode *node = m_outputNode;
    if (!node)
        return false;
    QList<JsonValueType> types;
    QStringList names;
    const Node *input = singleInputOf(node);
    if (input && input->isProcessed()) {
        types = node->jsonColumnTypes();
        names = input->columnNames();
    }
    JsonColumnTypesDialog dialog(this, names, types);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<JsonValueType> chosen = dialog.types();
    if (chosen == types)
        return false;
    node->setJsonColumnTypes(chosen);
    return true;
}

void OutputItemWidget::onExcelOutputFormatChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    // The scope stays open while the dialog runs, so the mode and the formats chosen with it are
    // undone together.
    UndoScope scope(changeText(m_excelFormatsWidget));
    node->setExcelOutput(m_excelFormatsWidget->mode());
    // The result is not needed, because the mode has changed in any case. Cancelling the dialog
    // leaves the mode on Manual with the formats the node already had.
    if (node->excelOutput() == ExcelFormatsMode::Manual)
        editExcelColumnFormats();
    optionsChanged();
}

void OutputItemWidget::onExcelOutputFormatSetManual()
{
    // The mode is already Manual here, so there is something to announce only if the formats
    // themselves changed.
    if (editExcelColumnFormats())
        optionsChanged();
}

void OutputItemWidget::onUseExcelTemplateToggled()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    const bool checked = m_styleTemplateBox->isChecked();
    // The path field is enabled first, so that it is usable when the browse dialog opens next.
    m_styleTemplateWidget->setEnabled(node->isExcel() && checked);
    // Checking the box is of little use without a template, so the file dialog opens at once if no
    // path is set. It comes before the undo scope, which then covers only the storing of the
    // values.
    if (checked && m_styleTemplateWidget->path(true).isEmpty())
        m_styleTemplateWidget->onBrowseClicked();
    UndoScope scope{QString()};
    node->setExcelUseStyleTemplate(checked);
    // Read again after the dialog, so that a file just chosen is stored in the same step as the
    // check box.
    node->setExcelStyleTemplatePath(m_styleTemplateWidget->path(true));
    optionsChanged();
}

void OutputItemWidget::onExcelTemplatePathChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope{QString()};
    node->setExcelStyleTemplatePath(m_styleTemplateWidget->path(true));
    optionsChanged();
}

void OutputItemWidget::onJsonOutputTypeChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    // As with the Excel formats, the mode and the column types chosen in the dialog form one undo
    // step, and cancelling the dialog keeps the new mode.
    UndoScope scope(changeText(m_jsonTypesWidget));
    node->setJsonTypes(m_jsonTypesWidget->mode());
    if (node->jsonTypes() == JsonTypesMode::Manual)
        editJsonColumnTypes();
    optionsChanged();
}

void OutputItemWidget::onJsonOutputTypeSetManual()
{
    if (editJsonColumnTypes())
        optionsChanged();
}

// ---- markup

void OutputItemWidget::onRemoveEmptyToggled()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_removeEmptyBox));
    node->setRemoveEmpty(m_removeEmptyBox->isChecked());
    rememberOption(QStringLiteral("remove_empty"), node->removeEmpty());
    optionsChanged();
}

void OutputItemWidget::onXmlAboveRootEdited()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    // Runs for each change of the text, so the scope, the remembered default and the announcement
    // happen once per keystroke and not once per finished edit. The other markup text fields
    // behave the same way.
    UndoScope scope(changeText(m_xmlAboveRootEdit));
    node->setXmlAboveRoot(m_xmlAboveRootEdit->toPlainText());
    rememberOption(QStringLiteral("xml_above_root"), node->xmlAboveRoot());
    optionsChanged();
}

void OutputItemWidget::onXmlRootEdited()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_xmlRootEdit));
    node->setXmlRoot(m_xmlRootEdit->text());
    rememberOption(QStringLiteral("xml_root_name"), node->xmlRoot());
    optionsChanged();
}

void OutputItemWidget::onXmlBelowRootEdited()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_xmlBelowRootEdit));
    node->setXmlBelowRoot(m_xmlBelowRootEdit->toPlainText());
    rememberOption(QStringLiteral("xml_below_root"), node->xmlBelowRoot());
    optionsChanged();
}

void OutputItemWidget::onXmlRowEdited()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_xmlRowEdit));
    node->setXmlRow(m_xmlRowEdit->text());
    rememberOption(QStringLiteral("xml_row_name"), node->xmlRow());
    optionsChanged();
}

void OutputItemWidget::onHtmlEscapeToggled()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_htmlEscapeBox));
    // The key under which the default is kept differs from the option's name in the node; renaming
    // it would lose the defaults already saved by users.
    node->setHtmlEncode(m_htmlEscapeBox->isChecked());
    rememberOption(QStringLiteral("escape_html"), node->htmlEncode());
    optionsChanged();
}

void OutputItemWidget::onFileCommentEdited()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_fileCommentEdit));
    node->setFileComment(m_fileCommentEdit->text());
    rememberOption(QStringLiteral("file_comment"), node->fileComment(false));
    optionsChanged();
}

// ---- writing

void OutputItemWidget::onWriteHeaderChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    // Both header choices are stored in one step, since the widget reports them with a single
    // signal.
    UndoScope scope(tr("write header"));
    node->setWriteHeader(m_writeHeaderWidget->writeHeader(), m_writeHeaderWidget->firstAppendOnly());
    // Only whether a header is written becomes a default for new outputs; the choice about the
    // first append stays with this item.
    rememberOption(QStringLiteral("write_header"), node->writeHeader());
    optionsChanged();
}

void OutputItemWidget::onWriteModeChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_writeModeWidget));
    const int mode = m_writeModeWidget->writeMode();
    // The header widget is told first, so that its choices fit the new mode by the time the change
    // is announced. The mode is not remembered: it belongs to this output and does not become a
    // default.
    m_writeHeaderWidget->setWriteMode(mode);
    node->setWriteMode(writeModeFromInt(mode));
    optionsChanged();
    // Compared through the node after it took the new mode. Switching writing off cannot create a
    // clash, so no check is asked for then.
    if (node->writeMode() != WriteMode::Disabled)
        m_duplicateCheckPending = true;
}

void OutputItemWidget::onExcelOverwriteModeChanged()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    // The overwrite choice is part of the write mode widget and has no row of its own, so its undo
    // step carries the same text as a change of the write mode.
    UndoScope scope(changeText(m_writeModeWidget));
    node->setOverwriteSheet(m_writeModeWidget->excelOverwriteMode());
    optionsChanged();
    m_duplicateCheckPending = true;
}

void OutputItemWidget::onAliasEdited()
{
    OutputNode *node = m_outputNode;
    if (!node)
        return;
    UndoScope scope(changeText(m_aliasEdit));
    node->setAlias(m_aliasEdit->text());
    // The alias only names the item for command lines: nothing to write again.
    emit changeNeedsSave();
}

void OutputItemWidget::onClickedEditOutputFile()
{
    // Uses the path the node holds and not the text in the field, so a path that has not been
    // taken over yet is not opened. The folder button below does the same.
    if (m_outputNode)
        openWrittenFile(this, m_outputNode->writtenPath(false));
}

void OutputItemWidget::onClickedShowOutputFolder()
{
    if (m_outputNode)
        openWrittenFolder(this, m_outputNode->writtenPath(false));
}
