// The fixed-width editors: the "Columns" choice (guessed or given widths), the preview of the
// input's text under a ruler with the column boundaries and selected columns drawn over it, and
// the dialog of the given widths with merge, split, insert and delete.
#include "panels/FixedWidthEditors.h"

#include "data/SignalsBlocker.h"
#include "settings/IoOptions.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/OptionRow.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both ends of the dialog's life use this key: the constructor restores the size and position from
// it and the destructor saves them to it, so the two must go on sharing one string.
const char *const geometryKey = "fixed_width_window_geometry";

} // namespace

// ---- FixedWidthAutoManualWidget

FixedWidthAutoManualWidget::FixedWidthAutoManualWidget(QWidget *parent, bool automatic) : QWidget(parent)
{
    auto *layout = makeOptionRow(this);
    m_combo = addOptionCombo(this, layout, QStringLiteral("fixedWidthCombo"));
    m_combo->addItem(fixedWidthColumnsModeName(FixedWidthColumnsMode::Automatic), int(FixedWidthColumnsMode::Automatic));
    m_combo->addItem(fixedWidthColumnsModeName(FixedWidthColumnsMode::Manual), int(FixedWidthColumnsMode::Manual));
    // Positions 0 and 1 follow the order of the two addItem calls above. The choice is made before
    // the connect below, so setting up the row emits no comboChanged.
    m_combo->setCurrentIndex(automatic ? 0 : 1);
    m_combo->setToolTip(tr("Choose whether to set fixed column widths manually or make an intelligent guess."));
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FixedWidthAutoManualWidget::onComboChanged);

    m_editButton = addEditButton(this, layout, m_combo, QStringLiteral("fixedWidthEditButton"), tr("Change the column widths."));
    connect(m_editButton, &QToolButton::clicked, this, &FixedWidthAutoManualWidget::manualEditClicked);
    // onComboChanged has not run yet, so the first state of the button has to be set here.
    m_editButton->setVisible(!isAutomatic());
}

// The number comes from the item's data, not from its position, so it is a FixedWidthColumnsMode
// value whatever the order of the entries. It is what the input item stores as its mode.
int FixedWidthAutoManualWidget::mode() const
{
    return m_combo->currentData().toInt();
}

bool FixedWidthAutoManualWidget::isAutomatic() const
{
    return mode() == int(FixedWidthColumnsMode::Automatic);
}

// The button is brought up to date before the signal goes out, because a listener may open a
// dialog from comboChanged and the row should already show its new state by then.
void FixedWidthAutoManualWidget::onComboChanged()
{
    m_editButton->setVisible(!isAutomatic());
    emit comboChanged();
}

// ---- FixedWidthPreviewWidget

FixedWidthPreviewWidget::FixedWidthPreviewWidget(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Dragging must not select text, since a press here means picking a column.
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Wrapping would spread one input line over several rows, and the x of a character would no
    // longer be its offset times m_charWidth.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // columnAt and paintEvent both take the first column to start at x 0 of the document, so there
    // must be no margin before the text.
    document()->setDocumentMargin(0);
    QFont fixed = font();
    fixed.setFamily(QStringLiteral("Courier New"));
    fixed.setFixedPitch(true);
    // Where that family is missing, the hint still finds a monospace face, so the ruler lines up.
    fixed.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    setFont(fixed);
    const QFontMetricsF metrics(fixed);
    // In a fixed-pitch face one letter's advance stands for them all. It is kept as a fraction,
    // since rounding it would move the boundaries further off the text with each character. The
    // floor of 1 keeps a column from ending up with no width on screen.
    m_charWidth = qMax<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m_lineHeight = qMax<qreal>(1, metrics.height());
    // A tab counts as one character in a line's length, so it is drawn one character wide;
    // otherwise the text after it would move away from its ruler digits and boundaries.
    setTabStopDistance(m_charWidth);
    // The column lines are painted over the viewport and are no part of the document, so a dragged
    // slider asks for a repaint of the whole viewport, not just of the strip that scrolled in.
    connect(horizontalScrollBar(), &QScrollBar::sliderMoved, this, &FixedWidthPreviewWidget::onScrolled);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, &FixedWidthPreviewWidget::onScrolled);
}

