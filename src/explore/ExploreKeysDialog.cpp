// ExploreKeysDialog: the keys of two tables counted as a join matches them (KeyComparison), shown
// by a model of one row per key (KeysTableModel), with the duplicated keys of each table and how
// many keys and rows match.
#include "explore/ExploreKeysDialog.h"

#include "data/Conversion.h"
#include "data/TableAccess.h"
#include "data/ParallelSort.h"
#include "graph/Node.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/PlainToolTip.h"
#include "widgets/NodeColumnComboBox.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace {

// Counts how often each key occurs in one chosen column of two tables and presents the outcome in
// a dialog. Control runs through onUpdateResults: it takes a copy of each dataset, lets countKeys
// merge two per-table hashes into one sorted list, and keeps that list in m_counted. fromKeys then
// totals and filters the list, and its result feeds the keys model, both duplicate tables and the
// two labels. The kept list lets a new show choice skip the counting.
const QColor onlyOneBackground(0xFF, 0xC6, 0xC6);

// Gives rich text, so a label showing it has to use Qt::RichText. Zero stays unstyled, which
// leaves red for counts that mean something did not match.
QString countText(qint64 count)
{
    if (count == 0)
        return QStringLiteral("0");
    return QStringLiteral("<span style=\"color: %1;\">%2</span>")
        .arg(QStringLiteral("#aa0000"), formatInteger(count, true));
}

// A column out of range gives an empty hash rather than an error, so every key of the other table
// then counts as found on one side only.
QHash<QString, int> keyCounts(const Dataset &table, int column, bool caseSensitive)
{
    QHash<QString, int> counts;
    if (column < 0 || column >= table.columnCount())
        return counts;
    // Room for the largest case, where every row has a key of its own, so the hash need not grow
    // while counting.
    counts.reserve(table.rowCount());
    const int rows = table.rowCount();
    for (int row = 0; row < rows; ++row) {
        // A key counted before is found without a copy of the cell.
        cellView(table, RowIndex(row), column).withText([&](const QString &cell) {
            // A new key starts at 0 and becomes 1 here. Without case sensitivity the lower-case
            // form is what gets stored, so it is also what the dialog shows: cells "Ann" and "ANN"
            // become the one key "ann" with count 2.
            ++counts[caseSensitive ? cell : cell.toLower()];
        });
    }
    return counts;
}

// The table starts without rows and belongs to parent. Sorting is left on for clicks on the
// header, which is why fillDuplicates has to suspend it while it writes.
QTableWidget *duplicatesTable(QWidget *parent, const char *name, const QString &keyHeader, const QString &tip)
{
    auto *table = new QTableWidget(0, 2, parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels({keyHeader, QObject::tr("Count")});
    table->setToolTip(tip);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(false);
    table->setSortingEnabled(true);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    return table;
}

} // namespace

// Compares numbers, as text order would put "10" before "9". The text must be plain digits for
// this: one with a group separator, such as "1,234", does not parse and sorts as 0.
bool NumericSortableTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    return text().toLongLong() < other.text().toLongLong();
}

// Works in two passes: first every top key with its bottom count or 0, then the bottom keys not
// yet listed. Each distinct key thus appears once, with at least one count above 0. Top cells a,
// a, b and bottom cells b, c give a (2, 0), b (1, 1) and c (0, 1).
QVector<KeyComparison::Key> KeyComparison::countKeys(const Dataset &top, int topColumn, const Dataset &bottom,
                                                     int bottomColumn, bool caseSensitive)
{
    const QHash<QString, int> topCounts = keyCounts(top, topColumn, caseSensitive);
    const QHash<QString, int> bottomCounts = keyCounts(bottom, bottomColumn, caseSensitive);
    QVector<Key> keys;
    keys.reserve(topCounts.size() + bottomCounts.size());
    for (auto it = topCounts.cbegin(); it != topCounts.cend(); ++it)
        keys.append({it.key(), it.value(), bottomCounts.value(it.key(), 0)});
    for (auto it = bottomCounts.cbegin(); it != bottomCounts.cend(); ++it) {
        // Keys of both tables were added by the first pass; without this test they would be listed
        // twice.
        if (!topCounts.contains(it.key()))
            keys.append({it.key(), 0, it.value()});
    }
    // Listed by their labels, so the empty key sits where "(empty)" would. The keys are distinct
    // and no two have the same place, so sorting them on every core gives the one order.
    Parallel::sort(
        keys,
        [](const Key &a, const Key &b) {
            // QString compares by character code, so "10" comes before "9" and, when case counts,
            // "B" before "a".
            if (!a.key.isEmpty() && !b.key.isEmpty())
                return a.key < b.key;
            // Reached only when one of the keys is empty. The empty key and a real "(empty)" have
            // equal labels, so their lengths decide: 0 is less than 7 and the empty key comes
            // first. Without this tie-break the two would have no fixed order.
            const QString la = label(a.key), lb = label(b.key);
            return la < lb || (la == lb && a.key.size() < b.key.size());
        },
        false);
    return keys;
}

