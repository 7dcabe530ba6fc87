// InputItemWidget: the panel of an input: its option rows, shown where the medium and file type
// use them; the tools of a file or of the clipboard; each option's handler, which sets the option
// for the item to announce (and remembers the reusable ones for new inputs); and the run button.
#include "panels/InputItemWidget.h"

#include "data/CodecNames.h"
#include "data/Dataset.h"
#include "data/FileLocations.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "graph/UndoScope.h"
#include "io/InputNode.h"
#include "panels/DataTableView.h"
#include "panels/FixedWidthEditors.h"
#include "panels/SchemaEditors.h"
#include "settings/AppContext.h"
#include "settings/FileType.h"
#include "settings/IoOptions.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/DelimWidget.h"
#include "widgets/HLayoutWidget.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/MetaInfoWidget.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCodec>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// Asked anew at each use, so a handler follows the setting as it is at that moment.
bool isAutoRunOn()
{
    return AppContext::current()->isAutoRunOn();
}

// The size policy keeps a long entry, such as the name of a file type, from setting the combo's
// width. StrongFocus leaves out focus by the wheel, so scrolling the panel does not move the focus
// into a combo on the way.
void setupCombo(QComboBox *combo, const char *name)
{
    combo->setObjectName(QLatin1String(name));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setFocusPolicy(Qt::StrongFocus);
    installWheelFilter(combo);
}

// The text of the first encoding entry. onEncodingChanged hands the shown text to the item, so
// this is also the value the item receives when the entry is chosen.
QString automaticEncodingText()
{
    return QObject::tr("Automatic");
}

} // namespace

// The widgets must exist before the three update calls: updateOptionStates uses the option rows
// without testing them, and updateRunButton sets the tips of buttons made in createToolRow. The
// node may be null; the panel is then built as for a file, with default values.
InputItemWidget::InputItemWidget(QWidget *parent, InputNode *node) : ItemWidget(parent, node), m_inputNode(node)
{
    createOptionRows(node);
    createMessageTabs();
    createStatusRow(m_dataLayout);
    createToolRow();
    createDataTableView(node);
    updateOptionStates();
    updateRunButton();
    updateTheme();
}

// The option handlers test this pointer first, so one that still runs from here on returns without
// doing anything.
InputItemWidget::~InputItemWidget()
{
    m_inputNode = nullptr;
}

// The state is set before the caller connects toggled, so filling the panel does not count as an
// edit. The row is the box's parent and owns it.
QCheckBox *InputItemWidget::addCheck(HLayoutWidget *row, const QString &text, const QString &toolTip, bool checked)
{
    auto *check = new QCheckBox(text, row);
    check->setToolTip(toolTip);
    check->setChecked(checked);
    row->addWidget(check);
    return check;
}

