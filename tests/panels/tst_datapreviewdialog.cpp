/*
 * Drives a real DataPreviewDialog over small in-memory tables and checks its title, table view,
 * closing keys, remembered size and cell menu. The tests build the Dataset first and the dialog
 * after it, so the table outlives the dialog that shows it. The dialog's size passes from one
 * instance to the next through the program's settings, so the stored geometry is removed before
 * the first test runs. Steps that act on a blocking dialog or menu are queued with a zero timer
 * before the blocking call.
 */
#include "testmain.h"

#include <QMenu>

#include "TableTestSupport.h"
#include "panels/DataPreviewDialog.h"
#include "panels/DataTableModel.h"
#include "panels/DataTableView.h"
#include "settings/Settings.h"

class TstDataPreviewDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titleAndTable();
    void hashOrEqualsCloses_data();
    void hashOrEqualsCloses();
    void sizeIsRememberedPlaceIsTheCursor();
    void tooWideTable();
    void cellMenuOffersNoFilterOrDrilldown();
};

void TstDataPreviewDialog::initTestCase()
{
    useEnglishNumbers();
    Settings::current()->remove(QStringLiteral("preview_data_window_geometry"));
}

void TstDataPreviewDialog::titleAndTable()
{
    const Dataset table = makeGrid(4, 3);
    DataPreviewDialog dialog(nullptr, QPoint(40, 50), QStringLiteral("Sort 3 cols x 4 rows"), table);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sort 3 cols x 4 rows - Data Preview"));
    DataTableView *view = dialog.findChild<DataTableView *>(QStringLiteral("m_tableView"));
    QVERIFY(view);
    QCOMPARE(view->dataModel()->rowCount(), 4);
    QCOMPARE(view->dataModel()->nodeStatus(), NodeStatus::UpToDate);
    QVERIFY(!view->dataModel()->showChanges());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
}

void TstDataPreviewDialog::hashOrEqualsCloses_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("#") << int(Qt::Key_NumberSign);
    QTest::newRow("= (not named by the tip)") << int(Qt::Key_Equal);
}

void TstDataPreviewDialog::hashOrEqualsCloses()
{
    QFETCH(int, key);
    const Dataset table = makeGrid(2, 2);
    DataPreviewDialog dialog(nullptr, QPoint(10, 10), QStringLiteral("t"), table);
    // Queued before exec() because exec() blocks: the timer fires inside the dialog's own event
    // loop, once the window can take the key.
    QTimer::singleShot(0, [&dialog, key] {
        QTRY_VERIFY(dialog.isVisible());
        QApplication::setActiveWindow(&dialog);
        QTest::keyClick(dialog.tableView(), Qt::Key(key));
    });
    // If the key closed nothing, exec() would block for good. After five seconds this accepts the
    // dialog, and the comparison with Rejected fails instead of hanging.
    QTimer::singleShot(5000, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(Settings::current()->flag(QStringLiteral("close_data_preview")));
}

void TstDataPreviewDialog::sizeIsRememberedPlaceIsTheCursor()
{
    const Dataset table = makeGrid(2, 2);
    {
        DataPreviewDialog first(nullptr, QPoint(30, 40), QStringLiteral("t"), table);
        QCOMPARE(first.size(), QSize(418, 314));
        QCOMPARE(first.pos(), QPoint(30, 40));
        first.resize(600, 450);
    }
    DataPreviewDialog second(nullptr, QPoint(70, 90), QStringLiteral("t"), table);
    QCOMPARE(second.size(), QSize(600, 450));
    QCOMPARE(second.pos(), QPoint(70, 90));
}

void TstDataPreviewDialog::tooWideTable()
{
    Dataset table;
    // One column past the limit of 100,000, so the model reports no columns at all and the view
    // shows the explanation instead.
    table.setColumnCount(100001);
    table.setRowCount(1);
    DataPreviewDialog dialog(nullptr, QPoint(0, 0), QStringLiteral("t"), table);
    QCOMPARE(dialog.tableView()->dataModel()->columnCount(), 0);
    QCOMPARE(dialog.tableView()->emptyStateText(),
             QStringLiteral("100,001 cols x 1 rows is too big to display\n\nUse a 'Remove Cols' transform to reduce "
                            "to <=100,000 columns"));
}

void TstDataPreviewDialog::cellMenuOffersNoFilterOrDrilldown()
{
    const Dataset table = makeGrid(2, 2);
    DataPreviewDialog dialog(nullptr, QPoint(0, 0), QStringLiteral("t"), table);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    DataTableView *view = dialog.tableView();
    view->setCurrentIndex(view->dataModel()->index(0, 0));
    QStringList entries;
    // The context menu runs its own event loop inside the mouse click below, so the reader must be
    // queued first; closing the menu lets the click return.
    QTimer::singleShot(0, [&entries] {
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *action : menu->actions())
            entries << action->text();
        menu->close();
    });
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier,
                      view->visualRect(view->dataModel()->index(0, 0)).center());
    QCOMPARE(entries, (QStringList{"&Copy Selected With Header", "Copy Selected &Without Header", "Show &Value..."}));
}

MIROVANE_TEST_MAIN(TstDataPreviewDialog)
#include "tst_datapreviewdialog.moc"