// The totals are taken before the filter and the lists after it, so the counts in the labels stay
// the same whatever the show choice is.
KeyComparison KeyComparison::fromKeys(const QVector<Key> &keys, int show)
{
    KeyComparison result;
    for (const Key &key : keys) {
        const bool both = key.topCount > 0 && key.bottomCount > 0;
        if (both) {
            // Keys are counted once each here, however many rows hold them.
            ++result.inBoth;
        } else if (key.topCount > 0) {
            ++result.topOnly;
            // Rows are summed as well as keys: a key found 3 times in the top table and not in the
            // bottom one adds 1 to topOnly and 3 to topNonMatchingRows.
            result.topNonMatchingRows += key.topCount;
        } else {
            // Relies on countKeys never giving a key with both counts 0; such a key would land
            // here as a bottom-only one.
            ++result.bottomOnly;
            result.bottomNonMatchingRows += key.bottomCount;
        }
        // Any show value other than 1 and 2 keeps every key, including the -1 of a combo box with
        // nothing selected.
        if ((show == 1 && !both) || (show == 2 && both))
            continue;
        result.shown.append(key);
        // The duplicates are subject to the show choice too. A key with counts (3, 2) goes into
        // both lists, one with (3, 1) only into the top list.
        if (key.topCount > 1)
            result.topDuplicates.append(key);
        if (key.bottomCount > 1)
            result.bottomDuplicates.append(key);
    }
    return result;
}

// Columns are 0-based here. Nothing is kept between calls, so each call counts both tables again.
KeyComparison KeyComparison::compute(const Dataset &top, int topColumn, const Dataset &bottom, int bottomColumn,
                                     bool caseSensitive, int show)
{
    return fromKeys(countKeys(top, topColumn, bottom, bottomColumn, caseSensitive), show);
}

void KeysTableModel::setKeys(const QVector<KeyComparison::Key> &keys, const QString &topColumn,
                             const QString &bottomColumn)
{
    // The number of rows and every cell may change at once, so the whole model is reset. All
    // members must be replaced between the begin and end calls, as views read the model again
    // after the reset.
    beginResetModel();
    m_keys = keys;
    m_topColumn = topColumn;
    m_bottomColumn = bottomColumn;
    endResetModel();
}

int KeysTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children, so both counts must be
    // 0 for it.
    return parent.isValid() ? 0 : m_keys.size();
}

int KeysTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant KeysTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return QVariant();
    const KeyComparison::Key &key = m_keys.at(index.row());
    const bool top = index.column() == 0;
    const int count = top ? key.topCount : key.bottomCount;
    const int otherCount = top ? key.bottomCount : key.topCount;
    // A key missing from this column's table leaves the cell blank and uncoloured; the gap stands
    // beside the coloured cell of the table that has it.
    if (count == 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return count > 1 ? QStringLiteral("%1 (%2)").arg(KeyComparison::label(key.key)).arg(count)
                         : KeyComparison::label(key.key);
    case Qt::ToolTipRole:
        return plainToolTip(top ? QCoreApplication::translate("ExploreKeysDialog",
                                                 "Key '%1' occurs %2 time(s) in column '%3' in the top dataset")
                         .arg(KeyComparison::label(key.key), QString::number(count), m_topColumn)
                   : QCoreApplication::translate("ExploreKeysDialog",
                                                 "Key '%1' occurs %2 time(s) in column '%3' in the bottom dataset")
                         .arg(KeyComparison::label(key.key), QString::number(count), m_bottomColumn));
    case Qt::BackgroundRole:
        // Only a key the other table lacks is coloured. The text is set to black along with the
        // pale background, so it stays readable under a palette with light text.
        return otherCount == 0 ? QVariant(onlyOneBackground) : QVariant();
    case Qt::ForegroundRole:
        return otherCount == 0 ? QVariant(QColor(Qt::black)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant KeysTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return section == 0 ? QCoreApplication::translate("ExploreKeysDialog", "Keys top")
                        : QCoreApplication::translate("ExploreKeysDialog", "Keys bottom");
}

ExploreKeysDialog::ExploreKeysDialog(QWidget *parent, Node *top, int topKeyIndex, Node *bottom, int bottomKeyIndex,
                                     bool caseSensitive)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_top(top), m_bottom(bottom)
{
    setObjectName(QStringLiteral("ExploreKeysDialog"));
    setWindowTitle(tr("Explore Keys"));
    resize(800, 600);
    auto *form = new QFormLayout(this);
    m_topColComboBox = new NodeColumnComboBox(this);
    m_topColComboBox->setObjectName(QStringLiteral("m_topColComboBox"));
    m_topColComboBox->setMinimumWidth(300);
    m_topColComboBox->setToolTip(tr("Select a common key column in the top dataset."));
    form->addRow(tr("Top key column:"), m_topColComboBox);
    m_bottomColComboBox = new NodeColumnComboBox(this);
    m_bottomColComboBox->setObjectName(QStringLiteral("m_bottomColComboBox"));
    m_bottomColComboBox->setMinimumWidth(300);
    m_bottomColComboBox->setToolTip(tr("Select a common key column in the bottom dataset."));
    form->addRow(tr("Bottom key column:"), m_bottomColComboBox);
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseSensitiveCheckBox->setToolTip(tr("Check to use case sensitive key matching."));
    form->addRow(m_caseSensitiveCheckBox);
    auto *showRow = new QHBoxLayout;
    m_showMatchesComboBox = new QComboBox(this);
    m_showMatchesComboBox->setToolTip(tr("What keys to show."));
    m_showMatchesComboBox->addItems({tr("All keys"), tr("Only matching keys"), tr("Only non-matching keys")});
    showRow->addWidget(m_showMatchesComboBox);
    m_duplicatesCheckBox = new QCheckBox(tr("duplicate keys"), this);
    m_duplicatesCheckBox->setToolTip(tr("Check to show duplicate keys in each dataset."));
    showRow->addWidget(m_duplicatesCheckBox);
    showRow->addStretch(1);
    form->addRow(tr("Show:"), showRow);
    m_keyResultsLabel = new QLabel(this);
    m_keyResultsLabel->setAlignment(Qt::AlignCenter);
    // countText returns span markup, which would be shown as text in a plain label.
    m_keyResultsLabel->setTextFormat(Qt::RichText);
    form->addRow(m_keyResultsLabel);
    m_rowResultsLabel = new QLabel(this);
    m_rowResultsLabel->setAlignment(Qt::AlignCenter);
    m_rowResultsLabel->setTextFormat(Qt::RichText);
    form->addRow(m_rowResultsLabel);

    m_keysTableView = new QTableView(this);
    // The object name differs from the member's name, so a lookup by name has to use this one.
    m_keysTableView->setObjectName(QStringLiteral("m_keysTableWidget"));
    m_keysTableView->setToolTip(tr("Sorted keys in either dataset."));
    m_keysTableView->verticalHeader()->hide();
    m_keysTableView->setSelectionMode(QAbstractItemView::NoSelection);
    // The model has no sort of its own; rows stay in the order countKeys gave them.
    m_keysTableView->setSortingEnabled(false);
    m_keysTableView->setAlternatingRowColors(false);
    m_keysTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_keysModel = new KeysTableModel(this);
    m_keysTableView->setModel(m_keysModel);
    form->addRow(m_keysTableView);

    auto *duplicatesRow = new QHBoxLayout;
    duplicatesRow->setSpacing(10);
    m_topDuplicatesTableWidget = duplicatesTable(this, "m_topDuplicatesTableWidget", tr("Duplicate keys top"),
                                                 tr("Duplicate keys in the top dataset. Click the header to sort."));
    m_bottomDuplicatesTableWidget =
        duplicatesTable(this, "m_bottomDuplicatesTableWidget", tr("Duplicate keys bottom"),
                        tr("Duplicate keys in the bottom dataset. Click the header to sort."));
    duplicatesRow->addWidget(m_topDuplicatesTableWidget);
    duplicatesRow->addWidget(m_bottomDuplicatesTableWidget);
    form->addRow(duplicatesRow);
    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { requestHelpTopic(this, QStringLiteral("Explore_keys")); });
    form->addRow(buttons);

    m_topColComboBox->setNode(m_top);
    // The node is set first because the upper limit comes from the number of entries. With 5
    // entries, an index of -1 becomes 0 (no column) and 12 becomes 4.
    m_topColComboBox->setCurrentIndex(qBound(0, topKeyIndex, m_topColComboBox->count() - 1));
    m_bottomColComboBox->setNode(m_bottom);
    m_bottomColComboBox->setCurrentIndex(qBound(0, bottomKeyIndex, m_bottomColComboBox->count() - 1));
    const int show = Settings::current()->exploreKeysWindowIndex();
    // A stored value outside 0 to 2 selects nothing, which fromKeys treats as showing every key.
    m_showMatchesComboBox->setCurrentIndex(show >= 0 && show <= 2 ? show : -1);
    m_duplicatesCheckBox->setChecked(Settings::current()->exploreKeysShowDuplicates());
    m_caseSensitiveCheckBox->setChecked(caseSensitive);

    // Connected only after the starting values are set, so that setting them does not start a
    // count each. The two direct calls below then bring the dialog up to date once.
    connect(m_topColComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExploreKeysDialog::onUpdateResults);
    connect(m_bottomColComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExploreKeysDialog::onUpdateResults);
    connect(m_showMatchesComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExploreKeysDialog::onUpdateResults);
    connect(m_caseSensitiveCheckBox, &QCheckBox::toggled, this, &ExploreKeysDialog::onUpdateResults);
    // This box changes only what is visible, so it has a slot of its own and does not go through
    // onUpdateResults.
    connect(m_duplicatesCheckBox, &QCheckBox::toggled, this, &ExploreKeysDialog::onToggleDuplicates);
    onUpdateResults();
    onToggleDuplicates();
    restoreWidgetGeometry(this, QStringLiteral("explore_keys_window_geometry"));
}

