// TransformItemWidget: the panel of a transform: an editor per option, their enabled states and
// refills after a run, the export and explore buttons (keys, duplicates), and the rows that
// highlight changes against the input and verification fails in the data view.
#include "panels/TransformItemWidget.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/TransformNode.h"
#include "panels/DataTableView.h"
#include "panels/PanelDialogs.h"
#include "panels/ParameterWidgetFactory.h"
#include "panels/editors/ParameterWidget.h"
#include "panels/editors/ScriptParameterWidget.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/ExploredOptions.h"
#include "transform/Transform.h"
#include "widgets/BalloonTip.h"
#include "widgets/ColorButton.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

bool isAutoRunOn()
{
    return AppContext::current()->isAutoRunOn();
}

void setNodeAndDownstreamNeedsUpdating(Node *node)
{
    node->setStatus(NodeStatus::NeedsUpdating, true);
}

} // namespace

// Builds the panel from top to bottom: messages and status, the tool buttons, the option editors,
// then the data table with its optional colour rows. updateRunButton() runs while there are no
// editors yet, so its pass over the script editors finds nothing; createParameterWidgets() repeats
// that pass once they exist.
TransformItemWidget::TransformItemWidget(QWidget *parent, TransformNode *node)
    : ItemWidget(parent, node), m_transformNode(node)
{
    createMessageTabs();
    createStatusRow(m_dataLayout);

    auto *tools = new QHBoxLayout;
    createRunButton(tools);
    m_exportButton = createToolButton(QStringLiteral("document-corner-arrow-right-circle@2x.png"),
                                      tr("Export the dataset to a file.\nNot affected by filtering of the data table."));
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(m_exportButton, &QToolButton::clicked, this, &TransformItemWidget::onClickedExport);
    tools->addWidget(m_exportButton);
    createClipboardButton(tools);
    m_editButton = createToolButton(
        QStringLiteral("edit@2x.png"),
        tr("Open the whole dataset as a temporary .csv file in a local editor.\nChanges made in the editor will not "
           "change the dataset in %1.\nNot affected by filtering of the data table.")
            .arg(QStringLiteral("Mirovane")));
    m_editButton->setObjectName(QStringLiteral("editButton"));
    connect(m_editButton, &QToolButton::clicked, this, &ItemWidget::onClickedEditTemp);
    tools->addWidget(m_editButton);
    addDataTools(tools);
    updateRunButton();

    createParameterWidgets();
    createDataTableView(node);
    // Both optional rows read their starting colours straight from m_dataTableView without a null
    // check, so they must come after createDataTableView(). The two tests are independent: a node
    // that passes both gets both rows.
    if (node && node->changesValuesInPlace())
        createCompareChangesRow();
    if (node && node->keepsVerifyResults())
        createVerifyColorsRow();
    updateTheme();
}

// Adds an option row with an empty label and a button centred by a stretch on each side. The
// caller gets the button to name and connect; the row widget that holds it is a child of the
// panel.
QPushButton *TransformItemWidget::createExploreRow(const QString &text, const QString &toolTip)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(text, row);
    button->setToolTip(toolTip);
    layout->addStretch();
    layout->addWidget(button);
    layout->addStretch();
    addOptionRow(QString(), row);
    return button;
}

