/*
 * Checks ColumnsListWidget, a list of columns to tick, and MultipleColumnsWidget, which wraps it
 * with a filter, a count label and buttons. The chooser adds one to the numbers it passes to the
 * list and takes one off those it returns. Changes reported by itemToggled and checkedChanged are
 * counted with spies, because filling from code and ticking by the user must differ in what they
 * emit. The filter takes effect with a delay, so the tests wait for a row to hide before they go
 * on.
 */
#include "testmain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "widgets/ColumnsListWidget.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/MultipleColumnsWidget.h"

// Lets QSignalSpy keep such a pointer in a QVariant; initTestCase() also registers the type at run
// time, before the first spy is made.
Q_DECLARE_METATYPE(QListWidgetItem *)

namespace {

// Rows of a fixed height, so that heights computed from rows can be checked exactly.
class FixedRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(100, 20); }
};

// Numbered from 1 like the list's rows, so "c1" is row number 1 in the list and column 0 in the
// chooser. For n = 0 the result is empty.
QStringList names(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list.append(QStringLiteral("c%1").arg(i));
    return list;
}

} // namespace

// The checkable column list (rows numbered from 1) and the chooser around it (columns from 0).
class TstColumnLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QListWidgetItem *>(); }
    void minimumHeightFollowsRows_data();
    void minimumHeightFollowsRows();
    void clickAndSpaceToggle();
    void setColumnsAndSetCheckedEmitNothing();

    void chooserConvertsToZeroBased();
    void chooserSignals();
    void countLabelAndButtons();
    void filterKeepsMatchingNames();
    void selectAllTouchesOnlyVisibleRows();
};

// Ten rows of 20 would need 200, yet 62 is expected, which is three rows plus 2. One row needs 22
// and none needs 2, and both are raised to 50.
void TstColumnLists::minimumHeightFollowsRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("10 rows") << 10 << 62;
    QTest::newRow("1 row") << 1 << 50;
    QTest::newRow("empty") << 0 << 50;
}

void TstColumnLists::minimumHeightFollowsRows()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    ColumnsListWidget list;
    // Set before the columns, so that rows already measure 20 when the list works out its height.
    list.setItemDelegate(new FixedRowDelegate(&list));
    list.setColumns(names(rows), QVariantList(), {});
    QCOMPARE(list.minimumHeight(), height);
}