// Each row is made in the same order: create the widget, fill it from the item, and connect its
// signal after that. Filling it after the connect would run the handler, which opens an undo scope
// and may save a default. Rows are also made for options the present type does not use;
// updateOptionStates sorts them out later, so a change of type needs no new widgets.
void InputItemWidget::createOptionRows(InputNode *node)
{
    // The clipboard has no path to browse, watch or give an alias to. Those widgets are not made
    // for it, which is why other methods test them for null.
    const bool isFile = !node || node->isFile();

    if (isFile) {
        m_browse = new BrowseFileWidget(this, node ? node->displayPath(true) : QString(), BrowseFileWidget::Read, false);
        m_browse->setObjectName(QStringLiteral("fileBrowse"));
        addOptionRow(tr("File:"), m_browse);
        connect(m_browse, &BrowseFileWidget::pathChanged, this, &InputItemWidget::onPathChanged);
    }

    m_typeCombo = new QComboBox(this);
    setupCombo(m_typeCombo, "typeCombo");
    QString typeTip = tr("Choose file type.");
    // The choice of types depends on the medium. The type's number is stored as the entry's data,
    // so that selecting and reading go by value and not by position, and each type adds its own
    // line to the tip.
    for (FileType type : inputFileTypes(!isFile)) {
        m_typeCombo->addItem(fileTypeName(type), int(type));
        typeTip += tr("\n%1: %2").arg(fileTypeName(type), fileTypeDescription(type));
    }
    m_typeCombo->setToolTip(typeTip);
    // Selecting goes through the combo's data, so the type must already be among the entries added
    // above.
    if (node)
        selectFileType(node->fileType());
    addOptionRow(tr("Type:"), m_typeCombo);
    connect(m_typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onFileTypeChanged);

    m_delim = new DelimWidget(this, delimiterFromInt(node ? node->delimiter() : 0),
                              node ? node->customDelimiterChar() : QChar(), true);
    addOptionRow(tr("Delimiter:"), m_delim);
    connect(m_delim, &DelimWidget::delimChanged, this, &InputItemWidget::onDelimiterChanged);

    m_ignoreRepeatedDelim = new QCheckBox(tr("ignore repeated delimiters"), this);
    m_ignoreRepeatedDelim->setObjectName(QStringLiteral("ignoreRepeatedDelimCheck"));
    m_ignoreRepeatedDelim->setChecked(node && node->ignoreRepeatedDelim());
    m_ignoreRepeatedDelim->setToolTip(
        tr("Treat multiple consecutive delimiters as a single delimiter.\nYou will usually want to leave this "
           "unchecked."));
    // A label of one blank keeps the check box in line with the other fields. shownRowTexts trims
    // it away and uses the text of the box instead.
    addOptionRow(QStringLiteral(" "), m_ignoreRepeatedDelim);
    connect(m_ignoreRepeatedDelim, &QCheckBox::toggled, this, &InputItemWidget::onToggledIgnoreRepeatedDelim);

    m_quotingCombo = new QComboBox(this);
    setupCombo(m_quotingCombo, "quotingCombo");
    for (InputQuoting quoting : inputQuotings())
        m_quotingCombo->addItem(inputQuotingName(quoting), int(quoting));
    selectComboData(m_quotingCombo, node ? node->quoting() : 0);
    m_quotingCombo->setToolTip(
        tr("Set to '%1' if values can contain delimiters and Carriage Returns enclosed within quotes (\").\nSet to '%2' "
           "if quoting is not used.\nSet to '%3' to make an intelligent guess based on the delimiter.\nTypically Comma "
           "separated values are quoted and Tab separated values are unquoted.")
            .arg(inputQuotingName(InputQuoting::Quoted), inputQuotingName(InputQuoting::Unquoted),
                 inputQuotingName(InputQuoting::Automatic)));
    addOptionRow(tr("Quoting:"), m_quotingCombo);
    connect(m_quotingCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onQuotingChanged);

    // Only the stored value for manual counts as manual; any other number is shown as automatic.
    m_fixedWidth = new FixedWidthAutoManualWidget(
        this, !node || node->autoFixedWidths() != int(FixedWidthColumnsMode::Manual));
    addOptionRow(tr("Columns:"), m_fixedWidth);
    connect(m_fixedWidth, &FixedWidthAutoManualWidget::comboChanged, this,
            &InputItemWidget::onFixedWidthAutoManualChanged);
    connect(m_fixedWidth, &FixedWidthAutoManualWidget::manualEditClicked, this,
            &InputItemWidget::onFixedWidthSetManualCols);

    m_encodingCombo = new QComboBox(this);
    setupCombo(m_encodingCombo, "encodingCombo");
    m_encodingCombo->addItem(automaticEncodingText());
    m_encodingCombo->addItems(codecNames());
    {
        // The item keeps its encoding as a name, matched here exactly and with case. A name that
        // is not listed shows as the first entry, automatic; the item's own value stays as it is,
        // because the combo is not connected yet.
        const int index = node ? m_encodingCombo->findText(node->encoding(), Qt::MatchExactly | Qt::MatchCaseSensitive)
                               : -1;
        m_encodingCombo->setCurrentIndex(index < 0 ? 0 : index);
    }
    QString encodingTip = tr("Choose the file encoding.\n'Automatic' makes an intelligent guess.");
    // Without a codec for the locale, the tip just leaves this line out.
    if (QTextCodec *locale = QTextCodec::codecForLocale())
        encodingTip += tr("\nThe encoding for your operating system locale is '%1'.")
                           .arg(QString::fromLatin1(locale->name()));
    m_encodingCombo->setToolTip(encodingTip);
    addOptionRow(tr("Encoding:"), m_encodingCombo);
    connect(m_encodingCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onEncodingChanged);

    m_ignoreRowsSpin = new QSpinBox(this);
    m_ignoreRowsSpin->setObjectName(QStringLiteral("ignoreRowsSpin"));
    // Must come before setValue: a spin box stops at 99 by default, and a stored 250 would be cut
    // down to that.
    m_ignoreRowsSpin->setRange(0, std::numeric_limits<int>::max());
    m_ignoreRowsSpin->setPrefix(tr("First "));
    m_ignoreRowsSpin->setSuffix(tr(" row(s)"));
    m_ignoreRowsSpin->setValue(node ? node->ignoredRows() : 0);
    m_ignoreRowsSpin->setToolTip(tr("Number of rows to ignore before input starts (including empty rows)."));
    m_ignoreRowsSpin->setFocusPolicy(Qt::StrongFocus);
    installWheelFilter(m_ignoreRowsSpin);
    addOptionRow(tr("Ignore:"), m_ignoreRowsSpin);
    connect(m_ignoreRowsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &InputItemWidget::onIgnoreRowsChanged);

    m_hasHeader = new QCheckBox(tr("has header"), this);
    m_hasHeader->setObjectName(QStringLiteral("hasHeaderCheck"));
    m_hasHeader->setChecked(node && node->hasHeader());
    m_hasHeader->setToolTip(tr("Select if the first row of the dataset is a header."));
    addOptionRow(QStringLiteral(" "), m_hasHeader);
    connect(m_hasHeader, &QCheckBox::toggled, this, &InputItemWidget::onToggledHasHeader);

    m_schema = new SchemaWidget(this, node);
    addOptionRow(tr("Use schema:"), m_schema);
    connect(m_schema, &SchemaWidget::changed, this, &InputItemWidget::onSchemaChanged);

    m_formatCombo = new QComboBox(this);
    setupCombo(m_formatCombo, "formatCombo");
    m_formatCombo->addItem(longOrWideName(LongOrWide::Long), int(LongOrWide::Long));
    m_formatCombo->addItem(longOrWideName(LongOrWide::Wide), int(LongOrWide::Wide));
    // The index follows the two addItem calls above: 0 is long and 1 is wide. onShowWideLongTip
    // also counts on there being just these two.
    m_formatCombo->setCurrentIndex(node && longOrWideFromInt(node->longOrWide()) == LongOrWide::Wide ? 1 : 0);
    m_formatCombo->setToolTip(
        tr("Choose whether to input JSON/XML arrays/repeat values as long (extra rows) or wide (extra columns)."));
    addOptionRow(tr("Format:"), m_formatCombo);
    connect(m_formatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputItemWidget::onLongWideChanged);

    m_whitespaceRow = new HLayoutWidget(this);
    m_trim = addCheck(m_whitespaceRow, tr("trim"),
                      tr("Trim whitespace (e.g. Spaces, Tabs and Carriage Returns) at the start and end of each cell "
                         "(including headers)."),
                      node && node->trimWhitespace());
    m_simplify = addCheck(m_whitespaceRow, tr("simplify"),
                          tr("Within each cell convert Tabs and Line Feeds into Spaces and remove Carriage Returns "
                             "(including headers)."),
                          node && node->simplifyWhitespace());
    // Kept together at the left: spread over the row, the second box reads as a separate option.
    m_whitespaceRow->hLayout()->addStretch();
    addOptionRow(tr("Whitespace:"), m_whitespaceRow);
    connect(m_trim, &QCheckBox::toggled, this, &InputItemWidget::onToggledTrimWhitespace);
    connect(m_simplify, &QCheckBox::toggled, this, &InputItemWidget::onToggledSimplifyWhitespace);

    m_ignoreEmptyRow = new HLayoutWidget(this);
    m_ignoreEmptyRows = addCheck(m_ignoreEmptyRow, tr("rows"), tr("Ignore empty rows (rows where all cells are empty)."),
                                 node && node->ignoreEmptyRows());
    m_ignoreEmptyCols =
        addCheck(m_ignoreEmptyRow, tr("columns"), tr("Ignore empty columns (columns where all non-header cells are empty)."),
                 node && node->ignoreEmptyCols());
    m_ignoreEmptyRow->hLayout()->addStretch();
    addOptionRow(tr("Ignore empty:"), m_ignoreEmptyRow);
    connect(m_ignoreEmptyRows, &QCheckBox::toggled, this, &InputItemWidget::onToggledIgnoreEmptyRows);
    connect(m_ignoreEmptyCols, &QCheckBox::toggled, this, &InputItemWidget::onToggledIgnoreEmptyCols);

    m_ignoreHiddenRow = new HLayoutWidget(this);
    m_ignoreHiddenRows = addCheck(m_ignoreHiddenRow, tr("rows"), tr("Ignore rows that are hidden in Excel."),
                                  node && node->ignoreExcelHiddenRows());
    m_ignoreHiddenCols = addCheck(m_ignoreHiddenRow, tr("columns"), tr("Ignore columns that are hidden in Excel."),
                                  node && node->ignoreExcelHiddenCols());
    m_ignoreHiddenRow->hLayout()->addStretch();
    addOptionRow(tr("Ignore hidden:"), m_ignoreHiddenRow);
    connect(m_ignoreHiddenRows, &QCheckBox::toggled, this, &InputItemWidget::onToggledIgnoreHiddenExcelRows);
    connect(m_ignoreHiddenCols, &QCheckBox::toggled, this, &InputItemWidget::onToggledIgnoreHiddenExcelCols);

    if (isFile) {
        m_watch = new QCheckBox(tr("watch file"), this);
        m_watch->setObjectName(QStringLiteral("watchCheck"));
        m_watch->setChecked(node && node->watching());
        addOptionRow(QStringLiteral(" "), m_watch);
        connect(m_watch, &QCheckBox::toggled, this, &InputItemWidget::onToggledWatch);
    }

    m_metaInfo = new MetaInfoWidget(this, node ? node->showMeta() : 0, node ? node->metaText() : QString(),
                                    node ? node->metaColName() : QString(), isFile);
    addOptionRow(tr("Meta info:"), m_metaInfo);
    connect(m_metaInfo, &MetaInfoWidget::changed, this, &InputItemWidget::onMetaInfoChanged);

    if (isFile) {
        m_alias = new DelayedEditLineEdit(this);
        m_alias->setObjectName(QStringLiteral("aliasEdit"));
        m_alias->setText(node ? node->alias() : QString());
        m_alias->setToolTip(tr("Alias for command line arguments and batch processing. See 'batch processing' in help "
                               "for more details."));
        addOptionRow(tr("Alias:"), m_alias);
        connect(m_alias, &DelayedEditLineEdit::delayedEditTextChanged, this, &InputItemWidget::onAliasEdited);
    }
}

