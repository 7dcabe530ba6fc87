/*
 * Sets up a stretched, non-editable table and turns its selection into clipboard text and HTML.
 * The header menu, the cell menu and the keyboard shortcuts all end in copySelected(), which takes
 * both formats from selectionTexts() and differs just in whether the header row is included. The
 * row height set from the data font in the constructor is also what sizeHint() multiplies by the
 * row count, so the two must stay in step. An empty table paints its placeholder over the normal
 * contents.
 */
#include "widgets/ValuesTableWidget.h"

#include "data/DelimitedText.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

ValuesTableWidget::ValuesTableWidget(QWidget *parent) : TableWidgetWithBorders(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    verticalHeader()->hide();
    // The columns share the viewport's width, so the horizontal scroll bar is switched off below.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Settings *settings = Settings::current();
    if (settings) {
        const QFont font = settings->dataFont();
        setFont(font);
        // The hidden vertical header still decides the row height. A font 16 pixels high with a
        // padding of 3 gives rows of 22.
        verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height()
                                                + 2 * settings->dataFontVerticalPadding());
    }
    setAlternatingRowColors(true);
    // A contiguous selection is one rectangle, which is why selectionTexts() can work from the
    // first range alone.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (!settings || settings->sessions() <= 2)
        setToolTip(tr("Data values.\nSelect cell(s) and %1+C to copy to clipboard.").arg(QStringLiteral("Ctrl")));
    // The header emits customContextMenuRequested under this policy alone. Right clicks on the
    // cells come through mouseReleaseEvent() instead.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &ValuesTableWidget::onHorizontalHeaderRightClicked);
}

// Both pointers must be valid; without a selection both strings come back empty. Hidden rows and
// columns inside the selection are left out. Two columns and one row with the header give, for
// example, "Name,Size", CR LF, "a,1", with no line break at the end.
void ValuesTableWidget::selectionTexts(bool withHeader, QString *text, QString *html) const
{
    text->clear();
    html->clear();
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty())
        return;
    const QTableWidgetSelectionRange range = ranges.first();
    QList<int> columns;
    for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
        if (!isColumnHidden(c))
            columns.append(c);
    }
    // Values are quoted as comma-separated files quote them, so a comma or line break inside a value
    // cannot shift the columns of the pasted table; the HTML is escaped so that data cannot become
    // markup where it is pasted.
    const QChar comma(QLatin1Char(','));
    const QString crlf = QStringLiteral("\r\n");
    QString &t = *text;
    QString &h = *html;
    QStringList values;
    values.reserve(columns.size());
    h += QLatin1String("<table>");
    bool firstLine = true;
    if (withHeader) {
        h += QLatin1String("<tr>");
        for (int c : columns) {
            const QTableWidgetItem *item = horizontalHeaderItem(c);
            const QString name = item ? item->text() : QString();
            values.append(name);
            h += QLatin1String("<th>") + name.toHtmlEscaped() + QLatin1String("</th>");
        }
        h += QLatin1String("</tr>");
        t += formatDelimitedRow(values, comma, OutputQuoting::AsNeeded, nullptr);
        firstLine = false;
    }
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        if (isRowHidden(r))
            continue;
        values.clear();
        h += QLatin1String("<tr>");
        for (int c : columns) {
            const QTableWidgetItem *it = item(r, c);
            QString value;
            if (it) {
                // The user role comes first because the item's text may be a display form of the
                // value. An item without that role, or with an empty one, gives its text; a
                // missing item gives an empty field that keeps the columns aligned.
                value = it->data(Qt::UserRole).toString();
                if (value.isEmpty())
                    value = it->text();
            }
            h += QLatin1String("<td>") + value.toHtmlEscaped() + QLatin1String("</td>");
            // Moved from last, after the HTML has used the value.
            values.append(std::move(value));
        }
        h += QLatin1String("</tr>");
        if (!firstLine)
            t += crlf;
        firstLine = false;
        t += formatDelimitedRow(values, comma, OutputQuoting::AsNeeded, nullptr);
    }
    h += QLatin1String("</table>");
}

void ValuesTableWidget::copySelected(bool withHeader)
{
    QString text;
    QString html;
    selectionTexts(withHeader, &text, &html);
    // The clipboard takes ownership of the data, so it is not deleted here. Offering both formats
    // lets the receiving program pick the one it supports.
    auto *data = new QMimeData;
    data->setText(text);
    data->setHtml(html);
    QApplication::clipboard()->setMimeData(data);
}

void ValuesTableWidget::onCopySelectedWithHeader()
{
    copySelected(true);
}

void ValuesTableWidget::onCopySelectedWithoutHeader()
{
    copySelected(false);
}

// The text after the tab is merely displayed as the shortcut; the keys themselves are handled in
// keyPressEvent(). Both actions are disabled while nothing is selected.
QMenu *ValuesTableWidget::createCopyMenu()
{
    auto *menu = new QMenu(this);
    const bool any = !selectedRanges().isEmpty();
    QAction *with = menu->addAction(tr("&Copy Selected With Header") + QLatin1Char('\t') + QStringLiteral("Ctrl+C"));
    connect(with, &QAction::triggered, this, &ValuesTableWidget::onCopySelectedWithHeader);
    with->setEnabled(any);
    QAction *without = menu->addAction(tr("Copy Selected &Without Header") + QLatin1Char('\t')
                                       + QStringLiteral("Ctrl+Shift+C"));
    connect(without, &QAction::triggered, this, &ValuesTableWidget::onCopySelectedWithoutHeader);
    without->setEnabled(any);
    return menu;
}

void ValuesTableWidget::onHorizontalHeaderRightClicked(const QPoint &pos)
{
    QMenu *menu = createCopyMenu();
    // exec() returns after the menu has closed, so the menu can be deleted at once rather than
    // pile up as a child of the table.
    menu->exec(horizontalHeader()->mapToGlobal(pos));
    delete menu;
}

void ValuesTableWidget::keyPressEvent(QKeyEvent *event)
{
    // Returning here keeps QAbstractItemView's own copy handling, which takes the current cell
    // alone, from replacing the clipboard.
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        copySelected(!(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    TableWidgetWithBorders::keyPressEvent(event);
}

void ValuesTableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first so that the selection is settled before the menu checks it.
    TableWidgetWithBorders::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    QMenu *menu = createCopyMenu();
    menu->exec(event->globalPos());
    delete menu;
}

void ValuesTableWidget::paintEvent(QPaintEvent *event)
{
    TableWidgetWithBorders::paintEvent(event);
    if (rowCount() == 0 && !m_placeholderText.isEmpty())
        paintCenteredMessage(viewport(), m_placeholderText, false);
}

QSize ValuesTableWidget::sizeHint() const
{
    // The width comes from the scroll area; the height is computed here. Five rows of 22, a header
    // of 24 and a frame of 1 give 5 * 22 + 24 + 2 = 136.
    QSize size = QAbstractScrollArea::sizeHint();
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    // The frame, not a fixed 2 pixels: style sheets may draw it thicker.
    int height = rowCount() * rowHeight + headerHeight + 2 * frameWidth();
    if (horizontalScrollBar()->isVisible() && horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += horizontalScrollBar()->height();
    // Leaves room for two rows even when the table is empty, so the placeholder has space.
    height = std::max(height, 2 * rowHeight + headerHeight);
    const int available = screenAvailableHeight(this);
    // Applied after the minimum, so the screen limit wins: 1000 available pixels allow at most
    // 900. Without a known screen height there is no limit.
    if (available > 0)
        height = std::min(height, int(available * 0.9));
    size.setHeight(height);
    return size;
}
