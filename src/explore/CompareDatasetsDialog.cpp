// CompareDatasetsDialog: the tables of two items side by side, aligned by row number or by key,
// each differing cell coloured and counted, with stepping between differences, synchronised
// scrolling and swapping the sides.
#include "explore/CompareDatasetsDialog.h"

#include "data/Conversion.h"
#include "data/SignalsBlocker.h"
#include "explore/DiffsOverview.h"
#include "graph/Node.h"
#include "panels/DataTableModel.h"
#include "panels/DataTableView.h"
#include "settings/Settings.h"
#include "widgets/ColorButton.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/NodeColumnComboBox.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name lets a button be found by name, for instance from a style sheet or with
// findChild. The parent owns the button.
QToolButton *toolButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(QIcon(themedPixmap(QString::fromLatin1(icon))));
    button->setToolTip(tip);
    return button;
}

// Both views get the same expanding policy and stretch, so they share the width of the dialog
// evenly and take up the extra height.
DataTableView *dataView(QWidget *parent, const char *name, const QString &tip)
{
    auto *view = new DataTableView(parent, false);
    view->setObjectName(QString::fromLatin1(name));
    view->setToolTip(tip);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    view->setSizePolicy(policy);
    return view;
}

} // namespace

// Builds the widgets, then assigns the two nodes to sides, restores the saved options and only
// then connects the signals. That order matters: the setup changes many widgets whose signals
// would each start a comparison. One explicit call at the end does the first comparison. The nodes
// are not owned and have to outlive the dialog.
CompareDatasetsDialog::CompareDatasetsDialog(QWidget *parent, const QList<Node *> &nodes)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CompareDatasetsDialog"));
    setWindowTitle(tr("Compare Data"));
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *firstRow = new QHBoxLayout;
    m_compareByComboBox = new QComboBox(this);
    m_compareByComboBox->setObjectName(QStringLiteral("m_compareByComboBox"));
    // compare and onChangeCompareBy test these entries by position, and the position is what gets
    // saved, so a new entry belongs at the end.
    m_compareByComboBox->addItems({tr("Row numbers"), tr("Key columns")});
    m_compareByComboBox->setToolTip(tr("Choose how to compare rows.\nRow numbers to align by row number.\nKey columns "
                                       "to align by columns with common key values."));
    firstRow->addWidget(m_compareByComboBox);
    firstRow->addWidget(new QLabel(tr("Show:"), this));
    m_showComboBox = new QComboBox(this);
    m_showComboBox->setObjectName(QStringLiteral("m_showComboBox"));
    // The positions carry meaning here as well: 0 shows all rows, 1 hides the differing ones and 2
    // hides the matching ones.
    m_showComboBox->addItems({tr("All"), tr("Only matches"), tr("Only differences")});
    m_showComboBox->setToolTip(tr("<html><head/><body><p>Whether to show all rows, only rows that match in both "
                                  "datasets or only rows that are different in both datasets.</p></body></html>"));
    firstRow->addWidget(m_showComboBox);
    m_sortByKeyCheckBox = new QCheckBox(tr("sort by key"), this);
    m_sortByKeyCheckBox->setToolTip(tr("Check to sort rows in ascending order of key column. \nOtherwise sort by first "
                                       "occurrence of key in left pane and then first occurrence of key in right "
                                       "pane."));
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseSensitiveCheckBox->setToolTip(tr("Check to use case sensitive key matching."));
    firstRow->addWidget(m_sortByKeyCheckBox);
    firstRow->addWidget(m_caseSensitiveCheckBox);
    firstRow->addStretch(1);
    form->addRow(tr("Compare rows by:"), firstRow);
    m_numRowDifferencesLabel = new QLabel(tr("<number>"), this);
    // Plain text keeps QLabel from guessing the format. The item labels below need this most,
    // because an item name containing markup would otherwise be rendered instead of shown.
    m_numRowDifferencesLabel->setTextFormat(Qt::PlainText);
    m_numRowDifferencesLabel->setToolTip(tr("The numbers of rows with differences."));
    form->addRow(tr("Row differences:"), m_numRowDifferencesLabel);
    m_numColDifferencesLabel = new QLabel(tr("<number>"), this);
    m_numColDifferencesLabel->setTextFormat(Qt::PlainText);
    m_numColDifferencesLabel->setToolTip(tr("<html><head/><body><p>The number of differences between the column "
                                            "headers.</p><p>Use 'View&gt;Compare Headers...' for more "
                                            "details.</p></body></html>"));
    form->addRow(tr("Header differences:"), m_numColDifferencesLabel);
    layout->addLayout(form);

    // The grid has the overview strip in column 0, the left table in 1, the buttons in 2 and the
    // right table in 3. Item names are in row 0, key columns in row 1 and the tables in row 2.
    auto *grid = new QGridLayout;
    m_leftItemLabel = new QLabel(tr("<Item 1 name>"), this);
    m_rightItemLabel = new QLabel(tr("<Item 2 name>"), this);
    m_leftItemLabel->setTextFormat(Qt::PlainText);
    m_rightItemLabel->setTextFormat(Qt::PlainText);
    grid->addWidget(m_leftItemLabel, 0, 1);
    grid->addWidget(m_rightItemLabel, 0, 3);
    // The label and combo are taken as references to the member pointers, so one lambda fills in
    // both sides. The returned layout has no parent yet; adding it to the grid hands over
    // ownership.
    auto keyRow = [this](QLabel *&label, NodeColumnComboBox *&combo, const QString &tip) {
        auto *row = new QHBoxLayout;
        label = new QLabel(tr("Key column:"), this);
        combo = new NodeColumnComboBox(this);
        combo->setToolTip(tip);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHorizontalStretch(1);
        combo->setSizePolicy(policy);
        row->addWidget(label);
        row->addWidget(combo, 1);
        return row;
    };
    grid->addLayout(keyRow(m_leftKeyLabel, m_leftKeyComboBox, tr("Select the key column for the left dataset.")), 1, 1);
    grid->addLayout(keyRow(m_rightKeyLabel, m_rightKeyComboBox, tr("Select the key volumn for the right dataset.")), 1,
                    3);
    m_leftKeyComboBox->setObjectName(QStringLiteral("m_leftKeyComboBox"));
    m_rightKeyComboBox->setObjectName(QStringLiteral("m_rightKeyComboBox"));
    m_diffsOverview = new DiffsOverview(this);
    m_diffsOverview->setObjectName(QStringLiteral("m_diffsOverview"));
    m_diffsOverview->setMinimumSize(20, 0);
    grid->addWidget(m_diffsOverview, 2, 0);
    m_leftDataTableView = dataView(this, "m_leftDataTableView", tr("Left dataset."));
    m_rightDataTableView = dataView(this, "m_rightDataTableView", tr("Right dataset."));
    grid->addWidget(m_leftDataTableView, 2, 1);
    grid->addWidget(m_rightDataTableView, 2, 3);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    m_scrollTopButton = toolButton(this, "m_scrollTopButton", "arrow-top@2x.png", tr("Scroll to the top of both datasets."));
    m_scrollPrevDiffRowButton = toolButton(this, "m_scrollPrevDiffRowButton", "arrow-up@2x.png",
                                           tr("Select the previous row with a difference."));
    m_scrollPrevDiffButton =
        toolButton(this, "m_scrollPrevDiffButton", "arrow-left@2x.png", tr("Select the previous difference."));
    m_scrollNextDiffButton =
        toolButton(this, "m_scrollNextDiffButton", "arrow-right@2x.png", tr("Select the next difference."));
    m_scrollNextDiffRowButton = toolButton(this, "m_scrollNextDiffRowButton", "arrow-down@2x.png",
                                           tr("Select the next row with a difference."));
    m_scrollBottomButton =
        toolButton(this, "m_scrollBottomButton", "arrow-end@2x.png", tr("Scroll to the bottom of both datasets."));
    m_swapButton = toolButton(this, "m_swapButton", "swap@2x.png", tr("Swap datasets left<->right."));
    // The order of this list is the order of the buttons from top to bottom, and the stretches
    // before and after keep them centred vertically.
    for (QToolButton *button : {m_scrollTopButton, m_scrollPrevDiffRowButton, m_scrollPrevDiffButton,
                                m_scrollNextDiffButton, m_scrollNextDiffRowButton, m_scrollBottomButton, m_swapButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 2);
    layout->addLayout(grid, 1);
    auto *bottom = new QHBoxLayout;
    m_syncVertScrollCheckBox = new QCheckBox(tr("synchronize vertical scroll"), this);
    m_syncVertScrollCheckBox->setToolTip(tr("Check to synchonize vertical scolling in both datasets."));
    m_syncHorizScrollCheckBox = new QCheckBox(tr("synchronize horizontal scroll"), this);
    m_syncHorizScrollCheckBox->setToolTip(tr("Check to synchonize hoizontal scolling in both datasets."));
    bottom->addWidget(m_syncVertScrollCheckBox);
    bottom->addWidget(m_syncHorizScrollCheckBox);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("Differences:"), this));
    // The colour starts from the application-wide setting, and onChangeColor writes a new choice
    // back to it.
    m_colorButton = new ColorButton(this, Settings::current()->changedDataColor());
    m_colorButton->setFocusPolicy(Qt::StrongFocus);
    m_colorButton->setToolTip(tr("The color to shown differences in."));
    bottom->addWidget(m_colorButton);
    auto *help = new QDialogButtonBox(QDialogButtonBox::Help, this);
    connect(help, &QDialogButtonBox::helpRequested, this,
            [this] { requestHelpTopic(this, QStringLiteral("Compare_data")); });
    bottom->addWidget(help);
    layout->addLayout(bottom);

    WaitCursor wait;
    // value() gives a null pointer when the list is too short, and compare then returns without
    // doing anything. Nodes after the second are ignored.
    Node *first = nodes.value(0);
    Node *second = nodes.value(1);
    // The sides follow the positions of the items: the one with the smaller x goes left, and with
    // equal x the one with the smaller y. For (10, 50) and (10, 20) the second item goes left. At
    // identical positions the second goes left too.
    const bool firstLeft = first && second &&
                           (first->pos().x() < second->pos().x() ||
                            (first->pos().x() == second->pos().x() && first->pos().y() < second->pos().y()));
    m_leftNode = firstLeft ? first : second;
    m_rightNode = firstLeft ? second : first;
    // The views are given the addresses of these members. compare assigns new contents to the same
    // objects, so the pointers stay valid as long as the dialog lives.
    m_leftDataTableView->setDataset(&m_leftDataset, nullptr, nullptr);
    m_rightDataTableView->setDataset(&m_rightDataset, nullptr, nullptr);
    m_diffsOverview->setView(m_leftDataTableView);
    m_diffsOverview->setColor(m_colorButton->color());
    updateItemLabels();

    // Restored while nothing is connected yet, so that these changes do not each run a comparison.
    // qBound turns a saved index outside the list into a valid one.
    Settings *settings = Settings::current();
    m_compareByComboBox->setCurrentIndex(qBound(0, settings->compareDataByIndex(), 1));
    m_showComboBox->setCurrentIndex(qBound(0, settings->compareDataShowIndex(), 2));
    m_sortByKeyCheckBox->setChecked(settings->compareDataSortByKey());
    m_caseSensitiveCheckBox->setChecked(settings->compareDataCaseSensitive());
    m_syncVertScrollCheckBox->setChecked(settings->compareDataSyncVert());
    m_syncHorizScrollCheckBox->setChecked(settings->compareDataSyncHoriz());

    connect(m_compareByComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompareDatasetsDialog::onChangeCompareBy);
    connect(m_showComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompareDatasetsDialog::onShowComboChanged);
    connect(m_sortByKeyCheckBox, &QCheckBox::toggled, this, &CompareDatasetsDialog::onSortByKeyChanged);
    connect(m_caseSensitiveCheckBox, &QCheckBox::toggled, this, &CompareDatasetsDialog::onCaseSensitiveChanged);
    connect(m_leftKeyComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompareDatasetsDialog::onLeftKeyColumnChanged);
    connect(m_rightKeyComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompareDatasetsDialog::onRightKeyColumnChanged);
    connect(m_scrollTopButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onScrollTop);
    connect(m_scrollPrevDiffRowButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onPrevRowDiff);
    connect(m_scrollPrevDiffButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onPrevDiff);
    connect(m_scrollNextDiffButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onNextDiff);
    connect(m_scrollNextDiffRowButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onNextRowDiff);
    connect(m_scrollBottomButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onScrollBottom);
    connect(m_swapButton, &QToolButton::clicked, this, &CompareDatasetsDialog::onSwap);
    // Only the left view's current cell is watched, because stepping between differences starts
    // from there.
    connect(m_leftDataTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CompareDatasetsDialog::onLeftViewCurrentRowChange);
    connect(m_leftDataTableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onLeftVertScroll);
    connect(m_leftDataTableView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onLeftHorizScroll);
    connect(m_rightDataTableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onRightVertScroll);
    connect(m_rightDataTableView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CompareDatasetsDialog::onRightHorizScroll);
    connect(m_syncVertScrollCheckBox, &QCheckBox::toggled, this, &CompareDatasetsDialog::onSyncVert);
    connect(m_syncHorizScrollCheckBox, &QCheckBox::toggled, this, &CompareDatasetsDialog::onSyncHoriz);
    connect(m_colorButton, &ColorButton::colorChanged, this, &CompareDatasetsDialog::onChangeColor);

    // Shows or hides the key widgets to fit the restored mode and runs the first comparison.
    onChangeCompareBy();
    // compare ends with this call as well, but not when it returns early for a missing node.
    updateButtons();
    restoreWidgetGeometry(this, QStringLiteral("compare_data_window_geometry"));
}