// Builds the ruler rows from the longest line, puts the input's lines below them and sets it all
// as one text. An empty list, or one of empty lines only, gives no ruler. The widths and the
// selection are not touched.
void FixedWidthPreviewWidget::setLines(const QStringList &lines)
{
    int longest = 0;
    for (const QString &line : lines)
        longest = qMax(longest, line.size());
    m_longestLine = longest;
    QStringList shown;
    // Positions count from 1 and each ruler row shows one digit of them: for position 123 the
    // divisors 100, 10 and 1 give 1, 2 and 3. The remainder keeps it to one character, so position
    // 1000 shows 0 in the hundreds row.
    auto ruler = [longest](int divisor) {
        QString line;
        line.reserve(longest);
        for (int p = 1; p <= longest; ++p)
            line.append(QLatin1Char(char('0' + (p / divisor) % 10)));
        return line;
    };
    // A row is added only when some position needs its digit: a longest line of 9 gives one row,
    // 10 gives two and 100 gives three. The highest digit goes first, so that a position reads
    // from the top down.
    if (longest > 99)
        shown.append(ruler(100));
    if (longest > 9)
        shown.append(ruler(10));
    if (longest > 0)
        shown.append(ruler(1));
    // Counted before the input's lines join the list, because paintEvent takes this number as the
    // height of the gray band.
    m_rulerLines = shown.size();
    shown.append(lines);
    setPlainText(shown.join(QLatin1Char('\n')));
}

// Only the overlay depends on the widths, so a new list costs a repaint and leaves the text alone.
// The selected columns are indexes into this list and come separately through setSelectedColumns.
void FixedWidthPreviewWidget::setColumnWidths(const QList<int> &widths)
{
    m_widths = widths;
    viewport()->update();
}

// An index beyond the last width does no harm: paintEvent walks the widths and asks of each
// whether it is selected, so such an index is simply not drawn.
void FixedWidthPreviewWidget::setSelectedColumns(const QList<int> &columns)
{
    m_selected = columns;
    viewport()->update();
}

void FixedWidthPreviewWidget::onScrolled()
{
    viewport()->update();
}

// Walks the boundaries from the left and returns the first span that holds the position, both ends
// included. With widths 5 and 3 and characters 8 pixels wide the spans are 0 to 40 and 40 to 64,
// so x 40 gives 0, x 41 gives 1 and x 65 gives -1.
int FixedWidthPreviewWidget::columnAt(int viewportX) const
{
    // The spans are measured from the start of the text, so the pixels scrolled away at the left
    // are added back.
    const qreal px = viewportX + horizontalScrollBar()->value();
    qreal start = 0;
    for (int i = 0; i < m_widths.size(); ++i) {
        const qreal end = start + m_widths.at(i) * m_charWidth;
        if (px >= start && px <= end)
            return i;
        start = end;
    }
    return -1;
}

// A press right of the last boundary, or before any widths are set, finds no column and emits
// nothing, so the selection stays as it was. The mouse button is not looked at; Shift is passed on
// for the receiver to extend the selection.
void FixedWidthPreviewWidget::mousePressEvent(QMouseEvent *event)
{
    QPlainTextEdit::mousePressEvent(event);
    const int column = columnAt(event->pos().x());
    if (column >= 0)
        emit colClicked(column, event->modifiers().testFlag(Qt::ShiftModifier));
}

// The base class paints the text first and the rest goes over it in layers: the ruler band, the
// selected columns with the boundaries, and a gray cover right of the last column. The fills are
// partly transparent, which is what lets the text show through them.
void FixedWidthPreviewWidget::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const qreal w = viewport()->width();
    const qreal h = viewport()->height();
    // The two bars count in different units: the horizontal one in pixels, the vertical one of a
    // plain text edit in lines. So x0 is subtracted as it is, while v is multiplied by the line
    // height.
    const qreal x0 = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    auto pen = [](const QColor &color) { return QPen(QBrush(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); };
    QColor lightGray(Qt::lightGray);
    lightGray.setAlpha(100);
    if (m_rulerLines > 0) {
        painter.setPen(pen(Qt::darkGray));
        painter.setBrush(lightGray);
        // The band scrolls away with the text: three ruler rows with one line scrolled off leave a
        // band two lines high. Once more lines than that have gone, bottom is negative and its
        // line is not drawn.
        const qreal bottom = (m_rulerLines - v) * m_lineHeight;
        painter.drawRect(QRectF(0, 0, w, bottom));
        if (bottom >= 0 && bottom <= h)
            painter.drawLine(QPointF(0, bottom), QPointF(w, bottom));
    }
    if (!m_widths.isEmpty()) {
        const QColor highlight = highlightColor();
        QColor translucent = highlight;
        translucent.setAlpha(100);
        painter.setPen(pen(highlight));
        painter.setBrush(translucent);
        // From here on x is in viewport pixels, and negative for columns scrolled off at the left.
        // These are still walked, since each boundary is the sum of the widths before it.
        qreal x = -x0;
        for (int i = 0; i < m_widths.size(); ++i) {
            const qreal x2 = x + m_widths.at(i) * m_charWidth;
            if (m_selected.contains(i))
                painter.drawRect(QRectF(x, 0, x2 - x, h));
            if (x2 >= 0 && x2 <= w)
                painter.drawLine(QPointF(x2, 0), QPointF(x2, h));
            x = x2;
            // Columns further right cannot be seen, so a long list costs no more than its part up
            // to the right edge.
            if (x > w)
                break;
        }
        // Text past the last boundary belongs to no column and is grayed. When the loop stopped
        // early, x is beyond the viewport and this is skipped.
        if (x < w) {
            painter.setBrush(lightGray);
            painter.drawRect(QRectF(x, 0, w - x, h));
        }
    }
}