// The calls below set the order of the buttons from left to right. The import button is made for
// the clipboard only, the edit and folder buttons for a file; as in createOptionRows, a missing
// item is treated as a file.
void InputItemWidget::createToolRow()
{
    auto *tools = new QHBoxLayout;
    createRunButton(tools);
    if (m_inputNode && m_inputNode->isClipboard()) {
        m_importButton = createToolButton(QStringLiteral("clipboard-arrow-right-circle@2x.png"),
                                          tr("Import from the clipboard.\nDoes not run items downstream."));
        m_importButton->setObjectName(QStringLiteral("importButton"));
        connect(m_importButton, &QToolButton::clicked, this, &InputItemWidget::onClickedImportFromClipboard);
        tools->addWidget(m_importButton);
    }
    createClipboardButton(tools);
    if (!m_inputNode || m_inputNode->isFile()) {
        m_editButton = createToolButton(QStringLiteral("edit@2x.png"),
                                        tr("Open the input file in a local editor.\nChanges made to the file in the "
                                           "editor will cause the input to be updated if 'watch file' is selected."));
        m_editButton->setObjectName(QStringLiteral("editInputButton"));
        connect(m_editButton, &QToolButton::clicked, this, &InputItemWidget::onClickedEditInput);
        tools->addWidget(m_editButton);
        m_folderButton =
            createToolButton(QStringLiteral("folder@2x.png"), tr("Open the folder containing the input file."));
        m_folderButton->setObjectName(QStringLiteral("folderButton"));
        connect(m_folderButton, &QToolButton::clicked, this, &InputItemWidget::onClickedShowOutputFolder);
        tools->addWidget(m_folderButton);
    }
    addDataTools(tools);
}