// Saves the options from the widgets, which still exist at this point. The two views are then
// deleted by hand; a deleted child leaves its parent's list, so QWidget does not delete it again.
CompareDatasetsDialog::~CompareDatasetsDialog()
{
    Settings *settings = Settings::current();
    settings->setCompareDataByIndex(m_compareByComboBox->currentIndex());
    settings->setCompareDataShowIndex(m_showComboBox->currentIndex());
    settings->setCompareDataSortByKey(m_sortByKeyCheckBox->isChecked());
    settings->setCompareDataCaseSensitive(m_caseSensitiveCheckBox->isChecked());
    settings->setCompareDataSyncVert(m_syncVertScrollCheckBox->isChecked());
    settings->setCompareDataSyncHoriz(m_syncHorizScrollCheckBox->isChecked());
    saveWidgetGeometry(this, QStringLiteral("compare_data_window_geometry"));
    // The views show the dataset members, which die before the base class takes the children down.
    delete m_leftDataTableView;
    delete m_rightDataTableView;
}

// Modal: exec returns when the dialog is closed, and leaving the function destroys the dialog,
// which saves its options.
void CompareDatasetsDialog::open(QWidget *parent, const QList<Node *> &nodes)
{
    CompareDatasetsDialog dialog(parent, nodes);
    dialog.exec();
}

