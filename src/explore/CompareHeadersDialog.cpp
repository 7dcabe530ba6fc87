/*
 * Shows the column headers of several items side by side, one table column per item, and
 * highlights the rows where the items disagree. A change of comparison mode or colour rebuilds the
 * whole table and records the differing rows; the filter then only hides or shows rows from that
 * record. The rebuild therefore ends by applying the filter, while filtering alone compares
 * nothing again. The chosen mode, filter and colour go to the settings, from which the next dialog
 * starts.
 */
#include "explore/CompareHeadersDialog.h"

#include "data/ValueLessThan.h"
#include "graph/Node.h"
#include "settings/Settings.h"
#include "widgets/ColorButton.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/TableWidgetWithBorders.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QVBoxLayout>

#include "data/Conversion.h"

CompareHeadersDialog::CompareHeadersDialog(QWidget *parent, const QList<Node *> &nodes)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_nodes(nodes)
{
    setObjectName(QStringLiteral("CompareHeadersDialog"));
    setWindowTitle(tr("Compare Headers"));
    resize(649, 300);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *byRow = new QHBoxLayout;
    m_byCombo = new QComboBox(this);
    m_byCombo->setObjectName(QStringLiteral("m_byCombo"));
    m_byCombo->addItems({tr("Column name"), tr("Column index")});
    m_byCombo->setToolTip(tr("Whether to compare headers by column name or column index (position)."));
    byRow->addWidget(m_byCombo);
    byRow->addWidget(new QLabel(tr("Show:"), this));
    m_showCombo = new QComboBox(this);
    m_showCombo->setObjectName(QStringLiteral("m_showCombo"));
    m_showCombo->addItems({tr("All"), tr("Only matches"), tr("Only differences")});
    m_showCombo->setToolTip(tr("Whether to show all columns, only column matches or only column differences."));
    byRow->addWidget(m_showCombo);
    byRow->addStretch(1);
    form->addRow(tr("Compare headers by:"), byRow);
    auto *sameRow = new QHBoxLayout;
    m_sameLabel = new QLabel(tr("message"), this);
    m_sameLabel->setObjectName(QStringLiteral("m_sameLabel"));
    sameRow->addWidget(m_sameLabel);
    sameRow->addStretch(1);
    form->addRow(tr("Column differences:"), sameRow);
    layout->addLayout(form);

    m_tableWidget = new TableWidgetWithBorders(this);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setAlternatingRowColors(true);
    m_tableWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With up to nine items the columns share the width of the view; from ten on they are not
    // squeezed into it.
    if (m_nodes.size() < 10)
        m_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_tableWidget, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("Differences:"), this));
    m_colorButton = new ColorButton(this, Settings::current()->changedDataColor());
    m_colorButton->setObjectName(QStringLiteral("m_colorButton"));
    m_colorButton->setFocusPolicy(Qt::StrongFocus);
    m_colorButton->setToolTip(tr("The color to show differences in."));
    bottom->addWidget(m_colorButton);
    layout->addLayout(bottom);
    setTabOrder(m_byCombo, m_showCombo);
    setTabOrder(m_showCombo, m_tableWidget);

    // Both indexes are clamped to the entries the combos have, and set before the signals are
    // connected. Restoring them therefore triggers no rebuild, and the single call below fills the
    // table once.
    m_byCombo->setCurrentIndex(qBound(0, Settings::current()->compareHeadersByIndex(), 1));
    m_showCombo->setCurrentIndex(qBound(0, Settings::current()->compareHeadersShowIndex(), 2));
    connect(m_byCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompareHeadersDialog::onChangeCompareBy);
    connect(m_showCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CompareHeadersDialog::onChangeShow);
    connect(m_colorButton, &ColorButton::colorChanged, this, &CompareHeadersDialog::onChangeColor);
    onChangeCompareBy();
    restoreWidgetGeometry(this, QStringLiteral("compare_headers_window_geometry"));
}

// The choices are stored however the dialog was closed. The combos can still be read here because
// Qt deletes child widgets later, in the base class destructor.
CompareHeadersDialog::~CompareHeadersDialog()
{
    Settings::current()->setCompareHeadersByIndex(m_byCombo->currentIndex());
    Settings::current()->setCompareHeadersShowIndex(m_showCombo->currentIndex());
    saveWidgetGeometry(this, QStringLiteral("compare_headers_window_geometry"));
}

void CompareHeadersDialog::open(QWidget *parent, const QList<Node *> &nodes)
{
    CompareHeadersDialog dialog(parent, nodes);
    dialog.exec();
}