// ---- FixedWidthManualDialog

FixedWidthManualDialog::FixedWidthManualDialog(QWidget *parent, const QList<int> &widths,
                                               const QStringList &previewLines)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FixedWidthManualDialog"));
    setWindowTitle(tr("Fixed Column Widths[*]"));
    resize(1000, 800);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    auto *top = new QWidget(splitter);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    m_tableWidget = new QTableWidget(top);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setColumnCount(3);
    m_tableWidget->setHorizontalHeaderLabels({tr("Width"), tr("Starts at"), tr("Ends at")});
    QSizePolicy tablePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tablePolicy.setHorizontalStretch(1);
    tablePolicy.setVerticalStretch(1);
    m_tableWidget->setSizePolicy(tablePolicy);
    m_tableWidget->setToolTip(
        tr("Set the width in characters for each column.\nSelect mutiple adjacent columns and click 'Merge' to merge "
           "them into 1 column.\nSelect mutiple adjacent columns and click 'Insert Left' or 'Insert Right' to insert a "
           "new column of width 1 to the left or right.\nSelect mutiple adjacent columns and click 'Delete' to delete "
           "them.\nSelect one column and click 'Split' to split it into 2 columns.\nClick and Shift-click to select "
           "multiple adjacent columns."));
    topLayout->addWidget(m_tableWidget);
    auto *actionsRow = new QHBoxLayout;
    m_actionsButtonBox = new QDialogButtonBox(top);
    m_actionsButtonBox->setObjectName(QStringLiteral("m_actionsButtonBox"));
    m_actionsButtonBox->setCenterButtons(true);
    m_columnsCountLabel = new QLabel(tr("Columns:"), top);
    m_columnsCountLabel->setObjectName(QStringLiteral("m_columnsCountLabel"));
    m_columnsCountLabel->setTextFormat(Qt::PlainText);
    m_columnsCountLabel->setAlignment(Qt::AlignCenter);
    actionsRow->addWidget(m_actionsButtonBox);
    actionsRow->addWidget(m_columnsCountLabel);
    topLayout->addLayout(actionsRow);

    auto *bottom = new QWidget(splitter);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto *line = new QFrame(bottom);
    line->setObjectName(QStringLiteral("m_hLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    bottomLayout->addWidget(line);
    auto *previewLabel = new QLabel(tr("Preview"), bottom);
    previewLabel->setObjectName(QStringLiteral("label"));
    bottomLayout->addWidget(previewLabel);
    m_previewWidget = new FixedWidthPreviewWidget(bottom);
    m_previewWidget->setObjectName(QStringLiteral("m_previewWidget"));
    m_previewWidget->setToolTip(
        tr("Select mutiple adjacent columns and click 'Merge' to merge them into 1 column.\nSelect mutiple adjacent "
           "columns and click 'Insert Left' or 'Insert Right' to insert a new column of width 1 to the left or "
           "right.\nSelect mutiple adjacent columns and click 'Delete' to delete them.\nSelect one column and click "
           "'Split' to split it into 2 columns.\nThe horizontal offset of each character is shown in gray at the "
           "top."));
    bottomLayout->addWidget(m_previewWidget);
    m_buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, bottom);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);
    setTabOrder(m_tableWidget, m_actionsButtonBox);
    setTabOrder(m_actionsButtonBox, m_previewWidget);
    setTabOrder(m_previewWidget, m_buttonBox);

    // The sample text is set once; the edits in this dialog change only the widths and the
    // selection drawn over it.
    m_previewWidget->setLines(previewLines);

    auto addAction = [this](const QString &text, const QString &tip) {
        QPushButton *button = m_actionsButtonBox->addButton(text, QDialogButtonBox::ActionRole);
        button->setToolTip(tip);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // merge or delete columns instead of accepting the dialog.
        button->setAutoDefault(false);
        return button;
    };
    m_mergeButton = addAction(tr("Merge"), tr("Merge the selected columns into 1 column with the same width."));
    m_splitButton = addAction(tr("Split"), tr("Split the selected column into 2 columns with the same width."));
    m_insertLeftButton =
        addAction(tr("Insert Left"), tr("Insert a new column of width 1 to the left of the selected column(s)."));
    m_insertRightButton =
        addAction(tr("Insert Right"), tr("Insert a new column of width 1 to the right of the selected column(s)."));
    m_deleteButton = addAction(tr("Delete"), tr("Delete the selected column(s)."));
    m_buttonBox->button(QDialogButtonBox::Ok)->setToolTip(tr("Accept changes."));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setToolTip(tr("Reject changes."));

    m_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableWidget->setAlternatingRowColors(true);
    // The edit handlers work on one run of whole rows, taking the first and last selected as its
    // ends. These two settings make the table select in just that way.
    m_tableWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Must come after the label, the action buttons and the preview are made: it writes the count
    // and ends in onColWidthChange, which uses the others without a null test.
    setWidths(widths);

    connect(m_tableWidget, &QTableWidget::itemSelectionChanged, this, &FixedWidthManualDialog::onSelectionChanged);
    connect(m_mergeButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onMergeClicked);
    connect(m_splitButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onSplitClicked);
    connect(m_insertLeftButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onInsertLeftClicked);
    connect(m_insertRightButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onInsertRightClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &FixedWidthManualDialog::onDeleteClicked);
    connect(m_previewWidget, &FixedWidthPreviewWidget::colClicked, this, &FixedWidthManualDialog::onPreviewColClicked);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &FixedWidthManualDialog::onHelpRequested);

    onEnableButtons();
    restoreWidgetGeometry(this, QLatin1String(geometryKey));
    // Filling the table went through onColWidthChange, which marks the window as modified. The
    // widths given at the start are no edit, so the mark is taken off last.
    setWindowModified(false);
}