// Runs however the dialog was closed, so these choices are stored after Cancel too. The child
// widgets can still be read here, as QWidget deletes them only after this body.
ExploreKeysDialog::~ExploreKeysDialog()
{
    Settings::current()->setExploreKeysWindowIndex(m_showMatchesComboBox->currentIndex());
    Settings::current()->setExploreKeysShowDuplicates(m_duplicatesCheckBox->isChecked());
    saveWidgetGeometry(this, QStringLiteral("explore_keys_window_geometry"));
}

int ExploreKeysDialog::topKeyColumnIndex() const
{
    return m_topColComboBox->currentIndex();
}

int ExploreKeysDialog::bottomKeyColumnIndex() const
{
    return m_bottomColComboBox->currentIndex();
}

bool ExploreKeysDialog::caseSensitive() const
{
    return m_caseSensitiveCheckBox->isChecked();
}

void ExploreKeysDialog::onToggleDuplicates()
{
    // Both tables are filled even while hidden, so showing them needs no update.
    m_topDuplicatesTableWidget->setVisible(m_duplicatesCheckBox->isChecked());
    m_bottomDuplicatesTableWidget->setVisible(m_duplicatesCheckBox->isChecked());
}

void ExploreKeysDialog::fillDuplicates(QTableWidget *table, const QVector<KeyComparison::Key> &keys, bool top)
{
    // With sorting on, setItem could move the row at once, and the next setItem for the same row
    // number would write into another key's row.
    table->setSortingEnabled(false);
    table->setRowCount(keys.size());
    for (int row = 0; row < keys.size(); ++row) {
        const KeyComparison::Key &key = keys.at(row);
        auto *keyItem = new QTableWidgetItem(KeyComparison::label(key.key));
        auto *countItem = new NumericSortableTableWidgetItem(formatInteger(top ? key.topCount : key.bottomCount));
        if ((top ? key.bottomCount : key.topCount) == 0) {
            // The two pointers have different types, so the cast is needed for the braced list to
            // have one element type.
            for (QTableWidgetItem *item : {keyItem, static_cast<QTableWidgetItem *>(countItem)}) {
                item->setBackground(onlyOneBackground);
                item->setForeground(QColor(Qt::black));
            }
        }
        table->setItem(row, 0, keyItem);
        table->setItem(row, 1, countItem);
    }
    table->setSortingEnabled(true);
    // Each refill goes back to highest count first, replacing an order chosen by a click on the
    // header.
    table->sortByColumn(1, Qt::DescendingOrder);
}