// Gives one text for each row of the form, top to bottom: the label without its colon, or the text
// of the check box when the label is blank. "Type:" gives "Type", and the row under the delimiter
// gives "ignore repeated delimiters". A row with neither adds an empty text, so positions in the
// list match the form's rows.
QStringList InputItemWidget::shownRowTexts() const
{
    QStringList texts;
    QFormLayout *form = optionsForm();
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
        // A field that spans both columns of the form is asked for under a role of its own.
        if (!fieldItem)
            fieldItem = form->itemAt(row, QFormLayout::SpanningRole);
        auto *label = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
        QString text = label ? label->text().trimmed() : QString();
        if (text.isEmpty() && fieldItem) {
            if (auto *check = qobject_cast<QCheckBox *>(fieldItem->widget()))
                text = check->text();
        }
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        texts.append(text);
    }
    return texts;
}

// ---- option states

void InputItemWidget::updateOptionStates()
{
    // Each option is enabled by what the item says about its present type, so the item must have
    // its new type, path or text before this is called. The states are read later as well:
    // onShowWideLongTip shows nothing while the format combo is disabled.
    InputNode *node = m_inputNode;
    if (!node)
        return;
    m_hasHeader->setEnabled(node->supportsHeader());
    m_fixedWidth->setEnabled(node->isFixedWidth());
    const bool delimited = node->isDelimitedText();
    m_delim->setEnabled(delimited);
    m_ignoreRepeatedDelim->setEnabled(delimited);
    m_quotingCombo->setEnabled(delimited);
    m_encodingCombo->setEnabled(node->usesEncoding());
    m_ignoreRowsSpin->setEnabled(node->hasIgnoredRowsOption());
    m_formatCombo->setEnabled(node->isJsonOrXml());
    m_ignoreHiddenRow->setEnabled(node->isExcel());
    // Kept last, so that the rows are laid out after all the states have been set.
    layoutOptions(true);
}