// The geometry is saved whether the dialog was accepted or rejected.
FixedWidthManualDialog::~FixedWidthManualDialog()
{
    saveWidgetGeometry(this, QLatin1String(geometryKey));
}

// The spin boxes are the only store of the widths; there is no list beside them to keep in step. A
// row outside the table, or one without a spin box, counts as 1, the smallest width allowed.
int FixedWidthManualDialog::columnWidth(int row) const
{
    if (row < 0 || row >= m_tableWidget->rowCount())
        return 1;
    auto *spin = qobject_cast<QSpinBox *>(m_tableWidget->cellWidget(row, 0));
    return spin ? spin->value() : 1;
}

// Returns a fresh list in row order, which the edit handlers change freely and hand back through
// rebuild.
QList<int> FixedWidthManualDialog::widths() const
{
    QList<int> list;
    const int rows = m_tableWidget->rowCount();
    list.reserve(rows);
    for (int row = 0; row < rows; ++row)
        list.append(columnWidth(row));
    return list;
}

// A table row stands for a column of the input, so these are row numbers, ascending and without
// repeats. The handlers depend on that order: they take first() and last() as the ends of the
// block and remove rows from the back.
QList<int> FixedWidthManualDialog::selectedColumns() const
{
    QList<int> rows;
    const int lastColumn = m_tableWidget->columnCount() - 1;
    const QList<QTableWidgetSelectionRange> ranges = m_tableWidget->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        // A range counts only when it covers the whole row, from the width to the end position.
        if (range.leftColumn() != 0 || range.rightColumn() != lastColumn)
            continue;
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Makes the table match the list and refreshes the positions once at the end. The spin boxes hold
// values to 1 to 9999, so a width outside that range comes back from widths() as the nearest
// limit.
void FixedWidthManualDialog::setWidths(const QList<int> &widths)
{
    WaitCursor wait;
    UpdateBlocker updates(m_tableWidget);
    {
        SignalsBlocker blocker;
        blocker.add(m_tableWidget);
        const int rows = widths.size();
        // Rows that stay keep their spin boxes: an edit of a long list changes a row or two, and
        // making a thousand editors anew for it would be the whole cost.
        m_tableWidget->setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            auto *spin = qobject_cast<QSpinBox *>(m_tableWidget->cellWidget(row, 0));
            // A missing spin box marks a new row. The header text is set only here and stays
            // right, because setRowCount adds and removes rows at the end: row 2 is "Column 3" for
            // as long as it exists.
            if (!spin) {
                m_tableWidget->setVerticalHeaderItem(row, new QTableWidgetItem(tr("Column %1").arg(row + 1)));
                spin = new QSpinBox;
                spin->setRange(1, 9999);
                // Leaves out focus by the wheel, which a spin box would otherwise accept while the
                // user scrolls over it.
                spin->setFocusPolicy(Qt::StrongFocus);
                installWheelFilter(spin);
                m_tableWidget->setCellWidget(row, 0, spin);
                connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                        &FixedWidthManualDialog::onColWidthChange);
                for (int column = 1; column <= 2; ++column) {
                    auto *item = new QTableWidgetItem;
                    // The start and end are worked out from the widths, so they are not for typing
                    // in.
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                    m_tableWidget->setItem(row, column, item);
                }
            }
            // Without this, each value set would run onColWidthChange, which walks the whole
            // table: a thousand changed rows would mean a thousand passes. The single call after
            // the loop does the work once.
            const QSignalBlocker spinBlocker(spin);
            spin->setValue(widths.at(row));
        }
        m_columnsCountLabel->setText(tr("Columns: %1").arg(rows));
        onColWidthChange();
    }
}