void ExploreKeysDialog::onUpdateResults()
{
    WaitCursor wait;
    // Lets waiting events, such as repaints, run before the counting occupies this thread. The
    // combo boxes are read after it, so a choice changed by those events is the one used.
    QCoreApplication::processEvents();
    UpdateBlocker keysUpdates(m_keysTableView);
    UpdateBlocker topUpdates(m_topDuplicatesTableWidget);
    UpdateBlocker bottomUpdates(m_bottomDuplicatesTableWidget);
    m_topDuplicatesTableWidget->setRowCount(0);
    m_bottomDuplicatesTableWidget->setRowCount(0);

    const int topIndex = m_topColComboBox->currentIndex();
    const int bottomIndex = m_bottomColComboBox->currentIndex();
    // Index 0 stands for no column and -1 for no current entry. m_counted is left alone here, so
    // returning to the former columns can still reuse its keys.
    if (topIndex <= 0 || bottomIndex <= 0 || !m_top || !m_bottom) {
        m_keysModel->setKeys({}, QString(), QString());
        m_keyResultsLabel->clear();
        m_rowResultsLabel->clear();
    } else {
        // Copies of their own, so the inputs may be replaced while we count. The keys are counted
        // again only when a column, the case or a table changed: the show choice merely filters them.
        const Dataset top = m_top->dataset();
        const Dataset bottom = m_bottom->dataset();
        const bool same = m_counted.valid && m_counted.topColumn == topIndex &&
                          m_counted.bottomColumn == bottomIndex && m_counted.caseSensitive == caseSensitive() &&
                          sharesRows(m_counted.top, top) && sharesRows(m_counted.bottom, bottom);
        if (!same) {
            // Drops the old keys and dataset copies before the new count needs memory, and leaves
            // valid false until every field below is filled.
            m_counted = CountedKeys();
            // The combo boxes count from 1 and countKeys from 0: entry 3 is column 2. The fields
            // below keep the combo index, as the comparison above expects.
            m_counted.keys = KeyComparison::countKeys(top, topIndex - 1, bottom, bottomIndex - 1, caseSensitive());
            m_counted.top = top;
            m_counted.bottom = bottom;
            m_counted.topColumn = topIndex;
            m_counted.bottomColumn = bottomIndex;
            m_counted.caseSensitive = caseSensitive();
            m_counted.valid = true;
            ++m_keyCountings;
        }
        const KeyComparison result = KeyComparison::fromKeys(m_counted.keys, m_showMatchesComboBox->currentIndex());
        m_keysModel->setKeys(result.shown, m_topColComboBox->currentText(), m_bottomColComboBox->currentText());
        fillDuplicates(m_topDuplicatesTableWidget, result.topDuplicates, true);
        fillDuplicates(m_bottomDuplicatesTableWidget, result.bottomDuplicates, false);
        m_keyResultsLabel->setText(tr("%1 key(s) in both, %2 top only, %3 bottom only")
                                       .arg(formatInteger(result.inBoth, true), countText(result.topOnly),
                                            countText(result.bottomOnly)));
        m_rowResultsLabel->setText(tr("%1 non-matching row(s) in top, %2 non-matching row(s) in bottom")
                                       .arg(countText(result.topNonMatchingRows),
                                            countText(result.bottomNonMatchingRows)));
    }
    // An empty label is hidden, so it takes no space in the form when no comparison is shown.
    m_keyResultsLabel->setVisible(!m_keyResultsLabel->text().isEmpty());
    m_rowResultsLabel->setVisible(!m_rowResultsLabel->text().isEmpty());
}