// Creates one editor per parameter, in the transform's order, and records them in m_editors, the
// list that later state updates, refills and lookups walk. A node without a transform gets no
// option rows at all.
void TransformItemWidget::createParameterWidgets()
{
    if (!m_transformNode || !m_transformNode->transform())
        return;
    // Both guards are locals that last until the method returns, so they cover the whole build,
    // including the decimal warning below.
    WaitCursor wait;
    UpdateBlocker blocker(this);
    Transform *transform = m_transformNode->transform();

    // The two explore buttons exclude each other and keys win: a transform with key columns gets
    // no duplicates button, even if it could explore duplicates too. The member for the absent
    // button is not set here, which is why the tip slots test it.
    if (transform->hasKeyColumns()) {
        m_exploreKeysButton =
            createExploreRow(tr("Explore Keys..."), tr("Click to compare keys between the 2 input datasets."));
        m_exploreKeysButton->setObjectName(QStringLiteral("exploreKeysButton"));
        connect(m_exploreKeysButton, &QPushButton::clicked, this, &TransformItemWidget::onExploreKeys);
        // Passing the panel as the context object makes Qt drop the call if the panel is destroyed
        // before the second is up.
        QTimer::singleShot(1000, this, &TransformItemWidget::onShowExploreKeysTip);
    } else if (transform->canExploreDuplicates()) {
        m_exploreDuplicatesButton = createExploreRow(
            tr("Explore Duplicates..."),
            tr("Click to explorer duplicates in the dataset.\nMay be slow for large datasets, especially for fuzzy "
               "match."));
        m_exploreDuplicatesButton->setObjectName(QStringLiteral("exploreDuplicatesButton"));
        connect(m_exploreDuplicatesButton, &QPushButton::clicked, this, &TransformItemWidget::onExploreDuplicates);
        QTimer::singleShot(1000, this, &TransformItemWidget::onShowDuplicatesKeyTip);
    }

    // The hooks let an editor reach the panel without knowing its class. They capture the panel
    // itself, so they must not be called after it is gone; the editors are created with the panel
    // as parent.
    ParameterWidgetHooks hooks;
    hooks.processNow = [this](ParameterWidget *) { onProcessNow(); };
    hooks.interaction = [this](ParameterWidget *) { onParameterInteraction(); };

    const QList<Parameter *> parameters = transform->parameters();
    for (Parameter *parameter : parameters) {
        QWidget *editor = createParameterWidget(this, parameter, hooks);
        // A parameter without an editor is skipped, so an index in m_editors is not an index in
        // the transform's parameter list.
        if (!editor)
            continue;
        // The order of the tests matters. The flag comes last, so it is touched only when the
        // parameter reads dot decimals and the locale uses another separator; otherwise the
        // warning would be used up without being shown.
        if (parameter->readsDotDecimals() && decimalPoint() != QLatin1Char('.') &&
            !Settings::current()->testAndSetFlag(QStringLiteral("warn_javascript_decimal"))) {
            // Qt keeps override cursors on a stack. The arrow covers the wait cursor while the
            // message box is open, and the matching restore brings back the one beneath, so the
            // two calls must stay paired.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            showWarningBox(this, tr("Note that the Javascript language expects '.' (Dot) as a decimal separator, "
                                    "regardless of your locale."));
            QApplication::restoreOverrideCursor();
        }
        addOptionRow(parameter->rowLabel(), editor);
        m_editors.append(editor);
    }
    // These passes need the complete m_editors list, so they follow the loop. The layout comes
    // last because it may hide disabled options, and the enabled states have to be set by then.
    updateScriptButtons();
    updateParameterStates();
    layoutOptions(transform->hideDisabledOptions());
}

// Finds the first editor whose parameter has this key. Editors are stored as plain widgets, so
// each is cast to ParameterWidget, and those that are not one are passed over. Returns null when
// no editor matches, which callers must expect.
ParameterWidget *TransformItemWidget::parameterWidget(const QString &key) const
{
    for (QWidget *editor : m_editors) {
        auto *parameterWidget = dynamic_cast<ParameterWidget *>(editor);
        if (parameterWidget && parameterWidget->parameterKey() == key)
            return parameterWidget;
    }
    return nullptr;
}

// Asks the transform which options apply now and passes the answer to the editors. Tool tips are
// read again on the same pass, so they follow the parameter's current state too.
void TransformItemWidget::updateParameterStates()
{
    if (!m_transformNode || !m_transformNode->transform())
        return;
    const QList<EnabledOption> states = m_transformNode->transform()->parameterEnabledStates();
    for (QWidget *editor : qAsConst(m_editors)) {
        auto *parameterWidget = dynamic_cast<ParameterWidget *>(editor);
        if (!parameterWidget)
            continue;
        // An option is enabled unless the transform says otherwise. If the states hold only
        // "width" with 0, the "width" editor is disabled and the others are enabled, including one
        // that an earlier pass had disabled. With a repeated key the first entry decides.
        bool enabled = true;
        for (const EnabledOption &state : states) {
            if (state.key == parameterWidget->parameterKey()) {
                enabled = state.enabled != 0;
                break;
            }
        }
        editor->setEnabled(enabled);
        editor->setToolTip(parameterWidget->parameterToolTip());
    }
}

// Script editors show their evaluate button only while auto run is on, the reverse of the Run
// button in updateRunButton().
void TransformItemWidget::updateScriptButtons()
{
    for (QWidget *editor : qAsConst(m_editors)) {
        if (auto *script = qobject_cast<ScriptParameterWidget *>(editor))
            script->setEvalButtonVisible(isAutoRunOn());
    }
}