// Works out where each column starts and ends, counting from 1 with both ends included: widths 5,
// 3 and 10 give 1 to 5, 6 to 8 and 9 to 18. It runs on each edit of a spin box and at the end of
// setWidths.
void FixedWidthManualDialog::onColWidthChange()
{
    {
        WaitCursor wait;
        UpdateBlocker updates(m_tableWidget);
        int start = 1;
        const int rows = m_tableWidget->rowCount();
        for (int row = 0; row < rows; ++row) {
            const int width = columnWidth(row);
            if (QTableWidgetItem *item = m_tableWidget->item(row, 1))
                item->setText(QString::number(start));
            if (QTableWidgetItem *item = m_tableWidget->item(row, 2))
                item->setText(QString::number(start + width - 1));
            start += width;
        }
    }
    // Split depends on the width as well as on the selection, so narrowing the selected column to
    // 1 has to turn it off.
    onEnableButtons();
    m_previewWidget->setColumnWidths(widths());
    setWindowModified(true);
}

// Merge needs two or more columns, and Split exactly one that is at least 2 characters wide.
// Delete asks for more than one row in the table besides a selection.
void FixedWidthManualDialog::onEnableButtons()
{
    const QList<int> selected = selectedColumns();
    m_mergeButton->setEnabled(selected.size() > 1);
    m_splitButton->setEnabled(selected.size() == 1 && columnWidth(selected.first()) > 1);
    m_insertLeftButton->setEnabled(!selected.isEmpty());
    m_insertRightButton->setEnabled(!selected.isEmpty());
    m_deleteButton->setEnabled(!selected.isEmpty() && m_tableWidget->rowCount() > 1);
}

void FixedWidthManualDialog::onSelectionChanged()
{
    onEnableButtons();
    m_previewWidget->setSelectedColumns(selectedColumns());
}

// Replaces the selection by the given rows, passing over numbers outside the table. The rows are
// gathered first and applied in one call, so the listeners see one change and not one for each
// row. An empty list clears the selection.
void FixedWidthManualDialog::selectColumns(const QList<int> &rows)
{
    QItemSelectionModel *selection = m_tableWidget->selectionModel();
    QAbstractItemModel *model = m_tableWidget->model();
    const int lastColumn = m_tableWidget->columnCount() - 1;
    QItemSelection wanted;
    for (int row : rows) {
        if (row < 0 || row >= m_tableWidget->rowCount())
            continue;
        wanted.select(model->index(row, 0), model->index(row, lastColumn));
    }
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
}

