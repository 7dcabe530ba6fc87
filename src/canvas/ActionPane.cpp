// The left pane: TransformButton, one kind's button; ActionPaneWidgets, the input, transform and
// output buttons under collapsible headers with the category, usage-list, advanced and keyword
// filters and the usage counts kept across runs; and ActionPane, the scroll area that relays them.
#include "canvas/ActionPane.h"

#include "canvas/SelectionCounts.h"
#include "data/SignalsBlocker.h"
#include "graph/Node.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transform/TransformCategory.h"
#include "transforms/AllTransforms.h"
#include "widgets/BalloonTip.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/HeaderLabel.h"
#include "widgets/HighlightUncheckedCheckBox.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMetaMethod>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The longest usage list on offer, since usageEntryCount(-5) gives 10 + 5 * 4 = 30. With a smaller
// cap m_recent could never grow long enough for that entry to appear in the combo box.
constexpr int MaxRecent = 30;
const char *const recentKey = "recent_transforms_added";
const char *const countsKey = "all_transforms_added_count";

QString ctrlKText()
{
    return QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText);
}

// The combo box stores one number per entry, and its range tells the kind of filter: 0 to 6 is a
// category, -1 to -5 a "last used" list, -6 to -10 a "most used" list. The ranges must not
// overlap, because updateButtons() and rebuildUsageSets() choose their branch by them.
bool isLastUsedValue(int value)
{
    return value <= -1 && value >= -5;
}

bool isMostUsedValue(int value)
{
    return value <= -6 && value >= -10;
}

bool isCategoryValue(int value)
{
    return value >= 0 && value <= 6;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TransformButton

TransformButton::TransformButton(ActionPaneWidgets *parent, Transform *prototype)
    : ActionButton(parent, prototype->displayName(), QString(), prototype->typeName(), QString())
    , m_pane(parent)
    , m_prototype(prototype)
{
    // The base class is constructed with an empty tip because the text comes from m_prototype,
    // which is only set once the base exists.
    updateToolTip();
}

// Builds the tip from the prototype and from the state of the pane's "show advanced" box. The text
// therefore goes stale when that box is toggled, and onAdvancedChanged() refreshes it on each
// button.
QString TransformButton::toolTipText()
{
    QString text = m_prototype->description();
    const bool image = !m_prototype->iconName().isEmpty();
    if (image)
        text += QLatin1Char('\n') + m_prototype->helpHtml();
    text += QLatin1Char('\n') + m_prototype->inputCountText();
    text += tr("\nClick the ? button for more details.");
    if (m_pane && m_pane->advancedCheckBox() && !m_pane->isAdvancedShown())
        text += tr("\nCheck '%1' (above) to see all transforms.").arg(tr("show advanced"));
    // Kinds with an icon have help HTML in the tip, so the whole text is rich text, where a plain
    // newline would show as a space. This has to come after the last line is appended.
    if (image)
        text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return text;
}

// ---------------------------------------------------------------------------------------------
// ActionPaneWidgets

ActionPaneWidgets::ActionPaneWidgets(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ActionPaneWidgets"));
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(2);
    m_mainLayout->setContentsMargins(1, 1, 1, 1);

    Settings *settings = Settings::current();
    m_recent = settings->value(QLatin1String(recentKey)).toStringList();
    const QStringList counts = settings->value(QLatin1String(countsKey)).toStringList();
    // Each entry reads "typeName:count", as the destructor writes it; "Sort:4" would give a count
    // of 4. Entries without a colon or with a count that is no number are skipped, so a damaged
    // setting costs only that entry.
    for (const QString &entry : counts) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const int count = parts.at(1).toInt(&ok, 10);
        if (ok)
            m_usageCounts.insert(parts.at(0), count);
    }
}