// ---- changes and processing

void TransformItemWidget::showOptionChange()
{
    if (!m_transformNode)
        return;
    // The new value may enable or disable other options, so states are updated before the base
    // class reacts. Rows are laid out again only when disabled options are hidden, since otherwise
    // no row appears or disappears.
    updateParameterStates();
    ItemWidget::showOptionChange();
    if (m_transformNode->transform()->hideDisabledOptions())
        layoutOptions(true);
}

// Reached through the processNow hook. With auto run off it does nothing, so an editor asking for
// immediate processing cannot start a run the user has not requested.
void TransformItemWidget::onProcessNow()
{
    if (isAutoRunOn())
        runPendingNow();
}

void TransformItemWidget::onParameterInteraction()
{
    userStillAtWork();
}

QList<QString> TransformItemWidget::columnSourceStates() const
{
    QList<QString> states;
    states.reserve(m_editors.size());
    for (QWidget *editor : m_editors) {
        auto *parameterWidget = dynamic_cast<ParameterWidget *>(editor);
        const DataNode *source = parameterWidget && parameterWidget->parameter()
                                     ? parameterWidget->parameter()->columnSource()
                                     : nullptr;
        // An editor without a column source still gets an entry, which keeps the list in step with
        // m_editors. The entry is empty both before and after a run, so such an editor is not
        // refilled unless it gains a source.
        if (!source) {
            states.append(QString());
            continue;
        }
        states.append(QString::number(int(source->status())) + QLatin1Char('\n') +
                      source->dataset().columnNames().join(QLatin1Char('\n')));
    }
    return states;
}

// Refreshes only the editors whose column source differs from the earlier snapshot; the rest keep
// their contents and cursor position. Entries are matched by index, so both snapshots must follow
// the order of m_editors. An empty snapshot refills nothing.
void TransformItemWidget::refillEditors(const QList<QString> &sourcesBefore)
{
    const QList<QString> sourcesAfter = columnSourceStates();
    QWidget *focus = QApplication::focusWidget();
    for (int i = 0; i < m_editors.size() && i < sourcesBefore.size(); ++i) {
        if (sourcesAfter.value(i) == sourcesBefore.at(i))
            continue;
        QWidget *editor = m_editors.at(i);
        // The editor the user is working in is left alone, because refilling could replace
        // half-typed input. The focus is often on a child, such as a line edit inside a composite
        // editor, hence the ancestor test.
        if (focus && (focus == editor || editor->isAncestorOf(focus)))
            continue;
        if (auto *parameterWidget = dynamic_cast<ParameterWidget *>(editor))
            parameterWidget->updateFromParameter();
    }
}

// Takes the snapshot that afterRun() compares with. It has to be taken before the run, while the
// sources still show their old status and columns.
void TransformItemWidget::beforeRun()
{
    m_sourcesBeforeRun = columnSourceStates();
}

void TransformItemWidget::afterRun()
{
    for (QWidget *editor : qAsConst(m_editors)) {
        if (auto *script = qobject_cast<ScriptParameterWidget *>(editor))
            script->setPending(false);
    }
    // The exchange empties the member as it hands over the snapshot, so a second afterRun()
    // without a beforeRun() in between compares with nothing and refills nothing.
    refillEditors(std::exchange(m_sourcesBeforeRun, {}));
    restoreRememberedFocus();
    if (m_dataTableView)
        showBalloonTipOnce(m_dataTableView, nullptr, QStringLiteral("tip_data_transform"), tr("Transform results"),
                           tr("Transforms are carried out automatically with 'Run>Auto Run' selected.\nThe results "
                              "are shown here."),
                           QString(), 20000, true, true, false);
}

// Forces a run of this node even when its results are current: the status is first set to
// NeedsUpdating, so there is something to process. The panel is refreshed and the signal sent
// before processing starts, so listeners learn of the changed status first.
void TransformItemWidget::onProcessSelected()
{
    if (m_transformNode)
        setNodeAndDownstreamNeedsUpdating(m_transformNode);
    refresh();
    emit nodeStatusChanged();
    onProcessChanges();
}