// Moves the combo without running onFileTypeChanged. offerFileType depends on this: it sets the
// type on the item itself, and the handler would open a second undo scope and announce the change
// before the caller has finished with the path or the text.
void InputItemWidget::selectFileType(int type)
{
    const QSignalBlocker blocker(m_typeCombo);
    selectComboData(m_typeCombo, type);
}

// Stores a value as the starting one for later inputs, filed by the item's medium, file type and
// suffix as well as by the key. A delimiter chosen for one type therefore does not turn up in
// another. The ignored rows, header, schema and fixed widths do not pass through here and stay
// with their own input.
void InputItemWidget::saveDefault(const QString &key, const QVariant &value)
{
    if (!m_inputNode)
        return;
    Settings::current()->setInputOptionDefault(mediumFromInt(m_inputNode->medium()),
                                               fileTypeFromInt(m_inputNode->fileType()), m_inputNode->fileSuffix(), key,
                                               value);
}

// Asks before switching to a type guessed from a path or from clipboard text, and asks nothing
// when the item already has it. A yes changes the combo and the item only: updating the rows and
// announcing the change are left to the two callers, which do both once they have set the path or
// the text.
void InputItemWidget::offerFileType(int type)
{
    if (!m_inputNode || type == m_inputNode->fileType())
        return;
    const QString question = tr("Change file type to '%1'?").arg(fileTypeName(fileTypeFromInt(type)));
    if (showInformationBox(this, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    selectFileType(type);
    m_inputNode->setFileType(type);
}

// ---- option slots

void InputItemWidget::onPathChanged()
{
    // Works in a fixed order: offer a type, give the item its path, sheet and watch state, update
    // the caption and rows, mark the item as needing an update, then run it or just redraw it. It
    // does not go through optionsChanged as most option handlers do.
    if (!m_inputNode || !m_browse)
        return;
    stopDelay();
    // One scope spans both the change of type and the change of path, so that they belong to the
    // same undo step.
    UndoScope scope(changeText(m_browse));
    const QString path = m_browse->path(false);
    const QString sheet = m_browse->sheetName();
    // A type is offered, and the folder remembered, only for a file that exists. A path that is
    // empty or leads nowhere is still passed to the item below, but raises no question.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        setLastDataDir(path);
        const FileType type =
            Settings::current()->inputFormatForExtension(this, path, FileType::DelimitedText, false);
        offerFileType(int(type));
        // The question ran an event loop: the item may have gone meanwhile.
        if (!m_inputNode)
            return;
    }
    m_inputNode->setPathAndSheet(path, sheet);
    m_inputNode->setWatching(m_watch && m_watch->isChecked());
    updateCaption();
    updateOptionStates();
    m_inputNode->setStatus(NodeStatus::NeedsUpdating, true);
    emit nodeStatusChanged();
    // With auto run on, the new file is read at once. With it off, the item stays marked as
    // needing an update and only its drawing and this panel are refreshed. The pointer is tested
    // again because listeners have just run on nodeStatusChanged.
    if (isAutoRunOn()) {
        onProcessChanges();
    } else {
        if (m_inputNode)
            m_inputNode->update();
        refresh();
    }
    emit changeNeedsSave();
}

// Shows the pattern of the handlers below: return without an item, open an undo scope named after
// the widget, set the item, save a default where there is one, and announce last. Here the rows
// are updated before the announcement, since the type decides which of them apply. No default is
// saved, as the defaults are themselves filed by type.
void InputItemWidget::onFileTypeChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_typeCombo));
    m_inputNode->setFileType(m_typeCombo->currentData().toInt());
    updateOptionStates();
    optionsChanged();
}