ActionPaneWidgets::~ActionPaneWidgets()
{
    // The usage data is written back only here; until then recordTransformUse() changes just the
    // members. The check box is still alive at this point, since Qt deletes child widgets after
    // this body has run. It is null if addTransformButtons() was never called.
    Settings *settings = Settings::current();
    if (m_advancedCheckBox)
        settings->setShowAdvancedTransforms(m_advancedCheckBox->isChecked());
    settings->setValue(QLatin1String(recentKey), m_recent);
    QStringList counts;
    for (auto it = m_usageCounts.constBegin(); it != m_usageCounts.constEnd(); ++it)
        counts.append(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
    settings->setValue(QLatin1String(countsKey), counts);
}

// role is the first of three consecutive ColorRole values that belong to one section. They are
// handed over as role, role + 2, role + 1, and updateColors() must keep the same order. Reordering
// the enum would mix up the colours of the headers.
CollapsibleHeaderLabel *ActionPaneWidgets::addSectionHeader(const QString &text, int role)
{
    const Colors *colors = Colors::current();
    auto *header = new CollapsibleHeaderLabel(text, colors->color(ColorRole(role)), colors->color(ColorRole(role + 2)),
                                              colors->color(ColorRole(role + 1)), this);
    header->setAlignment(Qt::AlignCenter);
    m_mainLayout->addWidget(header);
    return header;
}

void ActionPaneWidgets::addInputButtons()
{
    m_inputHeader = addSectionHeader(tr("Input"), int(ColorRole::InputBox));
    m_inputHeader->setObjectName(QStringLiteral("inputHeader"));
    m_fromFileButton =
        new ActionButton(this, tr("From File"),
                         tr("Input a dataset from a file. (%1)\n\nCSV/Excel/fixed width/JSON/plain text/TSV/vCard/XML "
                            "formats are supported."),
                         QStringLiteral("Input_data"), QStringLiteral("Alt+I"));
    m_fromClipboardButton = new ActionButton(
        this, tr("From Clipboard"),
        tr("Input a dataset from the clipboard. (%1)\n\nCSV/Excel/fixed width/JSON/plain text/TSV/vCard/XML formats "
           "are supported."),
        QStringLiteral("Input_data"), QStringLiteral("Alt+Shift+I"));
    for (ActionButton *button : {m_fromFileButton, m_fromClipboardButton}) {
        m_mainLayout->addWidget(button);
        m_inputHeader->addWidget(button);
    }
    connect(m_fromFileButton, &ActionButton::clicked, this, &ActionPaneWidgets::inputFileClicked);
    connect(m_fromClipboardButton, &ActionButton::clicked, this, &ActionPaneWidgets::inputClipboardClicked);
}

// Builds the filters first and the buttons after them, because each TransformButton asks for the
// "show advanced" box when it composes its tool tip. The pane keeps pointers to the prototypes and
// does not own them.
void ActionPaneWidgets::addTransformButtons(const QList<Transform *> &prototypes)
{
    m_transformHeader = addSectionHeader(tr("Transform"), int(ColorRole::TransformBox));
    m_transformHeader->setObjectName(QStringLiteral("transformHeader"));
    m_filterLayout = new QVBoxLayout();
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    createCategoryCombo();
    m_filterLayout->addWidget(m_categoryCombo);
    m_advancedCheckBox = new HighlightUncheckedCheckBox(tr("show advanced"), this);
    m_advancedCheckBox->setObjectName(QStringLiteral("showAdvancedCheckBox"));
    m_advancedCheckBox->setToolTip(tr("Check to show all available transforms, including the advanced ones."));
    // Restored before the signal is connected. Otherwise a saved "checked" would run
    // onAdvancedChanged() and so updateButtons(), which uses the keyword filter that is not made
    // until a few lines later.
    m_advancedCheckBox->setChecked(Settings::current()->showAdvancedTransforms());
    connect(m_advancedCheckBox, &QCheckBox::toggled, this, &ActionPaneWidgets::onAdvancedChanged);
    m_filterLayout->addWidget(m_advancedCheckBox);
    createKeywordFilter(m_filterLayout);
    m_mainLayout->addLayout(m_filterLayout);
    for (QWidget *filter : {static_cast<QWidget *>(m_categoryCombo), static_cast<QWidget *>(m_advancedCheckBox),
                            static_cast<QWidget *>(m_keywordFilter)})
        m_transformHeader->addWidget(filter);

    for (Transform *prototype : prototypes) {
        // Null and hidden prototypes get no button, so no filter or keyword search can bring them
        // up.
        if (!prototype || prototype->isHidden())
            continue;
        auto *button = new TransformButton(this, prototype);
        button->setObjectName(prototype->typeName());
        m_mainLayout->addWidget(button);
        // The lambda may hold the raw button pointer because the button is also the sender: when
        // it is deleted, the connection goes with it.
        connect(button, &ActionButton::clicked, this, [this, button] { onTransformButtonClicked(button); });
        connect(button, &ActionButton::hoverStatusChange, this,
                [this, button](bool on) { onHoverStatusChange(button, on); });
        m_transformButtons.append(button);
        m_transformHeader->addWidget(button);
    }
    // Opening the section applies the filters again, so that only the buttons that pass the
    // current category, usage list or keywords are shown.
    connect(m_transformHeader, &CollapsibleHeaderLabel::opened, this, &ActionPaneWidgets::onCategoryChanged);
}

void ActionPaneWidgets::createCategoryCombo()
{
    m_categoryCombo = new QComboBox(this);
    m_categoryCombo->setObjectName(QStringLiteral("categoryCombo"));
    m_categoryCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_categoryCombo->setToolTip(tr("Filter the type of transforms to display."));
    installWheelFilter(m_categoryCombo);
    // The category number is kept as item data and read back by currentCategoryValue(). These
    // seven entries take indexes 0 to 6, which is why updateUsageEntries() starts inserting at 7.
    for (int category = 0; category <= 6; ++category)
        m_categoryCombo->addItem(tr("%1 transforms").arg(transformCategoryName(category, false)), category);
    updateUsageEntries();
    // Connected after the entries are in. Adding the first item to an empty combo box changes its
    // current index, and onCategoryChanged() would then reach updateButtons() before the other
    // filters exist.
    connect(m_categoryCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ActionPaneWidgets::onCategoryChanged);
}

void ActionPaneWidgets::createKeywordFilter(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout();
    m_keywordFilter = new DelayedFilterEdit(this, tr("Transform keywords"), true);
    m_keywordFilter->setObjectName(QStringLiteral("keywordFilter"));
    m_keywordFilter->setToolTip(
        tr("Type one or more keywords, separated by Spaces, to find the transform you want. (%1)").arg(ctrlKText()));
    connect(m_keywordFilter, &DelayedFilterEdit::delayedEditTextChanged, this, &ActionPaneWidgets::onMatchTextChanged);
    row->addWidget(m_keywordFilter);
    layout->addLayout(row);
}

void ActionPaneWidgets::addOutputButtons()
{
    m_outputHeader = addSectionHeader(tr("Output"), int(ColorRole::OutputBox));
    m_outputHeader->setObjectName(QStringLiteral("outputHeader"));
    m_toFileButton =
        new ActionButton(this, tr("To File"),
                         tr("Output a dataset to a file. (%1)\n\nCSV/Excel/HTML/JSON/Markdown/plain text/TSV/vCard/"
                            "XML/YAML formats are supported.\n\nSelect 1 Input/Transform item in the center pane and "
                            "then click this button to add an Output."),
                         QStringLiteral("Output_data"), QStringLiteral("Alt+O"));
    m_toChartButton = new ActionButton(this, tr("To Chart"),
                                       tr("Output a dataset to a chart. (%1)\n\nSelect 1 input/transform item in the "
                                          "center pane and then click this button to add a chart."),
                                       QStringLiteral("Chart_data"), QStringLiteral("Alt+C"));
    // Both output buttons are created together, so updateForSelection() tests only m_toFileButton
    // before it uses the two.
    for (ActionButton *button : {m_toFileButton, m_toChartButton}) {
        m_mainLayout->addWidget(button);
        m_outputHeader->addWidget(button);
    }
    connect(m_toFileButton, &ActionButton::clicked, this, &ActionPaneWidgets::outputFileClicked);
    connect(m_toChartButton, &ActionButton::clicked, this, &ActionPaneWidgets::outputChartClicked);
}

void ActionPaneWidgets::addStretch()
{
    m_mainLayout->addStretch();
}

bool ActionPaneWidgets::isAdvancedShown() const
{
    return m_advancedCheckBox && m_advancedCheckBox->isChecked();
}

// Without a combo box the answer is 0, the value for which updateButtons() does not restrict the
// category.
int ActionPaneWidgets::currentCategoryValue() const
{
    return m_categoryCombo ? m_categoryCombo->currentData().toInt() : 0;
}

// Climbs the parents instead of testing just the first, because QScrollArea puts its widget inside
// a viewport, so the area is at least two levels up. Returns null when the widgets are not in a
// scroll area.
QScrollArea *ActionPaneWidgets::scrollArea() const
{
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            return area;
    }
    return nullptr;
}

