// FindItemsDialog: the tool window that finds the canvas items whose texts contain the search
// terms, in the texts and kinds chosen, and selects every match or steps through them, with the
// results line and the choices kept in the settings.
#include "canvas/FindItemsDialog.h"

#include "canvas/GraphPane.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "settings/Settings.h"
#include "widgets/FilterEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// Creates a box, gives it its object name and appends it to the row. For the "In" boxes the text
// is more than a label: queryDescription reads it back as the name of the field searched.
QCheckBox *makeCheckBox(QWidget *parent, QHBoxLayout *row, const char *name, const QString &text,
                        const QString &toolTip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(toolTip);
    row->addWidget(box);
    return box;
}

} // namespace

// Works in a fixed order: build the widgets, load the stored choices into them, connect the
// signals, then bring the buttons and the results line up to date once. CustomizeWindowHint drops
// the default title bar hints, so just the title, system menu and close button listed here are
// asked for. The window is not modal, so the canvas stays usable while it is open.
FindItemsDialog::FindItemsDialog(QWidget *parent, GraphScene *scene)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , m_scene(scene)
{
    setObjectName(QStringLiteral("FindItemsDialog"));
    setWindowTitle(tr("Find Items"));
    resize(578, 175);
    // Closing destroys the object, and the destructor is what stores the choices, so this
    // attribute is also what gets them saved at each close. A raw pointer kept to the window
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    auto *findRow = new QHBoxLayout();
    findRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_findLineEdit = new FilterEdit(this, QString(), false);
    m_findLineEdit->setObjectName(QStringLiteral("m_findLineEdit"));
    QSizePolicy findPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    findPolicy.setHorizontalStretch(1);
    m_findLineEdit->setSizePolicy(findPolicy);
    m_findLineEdit->setToolTip(tr("Text to be matched in items in the Center pane."));
    m_matchingComboBox = new QComboBox(this);
    m_matchingComboBox->setObjectName(QStringLiteral("m_matchingComboBox"));
    // The position carries the meaning: 0 is all, 1 is any. findMatches, queryDescription and the
    // stored setting rely on these numbers, so the two entries must keep their order.
    m_matchingComboBox->addItems({tr("Matching all"), tr("Matching any")});
    m_matchingComboBox->setToolTip(tr("Set whether any or all search terms have to be matched for each item."));
    findRow->addWidget(m_findLineEdit, 1);
    findRow->addWidget(m_matchingComboBox);
    auto *findLabel = new QLabel(tr("Find:"), this);
    findLabel->setObjectName(QStringLiteral("label"));
    form->addRow(findLabel, findRow);

    auto *inRow = new QHBoxLayout();
    inRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_inNamesCheckBox = makeCheckBox(this, inRow, "m_inNamesCheckBox", tr("names"), tr("Check to match in item names."));
    m_inIdsCheckBox = makeCheckBox(this, inRow, "m_inIdsCheckBox", tr("ids"),
                                   tr("Check to match in item ids. Matches as text.\nE.g. '7' matches '7', '17' and '71'."));
    m_inCommentsCheckBox = makeCheckBox(this, inRow, "m_inCommentsCheckBox", tr("comments"),
                                        tr("Check to match in item comments."));
    m_inOptionsCheckBox = makeCheckBox(this, inRow, "m_inOptionsCheckBox", tr("option values"),
                                       tr("Check to match in item option values. \nOptions are matched using the text "
                                          "version of the values shown in the 'Details' tab."));
    m_inColNamesCheckBox = makeCheckBox(this, inRow, "m_inColNamesCheckBox", tr("column names"),
                                        tr("Check to match in item column names. \nAn item is matched if 1 or more "
                                           "column names contains the 'Find' term."));
    m_inDataCheckBox = makeCheckBox(this, inRow, "m_inDataCheckBox", tr("data values (slow)"),
                                    tr("Check to match in item data values. \nAn item is matched if 1 or more data "
                                       "values contains the 'Find' term.\nCan be slow for large datasets."));
    inRow->addStretch();
    auto *inLabel = new QLabel(tr("In:"), this);
    inLabel->setObjectName(QStringLiteral("label_2"));
    form->addRow(inLabel, inRow);

    auto *ofRow = new QHBoxLayout();
    ofRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_inputsCheckBox = makeCheckBox(this, ofRow, "m_inputsCheckBox", tr("Inputs"), tr("Check to match in Input items."));
    m_transformsCheckBox = makeCheckBox(this, ofRow, "m_transformsCheckBox", tr("Transforms"),
                                        tr("Check to match in Transform items."));
    m_outputsCheckBox = makeCheckBox(this, ofRow, "m_outputsCheckBox", tr("Outputs"), tr("Check to match in Output items."));
    m_chartsCheckBox = makeCheckBox(this, ofRow, "m_chartsCheckBox", tr("Charts"), tr("Check to match in Chart items."));
    m_notesCheckBox = makeCheckBox(this, ofRow, "m_notesCheckBox", tr("Notes"), tr("Check to match in Note items."));
    ofRow->addStretch();
    auto *ofLabel = new QLabel(tr("Of:"), this);
    ofLabel->setObjectName(QStringLiteral("label_4"));
    form->addRow(ofLabel, ofRow);

    auto *optionsRow = new QHBoxLayout();
    optionsRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_zoomSelectedCheckBox = makeCheckBox(this, optionsRow, "m_zoomSelectedCheckBox", tr("zoom selected"),
                                          tr("Check to zoom in on items selected."));
    m_caseSensitiveCheckBox = makeCheckBox(this, optionsRow, "m_caseSensitiveCheckBox", tr("case sensitive"),
                                           tr("Check for case sensitive matching."));
    optionsRow->addStretch();
    auto *optionsLabel = new QLabel(tr("Options:"), this);
    optionsLabel->setObjectName(QStringLiteral("label_3"));
    form->addRow(optionsLabel, optionsRow);

    m_resultsLabel = new QLabel(this);
    m_resultsLabel->setObjectName(QStringLiteral("m_resultsLabel"));
    QFont italic = m_resultsLabel->font();
    italic.setItalic(true);
    m_resultsLabel->setFont(italic);
    // The line quotes the user's search terms: they show as typed.
    m_resultsLabel->setTextFormat(Qt::PlainText);
    m_resultsLabel->setAlignment(Qt::AlignCenter);
    form->addRow(m_resultsLabel);
    // Takes up the spare height when the window is made taller, so that the rows above stay
    // together.
    form->addItem(new QSpacerItem(327, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setFocusPolicy(Qt::TabFocus);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Close);
    form->addRow(m_buttonBox);

    // Hidden until onUpdateButtons counts two terms, since all and any mean the same for a single
    // one.
    m_matchingComboBox->hide();
    m_findLineEdit->setPlaceholder(tr("Search term(s)"));
    // Buttons of the action role trigger neither accepted nor rejected of the box, so the three
    // search buttons need their own clicked connections below. Close has the reject role and
    // reaches close() through the box's rejected signal.
    m_selectAllButton = m_buttonBox->addButton(tr("Select &All"), QDialogButtonBox::ActionRole);
    m_selectAllButton->setObjectName(QStringLiteral("m_selectAllButton"));
    m_selectAllButton->setToolTip(tr("Select all matching items in the Center pane."));
    m_selectNextButton = m_buttonBox->addButton(tr("Select &Next"), QDialogButtonBox::ActionRole);
    m_selectNextButton->setObjectName(QStringLiteral("m_selectNextButton"));
    m_selectNextButton->setToolTip(tr("Select the next matching item in the Center pane."));
    m_selectPrevButton = m_buttonBox->addButton(tr("Select &Previous"), QDialogButtonBox::ActionRole);
    m_selectPrevButton->setObjectName(QStringLiteral("m_selectPrevButton"));
    m_selectPrevButton->setToolTip(tr("Select the previous matching item in the Center pane."));
    QPushButton *closeButton = m_buttonBox->button(QDialogButtonBox::Close);
    closeButton->setText(tr("&Close"));
    closeButton->setToolTip(tr("Close this window"));

    // The choices are loaded before the signals are connected; otherwise each setter that changes
    // a value would run onUpdateButtons on a half-loaded window.
    const Settings *settings = Settings::current();
    m_findLineEdit->setText(settings->findText());
    // A stored value other than 1 falls back to entry 0, so the combo cannot end up without a
    // current entry.
    m_matchingComboBox->setCurrentIndex(settings->findAllAny() == 1 ? 1 : 0);
    m_inNamesCheckBox->setChecked(settings->findInNames());
    m_inIdsCheckBox->setChecked(settings->findInIds());
    m_inCommentsCheckBox->setChecked(settings->findInComments());
    m_inOptionsCheckBox->setChecked(settings->findInOptions());
    m_inColNamesCheckBox->setChecked(settings->findInColNames());
    m_inDataCheckBox->setChecked(settings->findInData());
    m_inputsCheckBox->setChecked(settings->findOfInputs());
    m_transformsCheckBox->setChecked(settings->findOfTransforms());
    m_outputsCheckBox->setChecked(settings->findOfOutputs());
    m_chartsCheckBox->setChecked(settings->findOfCharts());
    m_notesCheckBox->setChecked(settings->findOfNotes());
    m_caseSensitiveCheckBox->setChecked(settings->findCaseSensitive());
    m_zoomSelectedCheckBox->setChecked(settings->findZoomSelected());

    connect(m_findLineEdit, &QLineEdit::textChanged, this, &FindItemsDialog::onUpdateButtons);
    connect(m_matchingComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FindItemsDialog::onUpdateButtons);
    // The zoom and case boxes are left out: neither decides whether a search can start nor appears
    // in the results line. Their state is read when a search runs.
    for (QCheckBox *box : inCheckBoxes() + ofCheckBoxes())
        connect(box, &QCheckBox::toggled, this, &FindItemsDialog::onUpdateButtons);
    connect(m_selectAllButton, &QPushButton::clicked, this, &FindItemsDialog::onSelectAll);
    connect(m_selectNextButton, &QPushButton::clicked, this, &FindItemsDialog::onSelectNext);
    connect(m_selectPrevButton, &QPushButton::clicked, this, &FindItemsDialog::onSelectPrev);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    // Nothing has emitted a signal so far, so the first state of the buttons, the combo and the
    // results line is set by hand.
    onUpdateButtons();
    // The key must be the one the destructor saves under. This comes after the resize above, so
    // that a stored geometry replaces the default size.
    restoreWidgetGeometry(this, QStringLiteral("find_items_window_geometry"), true);
    styleSearchLineEdit(m_findLineEdit);
}

// Stores every choice the constructor loads, so a new choice needs a line in both places. The
// child widgets can still be read here, because QWidget's own destructor, which deletes them, runs
// after this body. It runs on a close and also when the parent window is destroyed with this one
// still open.
FindItemsDialog::~FindItemsDialog()
{
    Settings *settings = Settings::current();
    settings->setFindText(m_findLineEdit->text());
    settings->setFindAllAny(m_matchingComboBox->currentIndex());
    settings->setFindInNames(m_inNamesCheckBox->isChecked());
    settings->setFindInIds(m_inIdsCheckBox->isChecked());
    settings->setFindInComments(m_inCommentsCheckBox->isChecked());
    settings->setFindInOptions(m_inOptionsCheckBox->isChecked());
    settings->setFindInColNames(m_inColNamesCheckBox->isChecked());
    settings->setFindInData(m_inDataCheckBox->isChecked());
    settings->setFindOfInputs(m_inputsCheckBox->isChecked());
    settings->setFindOfTransforms(m_transformsCheckBox->isChecked());
    settings->setFindOfOutputs(m_outputsCheckBox->isChecked());
    settings->setFindOfCharts(m_chartsCheckBox->isChecked());
    settings->setFindOfNotes(m_notesCheckBox->isChecked());
    settings->setFindCaseSensitive(m_caseSensitiveCheckBox->isChecked());
    settings->setFindZoomSelected(m_zoomSelectedCheckBox->isChecked());
    saveWidgetGeometry(this, QStringLiteral("find_items_window_geometry"));
}

// Keeps the choices and the results line; the next search simply runs on the new scene. No search
// state has to be reset, because stepping takes its position from the scene's selection.
void FindItemsDialog::setScene(GraphScene *scene)
{
    m_scene = scene;
}

void FindItemsDialog::updateTheme()
{
    styleSearchLineEdit(m_findLineEdit);
}

// The order here is the order in which queryDescription lists the fields. A box missing from this
// list would neither enable the search buttons nor be named in the results line.
QList<QCheckBox *> FindItemsDialog::inCheckBoxes() const
{
    return {m_inNamesCheckBox,    m_inIdsCheckBox,      m_inCommentsCheckBox,
            m_inOptionsCheckBox,  m_inColNamesCheckBox, m_inDataCheckBox};
}

// Used for the readiness test and the signal connections; a new kind of item needs its box here as
// well as in findMatches.
QList<QCheckBox *> FindItemsDialog::ofCheckBoxes() const
{
    return {m_inputsCheckBox, m_transformsCheckBox, m_outputsCheckBox, m_chartsCheckBox, m_notesCheckBox};
}

// The space character is the one separator, and quotes have no special meaning: typing "red car"
// with the quotes gives the two terms "red and car". Blank text gives an empty list, which
// onUpdateButtons takes as not ready.
QStringList FindItemsDialog::searchTerms() const
{
    return m_findLineEdit->text().trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// With the terms red and blue, "Matching all", and the names and comments boxes checked, the
// result is "red" AND "blue" IN names OR comments. The fields are always joined by OR, whatever
// the combo says about the terms.
QString FindItemsDialog::queryDescription() const
{
    QStringList quoted;
    for (const QString &term : searchTerms())
        quoted.append(QStringLiteral("\"%1\"").arg(term));
    const bool all = m_matchingComboBox->currentIndex() == 0;
    QString description = quoted.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    QStringList fields;
    for (const QCheckBox *box : inCheckBoxes()) {
        if (box->isChecked())
            fields.append(box->text());
    }
    // With no field checked the IN part is dropped rather than left dangling.
    if (!fields.isEmpty())
        description += QStringLiteral(" IN ") + fields.join(QStringLiteral(" OR "));
    return description;
}

QList<Node *> FindItemsDialog::findMatches() const
{
    // m_scene is a QPointer and turns null when the scene is deleted, so a search between two
    // scenes finds nothing instead of touching a dead object.
    if (!m_scene)
        return {};
    // The arguments follow findNodes, not the window: ids come fourth here but second on screen.
    // They are nearly all bools, so the compiler would not notice two of them swapped.
    return m_scene->findNodes(searchTerms(), m_matchingComboBox->currentIndex() == 0, m_inNamesCheckBox->isChecked(),
                              m_inCommentsCheckBox->isChecked(), m_inOptionsCheckBox->isChecked(),
                              m_inIdsCheckBox->isChecked(), m_inColNamesCheckBox->isChecked(),
                              m_inDataCheckBox->isChecked(), m_inputsCheckBox->isChecked(),
                              m_transformsCheckBox->isChecked(), m_outputsCheckBox->isChecked(),
                              m_chartsCheckBox->isChecked(), m_notesCheckBox->isChecked(),
                              m_caseSensitiveCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// Runs at each change of the text, the combo or an "In" or "Of" box. It also replaces the report
// of the last search, which no longer fits the changed choices.
void FindItemsDialog::onUpdateButtons()
{
    const QStringList terms = searchTerms();
    bool anyIn = false;
    for (const QCheckBox *box : inCheckBoxes())
        anyIn = anyIn || box->isChecked();
    bool anyOf = false;
    for (const QCheckBox *box : ofCheckBoxes())
        anyOf = anyOf || box->isChecked();
    // A search needs a term, a field to look in and a kind of item to look at; the messages below
    // name the first of these that is missing, in that order.
    const bool ready = !terms.isEmpty() && anyIn && anyOf;
    m_selectAllButton->setEnabled(ready);
    m_selectNextButton->setEnabled(ready);
    m_selectPrevButton->setEnabled(ready);
    // Hiding the combo does not reset it: the choice made for two terms is still there when a
    // second term is typed again.
    m_matchingComboBox->setVisible(terms.size() >= 2);
    if (terms.isEmpty())
        m_resultsLabel->setText(tr("Type one or more search terms"));
    else if (!anyIn)
        m_resultsLabel->setText(tr("Choose what to search in"));
    else if (!anyOf)
        m_resultsLabel->setText(tr("Choose type(s) of item to search"));
    else
        m_resultsLabel->setText(tr("Find items matching %1").arg(queryDescription()));
}

void FindItemsDialog::onSelectAll()
{
    if (!m_scene)
        return;
    // Shows the wait cursor until the function returns, by whichever path; searching data values
    // can take long.
    WaitCursor waitCursor;
    // Cleared before the search, so that a search without a match leaves nothing selected that
    // could pass for its result.
    m_scene->clearSelection();
    const QList<Node *> matches = findMatches();
    const QString description = queryDescription();
    if (matches.isEmpty()) {
        m_resultsLabel->setText(tr("No items matching %1").arg(description));
        return;
    }
    // The description goes in last because it quotes what the user typed: were it inserted before
    // the count, a term such as %1 would be taken for a placeholder and replaced.
    selectAndReport(matches, tr("Selected %1 item(s) matching %2").arg(matches.size()).arg(description));
}

void FindItemsDialog::onSelectNext()
{
    selectNextOrPrevious(true);
}

void FindItemsDialog::onSelectPrev()
{
    selectNextOrPrevious(false);
}

// Steps through the matches without remembering a position: the place is found anew from the
// selected item, so clicking another match on the canvas continues from there, and items added or
// removed in between are taken into account.
void FindItemsDialog::selectNextOrPrevious(bool next)
{
    if (!m_scene)
        return;
    WaitCursor waitCursor;
    // The selection has to be read before the next line clears it, as it is the starting point of
    // the step.
    const QList<Node *> selected = m_scene->nodes(true);
    m_scene->clearSelection();
    const QList<Node *> matches = findMatches();
    const QString description = queryDescription();
    if (matches.isEmpty()) {
        m_resultsLabel->setText(tr("No items matching %1").arg(description));
        return;
    }
    // Used when there is no place to step from: nothing selected, several items selected, or one
    // item that does not match. Next then starts at the first match and Previous at the last.
    const int last = matches.size() - 1;
    int position = next ? 0 : last;
    // indexOf gives -1 for a selected item that is not among the matches. Otherwise the step wraps
    // around: with 5 matches, Next from index 4 goes to 0 and Previous from 0 goes to 4.
    const int here = selected.size() == 1 ? matches.indexOf(selected.first()) : -1;
    if (here >= 0)
        position = next ? (here == last ? 0 : here + 1) : (here == 0 ? last : here - 1);
    // Positions count from 0 but the report from 1, so index 0 of 5 reads as item 1 of 5. The
    // user's text is again inserted last.
    selectAndReport({matches.at(position)}, tr("Selected item %1 of %2 item(s) matching %3")
                                                 .arg(position + 1)
                                                 .arg(matches.size())
                                                 .arg(description));
}

// Adds to the selection rather than replacing it, so the callers clear it first. They also make
// sure that the scene exists and that there is at least one match.
void FindItemsDialog::selectAndReport(const QList<Node *> &chosen, const QString &result)
{
    for (Node *node : chosen)
        node->setSelected(true);
    m_scene->update();
    m_resultsLabel->setText(result);
    // Zooming comes after the selecting, because zoomToSelection reads the selected nodes from the
    // scene. If the scene's view is not a GraphPane, the zoom is skipped.
    if (m_zoomSelectedCheckBox->isChecked()) {
        if (auto *pane = qobject_cast<GraphPane *>(m_scene->graphView()))
            pane->zoomToSelection();
    }
}