// The table tools need a table view and a processed node whose dataset has at least one column. A
// dataset with columns but no rows still enables them, so a header alone can be exported.
void TransformItemWidget::updateDataButtons()
{
    const bool enabled = m_dataTableView && m_transformNode && m_transformNode->isProcessed() &&
                         !m_transformNode->dataset().hasNoColumns();
    // Not every panel need have all of these buttons, so null entries are skipped.
    for (QToolButton *button : {m_exportButton, m_clipboardButton, m_editButton, m_showWhitespaceButton, m_filterButton}) {
        if (button)
            button->setEnabled(enabled);
    }
    onUpdateRowValuesButtonStatus();
    onUpdateColFrequencyButtonStatus();
}

// The Run button is shown only while auto run is off, when changes wait for the user. Call this
// whenever the auto run setting changes, because it brings the script editors' buttons into line
// as well.
void TransformItemWidget::updateRunButton()
{
    if (m_runButton) {
        m_runButton->setToolTip(isAutoRunOn() ? tr("Transform data.") : tr("Transform this data."));
        m_runButton->setVisible(!isAutoRunOn());
    }
    updateScriptButtons();
}

// Offers a first-use hint when the panel appears. A transform without parameters gets none, as
// there would be no option to point at.
void TransformItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    if (!m_transformNode || m_transformNode->transform()->parameters().isEmpty())
        return;
    QWidget *first = nullptr;
    for (QWidget *editor : qAsConst(m_editors)) {
        // Picks the first editor that is both enabled and visible, so the balloon does not point
        // at a greyed-out or hidden option. If there is none, neither tip is tried.
        if (editor->isEnabled() && editor->isVisible()) {
            first = editor;
            break;
        }
    }
    if (!m_helpButton || !first)
        return;
    // The help tip is tried only when the options tip reports that it was not shown, so one show
    // event does not open both balloons on top of each other.
    if (!showBalloonTipOnce(first, nullptr, QStringLiteral("tip_edit_transform"), tr("Transform options"),
                            tr("Change the transform options."), QString(), 20000, true, false, false))
        showBalloonTipOnce(m_helpButton, nullptr, QStringLiteral("tip_help_transform"), tr("Transform help"),
                           tr("Click for help documentation on this transform."), QString(), 20000, true, false,
                           false);
}

// Runs a second after the panel was built, by which time the button may have been disabled, so its
// state is checked now and not when the timer is set.
void TransformItemWidget::onShowExploreKeysTip()
{
    if (m_exploreKeysButton && m_exploreKeysButton->isEnabled())
        showBalloonTipOnce(m_exploreKeysButton, nullptr, QStringLiteral("tip_explore_keys"), tr("Explore Keys"),
                           tr("Click to explore keys in the two datasets."), QString(), 20000, true, false, false);
}

void TransformItemWidget::onShowDuplicatesKeyTip()
{
    if (m_exploreDuplicatesButton && m_exploreDuplicatesButton->isEnabled())
        showBalloonTipOnce(m_exploreDuplicatesButton, nullptr, QStringLiteral("tip_explore_duplicates"),
                           tr("Explore Duplicates"), tr("Click to explore duplicate rows in the dataset."), QString(),
                           20000, true, false, false);
}

// ---- export

void TransformItemWidget::onClickedExport()
{
    if (!m_transformNode)
        return;
    Settings *settings = Settings::current();
    const QString extension = settings->defaultExportExtension();
    // The folder and the file name are joined without a separator, so lastOutputDir() has to end
    // in one. With the extension csv the proposed name is export.csv; with no extension it is just
    // export, without a trailing dot.
    QString proposed = lastOutputDir() + QStringLiteral("export");
    if (!extension.isEmpty())
        proposed += QLatin1Char('.') + extension;
    const QString filters = settings->outputFileDialogFilter();
    // Preselects the filter that fits the proposed name, so that the dialog opens on the type used
    // last time.
    QString selectedFilter = fileDialogFilterFor(proposed, filters);
    const QString path = askSaveFileName(this, tr("Output"), proposed, filters, &selectedFilter);
    // An empty path means the dialog was cancelled, and neither the folder nor the extension is
    // remembered.
    if (path.isEmpty())
        return;
    // Both settings are stored before the export starts, so they hold for the next dialog even if
    // writing the file does not succeed.
    setLastOutputDir(path);
    settings->setDefaultExportExtension(fileSuffixLower(path));
    exportTable(this, m_transformNode, path);
}

// ---- explore