// Turns a usage value into the length of its list, in steps of five: -1 gives 10, -3 gives 20 and
// -5 gives 30; -6 to -10 repeat the same lengths for "most used". Values outside both ranges give
// 0.
int ActionPaneWidgets::usageEntryCount(int value)
{
    if (isLastUsedValue(value))
        return 10 + 5 * (-value - 1);
    if (isMostUsedValue(value))
        return 10 + 5 * (-value - 6);
    return 0;
}

// Commas and hyphens separate words, while other punctuation is dropped and joins what surrounds
// it. "Sort, by-date!" becomes "sort", "by", "date", and "don't" becomes "dont". Empty text gives
// an empty list.
QStringList ActionPaneWidgets::keywordsOf(const QString &text)
{
    QString cleaned;
    for (QChar c : text.trimmed().toLower()) {
        if (c == QLatin1Char(',') || c == QLatin1Char('-'))
            cleaned += QLatin1Char(' ');
        else if (c.isLetterOrNumber() || c == QLatin1Char(' '))
            cleaned += c;
    }
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Decides which transform and output widgets are visible, from the node counts, the open headers
// and the filters. The slots and setters of this class change their state first and then call it.
void ActionPaneWidgets::updateButtons()
{
    // Once the transform header exists, the filters and the output section are used without null
    // tests. addOutputButtons() must therefore have run before anything triggers this method.
    if (!m_transformHeader)
        return;
    WaitCursor waitCursor;
    UpdateBlocker widgetsBlocker(this);
    UpdateBlocker headerBlocker(m_transformHeader);
    UpdateBlocker paneBlocker(scrollArea());

    // Output nodes do not count. With no input and no transform on the canvas there is nothing to
    // work on, so the transform and output sections disappear and only the input section is left.
    const int items = m_inputCount + m_transformCount;
    m_transformHeader->setVisible(items > 0);
    const bool open = m_transformHeader->isOpen() && items > 0;
    m_categoryCombo->setVisible(open);
    m_advancedCheckBox->setVisible(open);
    m_keywordFilter->setVisible(open);

    const QStringList words = keywordsOf(m_keywordFilter->text());
    // A lone one-letter word is too vague to search by, so "x" leaves the category filter in
    // charge, while "xy" or "a b" switches to the keyword search.
    const bool matching = words.size() >= 2 || (words.size() == 1 && words.first().size() >= 2);
    const int value = currentCategoryValue();
    const bool advanced = m_advancedCheckBox->isChecked();
    if (!matching) {
        for (TransformButton *button : qAsConst(m_transformButtons)) {
            const Transform *kind = button->transform();
            bool passes = false;
            // The usage lists ignore the "show advanced" box: an advanced kind that was used still
            // appears. Only the category values, including 0, leave advanced kinds out while the
            // box is unchecked.
            if (isMostUsedValue(value))
                passes = m_mostUsed.contains(kind->typeName());
            else if (isLastUsedValue(value))
                passes = m_lastUsed.contains(kind->typeName());
            else if (value >= 1 && value <= 6)
                passes = int(kind->category()) == value && (advanced || !kind->isAdvanced());
            else if (value == 0)
                passes = advanced || !kind->isAdvanced();
            button->setVisible(open && passes);
        }
    } else {
        // The keyword search covers all buttons, whatever their category or advanced state, and
        // keeps only those with the highest score. Scores of 2, 1, 2 and 0 show the first and
        // third button. It takes two passes because the best score is known only after the first.
        QList<int> scores;
        int best = 0;
        for (TransformButton *button : qAsConst(m_transformButtons)) {
            scores.append(button->transform()->keywordMatchCount(words));
            best = std::max(best, scores.last());
        }
        // At least 1, so that when no button matches, all of them are hidden; with 0 as the limit
        // each would pass.
        const int needed = std::max(1, best);
        for (int i = 0; i < m_transformButtons.size(); ++i)
            m_transformButtons[i]->setVisible(scores[i] >= needed);
    }
    m_categoryCombo->setEnabled(!matching);
    // The box is disabled wherever it has no effect: during a keyword search and while a usage
    // list is chosen.
    m_advancedCheckBox->setEnabled(!matching && isCategoryValue(value));

    m_outputHeader->setVisible(items > 0);
    const bool outputOpen = m_outputHeader->isOpen() && items > 0;
    m_toFileButton->setVisible(outputOpen);
    m_toChartButton->setVisible(outputOpen);
    // Layouts settle before the pane is painted again: activated here rather than by processing
    // events, since this runs in the middle of graph edits, where paints and timers must wait.
    if (QLayout *own = layout())
        own->activate();
}

// Offers a usage list only when there are enough names to fill it. "15 last used" has value -2 and
// threshold 14, so it appears with the fifteenth name in m_recent. Runs again after each recorded
// use, and leaves entries that are already right untouched.
void ActionPaneWidgets::updateUsageEntries()
{
    if (!m_categoryCombo)
        return;
    int index = 7;
    // index advances even for entries that are not wanted, so it may lie past the end; QComboBox
    // then appends. Shorter lists are thus inserted before longer ones and "last used" before
    // "most used", also when a later entry is already present.
    for (int value = -1; value >= -10; --value, ++index) {
        const int threshold = usageEntryCount(value) - 1;
        const bool wanted = isLastUsedValue(value) ? m_recent.size() > threshold : m_usageCounts.size() > threshold;
        // Looked up by value, since an entry's position depends on which other usage entries are
        // present.
        const int existing = m_categoryCombo->findData(value);
        if (wanted && existing < 0) {
            const QString text = isLastUsedValue(value) ? tr("%1 last used") : tr("%1 most used");
            m_categoryCombo->insertItem(index, text.arg(usageEntryCount(value)), value);
        } else if (!wanted && existing >= 0) {
            m_categoryCombo->removeItem(existing);
        }
    }
}

// Fills the set that belongs to the chosen usage list and leaves the other empty. The result tells
// whether membership changed, which lets recordTransformUse() skip a costly refresh. For a
// category value both sets end up empty.
bool ActionPaneWidgets::rebuildUsageSets()
{
    const QSet<QString> oldLast = m_lastUsed;
    const QSet<QString> oldMost = m_mostUsed;
    m_lastUsed.clear();
    m_mostUsed.clear();
    const int value = currentCategoryValue();
    const int n = usageEntryCount(value);
    if (isLastUsedValue(value)) {
        // The list may be shorter than n, so the smaller of the two sizes bounds the loop.
        for (int i = 0; i < std::min(n, int(m_recent.size())); ++i)
            m_lastUsed.insert(m_recent.at(i));
    } else if (isMostUsedValue(value)) {
        QList<QPair<int, QString>> ranked;
        for (auto it = m_usageCounts.constBegin(); it != m_usageCounts.constEnd(); ++it)
            ranked.append({it.value(), it.key()});
        // Highest count first; of equal counts, the type name that sorts later first.
        std::sort(ranked.begin(), ranked.end(), [](const QPair<int, QString> &a, const QPair<int, QString> &b) {
            return a.first != b.first ? a.first > b.first : a.second > b.second;
        });
        for (const auto &entry : qAsConst(ranked)) {
            if (m_mostUsed.size() >= n)
                break;
            m_mostUsed.insert(entry.second);
        }
    }
    return m_lastUsed != oldLast || m_mostUsed != oldMost;
}

// Moves the name to the front of the recent list without leaving a duplicate: with A, B, C in the
// list, using C gives C, A, B. The count of a name not seen before starts from 0.
void ActionPaneWidgets::recordTransformUse(const QString &typeName)
{
    m_recent.removeAll(typeName);
    m_recent.prepend(typeName);
    while (m_recent.size() > MaxRecent)
        m_recent.removeLast();
    m_usageCounts[typeName] += 1;
    updateUsageEntries();
    // The buttons depend on usage only while a usage list is chosen, and then only on which names
    // are in it. A change of order alone, such as using the second most recent kind again, needs
    // no refresh.
    if (!isCategoryValue(currentCategoryValue()) && rebuildUsageSets())
        updateButtons();
}

// Runs for a new combo box entry and for the reopened header. With a category chosen the usage
// sets may stay outdated, because updateButtons() reads them only for usage values.
void ActionPaneWidgets::onCategoryChanged()
{
    if (!isCategoryValue(currentCategoryValue()))
        rebuildUsageSets();
    updateButtons();
}

// Someone who toggles the box has found it, so its balloon tip counts as shown. The tool tips are
// rebuilt because their last line depends on the box.
void ActionPaneWidgets::onAdvancedChanged()
{
    markBalloonTipShown(QStringLiteral("tip_advanced_transform"));
    updateButtons();
    for (TransformButton *button : qAsConst(m_transformButtons))
        button->updateToolTip();
}

void ActionPaneWidgets::onMatchTextChanged()
{
    markBalloonTipShown(QStringLiteral("tip_filter_transform"));
    updateButtons();
}

// Only announces the wish to add a transform. The click does not count as a use; that happens in
// recordTransformUse(), when ActionPane is told that the user added a node.
void ActionPaneWidgets::onTransformButtonClicked(TransformButton *button)
{
    if (!button->transform())
        return;
    emit addedTransform(button->transform());
    markBalloonTipShown(QStringLiteral("tip_transform_button"));
}

void ActionPaneWidgets::onHoverStatusChange(TransformButton *button, bool on)
{
    if (!button->transform())
        return;
    emit highlightTransformNodes(on, button->transform()->typeId());
}

// Takes the full node list and counts afresh, so no earlier count can drift. The totals drive the
// visibility in updateButtons() and the hint below.
void ActionPaneWidgets::updateForNodes(const QList<Node *> &nodes)
{
    m_inputCount = 0;
    m_transformCount = 0;
    for (const Node *node : nodes) {
        if (node->type() == Node::InputType)
            ++m_inputCount;
        else if (node->type() == Node::TransformType)
            ++m_transformCount;
    }
    updateButtons();
    // The hint shows once per settings store, and only when someone is there to show it.
    if (isVisible() && m_inputCount > 0 && m_transformCount == 0
        && isSignalConnected(QMetaMethod::fromSignal(&ActionPaneWidgets::transformHintWanted))
        && !Settings::current()->flag(QStringLiteral("tip_transform_button"))) {
        // The flag is set before the signal goes out, so a receiver that leads back into this
        // method cannot raise the hint a second time.
        Settings::current()->setFlag(QStringLiteral("tip_transform_button"));
        emit transformHintWanted();
    }
}

// Sets which buttons can be clicked for the current selection, while updateButtons() sets which
// can be seen. With the graying setting off, all transform and output buttons stay enabled
// whatever is selected.
void ActionPaneWidgets::updateForSelection(const QList<Node *> &nodes, const QList<Connection *> &connections)
{
    const SelectionCounts counts = SelectionCounts::of(nodes, connections.size());
    const bool gray = Settings::current()->grayLeftPaneButtons();
    for (TransformButton *button : qAsConst(m_transformButtons))
        button->setEnabled(!gray || counts.canAdd(button->transform()));
    if (m_toFileButton) {
        m_toFileButton->setEnabled(!gray || counts.isSingleSource());
        m_toChartButton->setEnabled(!gray || counts.isSingleSource());
    }
    const Settings *settings = Settings::current();
    // The two tips about filtering wait until the tips on editing and on help are flagged, and
    // until the selection holds a transform but no input. This spreads the hints out instead of
    // showing them all to a newcomer at once.
    if (!isVisible() || counts.inputs > 0 || counts.transforms == 0 || !m_advancedCheckBox
        || !settings->flag(QStringLiteral("tip_edit_transform")) || !settings->flag(QStringLiteral("tip_help_transform")))
        return;
    if (!m_advancedCheckBox->isChecked())
        showBalloonTipOnce(m_advancedCheckBox, scrollArea(), QStringLiteral("tip_advanced_transform"),
                           tr("Advanced transforms"), tr("Check to show all transforms, including advanced."),
                           QString(), 20000, true, false, false);
    showBalloonTipOnce(m_keywordFilter, scrollArea(), QStringLiteral("tip_filter_transform"), tr("Find transforms"),
                       tr("Type keywords in the transforms filter to find the right transform (%1).").arg(ctrlKText()),
                       QString(), 20000, true, false, false);
}

void ActionPaneWidgets::showInputButtonTip()
{
    if (!isVisible() || !m_fromFileButton)
        return;
    showBalloonTipOnce(m_fromFileButton, scrollArea(), QStringLiteral("tip_input_button"),
                       tr("Add datasets to transform"),
                       tr("Click an input button to add your dataset (or drag the file(s) onto the Center pane).\n"
                          "CSV/Excel/fixed width/JSON/plain text/TSV/vCard/XML formats are supported."),
                       QString(), 20000, true, false, false);
}

// Returns a category choice to the first entry, whose value is 0, and empties the keywords. A
// chosen usage list is kept, as its value lies outside the category range.
void ActionPaneWidgets::resetFilters()
{
    if (!m_categoryCombo)
        return;
    if (isCategoryValue(currentCategoryValue())) {
        // Signals are held back while the index changes, so this step does not run
        // onCategoryChanged() with the old keywords still in the filter. The blocker's scope ends
        // before the keywords are cleared.
        SignalsBlocker blocker;
        blocker.add(m_categoryCombo);
        m_categoryCombo->setCurrentIndex(0);
    }
    m_keywordFilter->clear();
}

void ActionPaneWidgets::updateColors()
{
    const Colors *colors = Colors::current();
    const struct {
        CollapsibleHeaderLabel *header;
        ColorRole box;
    } sections[] = {{m_inputHeader, ColorRole::InputBox},
                    {m_transformHeader, ColorRole::TransformBox},
                    {m_outputHeader, ColorRole::OutputBox}};
    // Sections that were not added have a null header and are skipped. The role offsets match
    // those in addSectionHeader().
    for (const auto &section : sections) {
        if (!section.header)
            continue;
        const int role = int(section.box);
        section.header->setColors(colors->color(ColorRole(role)), colors->color(ColorRole(role + 2)),
                                  colors->color(ColorRole(role + 1)));
    }
}

// Each pointer is tested, so this can be called whichever sections have been added.
void ActionPaneWidgets::updateIcons()
{
    for (CollapsibleHeaderLabel *header : {m_inputHeader, m_transformHeader, m_outputHeader}) {
        if (header)
            header->updateStyle();
    }
    for (ActionButton *button : {m_fromFileButton, m_fromClipboardButton, m_toFileButton, m_toChartButton}) {
        if (button)
            button->updateIcons();
    }
    if (m_keywordFilter)
        styleSearchLineEdit(m_keywordFilter);
    if (m_advancedCheckBox)
        m_advancedCheckBox->update();
    for (TransformButton *button : qAsConst(m_transformButtons))
        button->updateIcons();
}

// ---------------------------------------------------------------------------------------------
// ActionPane

ActionPane::ActionPane(QWidget *parent)
    : QScrollArea(parent)
{
    UpdateBlocker blocker(this);
    setObjectName(QStringLiteral("ActionPane"));
    setWidgetResizable(true);
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    setSizePolicy(policy);
    m_widgets = new ActionPaneWidgets(this);
    setWidget(m_widgets);
    // The registry keeps ownership of the prototypes; the buttons hold these plain pointers, so
    // the prototypes must outlive the pane.
    QList<Transform *> prototypes;
    for (const auto &prototype : transformRegistry().prototypes())
        prototypes.append(prototype.get());
    // Each call appends to the same vertical layout, so this order is the order on screen. The
    // stretch comes last to take up the spare height and keep the buttons together at the top.
    m_widgets->addInputButtons();
    m_widgets->addTransformButtons(prototypes);
    m_widgets->addOutputButtons();
    m_widgets->addStretch();
    m_widgets->adjustSize();
    // Measured before any filter has hidden a button, so the width suits the widest transform
    // name, not just those shown later. Room for the vertical scroll bar is added so that its
    // appearance does not cover or squeeze the buttons.
    setMinimumWidth(m_widgets->width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    // An empty selection gives the buttons their first enabled state, before the canvas reports
    // one.
    m_widgets->updateForSelection({}, {});

    // Signals are passed on one to one, so users of the pane need to know only ActionPane and not
    // the widget inside it.
    connect(m_widgets, &ActionPaneWidgets::inputFileClicked, this, &ActionPane::inputFileClicked);
    connect(m_widgets, &ActionPaneWidgets::inputClipboardClicked, this, &ActionPane::inputClipboardClicked);
    connect(m_widgets, &ActionPaneWidgets::addedTransform, this, &ActionPane::addedTransform);
    connect(m_widgets, &ActionPaneWidgets::outputFileClicked, this, &ActionPane::outputFileClicked);
    connect(m_widgets, &ActionPaneWidgets::outputChartClicked, this, &ActionPane::outputChartClicked);
    connect(m_widgets, &ActionPaneWidgets::highlightTransformNodes, this, &ActionPane::highlightTransformNodes);
    connect(m_widgets, &ActionPaneWidgets::transformHintWanted, this, &ActionPane::transformHintWanted);
}

// The name must be the kind's typeName(), since the usage sets are compared with that in
// updateButtons(). A display name would be counted but would never match a button.
void ActionPane::onTransformNodeAddedByUser(const QString &internalTransformName)
{
    m_widgets->recordTransformUse(internalTransformName);
}

void ActionPane::resetFilters()
{
    m_widgets->resetFilters();
}

void ActionPane::updateForNodes(const QList<Node *> &nodes)
{
    m_widgets->updateForNodes(nodes);
}

void ActionPane::updateForSelection(const QList<Node *> &nodes, const QList<Connection *> &connections)
{
    m_widgets->updateForSelection(nodes, connections);
}

void ActionPane::showInputButtonTip()
{
    m_widgets->showInputButtonTip();
}

void ActionPane::updateIcons()
{
    m_widgets->updateIcons();
}

void ActionPane::updateColors()
{
    m_widgets->updateColors();
    repaint();
}

// Only moves the focus; text already in the filter stays, and so does the search it causes.
void ActionPane::focusKeywordFilter()
{
    if (m_widgets->keywordFilter())
        m_widgets->keywordFilter()->setFocus();
}

ActionButton *ActionPane::toFileButton() const
{
    return m_widgets->toFileButton();
}

ActionButton *ActionPane::toChartButton() const
{
    return m_widgets->toChartButton();
}