DataTableModel *CompareDatasetsDialog::leftModel() const
{
    return m_leftDataTableView->dataModel();
}

DataTableModel *CompareDatasetsDialog::rightModel() const
{
    return m_rightDataTableView->dataModel();
}

// Does the whole comparison again from the nodes' current tables and brings the views, counts,
// hidden rows, overview and buttons into line with it. The slots that change an option end here.
// With a node missing, everything stays as it was.
void CompareDatasetsDialog::compare()
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    if (!m_leftNode || !m_rightNode)
        return;
    // Copies of their own: an input re-imported meanwhile cannot pull the tables away.
    const Dataset left = m_leftNode->dataset();
    const Dataset right = m_rightNode->dataset();
    if (m_compareByComboBox->currentIndex() == 1) {
        QString format;
        // Entry 0 of the combo stands for no column, so entry 3 is column 2 and entry 0 becomes
        // -1.
        const int leftKey = m_leftKeyComboBox->currentIndex() - 1;
        const int rightKey = m_rightKeyComboBox->currentIndex() - 1;
        // A date format matters only for ordering the keys, and it is taken from the left key
        // column alone. The range test keeps -1, or a column the table no longer has, away from
        // the detection.
        if (m_sortByKeyCheckBox->isChecked() && leftKey >= 0 && leftKey < left.columnCount())
            left.detectDateFormat(ColumnIndex(leftKey), Settings::current()->dateFormats(), &format, 50);
        m_comparison = DatasetComparison::byKeys(left, m_leftNode->hasHeader(), leftKey, right,
                                                 m_rightNode->hasHeader(), rightKey,
                                                 m_caseSensitiveCheckBox->isChecked(), m_sortByKeyCheckBox->isChecked(),
                                                 format);
    } else {
        // Needs neither keys nor header flags: rows are paired by their position.
        m_comparison = DatasetComparison::byRowNumbers(left, right);
    }
    // The views show these; copies share the rows with the comparison.
    m_leftDataset = m_comparison.left;
    m_rightDataset = m_comparison.right;
    // The marks are set once the new tables are in place and before the refresh, so that the
    // repaint does not combine new cells with the previous comparison's marks.
    m_comparison.mark(leftModel(), rightModel());
    m_numRowDifferencesLabel->setText(formatInteger(m_comparison.rowDifferences, true));
    m_numColDifferencesLabel->setText(formatInteger(m_comparison.headerDifferences, true));

    m_leftDataTableView->refresh();
    m_rightDataTableView->refresh();
    const int show = m_showComboBox->currentIndex();
    // Runs after the refresh, when the views know the new row count. Both sides are aligned row
    // for row, so one flag hides the same row in both.
    for (int row = 0; row < leftModel()->rowCount(); ++row) {
        const bool differs = m_comparison.differs[size_t(row)];
        // Evaluated for every row, including those that stay visible, so rows hidden under an
        // earlier choice come back. With "All" selected, hide is false throughout.
        const bool hide = (show == 1 && differs) || (show == 2 && !differs);
        m_leftDataTableView->setRowHidden(row, hide);
        m_rightDataTableView->setRowHidden(row, hide);
    }
    // The overview appears only while no rows are filtered out. Its pixmap is rebuilt before it is
    // shown again, because the filtered modes leave it out of date.
    if (show != 0) {
        m_diffsOverview->hide();
    } else {
        m_diffsOverview->updatePixmap();
        m_diffsOverview->update();
        m_diffsOverview->show();
    }
    updateButtons();
}