void TransformItemWidget::onExploreKeys()
{
    if (!m_transformNode)
        return;
    // The order of the inputs matters: the first belongs to the top key and the second to the
    // bottom key.
    const QList<Node *> inputs = inputsOf(m_transformNode);
    if (inputs.size() != 2) {
        showWarningBox(this, tr("2 inputs are required to explore keys."));
        return;
    }
    Transform *transform = m_transformNode->transform();
    // The transform offers its key options through a separate interface that names the parameters
    // to use. One that does not implement it, or that lacks a named parameter, ends the action
    // without a message.
    const auto *keys = dynamic_cast<const ExploreKeysOptions *>(transform);
    if (!keys)
        return;
    Parameter *top = transform->parameter(keys->topKeyParameterName());
    Parameter *bottom = transform->parameter(keys->bottomKeyParameterName());
    Parameter *caseSensitive = transform->parameter(keys->caseSensitiveParameterName());
    if (!top || !bottom || !caseSensitive)
        return;
    // An option names its column by number from 1 (0 for none); the choice counts columns from 0.
    PanelDialogs::KeysChoice choice;
    // Column 3 in the option becomes 2 in the choice, and 0 for none becomes -1. Adding 1 on the
    // way back restores both, so "none" survives the round trip.
    choice.topColumn = top->columnNumber() - 1;
    choice.bottomColumn = bottom->columnNumber() - 1;
    choice.caseSensitive = caseSensitive->boolValue();
    // The copy is taken once the choice is filled in, so after the dialog only real differences
    // are written. Accepting without edits leaves the options untouched and causes no needless
    // change.
    const PanelDialogs::KeysChoice start = choice;
    if (!PanelDialogs::current()->exploreKeys(this, inputs.at(0), inputs.at(1), &choice))
        return;
    if (choice.topColumn != start.topColumn)
        setOptionValue(top, top->columnVariantForNumber(choice.topColumn + 1));
    if (choice.bottomColumn != start.bottomColumn)
        setOptionValue(bottom, bottom->columnVariantForNumber(choice.bottomColumn + 1));
    if (choice.caseSensitive != start.caseSensitive)
        setOptionValue(caseSensitive, choice.caseSensitive);
}

void TransformItemWidget::onExploreDuplicates()
{
    if (!m_transformNode)
        return;
    const QList<Node *> inputs = inputsOf(m_transformNode);
    if (inputs.size() != 1) {
        showWarningBox(this, tr("An input is required to explore duplicates."));
        return;
    }
    // Columns are checked before rows so that each case gets its own message; a dataset without
    // columns would otherwise be reported as having no rows.
    const Dataset &dataset = inputs.first()->dataset();
    if (dataset.hasNoColumns()) {
        showWarningBox(this, tr("Input dataset is empty."));
        return;
    }
    if (dataset.rowCount() == 0) {
        showWarningBox(this, tr("Input dataset has no rows."));
        return;
    }
    Transform *transform = m_transformNode->transform();
    const auto *rules = dynamic_cast<const ExploreDuplicatesOptions *>(transform);
    if (!rules)
        return;
    Parameter *columns = transform->parameter(rules->duplicateColumnsParameterName());
    Parameter *matchType = transform->parameter(rules->matchTypeParameterName());
    Parameter *fuzziness = transform->parameter(rules->fuzzinessParameterName());
    Parameter *caseSensitive = transform->parameter(rules->caseSensitiveParameterName());
    Parameter *ignoreSpaces = transform->parameter(rules->ignoreSpacesParameterName());
    Parameter *ignorePunctuation = transform->parameter(rules->ignorePunctuationParameterName());
    if (!columns || !matchType || !fuzziness || !caseSensitive || !ignoreSpaces || !ignorePunctuation)
        return;
    // Columns by number from 1 in the option, from 0 in the choice; the match type is the option's
    // text, the choice its place in the option's list.
    const QStringList matchTypes = matchType->options().toStringList();
    PanelDialogs::DuplicatesChoice choice;
    for (int number : columns->columnNumbers(true))
        choice.keyColumns.append(number - 1);
    // indexOf() gives -1 for a text that is not in the list, and max() turns that into 0, the
    // first match type. As the starting copy then holds 0 too, the option's own text is
    // overwritten only if the user picks another type.
    choice.matchType = std::max(0, int(matchTypes.indexOf(matchType->stringValue())));
    choice.fuzziness = fuzziness->intValue();
    choice.caseSensitive = caseSensitive->boolValue();
    choice.ignoreSpaces = ignoreSpaces->boolValue();
    choice.ignorePunctuation = ignorePunctuation->boolValue();
    const PanelDialogs::DuplicatesChoice start = choice;
    // The first match type is passed with a closeness of 100 whatever the fuzziness option says;
    // with the others, a fuzziness of 80 is passed as 80. It is a separate value so that
    // choice.fuzziness keeps the user's number and is not written back as 100.
    const int closeness = choice.matchType == 0 ? 100 : choice.fuzziness;
    if (!PanelDialogs::current()->exploreDuplicates(this, dataset, closeness, &choice))
        return;
    // The lists are compared in order, so the same columns in another order count as a change. The
    // option receives ascending numbers: a choice of 4 and 1 becomes 5 and 2, and is stored as 2
    // and 5.
    if (choice.keyColumns != start.keyColumns) {
        QList<int> numbers;
        for (int column : qAsConst(choice.keyColumns))
            numbers.append(column + 1);
        std::sort(numbers.begin(), numbers.end());
        setOptionValue(columns, columns->columnNumbersToVariant(numbers));
    }
    // The range test protects matchTypes.at(), which requires a valid index. A choice outside the
    // list leaves the option as it was.
    if (choice.matchType != start.matchType && choice.matchType >= 0 && choice.matchType < matchTypes.size())
        setOptionValue(matchType, matchTypes.at(choice.matchType));
    if (choice.fuzziness != start.fuzziness)
        setOptionValue(fuzziness, choice.fuzziness);
    if (choice.caseSensitive != start.caseSensitive)
        setOptionValue(caseSensitive, choice.caseSensitive);
    if (choice.ignoreSpaces != start.ignoreSpaces)
        setOptionValue(ignoreSpaces, choice.ignoreSpaces);
    if (choice.ignorePunctuation != start.ignorePunctuation)
        setOptionValue(ignorePunctuation, choice.ignorePunctuation);
}