// Rebuilds headers, cells and difference marks from the items. The last row holds the column
// counts. Every cell gets an item, even for an empty text, because the comparison further down
// dereferences each one.
void CompareHeadersDialog::onChangeCompareBy()
{
    WaitCursor wait;
    UpdateBlocker updates(m_tableWidget);
    const int n = m_nodes.size();
    const bool byIndex = m_byCombo->currentIndex() == 1;
    m_tableWidget->clear();
    m_tableWidget->setRowCount(0);
    m_tableWidget->setColumnCount(n + 1);

    auto header = [this](int column, const QString &text, const QString &tip) {
        auto *item = new QTableWidgetItem(text);
        item->setToolTip(tip);
        m_tableWidget->setHorizontalHeaderItem(column, item);
    };
    if (byIndex)
        header(0, tr("Column Index"), tr("The column index in all items."));
    else
        header(0, tr("Column Name"), tr("The column names in all items, in alphabetical order."));
    for (int i = 0; i < n; ++i) {
        const Node *node = m_nodes.at(i);
        const QString name = node->defaultName();
        const QString id = QString::number(node->id());
        if (byIndex)
            header(i + 1, tr("Name in '%1', Id=%2").arg(name, id),
                   tr("The name of the column at this index in '%1'.").arg(name));
        else
            header(i + 1, tr("Index(es) in '%1', Id=%2").arg(name, id),
                   tr("Index(es) of the named column in item '%1'.").arg(name));
    }

    auto setText = [this](int row, int column, const QString &text) {
        m_tableWidget->setItem(row, column, new QTableWidgetItem(text));
    };
    if (byIndex) {
        int rows = 0;
        for (const Node *node : m_nodes)
            rows = std::max(rows, node->dataset().columnCount());
        m_tableWidget->setRowCount(rows + 1);
        for (int r = 0; r < rows; ++r) {
            setText(r, 0, QString::number(r + 1));
            for (int i = 0; i < n; ++i) {
                const Dataset &dataset = m_nodes.at(i)->dataset();
                // An item with too few columns gets an empty cell. With 2 and 3 columns, the third
                // row sets an empty text against the third name, and differs unless that name is
                // empty too.
                setText(r, i + 1, r < dataset.columnCount() ? dataset.columnName(ColumnIndex(r)) : QString());
            }
        }
    } else {
        // For each distinct name, one list of 1-based positions per item. A name standing first
        // and third in an item shows as "1, 3" there, so repeated names stay visible.
        QMap<QString, QVector<QStringList>> positions;
        for (int i = 0; i < n; ++i) {
            const QStringList names = m_nodes.at(i)->columnNames();
            for (int p = 0; p < names.size(); ++p) {
                QVector<QStringList> &cells = positions[names.at(p)];
                // The first sighting of a name makes room for all items, so those without the name
                // keep an empty list and show an empty cell.
                if (cells.isEmpty())
                    cells.resize(n);
                cells[i].append(QString::number(p + 1));
            }
        }
        QStringList names = positions.keys();
        sortValues(names, QString());
        m_tableWidget->setRowCount(names.size() + 1);
        for (int r = 0; r < names.size(); ++r) {
            setText(r, 0, names.at(r));
            const QVector<QStringList> &cells = positions.value(names.at(r));
            for (int i = 0; i < n; ++i)
                setText(r, i + 1, cells.at(i).join(QStringLiteral(", ")));
        }
    }
    const int countRow = m_tableWidget->rowCount() - 1;
    setText(countRow, 0, tr("Column Count"));
    for (int i = 0; i < n; ++i)
        setText(countRow, i + 1, QString::number(m_nodes.at(i)->dataset().columnCount()));
    m_tableWidget->setBorderRows({countRow});

    m_diffRows.clear();
    int differing = 0;
    const QColor color = m_colorButton->color();
    for (int r = 0; r <= countRow; ++r) {
        bool differs = false;
        // Comparing each item with its left neighbour is enough, since equal neighbours throughout
        // mean that all are equal. Texts 4, 4, 5 are found to differ at the third item. With a
        // single item the loop does not run and nothing differs.
        for (int i = 2; i <= n && !differs; ++i)
            differs = m_tableWidget->item(r, i)->text() != m_tableWidget->item(r, i - 1)->text();
        if (!differs)
            continue;
        m_diffRows.insert(r);
        for (int c = 0; c <= n; ++c) {
            QTableWidgetItem *item = m_tableWidget->item(r, c);
            // The label in column 0 is filled too. Empty cells are hatched instead of solid, which
            // sets a missing value apart from a different one.
            item->setBackground(QBrush(color, item->text().isEmpty() ? Qt::BDiagPattern : Qt::SolidPattern));
        }
        // The column count row can be coloured and filtered, but is left out of the number shown.
        if (r != countRow)
            ++differing;
    }
    m_sameLabel->setText(formatInteger(differing, true));
    // The rows and their marks are new, so the current filter must be applied again.
    onChangeShow();
    m_tableWidget->setCurrentItem(nullptr);
}

void CompareHeadersDialog::onChangeShow()
{
    WaitCursor wait;
    UpdateBlocker updates(m_tableWidget);
    const int show = m_showCombo->currentIndex();
    for (int r = 0; r < m_tableWidget->rowCount(); ++r) {
        const bool differs = m_diffRows.contains(r);
        // Entry 1 keeps the matches, entry 2 the differences, and entry 0 hides nothing. The
        // column count row is filtered like the rest, so it disappears under entry 2 when the
        // counts agree.
        m_tableWidget->setRowHidden(r, (show == 1 && differs) || (show == 2 && !differs));
    }
}

// Stores the colour for later dialogs too; the rebuild takes it from the button, not from the
// argument.
void CompareHeadersDialog::onChangeColor(const QColor &color)
{
    Settings::current()->setChangedDataColor(color);
    onChangeCompareBy();
}