void TstColumnLists::clickAndSpaceToggle()
{
    ColumnsListWidget list;
    list.setColumns(names(4), QVariantList(), {});
    list.resize(200, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy toggled(&list, &ColumnsListWidget::itemToggled);
    // The item's rectangle is in viewport coordinates, so the click goes to the viewport; the list
    // is shown first so that its rows are laid out.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualItemRect(list.item(0)).center());
    list.setCurrentRow(2);
    QTest::keyClick(&list, Qt::Key_Space);
    QCOMPARE(list.checkedColumns(), (QList<int>{1, 3}));
    QCOMPARE(list.checkedCount(), 2);
    // One toggle from the click and one from Space; making row 2 current has not ticked anything.
    QCOMPARE(toggled.count(), 2);
    QTest::keyClick(&list, Qt::Key_Space);
    QCOMPARE(list.checkedColumns(), QList<int>{1});
}

void TstColumnLists::setColumnsAndSetCheckedEmitNothing()
{
    ColumnsListWidget list;
    QSignalSpy toggled(&list, &ColumnsListWidget::itemToggled);
    list.setColumns(names(3), {QStringLiteral("(1)"), QStringLiteral("(2)"), QStringLiteral("(3)")}, {2});
    QCOMPARE(list.item(1)->data(Qt::UserRole).toString(), QStringLiteral("(2)"));
    // Without this flag Qt's own check box handling leaves the row alone, so a click is not
    // toggled a second time by the view.
    QVERIFY(!(list.item(0)->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(list.checkedColumns(), QList<int>{2});
    // Replaces the ticks instead of adding to them: 2 is cleared, and 7 is dropped because there
    // are three rows.
    list.setCheckedColumns({1, 3, 7});
    QCOMPARE(list.checkedColumns(), (QList<int>{1, 3}));
    QCOMPARE(toggled.count(), 0);
}

void TstColumnLists::chooserConvertsToZeroBased()
{
    MultipleColumnsWidget chooser;
    chooser.setColumns(names(5), names(5), {0, 4});
    QCOMPARE(chooser.listWidget()->checkedColumns(), (QList<int>{1, 5}));
    QCOMPARE(chooser.checkedColumns(), (QList<int>{0, 4}));
}

void TstColumnLists::chooserSignals()
{
    MultipleColumnsWidget chooser;
    QSignalSpy changed(&chooser, &MultipleColumnsWidget::checkedChanged);
    chooser.setColumns(names(5), names(5), {});
    QCOMPARE(changed.count(), 0);
    // Unlike the list's own setCheckedColumns(), the chooser's does signal, once for the whole
    // change and not per column.
    chooser.setCheckedColumns({1, 2});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(chooser.checkedColumns(), (QList<int>{1, 2}));
    chooser.resize(300, 400);
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    ColumnsListWidget *list = chooser.listWidget();
    // Row 4 counted from 0 is number 5 in the list and column 4 again in the chooser's answer.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(4)).center());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(chooser.checkedColumns(), (QList<int>{1, 2, 4}));
}

void TstColumnLists::countLabelAndButtons()
{
    MultipleColumnsWidget chooser;
    // isVisible() is false for a child whose window is not shown, so the label can be judged only
    // after this.
    chooser.show();
    QVERIFY(!chooser.countLabel()->isVisible());
    QVERIFY(!chooser.selectAllButton()->isEnabled());
    QVERIFY(!chooser.unselectAllButton()->isEnabled());
    QVERIFY(!chooser.wandButton()->isEnabled());
    chooser.setColumns(names(5), names(5), {0, 1, 2, 3, 4});
    QVERIFY(chooser.countLabel()->isVisible());
    QCOMPARE(chooser.countLabel()->text(), QStringLiteral("5 of 5 columns selected"));
    // With all five ticked there is nothing left to select, so this button goes off while the
    // other two come on.
    QVERIFY(!chooser.selectAllButton()->isEnabled());
    QVERIFY(chooser.unselectAllButton()->isEnabled());
    QVERIFY(chooser.wandButton()->isEnabled());
}

void TstColumnLists::filterKeepsMatchingNames()
{
    MultipleColumnsWidget chooser;
    chooser.setColumns({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("order_id"),
                        QStringLiteral("Width")},
                       names(4), {1});
    QSignalSpy changed(&chooser, &MultipleColumnsWidget::checkedChanged);
    // Spaces around the text and its case are ignored. "Width" stays because it contains "id";
    // "Name" is hidden.
    chooser.filterEdit()->setText(QStringLiteral(" Id "));
    QTRY_VERIFY(chooser.listWidget()->item(1)->isHidden());
    QVERIFY(!chooser.listWidget()->item(0)->isHidden());
    QVERIFY(!chooser.listWidget()->item(2)->isHidden());
    QVERIFY(!chooser.listWidget()->item(3)->isHidden());
    // The ticked "Name" is hidden by now but still counts, and the total stays at four.
    QCOMPARE(chooser.countLabel()->text(), QStringLiteral("1 of 4 columns selected"));
    QCOMPARE(chooser.checkedColumns(), QList<int>{1});
    QCOMPARE(changed.count(), 0);
}

void TstColumnLists::selectAllTouchesOnlyVisibleRows()
{
    MultipleColumnsWidget chooser;
    chooser.setColumns({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("order_id")}, names(3),
                       {});
    chooser.filterEdit()->setText(QStringLiteral("id"));
    // Clicking sooner would find "Name" still visible and tick it too.
    QTRY_VERIFY(chooser.listWidget()->item(1)->isHidden());
    QSignalSpy changed(&chooser, &MultipleColumnsWidget::checkedChanged);
    chooser.selectAllButton()->click();
    QCOMPARE(chooser.checkedColumns(), (QList<int>{0, 2}));
    QCOMPARE(changed.count(), 1);
    // Setting columns from code ignores the filter, so the hidden column 1 gets ticked as well and
    // then survives the button below.
    chooser.setCheckedColumns({0, 1, 2});
    chooser.unselectAllButton()->click();
    QCOMPARE(chooser.checkedColumns(), QList<int>{1});
    // One signal each for select all, setCheckedColumns() and unselect all, however many rows each
    // of them changed.
    QCOMPARE(changed.count(), 3);
}

MIROVANE_TEST_MAIN(TstColumnLists)
#include "tst_columnlists.moc"