// Has to run after anything that moves a scroll bar, the current cell or the marks, since the
// enabled states are worked out from those and not stored.
void CompareDatasetsDialog::updateButtons()
{
    const QScrollBar *left = m_leftDataTableView->verticalScrollBar();
    const QScrollBar *right = m_rightDataTableView->verticalScrollBar();
    // The tables can stand at different positions when scrolling is not synchronised, so one of
    // them being away from the top is enough. The bottom button works the same way: it is disabled
    // only when both are at the end.
    m_scrollTopButton->setEnabled(left->value() != 0 || right->value() != 0);
    m_scrollBottomButton->setEnabled(!(left->value() == left->maximum() && right->value() == right->maximum()));
    // With only matches shown, the differing rows are hidden and stepping would land on an
    // invisible cell.
    const bool onlyMatches = m_showComboBox->currentIndex() == 1;
    const QModelIndex current = m_leftDataTableView->currentIndex();
    // Tries out the step that navigate would take; an invalid result means that there is no
    // difference in that direction.
    m_scrollNextDiffButton->setEnabled(!onlyMatches && leftModel()->nextDiff(current).isValid());
    m_scrollPrevDiffButton->setEnabled(!onlyMatches && leftModel()->prevDiff(current).isValid());
    m_scrollNextDiffRowButton->setEnabled(!onlyMatches && leftModel()->nextRowDiff(current).isValid());
    m_scrollPrevDiffRowButton->setEnabled(!onlyMatches && leftModel()->prevRowDiff(current).isValid());
}