// Changes an option from code and not through its editor. The value is written first, because the
// editors then read it back from the parameter. The loop does not stop at the first match, so all
// editors that show this parameter are refreshed.
void TransformItemWidget::setOptionValue(Parameter *parameter, const QVariant &value)
{
    ParameterWidget::writeValue(parameter, value);
    for (QWidget *editor : qAsConst(m_editors)) {
        auto *parameterWidget = dynamic_cast<ParameterWidget *>(editor);
        if (parameterWidget && parameterWidget->parameter() == parameter)
            parameterWidget->updateFromParameter();
    }
}

// ---- changes and verification rows

void TransformItemWidget::createCompareChangesRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_compareCheckBox = new QCheckBox(tr("compare changes"), this);
    m_compareCheckBox->setObjectName(QStringLiteral("compareCheckBox"));
    m_compareCheckBox->setToolTip(tr("Highlight changes made by the transform. Click or hover over cell to see "
                                     "details of the change.\nCan be slow for large datasets."));
    connect(m_compareCheckBox, &QCheckBox::toggled, this, &TransformItemWidget::onCompareToggled);
    row->addWidget(m_compareCheckBox);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    m_nextChangeButton = createToolButton(QStringLiteral("arrow-down@2x.png"),
                                          tr("Next change. Skips changes hidden by data table filtering."));
    connect(m_nextChangeButton, &QToolButton::clicked, this, &TransformItemWidget::onNextChange);
    m_previousChangeButton = createToolButton(QStringLiteral("arrow-up@2x.png"),
                                              tr("Previous change. Skips changes hidden by data table filtering."));
    connect(m_previousChangeButton, &QToolButton::clicked, this, &TransformItemWidget::onPrevChange);
    buttons->addWidget(m_nextChangeButton);
    buttons->addWidget(m_previousChangeButton);
    row->addLayout(buttons);

    m_changeMessageLabel = new QLabel(this);
    // Plain text keeps Qt from interpreting a message as rich text, so markup characters in it are
    // shown literally.
    m_changeMessageLabel->setTextFormat(Qt::PlainText);
    row->addWidget(m_changeMessageLabel);
    row->addStretch();
    m_changeColorLabel = new QLabel(tr("Changes color:"), this);
    row->addWidget(m_changeColorLabel);
    m_changeColorButton = new ColorButton(this, m_dataTableView->changedDataColor());
    // Limits the colour button to the height of the arrow buttons, so it does not make the row
    // taller.
    m_changeColorButton->setMaximumHeight(m_nextChangeButton->sizeHint().height());
    m_changeColorButton->setToolTip(tr("The color to show differences in."));
    connect(m_changeColorButton, &ColorButton::colorChanged, this, &TransformItemWidget::onChangeColorChanged);
    row->addWidget(m_changeColorButton);
    m_dataLayout->addLayout(row);

    // Applies the starting state: with the box unchecked, highlighting is off and the arrows,
    // message and colour controls are hidden. It has to follow the creation of all these widgets,
    // because null ones are skipped and would stay visible.
    onCompareToggled();
    connect(m_dataTableView, &DataTableView::changeMessage, this, &TransformItemWidget::onChangeMessage);
}

