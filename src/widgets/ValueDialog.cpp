/*
 * Builds the value window and keeps its text, title and buttons in step with one position in the
 * model. The constructor creates the widgets, fills them once and then connects the signals. From
 * there on the scroll buttons go through moveTo(), while the whitespace toggle and the connected
 * model signals call onPopulateText() directly. That method bounds the position, reads the cell
 * into m_value and ends by refreshing the scroll buttons. The destructor stores the whitespace
 * choice and the window geometry for the next dialog.
 */
#include "widgets/ValueDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"
#include "data/TextHelpers.h"
#include "settings/Settings.h"

namespace {

const char *const geometryKey = "value_setting_window_geometry";

// An invalid variant, which a model returns for a role it does not answer, falls back to the shown
// text. A valid but empty raw value stays empty.
QString textOf(const QVariant &raw, const QVariant &shown)
{
    return raw.isValid() ? raw.toString() : shown.toString();
}

} // namespace

// An invalid index has row and column -1; both become 0, so the dialog then opens on the first
// cell.
ValueDialog::ValueDialog(QWidget *parent, QAbstractItemModel *model, const QModelIndex &index)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_model(model), m_row(qMax(0, index.row())), m_column(qMax(0, index.column()))
{
    setObjectName(QStringLiteral("ValueDialog"));
    createWidgets();
    setButtonIcons();
    // Set before toggled is connected, so the stored choice does not trigger a fill of its own;
    // the onPopulateText() call below does it once.
    m_showWhitespaceButton->setChecked(Settings::current()->showWhitespaceValueWindow());
    m_showWhitespaceButton->setToolTip(invisibleCharsTooltip());
    onPopulateText();

    connect(m_copyButton, &QToolButton::clicked, this, &ValueDialog::onCopy);
    connect(m_showWhitespaceButton, &QToolButton::toggled, this, &ValueDialog::onPopulateText);
    connect(m_scrollXLeftButton, &QToolButton::clicked, this, &ValueDialog::onScrollXLeft);
    connect(m_scrollLeftButton, &QToolButton::clicked, this, &ValueDialog::onScrollLeft);
    connect(m_scrollRightButton, &QToolButton::clicked, this, &ValueDialog::onScrollRight);
    connect(m_scrollXRightButton, &QToolButton::clicked, this, &ValueDialog::onScrollXRight);
    connect(m_scrollTopButton, &QToolButton::clicked, this, &ValueDialog::onScrollTop);
    connect(m_scrollUpButton, &QToolButton::clicked, this, &ValueDialog::onScrollUp);
    connect(m_scrollDownButton, &QToolButton::clicked, this, &ValueDialog::onScrollDown);
    connect(m_scrollBottomButton, &QToolButton::clicked, this, &ValueDialog::onScrollBottom);
    // The Close button has the reject role, so a click on it arrives as rejected().
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (model) {
        // A re-run replaces the table while the dialog is open (file watching and timers go on
        // under a modal dialog): show what is there now.
        connect(model, &QAbstractItemModel::modelReset, this, &ValueDialog::onPopulateText);
        // The position is a plain row and column, not a persistent index. After an insertion above
        // row 4 the dialog still shows row 4, which now holds the former row 3.
        connect(model, &QAbstractItemModel::layoutChanged, this, &ValueDialog::onPopulateText);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ValueDialog::onPopulateText);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &ValueDialog::onPopulateText);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ValueDialog::onPopulateText);
        connect(model, &QAbstractItemModel::columnsInserted, this, &ValueDialog::onPopulateText);
        connect(model, &QAbstractItemModel::dataChanged, this, &ValueDialog::onPopulateText);
    }

    // Must follow createWidgets(), whose resize() would otherwise overwrite the restored size.
    restoreWidgetGeometry(this, QLatin1String(geometryKey));
    activateWindow();
}