void InputItemWidget::onDelimiterChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_delim));
    m_inputNode->setDelimiter(int(m_delim->delimiter()));
    m_inputNode->setCustomDelimiterChar(m_delim->customDelimiterChar());
    // The defaults are read back from the item after both setters, so what is saved is what the
    // item now holds.
    saveDefault(QStringLiteral("delimiter"), m_inputNode->delimiter());
    const QChar custom = m_inputNode->customDelimiterChar();
    // A string made from a null QChar would hold one null character and not be empty, so having no
    // custom delimiter is turned into an empty string by hand.
    saveDefault(QStringLiteral("custom_delimiter"), custom.isNull() ? QString() : QString(custom));
    optionsChanged();
}

void InputItemWidget::onToggledIgnoreRepeatedDelim()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_ignoreRepeatedDelim));
    m_inputNode->setIgnoreRepeatedDelim(m_ignoreRepeatedDelim->isChecked());
    saveDefault(QStringLiteral("ignore_repeated_delim"), m_ignoreRepeatedDelim->isChecked());
    optionsChanged();
}

void InputItemWidget::onQuotingChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_quotingCombo));
    m_inputNode->setQuoting(m_quotingCombo->currentData().toInt());
    saveDefault(QStringLiteral("quoting"), m_inputNode->quoting());
    optionsChanged();
}

// Lets the user edit the widths over the input's sample lines. True means that the dialog was
// accepted with a different list, which the item now has. False covers a canceled dialog, an
// unchanged list and an item that went away meanwhile. The undo scope and the announcement are the
// callers' part.
bool InputItemWidget::editFixedWidths()
{
    if (!m_inputNode)
        return false;
    QList<int> widths;
    {
        // The block ends the dialog, and with it saves its geometry, before the item is changed;
        // the widths are copied out first.
        FixedWidthManualDialog dialog(this, m_inputNode->fixedWidths(), m_inputNode->sampleLines());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        widths = dialog.widths();
    }
    // exec ran an event loop, so the pointer is tested anew before it is used.
    if (!m_inputNode || widths == m_inputNode->fixedWidths())
        return false;
    m_inputNode->setFixedWidths(widths);
    return true;
}

// Choosing manual opens the widths straight away. The result of the dialog is not looked at,
// because the change of mode has to be announced in any case: after Cancel the mode stays manual,
// with the widths the item had before.
void InputItemWidget::onFixedWidthAutoManualChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(tr("fixed widths"));
    m_inputNode->setAutoFixedWidths(m_fixedWidth->mode());
    if (!m_fixedWidth->isAutomatic())
        editFixedWidths();
    optionsChanged();
}

// Here the mode does not change, so a canceled dialog or the same widths announce nothing and
// cause no new run.
void InputItemWidget::onFixedWidthSetManualCols()
{
    if (!m_inputNode)
        return;
    UndoScope scope(tr("manual fixed widths"));
    if (editFixedWidths())
        optionsChanged();
}

void InputItemWidget::onEncodingChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_encodingCombo));
    // The text goes in as shown, with the automatic entry as its own name. createOptionRows finds
    // the entry again by that same text.
    m_inputNode->setEncoding(m_encodingCombo->currentText());
    saveDefault(QStringLiteral("encoding"), m_inputNode->encoding());
    optionsChanged();
}

// A spin box reports each step of typing, not just the finished number: typing 12 over the old
// value calls this with 1 and then with 12, and each call sets the item and announces.
void InputItemWidget::onIgnoreRowsChanged(int value)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_ignoreRowsSpin));
    m_inputNode->setIgnoredRows(value);
    optionsChanged();
}

void InputItemWidget::onToggledHasHeader(bool hasHeader)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_hasHeader));
    m_inputNode->setHeader(hasHeader);
    optionsChanged();
}

// The whole schema is taken from the widget each time, whichever part of it was changed. It
// belongs to this input, so no default is saved.
void InputItemWidget::onSchemaChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_schema));
    m_inputNode->setSchema(m_schema->schema());
    optionsChanged();
}

void InputItemWidget::onLongWideChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_formatCombo));
    m_inputNode->setLongOrWide(m_formatCombo->currentData().toInt());
    saveDefault(QStringLiteral("long_or_wide"), m_inputNode->longOrWide());
    optionsChanged();
    // Whoever has used the option needs no hint about it. The key must stay the same as in
    // onShowWideLongTip, or the tip would still appear.
    markBalloonTipShown(QStringLiteral("tip_long_or_wide"));
}