void TransformItemWidget::createVerifyColorsRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    // Adds one label and colour button pair and returns the button for its member. The slot is
    // passed as a member pointer, so the three handlers must keep the same signature.
    auto add = [this, row](const QString &text, const QString &tip, const QColor &color,
                           void (TransformItemWidget::*slot)(const QColor &)) {
        auto *label = new QLabel(text, this);
        auto *button = new ColorButton(this, color);
        button->setMaximumHeight(label->sizeHint().height());
        button->setToolTip(tip);
        connect(button, &ColorButton::colorChanged, this, slot);
        row->addWidget(label);
        row->addWidget(button);
        return button;
    };
    m_verifyErrorColorButton = add(tr("Error:"), tr("The color for verification error fails."),
                                   m_dataTableView->verifyFailErrorColor(),
                                   &TransformItemWidget::onVerifyFailErrorColorChanged);
    m_verifyWarningColorButton = add(tr("Warning:"), tr("The color for verification warning fails."),
                                     m_dataTableView->verifyFailWarningColor(),
                                     &TransformItemWidget::onVerifyFailWarningColorChanged);
    m_verifyInfoColorButton = add(tr("Info:"), tr("The color for verification information fails."),
                                  m_dataTableView->verifyFailInfoColor(),
                                  &TransformItemWidget::onVerifyFailInfoColorChanged);
    m_dataLayout->addLayout(row);
    // Verification colours are switched on for good here; unlike the comparison, they have no
    // check box to turn them off.
    m_dataTableView->setShowVerification(true);
}

// Serves both the check box and the initial set-up, so it reads the state from the box and takes
// no argument. Without a check box the comparison counts as off.
void TransformItemWidget::onCompareToggled()
{
    const bool on = m_compareCheckBox && m_compareCheckBox->isChecked();
    if (m_dataTableView)
        m_dataTableView->setShowChanges(on);
    // The element type is spelled out because the pointers have different classes, from which a
    // plain braced list could not deduce a common type.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_nextChangeButton, m_previousChangeButton,
                                                             m_changeMessageLabel, m_changeColorLabel,
                                                             m_changeColorButton}) {
        if (widget)
            widget->setVisible(on);
    }
    // The old message is cleared, so switching the comparison on again does not show details of an
    // earlier change.
    if (!on && m_changeMessageLabel)
        m_changeMessageLabel->clear();
}

void TransformItemWidget::onPrevChange()
{
    if (m_dataTableView)
        m_dataTableView->goToPreviousChange();
}

void TransformItemWidget::onNextChange()
{
    if (m_dataTableView)
        m_dataTableView->goToNextChange();
}

void TransformItemWidget::onChangeMessage(const QString &message)
{
    if (m_changeMessageLabel)
        m_changeMessageLabel->setText(message);
}

// The table view holds the colour in use; the button only supplied the new value. The three
// verification handlers below work the same way, each for its own severity.
void TransformItemWidget::onChangeColorChanged(const QColor &color)
{
    if (m_dataTableView)
        m_dataTableView->setChangedDataColor(color);
}

void TransformItemWidget::onVerifyFailErrorColorChanged(const QColor &color)
{
    if (m_dataTableView)
        m_dataTableView->setVerifyFailErrorColor(color);
}

void TransformItemWidget::onVerifyFailWarningColorChanged(const QColor &color)
{
    if (m_dataTableView)
        m_dataTableView->setVerifyFailWarningColor(color);
}

void TransformItemWidget::onVerifyFailInfoColorChanged(const QColor &color)
{
    if (m_dataTableView)
        m_dataTableView->setVerifyFailInfoColor(color);
}