// The common end of each edit. The rows to select are numbered as they are after the edit, so the
// widths must be set first; a row that did not exist yet would be passed over by selectColumns.
void FixedWidthManualDialog::rebuild(const QList<int> &widths, const QList<int> &select)
{
    setWidths(widths);
    // The old selection was made before the rows changed their meaning. After Insert Left the same
    // row number is selected again, though it now stands for the new column.
    m_tableWidget->clearSelection();
    selectColumns(select);
    onEnableButtons();
}

// The first selected column takes the sum and the others go: 5, 3 and 10 with the first two
// selected become 8 and 10, and the 10 keeps its position.
void FixedWidthManualDialog::onMergeClicked()
{
    const QList<int> selected = selectedColumns();
    if (selected.size() < 2)
        return;
    QList<int> list = widths();
    int sum = 0;
    for (int row : selected)
        sum += list.at(row);
    // The sum is held to the spin boxes' maximum, so 6000 and 5000 give 9999 and the columns after
    // them move left by 1001.
    list[selected.first()] = qMin(sum, 9999);
    // Goes from the back, since removing a row shifts those after it. It stops before index 0,
    // which is the merged column.
    for (int i = selected.size() - 1; i > 0; --i)
        list.removeAt(selected.at(i));
    rebuild(list, {selected.first()});
}

// The two parts add up to the old width, so the later columns stay where they are. An odd
// character goes to the left part: 7 becomes 4 and 3. A width of 1 cannot be split, as no column
// may be narrower than 1. Both parts end up selected.
void FixedWidthManualDialog::onSplitClicked()
{
    const QList<int> selected = selectedColumns();
    if (selected.size() != 1)
        return;
    const int i = selected.first();
    QList<int> list = widths();
    const int w = list.at(i);
    if (w < 2)
        return;
    list[i] = w - w / 2;
    list.insert(i + 1, w / 2);
    rebuild(list, {i, i + 1});
}

// The new column takes the place of the first selected one, and everything from there on moves
// right by one character. Only the new column is selected afterwards.
void FixedWidthManualDialog::onInsertLeftClicked()
{
    const QList<int> selected = selectedColumns();
    if (selected.isEmpty())
        return;
    QList<int> list = widths();
    list.insert(selected.first(), 1);
    rebuild(list, {selected.first()});
}

// The place after the last selected column may be the end of the list, where insert appends.
void FixedWidthManualDialog::onInsertRightClicked()
{
    const QList<int> selected = selectedColumns();
    if (selected.isEmpty())
        return;
    QList<int> list = widths();
    list.insert(selected.last() + 1, 1);
    rebuild(list, {selected.last() + 1});
}

// Removes the block from the back, then selects the column that moved into its place, so that a
// repeated Delete goes on from there. Deleting rows 1 and 2 of five selects row 1; deleting rows 3
// and 4 leaves nothing there to select.
void FixedWidthManualDialog::onDeleteClicked()
{
    const QList<int> selected = selectedColumns();
    if (selected.isEmpty())
        return;
    QList<int> list = widths();
    for (int i = selected.size() - 1; i >= 0; --i)
        list.removeAt(selected.at(i));
    const int first = selected.first();
    rebuild(list, first < list.size() ? QList<int>{first} : QList<int>{});
}

// A plain click selects the one column. Shift stretches the present selection to the clicked
// column and never shrinks it: with 2 to 4 selected, a click on 6 gives 2 to 6, while one on 3
// leaves 2 to 4.
void FixedWidthManualDialog::onPreviewColClicked(int col, bool shift)
{
    const QList<int> selected = selectedColumns();
    if (!shift || selected.isEmpty()) {
        m_tableWidget->clearSelection();
        selectColumns({col});
    } else {
        const int from = qMin(selected.first(), col);
        const int to = qMax(selected.last(), col);
        QList<int> span;
        for (int row = from; row <= to; ++row)
            span.append(row);
        selectColumns(span);
    }
    // The width cell holds a spin box and no item, so the start position's item is used to find
    // the row.
    if (QTableWidgetItem *item = m_tableWidget->item(col, 1))
        m_tableWidget->scrollToItem(item);
    // scrollToItem can also move the table sideways; this brings the widths back into view.
    m_tableWidget->horizontalScrollBar()->setValue(0);
}

void FixedWidthManualDialog::onHelpRequested()
{
    requestHelpTopic(this, QStringLiteral("Fixed_width_format"));
}