void InputItemWidget::onToggledTrimWhitespace(bool trim)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_trim));
    m_inputNode->setTrimWhitespace(trim);
    saveDefault(QStringLiteral("trim_whitespace"), trim);
    optionsChanged();
}

void InputItemWidget::onToggledSimplifyWhitespace(bool simplify)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_simplify));
    m_inputNode->setSimplifyWhitespace(simplify);
    saveDefault(QStringLiteral("simplify_whitespace"), simplify);
    optionsChanged();
}

void InputItemWidget::onToggledIgnoreEmptyRows(bool ignore)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_ignoreEmptyRows));
    m_inputNode->setIgnoreEmptyRows(ignore);
    saveDefault(QStringLiteral("ignore_empty_rows"), ignore);
    optionsChanged();
}

void InputItemWidget::onToggledIgnoreEmptyCols(bool ignore)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_ignoreEmptyCols));
    m_inputNode->setIgnoreEmptyCols(ignore);
    optionsChanged();
}

void InputItemWidget::onToggledIgnoreHiddenExcelRows(bool ignore)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_ignoreHiddenRows));
    m_inputNode->setIgnoreExcelHiddenRows(ignore);
    saveDefault(QStringLiteral("ignore_hidden_excel_rows"), ignore);
    optionsChanged();
}

void InputItemWidget::onToggledIgnoreHiddenExcelCols(bool ignore)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_ignoreHiddenCols));
    m_inputNode->setIgnoreExcelHiddenCols(ignore);
    optionsChanged();
}

// Watching decides when the file is read again, not what is read from it. So no option change is
// announced and nothing runs; the document just needs saving.
void InputItemWidget::onToggledWatch(bool watch)
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_watch));
    m_inputNode->setWatching(watch);
    emit changeNeedsSave();
}

// Placement, text and column name arrive in one signal and are set in one call, so that they
// change together. The three defaults are then read back from the item.
void InputItemWidget::onMetaInfoChanged()
{
    if (!m_inputNode)
        return;
    UndoScope scope(changeText(m_metaInfo));
    m_inputNode->setMetaInfo(m_metaInfo->placement(), m_metaInfo->text(), m_metaInfo->columnName());
    saveDefault(QStringLiteral("show_meta_info"), m_inputNode->showMeta());
    saveDefault(QStringLiteral("meta_info_text"), m_inputNode->metaText());
    saveDefault(QStringLiteral("meta_info_col_name"), m_inputNode->metaColName());
    optionsChanged();
}

// The alias is a name for the command line and for batch processing and does not alter the data,
// so as with watching there is nothing to announce or run.
void InputItemWidget::onAliasEdited()
{
    if (!m_inputNode || !m_alias)
        return;
    UndoScope scope(changeText(m_alias));
    m_inputNode->setAlias(m_alias->text());
    emit changeNeedsSave();
}

// Takes the clipboard's text, offers a type guessed from it, stores it in the item and runs.
// Without any text it returns before the item is changed, so an earlier import stays in place.
void InputItemWidget::onClickedImportFromClipboard()
{
    if (!m_inputNode)
        return;
    UndoScope scope(tr("import from clipboard"));
    const QString text = clipboardCsvText(QApplication::clipboard()->mimeData());
    if (text.isEmpty())
        return;
    // The text was fetched before this question is asked, so what is stored is the text the type
    // was guessed from, even if the clipboard changes while the box is open.
    offerFileType(int(guessInputType(text)));
    if (!m_inputNode)
        return;
    m_inputNode->setClipboardText(text);
    // The type may have just changed through the offer above, and selectFileType keeps the combo
    // from reporting it, so the rows are updated here.
    updateOptionStates();
    optionsChanged();
    runPendingNow();
}

void InputItemWidget::onClickedEditInput()
{
    if (m_inputNode)
        openWrittenFile(this, m_inputNode->displayPath(false));
}

void InputItemWidget::onClickedShowOutputFolder()
{
    if (m_inputNode)
        openWrittenFolder(this, m_inputNode->displayPath(false));
}

// ---- processing

void InputItemWidget::afterRun()
{
    restoreRememberedFocus();
}

// Runs the item even when no option has changed, because the file may have new contents under the
// same path; marking it as needing an update is what forces this. A clipboard input works on the
// text it already has.
void InputItemWidget::onProcessSelected()
{
    if (!m_inputNode)
        return;
    // Takes up what the path field holds now, in case it has not been reported through
    // onPathChanged.
    if (m_inputNode->isFile() && m_browse)
        m_inputNode->setPathAndSheet(m_browse->path(false), m_browse->sheetName());
    m_inputNode->setStatus(NodeStatus::NeedsUpdating, true);
    onProcessChanges();
}