// Also fills the key combos from the nodes and sets them back to the entry without a column. A
// caller that wants to keep the chosen keys has to save the indexes first, as onSwap does.
void CompareDatasetsDialog::updateItemLabels()
{
    auto label = [](const Node *node) {
        // The three-argument form replaces the placeholders in one pass, so an item name
        // containing "%2" is left alone. A missing node gives an empty label.
        return node ? tr("'%1', Id=%2, %3").arg(node->defaultName(), QString::number(node->id()), node->sizeText())
                    : QString();
    };
    m_leftItemLabel->setText(label(m_leftNode));
    m_rightItemLabel->setText(label(m_rightNode));
    m_leftKeyComboBox->setNode(m_leftNode);
    m_leftKeyComboBox->setCurrentIndex(0);
    m_rightKeyComboBox->setNode(m_rightNode);
    m_rightKeyComboBox->setCurrentIndex(0);
}

// The key widgets are of use only when comparing by key. The slot also serves the constructor and
// onSwap as the way to bring the layout and the comparison up to date together.
void CompareDatasetsDialog::onChangeCompareBy()
{
    const bool byKey = m_compareByComboBox->currentIndex() == 1;
    for (QWidget *widget : std::initializer_list<QWidget *>{m_leftKeyLabel, m_rightKeyLabel, m_leftKeyComboBox,
                                                            m_rightKeyComboBox, m_sortByKeyCheckBox,
                                                            m_caseSensitiveCheckBox})
        widget->setVisible(byKey);
    // Lets pending layout and paint events run before the comparison occupies the thread. Other
    // queued events are handled here too, so compare reads the widgets afresh afterwards. The
    // option slots below do the same.
    QCoreApplication::processEvents();
    compare();
}