ValueDialog::~ValueDialog()
{
    Settings::current()->setShowWhitespaceValueWindow(m_showWhitespaceButton->isChecked());
    saveWidgetGeometry(this, QLatin1String(geometryKey));
}

void ValueDialog::createWidgets()
{
    setWindowTitle(tr("Value"));
    resize(400, 227);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    m_buttonLayout = new QHBoxLayout;
    m_buttonLayout->setSpacing(4);
    m_buttonLayout->setContentsMargins(1, 1, 1, 1);
    // Appends each button to m_buttonLayout as it creates it, so the order of the calls below is
    // the order on screen and the layout must exist first.
    const auto button = [this](const char *name, const QString &text, const QString &toolTip) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(QLatin1String(name));
        tool->setText(text);
        tool->setToolTip(toolTip);
        m_buttonLayout->addWidget(tool);
        return tool;
    };
    m_copyButton = button("m_copyButton", QString(), tr("Copy the value to the clipboard."));
    m_showWhitespaceButton =
        button("m_showWhitespaceButton", QString(), tr("Show invisible characters in the value."));
    m_showWhitespaceButton->setCheckable(true);
    m_buttonLayout->addStretch();
    // In QToolButton's default icon-only style this text appears just while a button has no icon.
    const QString dots = QStringLiteral("...");
    m_scrollXLeftButton = button("m_scrollXLeftButton", dots, tr("Move to the first colmn."));
    m_scrollLeftButton = button("m_scrollLeftButton", dots, tr("Move left 1 column."));
    m_scrollRightButton = button("m_scrollRightButton", dots, tr("Move right 1 column."));
    m_scrollXRightButton = button("m_scrollXRightButton", dots, tr("Move to the last column."));
    m_scrollTopButton = button("m_scrollTopButton", dots, tr("Move to the first row."));
    m_scrollUpButton = button("m_scrollUpButton", dots, tr("Move up 1 row."));
    m_scrollDownButton = button("m_scrollDownButton", dots, tr("Move down 1 row."));
    m_scrollBottomButton = button("m_scrollBottomButton", dots, tr("Move to the last row."));
    layout->addLayout(m_buttonLayout);

    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("m_textEdit"));
    m_textEdit->setReadOnly(true);
    m_textEdit->setToolTip(tr("The value."));
    layout->addWidget(m_textEdit);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_buttonBox);

    const QList<QWidget *> order{m_copyButton,        m_showWhitespaceButton, m_scrollXLeftButton, m_scrollLeftButton,
                                 m_scrollRightButton, m_scrollXRightButton,   m_scrollTopButton,   m_scrollUpButton,
                                 m_scrollDownButton,  m_scrollBottomButton,   m_textEdit,          m_buttonBox};
    // setTabOrder() links two widgets at a time, so the chain is built from neighbouring pairs: 12
    // widgets give 11 calls.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void ValueDialog::setButtonIcons()
{
    setThemedIcon(m_copyButton, QStringLiteral("clipboard-arrow-right-circle_2@2x.png"));
    setThemedIcon(m_showWhitespaceButton, QStringLiteral("eye@2x.png"));
    setThemedIcon(m_scrollXLeftButton, QStringLiteral("arrow-xleft@2x.png"));
    setThemedIcon(m_scrollLeftButton, QStringLiteral("arrow-left@2x.png"));
    setThemedIcon(m_scrollRightButton, QStringLiteral("arrow-right@2x.png"));
    setThemedIcon(m_scrollXRightButton, QStringLiteral("arrow-xright@2x.png"));
    setThemedIcon(m_scrollTopButton, QStringLiteral("arrow-top@2x.png"));
    setThemedIcon(m_scrollUpButton, QStringLiteral("arrow-up@2x.png"));
    setThemedIcon(m_scrollDownButton, QStringLiteral("arrow-down@2x.png"));
    setThemedIcon(m_scrollBottomButton, QStringLiteral("arrow-end@2x.png"));
}

