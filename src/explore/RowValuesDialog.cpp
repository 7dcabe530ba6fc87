/*
 * Shows one row of a dataset as a two-column table, with a line for each dataset column holding
 * its name and value. The spin box is the only holder of the current position, counted from 1,
 * while the dataset counts from 0. The buttons do nothing but set the spin box; its valueChanged
 * signal then leads to onRowChanged, which refills the table and sets which buttons are enabled.
 * The constructor fills the table once by itself, before any signal is connected.
 */
#include "explore/RowValuesDialog.h"

#include "data/Conversion.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/PlainToolTip.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/ValuesTableWidget.h"
#include "widgets/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text shows only when the icon turns out null, since a tool button falls back to its text
// then. The parent owns the button.
QToolButton *toolButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setIcon(QIcon(themedPixmap(QString::fromLatin1(icon))));
    button->setToolTip(tip);
    return button;
}

} // namespace

RowValuesDialog::RowValuesDialog(QWidget *parent, const Dataset &dataset, int row, bool showWhitespace)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_dataset(dataset), m_showWhitespace(showWhitespace)
{
    setObjectName(QStringLiteral("RowValuesDialog"));
    setWindowTitle(tr("Row Values"));
    resize(400, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("m_hLayout"));
    top->setContentsMargins(6, 6, 6, -1);
    top->setSpacing(4);
    top->addWidget(new QLabel(tr("Row:"), this));
    m_rowSpinBox = new QSpinBox(this);
    m_rowSpinBox->setObjectName(QStringLiteral("m_rowSpinBox"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    m_rowSpinBox->setSizePolicy(policy);
    m_rowSpinBox->setFocusPolicy(Qt::TabFocus);
    top->addWidget(m_rowSpinBox, 1);
    m_firstToolButton = toolButton(this, "m_firstToolButton", "arrow-top@2x.png", tr("Show first row."));
    m_upToolButton = toolButton(this, "m_upToolButton", "arrow-up@2x.png", tr("Show previous row."));
    m_downToolButton = toolButton(this, "m_downToolButton", "arrow-down@2x.png", tr("Show next row."));
    m_lastToolButton = toolButton(this, "m_lastToolButton", "arrow-end@2x.png", tr("Show last row."));
    for (QToolButton *button : {m_firstToolButton, m_upToolButton, m_downToolButton, m_lastToolButton})
        top->addWidget(button);
    layout->addLayout(top);
    m_tableWidget = new ValuesTableWidget(this);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setColumnCount(2);
    m_tableWidget->setHorizontalHeaderLabels({tr("Column"), tr("Value")});
    QSizePolicy tablePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tablePolicy.setHorizontalStretch(1);
    tablePolicy.setVerticalStretch(1);
    m_tableWidget->setSizePolicy(tablePolicy);
    layout->addWidget(m_tableWidget, 1);

    setMinimumWidth(500);
    m_rowSpinBox->setMinimum(1);
    // An empty dataset would give a maximum of 0, below the minimum of 1, so the maximum is held
    // at 1 and populate() has to cope with a row that does not exist. The range must be set before
    // the value, because setValue clamps to it: under the default maximum of 99, row 499 could not
    // become 500.
    m_rowSpinBox->setMaximum(std::max(1, m_dataset.rowCount()));
    m_rowSpinBox->setValue(row + 1);
    // Called directly because the signal is not connected yet. Connecting first would fill the
    // table twice for most starting rows, and not at all through the signal when the value is
    // already 1.
    populate();
    updateButtons();
    connect(m_rowSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &RowValuesDialog::onRowChanged);
    connect(m_firstToolButton, &QToolButton::clicked, this, &RowValuesDialog::onFirstClicked);
    connect(m_upToolButton, &QToolButton::clicked, this, &RowValuesDialog::onUpClicked);
    connect(m_downToolButton, &QToolButton::clicked, this, &RowValuesDialog::onDownClicked);
    connect(m_lastToolButton, &QToolButton::clicked, this, &RowValuesDialog::onLastClicked);
    setMaximumHeight(int(screenAvailableHeight(this) * 0.95));
    // Comes after populate(), so that the size is worked out with the table filled.
    adjustSize();
}

// Runs modally and returns once the dialog is closed. The dialog lives on the stack, so no pointer
// to it or to its widgets may be kept after the call.
void RowValuesDialog::open(QWidget *parent, const Dataset &dataset, int row, bool showWhitespace)
{
    RowValuesDialog dialog(parent, dataset, row, showWhitespace);
    dialog.exec();
}

void RowValuesDialog::populate()
{
    WaitCursor wait;
    UpdateBlocker updates(m_tableWidget);
    const int columns = m_dataset.columnCount();
    // Table rows are dataset columns here: a dataset of 12 columns gives 12 lines, whichever row
    // is shown.
    m_tableWidget->setRowCount(columns);
    const int row = m_rowSpinBox->value() - 1;
    // Fails for a dataset without rows, where the spin box still reads 1 and row is 0. The column
    // names are then listed with every value shown as "(empty)".
    const bool valid = row >= 0 && row < m_dataset.rowCount();
    for (int column = 0; column < columns; ++column) {
        const QString name = m_dataset.columnName(ColumnIndex(column));
        const QString value = valid ? cellCopy(m_dataset, RowIndex(row), ColumnIndex(column)) : QString();
        auto makeItem = [this](const QString &raw, const QString &shownText) {
            QString shown = shownText;
            auto *item = new QTableWidgetItem;
            // The raw text is what a copy carries, so a cell reading "(empty)" stays itself.
            item->setData(Qt::UserRole, raw);
            // Works on the display copy alone, so the markers reach the cell and its tooltip but
            // not the raw text stored above.
            if (m_showWhitespace)
                showInvisibleChars(shown);
            item->setText(shown);
            item->setToolTip(plainToolTip(shown));
            return item;
        };
        QTableWidgetItem *nameItem = makeItem(name, name);
        QTableWidgetItem *valueItem = makeItem(value, value.isEmpty() ? QStringLiteral("(empty)") : value);
        bool ok = false;
        // Only ok matters; the number itself is dropped. The test reads the text as displayed,
        // after any whitespace markers were put in, and cells that parse as numbers are aligned
        // right.
        parseDouble(valueItem->text(), false, true, &ok);
        if (ok)
            valueItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of both items and deletes those they replace, so refilling for
        // another row leaks nothing.
        m_tableWidget->setItem(column, 0, nameItem);
        m_tableWidget->setItem(column, 1, valueItem);
    }
    // Leaves no cell current after a refill.
    m_tableWidget->setCurrentItem(nullptr);
}

// With 3 rows, value 1 disables first and previous, and value 3 disables next and last. Without
// rows the value is 1 and the count 0, so all four are disabled.
void RowValuesDialog::updateButtons()
{
    const int value = m_rowSpinBox->value();
    m_firstToolButton->setEnabled(value > 1);
    m_upToolButton->setEnabled(value > 1);
    m_downToolButton->setEnabled(value < m_dataset.rowCount());
    m_lastToolButton->setEnabled(value < m_dataset.rowCount());
}

void RowValuesDialog::onRowChanged(int)
{
    populate();
    updateButtons();
}

void RowValuesDialog::onFirstClicked()
{
    m_rowSpinBox->setValue(1);
}

// No bounds check is needed in these slots: setValue clamps to the spin box's range, and an
// unchanged value emits no signal and so causes no refill.
void RowValuesDialog::onUpClicked()
{
    m_rowSpinBox->setValue(m_rowSpinBox->value() - 1);
}

void RowValuesDialog::onDownClicked()
{
    m_rowSpinBox->setValue(m_rowSpinBox->value() + 1);
}

void RowValuesDialog::onLastClicked()
{
    m_rowSpinBox->setValue(m_dataset.rowCount());
}