// With auto run on, the import button is hidden and this button does the import for a clipboard
// input. With it off the two are separate steps: the import button fetches the text, and this one
// processes what was fetched before. The tips in updateRunButton say the same and must be changed
// along with this.
void InputItemWidget::onClickedRunButton()
{
    if (m_inputNode && m_inputNode->isClipboard() && isAutoRunOn())
        onClickedImportFromClipboard();
    else
        onProcessSelected();
}

// The common last step of the handlers for options that affect the data. It is called after the
// item has its new value and the default is saved, so whatever follows the announcement finds both
// in place. The path, watch and alias handlers do not use it.
void InputItemWidget::optionsChanged()
{
    if (m_inputNode)
        m_inputNode->announceOptionChange(true);
}

// After the base class has done its part, the header box is set again from the item, which holds
// the real value.
void InputItemWidget::refresh()
{
    ItemWidget::refresh();
    if (m_inputNode && m_hasHeader) {
        // Without this, setting the box would run onToggledHasHeader, which opens an undo scope
        // and announces a change the user did not make.
        const QSignalBlocker blocker(m_hasHeader);
        m_hasHeader->setChecked(m_inputNode->hasHeader());
    }
}

// Changes of other items are passed over. The test of node comes first so that a null argument
// does not match a null m_inputNode.
void InputItemWidget::nodeChanged(Node *node)
{
    if (node && node == m_inputNode.data())
        refresh();
}

// Sets what depends on auto run, so it has to be called again when that setting changes. The
// buttons and the watch box are tested one by one, as not every input has them all.
void InputItemWidget::updateRunButton()
{
    const bool autoRun = isAutoRunOn();
    const bool clipboard = m_inputNode && m_inputNode->isClipboard();
    if (m_runButton) {
        if (clipboard)
            m_runButton->setToolTip(autoRun ? tr("Import from clipboard.")
                                            : tr("Process data previously imported from the clipboard.") +
                                                  tr("\nDoes not run items downstream.") +
                                                  tr("\nPress the 'Import from clipboard' button to re-import from the "
                                                     "clipboard."));
        else
            m_runButton->setToolTip(tr("Read from file.") + (autoRun ? QString() : tr("\nDoes not run items downstream.")));
    }
    if (m_watch)
        m_watch->setToolTip(autoRun ? tr("Check to automatically re-input the file every time it changes.")
                                    : tr("Check to automatically set the input to status 'needs update' every time the "
                                         "file changes."));
    // While auto run is on, the run button does the importing, and a second button for it would be
    // of no use.
    if (m_importButton)
        m_importButton->setVisible(!autoRun);
}

// These buttons act on the shown data, so they need a table view and a processed item with at
// least one column; a dataset with columns but no rows is enough. The pointer tests come first
// because the later ones go through the item. The row values and column frequency buttons have
// conditions of their own, checked by the two slots at the end.
void InputItemWidget::updateDataButtons()
{
    const bool enabled =
        m_dataTableView && m_inputNode && m_inputNode->isProcessed() && !m_inputNode->dataset().hasNoColumns();
    for (QToolButton *button : {m_clipboardButton, m_showWhitespaceButton, m_filterButton}) {
        if (button)
            button->setEnabled(enabled);
    }
    onUpdateRowValuesButtonStatus();
    onUpdateColFrequencyButtonStatus();
}

// The tip waits for the next turn of the event loop, when showing is over and the combo has its
// place on the screen to point at. With the panel as the timer's context, the call is dropped if
// the panel is destroyed first.
void InputItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    QTimer::singleShot(0, this, &InputItemWidget::onShowWideLongTip);
}

// The combo is enabled only for JSON and XML, so for other types there is no tip. It suggests the
// format that is not chosen: with index 0, long, it names the entry at 1, wide.
void InputItemWidget::onShowWideLongTip()
{
    if (!m_formatCombo || !m_formatCombo->isEnabled())
        return;
    const QString suggestion = m_formatCombo->itemText(m_formatCombo->currentIndex() == 0 ? 1 : 0);
    showBalloonTipOnce(m_formatCombo, nullptr, QStringLiteral("tip_long_or_wide"), tr("Long or wide"),
                       tr("Try flattening the data as '%1'.").arg(suggestion), QString(), 20000, true, true, false);
}
