/*
 * Lists recently used documents that still exist and lets the user pick one. The constructor
 * builds the controls, restores the saved choices and fills the list; changing the age filter
 * fills it again from the same paths. The selection decides whether OK is enabled, and the caller
 * reads the result through selectedPath while the dialog still exists. Filter, start-up choice,
 * column widths and window geometry are written back by the destructor.
 */
#include "app/OpenRecentDialog.h"

#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both arrays are indexed by column, so they must keep the same length and order as the list's
// three columns.
const char *const widthKeys[] = {"open_recent_col_width_0", "open_recent_col_width_1", "open_recent_col_width_2"};
const int defaultWidths[] = {250, 350, 200};

// Relative paths are taken from the program's folder, not the working directory, which may differ
// from one start to the next. An empty path stays empty, so it does not turn into the folder
// itself.
QString absoluteAgainstProgram(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return resolveRelativePath(path, programFolder());
}

} // namespace

OpenRecentDialog::OpenRecentDialog(QWidget *parent, const QStringList &paths, const QString &currentPath)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_paths(paths)
    , m_currentPath(currentPath)
{
    setObjectName(QStringLiteral("OpenRecentDialog"));
    setWindowTitle(tr("Open Recent[*]"));
    resize(800, 400);

    m_listView = new QTreeWidget(this);
    m_listView->setObjectName(QStringLiteral("m_listView"));
    m_listView->setColumnCount(3);
    m_listView->setHeaderLabels({tr("Name"), tr("Location"), tr("Last Modified")});
    m_listView->setAlternatingRowColors(true);
    m_listView->setRootIsDecorated(false);
    m_listView->setUniformRowHeights(true);
    m_listView->setItemsExpandable(false);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setExpandsOnDoubleClick(false);
    m_listView->setSortingEnabled(true);
    m_listView->setToolTip(tr("Double click on a file to open. Or select and click 'OK'.\n\nClick on a column heading to sort."));

    auto *showLabel = new QLabel(tr("Show:"), this);
    showLabel->setObjectName(QStringLiteral("label_2"));
    m_lastModifiedCombo = new QComboBox(this);
    m_lastModifiedCombo->setObjectName(QStringLiteral("m_lastModifiedCombo"));
    m_lastModifiedCombo->setToolTip(tr("Filter files by how long ago they were last modified"));
    auto *startLabel = new QLabel(tr("At start-up:"), this);
    startLabel->setObjectName(QStringLiteral("label"));
    m_startOpenComboBox = new QComboBox(this);
    m_startOpenComboBox->setObjectName(QStringLiteral("m_startOpenComboBox"));
    m_startOpenComboBox->setToolTip(tr("File opening behavior at start-up."));
    startLabel->setBuddy(m_startOpenComboBox);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setToolTip(tr("Open selected file."));

    auto *row = new QHBoxLayout;
    row->addWidget(showLabel);
    row->addWidget(m_lastModifiedCombo);
    row->addStretch(1);
    row->addWidget(startLabel);
    row->addWidget(m_startOpenComboBox);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_listView);
    layout->addLayout(row);
    layout->addWidget(m_buttonBox);
    setTabOrder(m_listView, m_lastModifiedCombo);
    setTabOrder(m_lastModifiedCombo, m_startOpenComboBox);
    installWheelFilter(m_lastModifiedCombo);
    installWheelFilter(m_startOpenComboBox);

    const Settings *settings = Settings::current();
    // Each entry carries its enum value as data, so the saved choice is found by value. If the
    // value is not among the entries, findData gives -1 and qMax selects the first entry instead.
    for (OpenRecentFilter filter : openRecentFilters())
        m_lastModifiedCombo->addItem(openRecentFilterName(filter), int(filter));
    m_lastModifiedCombo->setCurrentIndex(qMax(0, m_lastModifiedCombo->findData(int(settings->openRecentFilter()))));
    for (StartupAction action : startupActions())
        m_startOpenComboBox->addItem(startupActionName(action, true), int(action));
    m_startOpenComboBox->setCurrentIndex(qMax(0, m_startOpenComboBox->findData(int(settings->openPreviousAtStart()))));

    // Fills the list once by hand. The signals are connected further down, so setting up the combo
    // boxes does not trigger extra fills.
    onChangeDateFilter();
    for (int column = 0; column < 3; ++column)
        m_listView->setColumnWidth(column, settings->value(QLatin1String(widthKeys[column]), defaultWidths[column]).toInt());

    connect(m_listView, &QTreeWidget::itemSelectionChanged, this, &OpenRecentDialog::updateButtonStatus);
    connect(m_listView, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_lastModifiedCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OpenRecentDialog::onChangeDateFilter);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButtonStatus();
    restoreWidgetGeometry(this, QStringLiteral("open_recent_window_geometry"));
}