void CompareDatasetsDialog::onShowComboChanged()
{
    QCoreApplication::processEvents();
    compare();
}

// The new index is not passed on: compare reads both key combos itself. In row-number mode the
// keys are not used.
void CompareDatasetsDialog::onLeftKeyColumnChanged()
{
    QCoreApplication::processEvents();
    compare();
}

void CompareDatasetsDialog::onRightKeyColumnChanged()
{
    QCoreApplication::processEvents();
    compare();
}

void CompareDatasetsDialog::onSortByKeyChanged()
{
    QCoreApplication::processEvents();
    compare();
}

void CompareDatasetsDialog::onCaseSensitiveChanged()
{
    QCoreApplication::processEvents();
    compare();
}

// Both bars are set explicitly, so this works with synchronised scrolling switched off as well.
void CompareDatasetsDialog::onScrollTop()
{
    m_leftDataTableView->verticalScrollBar()->setValue(0);
    m_rightDataTableView->verticalScrollBar()->setValue(0);
}

// Each bar goes to its own maximum, and this holds with synchronisation too. With maxima of 80 and
// 100, the left goes to 80 and takes the right along; then the right goes to 100 and the left,
// asked for 100, is limited to 80.
void CompareDatasetsDialog::onScrollBottom()
{
    m_leftDataTableView->verticalScrollBar()->setValue(m_leftDataTableView->verticalScrollBar()->maximum());
    m_rightDataTableView->verticalScrollBar()->setValue(m_rightDataTableView->verticalScrollBar()->maximum());
}

// The step is a pointer to one of the model's four search methods, so the slots below differ only
// in the direction and in whether they go by cell or by row. Without a further difference the
// current cell stays put.
void CompareDatasetsDialog::navigate(QModelIndex (DataTableModel::*step)(const QModelIndex &) const)
{
    const QModelIndex index = (leftModel()->*step)(m_leftDataTableView->currentIndex());
    if (!index.isValid())
        return;
    // Only the left view gets the new current cell. The right one follows through the scroll bars,
    // if synchronised scrolling is on.
    m_leftDataTableView->setCurrentIndex(index);
    m_leftDataTableView->scrollTo(index, QAbstractItemView::EnsureVisible);
    // A step within the same row does not emit currentRowChanged, so the buttons have to be
    // updated here.
    updateButtons();
}

void CompareDatasetsDialog::onNextRowDiff()
{
    navigate(&DataTableModel::nextRowDiff);
}

void CompareDatasetsDialog::onNextDiff()
{
    navigate(&DataTableModel::nextDiff);
}

void CompareDatasetsDialog::onPrevDiff()
{
    navigate(&DataTableModel::prevDiff);
}

void CompareDatasetsDialog::onPrevRowDiff()
{
    navigate(&DataTableModel::prevRowDiff);
}

