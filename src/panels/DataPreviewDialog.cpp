/*
 * Shows one dataset in a table that fills the whole dialog. The constructor hands the dataset to
 * the view, brings back the saved geometry and moves the window to the requested position; showing
 * it then fits the columns and offers a tip on how to close it.
 */
#include "panels/DataPreviewDialog.h"

#include <QShortcut>
#include <QVBoxLayout>

#include "panels/DataTableView.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

namespace {

const char *const geometryKey = "preview_data_window_geometry";

} // namespace

DataPreviewDialog::DataPreviewDialog(QWidget *parent, const QPoint &position, const QString &title,
                                     const Dataset &dataset)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    WaitCursor wait;
    setObjectName(QStringLiteral("DataPreviewDialog"));
    resize(418, 314);
    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new DataTableView(this, false);
    m_tableView->setObjectName(QStringLiteral("m_tableView"));
    m_verticalLayout->addWidget(m_tableView);

    setWindowTitle(tr("%1 - Data Preview").arg(title));
    // Without a node the table counts as up to date and shows at once, unmarked.
    m_tableView->setDataset(&dataset, nullptr, nullptr);

    restoreWidgetGeometry(this, QLatin1String(geometryKey));
    // Must follow the restore, which may bring back an old position along with the size; the
    // caller's position has to win.
    move(position);

    for (const int key : {Qt::Key_NumberSign, Qt::Key_Equal}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &QDialog::close);
    }
}

DataPreviewDialog::~DataPreviewDialog()
{
    // Runs however the dialog was closed, so the last size is kept in each case.
    saveWidgetGeometry(this, QLatin1String(geometryKey));
}

void DataPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Repeated on each show event, so widths the user dragged do not survive hiding and showing
    // the dialog again.
    m_tableView->resizeColumnsToContents();
    showBalloonTipOnce(m_tableView, nullptr, QStringLiteral("close_data_preview"), tr("Close preview"),
                       tr("Press the '%1' key again to close this window.").arg(QStringLiteral("#")), QString(),
                       20000, true, true, false);
}