// Runs whichever way the dialog was closed, so a changed filter or start-up choice is kept even
// after Cancel.
OpenRecentDialog::~OpenRecentDialog()
{
    Settings *settings = Settings::current();
    settings->setOpenPreviousAtStart(StartupAction(m_startOpenComboBox->currentData().toInt()));
    settings->setOpenRecentFilter(OpenRecentFilter(m_lastModifiedCombo->currentData().toInt()));
    for (int column = 0; column < 3; ++column)
        settings->setValue(QLatin1String(widthKeys[column]), m_listView->columnWidth(column));
    saveWidgetGeometry(this, QStringLiteral("open_recent_window_geometry"));
}

// Compares calendar days, not hours: a file saved just before midnight is one day old a few
// minutes later. The limits are inclusive, so exactly 30 or 7 days still passes, as does a date in
// the future, whose count is negative. An unknown filter value lets nothing through.
bool OpenRecentDialog::passesFilter(int filter, const QDateTime &lastModified, const QDateTime &now)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        return lastModified.daysTo(now) <= 30;
    case 2:
        return lastModified.daysTo(now) <= 7;
    default:
        return false;
    }
}

// Rebuilds the rows from m_paths. The time is read once, so all files are measured against the
// same moment.
void OpenRecentDialog::onChangeDateFilter()
{
    m_listView->clear();
    const QDateTime now = QDateTime::currentDateTime();
    const QString current = absoluteAgainstProgram(m_currentPath);
    const int filter = m_lastModifiedCombo->currentIndex();
    QSet<QString> listed;
    QList<QTreeWidgetItem *> rows;
    for (const QString &stored : qAsConst(m_paths)) {
        const QString path = absoluteAgainstProgram(stored);
        const QFileInfo info(path);
        // Files that have gone and the document already open are not offered.
        if (!info.exists() || path == current)
            continue;
        // Paths that differ only in case or surrounding spaces count as one file, and the first in
        // m_paths gets the row.
        const QString key = path.trimmed().toLower();
        if (listed.contains(key))
            continue;
        listed.insert(key);
        const QDateTime modified = info.lastModified();
        if (!passesFilter(filter, modified, now))
            continue;
        auto *row = new QTreeWidgetItem;
        row->setText(0, QDir::toNativeSeparators(info.fileName()));
        // This column holds the full path that selectedPath returns, so changing its text for
        // display would change what is opened.
        row->setText(1, path);
        // ISO dates sort the same as text and as time, which the sorting by this column relies on.
        row->setText(2, modified.toString(Qt::ISODate));
        row->setIcon(0, QIcon(QStringLiteral(":/icons/MRV_16.png")));
        rows.append(row);
    }
    m_listView->addTopLevelItems(rows);
    // Every refill returns to newest first, even if the user had sorted by another column.
    m_listView->sortItems(2, Qt::DescendingOrder);
    // Making the top row current also selects it, so OK works straight away with the most recent
    // file.
    if (m_listView->topLevelItemCount() > 0)
        m_listView->setCurrentItem(m_listView->topLevelItem(0));
    updateButtonStatus();
}

void OpenRecentDialog::updateButtonStatus()
{
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!m_listView->selectedItems().isEmpty());
}

// Gives a null string when no row is selected, for example when the filter has left the list
// empty.
QString OpenRecentDialog::selectedPath() const
{
    const QList<QTreeWidgetItem *> selected = m_listView->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(1);
}