// Copies the scroll position to the other side when synchronisation is on. The buttons are updated
// in either case, since those for top and bottom depend on both bars.
void CompareDatasetsDialog::onLeftVertScroll()
{
    if (!m_syncingScroll && m_syncVertScrollCheckBox->isChecked()) {
        // setValue emits valueChanged at once and so calls onRightVertScroll. Without the flag
        // that slot would copy back: with the left at 90 and a right maximum of 80, the left would
        // jump to 80.
        m_syncingScroll = true;
        m_rightDataTableView->verticalScrollBar()->setValue(m_leftDataTableView->verticalScrollBar()->value());
        m_syncingScroll = false;
    }
    updateButtons();
}

// Mirrors onLeftVertScroll and shares its flag, so whichever side the user moves leads and the
// other follows.
void CompareDatasetsDialog::onRightVertScroll()
{
    if (!m_syncingScroll && m_syncVertScrollCheckBox->isChecked()) {
        m_syncingScroll = true;
        m_leftDataTableView->verticalScrollBar()->setValue(m_rightDataTableView->verticalScrollBar()->value());
        m_syncingScroll = false;
    }
    updateButtons();
}

// Scrolls by proportion and not by value, because the column widths, and so the scroll ranges, may
// differ between the two sides.
void CompareDatasetsDialog::syncHorizontal(DataTableView *from, DataTableView *to)
{
    if (m_syncingScroll || !m_syncHorizScrollCheckBox->isChecked())
        return;
    m_syncingScroll = true;
    QScrollBar *source = from->horizontalScrollBar();
    QScrollBar *target = to->horizontalScrollBar();
    // A source that cannot scroll would cause a division by zero; the target goes back to its
    // start instead.
    if (source->maximum() == 0)
        target->setValue(target->minimum());
    else
        target->setValue(int(double(target->maximum()) / double(source->maximum()) * double(source->value())));
    m_syncingScroll = false;
}

// The horizontal position affects none of the buttons, so updateButtons is not called here.
void CompareDatasetsDialog::onLeftHorizScroll()
{
    syncHorizontal(m_leftDataTableView, m_rightDataTableView);
}

void CompareDatasetsDialog::onRightHorizScroll()
{
    syncHorizontal(m_rightDataTableView, m_leftDataTableView);
}

// Switching synchronisation on brings the right table to the left one's position straight away.
// Switching it off moves nothing, because onLeftVertScroll checks the box itself.
void CompareDatasetsDialog::onSyncVert()
{
    onLeftVertScroll();
}

// The left side leads here as well; with the box unchecked, syncHorizontal returns at once.
void CompareDatasetsDialog::onSyncHoriz()
{
    onLeftHorizScroll();
}

// The setting, both models and the overview each hold the colour, so all of them have to be told.
// The comparison itself does not depend on it and is not repeated.
void CompareDatasetsDialog::onChangeColor(const QColor &color)
{
    Settings::current()->setChangedDataColor(color);
    leftModel()->setChangedDataColor(color);
    rightModel()->setChangedDataColor(color);
    m_diffsOverview->setColor(color);
}

void CompareDatasetsDialog::onLeftViewCurrentRowChange()
{
    updateButtons();
}

// Exchanges the nodes together with their chosen key columns and compares again, so the result is
// the same pairing seen from the other side.
void CompareDatasetsDialog::onSwap()
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    std::swap(m_leftNode, m_rightNode);
    // Read before updateItemLabels, which resets both combos.
    const int leftIndex = m_leftKeyComboBox->currentIndex();
    const int rightIndex = m_rightKeyComboBox->currentIndex();
    // Without blocking, the resets and the two index changes below could each start a comparison,
    // some of them with keys that are only half exchanged.
    SignalsBlocker blocker;
    blocker.add(m_leftKeyComboBox);
    blocker.add(m_rightKeyComboBox);
    updateItemLabels();
    // A key belongs to its node, so the indexes cross over: with 2 on the left and 5 on the right,
    // the left combo now gets 5 and the right one 2.
    m_leftKeyComboBox->setCurrentIndex(rightIndex);
    m_rightKeyComboBox->setCurrentIndex(leftIndex);
    onChangeCompareBy();
    updateButtons();
}