// m_model is a QPointer and turns null when the model is destroyed; the table then counts as empty
// instead of being read through a dangling pointer.
int ValueDialog::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

int ValueDialog::columnCount() const
{
    return m_model ? m_model->columnCount() : 0;
}

// Rebuilds everything shown from the current position and can be called at any time. The title's
// values go through a single arg() call, so a column name that contains "%3" is not itself
// replaced by the character count.
void ValueDialog::onPopulateText()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows <= 0 || columns <= 0) {
        m_value.clear();
        m_textEdit->clear();
        setWindowTitle(tr("Value"));
        onUpdateDataScrollButtons();
        return;
    }
    // The table may have shrunk, or a step may have gone past an edge: with 4 rows left, row 9
    // becomes 3, and column -1 becomes 0.
    m_row = qBound(0, m_row, rows - 1);
    m_column = qBound(0, m_column, columns - 1);
    const QModelIndex index = m_model->index(m_row, m_column);
    m_value = textOf(m_model->data(index, Qt::UserRole), m_model->data(index, Qt::DisplayRole));
    const QString name = textOf(m_model->headerData(m_column, Qt::Horizontal, Qt::UserRole),
                                m_model->headerData(m_column, Qt::Horizontal, Qt::DisplayRole));

    // The symbols go into a copy, so m_value keeps the stored text for the clipboard and for the
    // count in the title.
    QString shown = m_value;
    if (m_showWhitespaceButton->isChecked())
        showInvisibleChars(shown);
    m_textEdit->setPlainText(shown);
    // QString::size counts UTF-16 units, so a character outside the BMP counts 2.
    setWindowTitle(tr("Value Row %1, Column '%2', %3 character(s)")
                       .arg(QString::number(m_row + 1), name, QString::number(m_value.size())));
    onUpdateDataScrollButtons();
}

void ValueDialog::onUpdateDataScrollButtons()
{
    const int rows = rowCount();
    const int columns = columnCount();
    // False for an empty table, which disables all eight buttons. Otherwise each pair depends on
    // the room left in its direction: in column 2 of 3, both right buttons are off because 2 < 2
    // fails.
    const bool inside = m_row < rows && m_column < columns;
    m_scrollXLeftButton->setEnabled(inside && m_column > 0);
    m_scrollLeftButton->setEnabled(inside && m_column > 0);
    m_scrollRightButton->setEnabled(inside && m_column < columns - 1);
    m_scrollXRightButton->setEnabled(inside && m_column < columns - 1);
    m_scrollTopButton->setEnabled(inside && m_row > 0);
    m_scrollUpButton->setEnabled(inside && m_row > 0);
    m_scrollDownButton->setEnabled(inside && m_row < rows - 1);
    m_scrollBottomButton->setEnabled(inside && m_row < rows - 1);
}

void ValueDialog::onCopy()
{
    QApplication::clipboard()->setText(m_value);
}

// Takes the target unchecked, because onPopulateText() bounds it when the table has cells. The
// callers can therefore just add or subtract 1.
void ValueDialog::moveTo(int row, int column)
{
    m_row = row;
    m_column = column;
    onPopulateText();
}

void ValueDialog::onScrollXLeft()
{
    moveTo(m_row, 0);
}

void ValueDialog::onScrollLeft()
{
    moveTo(m_row, m_column - 1);
}

void ValueDialog::onScrollRight()
{
    moveTo(m_row, m_column + 1);
}

void ValueDialog::onScrollXRight()
{
    moveTo(m_row, columnCount() - 1);
}

void ValueDialog::onScrollTop()
{
    moveTo(0, m_column);
}

void ValueDialog::onScrollUp()
{
    moveTo(m_row - 1, m_column);
}

void ValueDialog::onScrollDown()
{
    moveTo(m_row + 1, m_column);
}

void ValueDialog::onScrollBottom()
{
    moveTo(rowCount() - 1, m_column);
}
