/*
 * Exercises TableWidget through its public calls, its slots and key events: moving and removing
 * rows, combo cells, height hints and the signals that report edits and user interaction. Many
 * tests build a table with fill, choose rows with selectRows, act, and read the result back with
 * order, which ties each item to its row's combo. Functions ending in _data supply cases to the
 * test of the same name, which fetches them by column name, so the names must match on both sides.
 * Cell widgets are destroyed through deferred deletion, so tests that check their lifetime send
 * those events by hand.
 */
#include "testmain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "widgets/TableWidget.h"

namespace {

// An editor's table: Delete and Backspace remove rows, Insert adds one, as the table editors do.
class EditorTable : public TableWidget
{
public:
    explicit EditorTable(QWidget *parent, bool takeDeleteKeys = true) : TableWidget(parent, takeDeleteKeys) {}

    void addRow()
    {
        // The callback gets the number of the new row, so the item lands there: with two rows
        // present it fills row 2.
        appendRow([this](int row) { setItem(row, 0, new QTableWidgetItem(QStringLiteral("new"))); });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys that handleRowKeys declines must reach the base class, or cell navigation and
        // editing keys would be lost.
        if (!handleRowKeys(event, [this] { addRow(); }))
            TableWidget::keyPressEvent(event);
    }
};

// Rows named by their first position: an item "0", "1", ... in column 0 and, in column 1, a combo
// cell whose current index is the same number, so that a test sees items and widgets travel together.
void fill(TableWidget &table, int rows)
{
    // Both counts come before the cells, because QTableWidget ignores an item set outside its
    // current size.
    table.setColumnCount(2);
    table.setRowCount(rows);
    QStringList numbers;
    // The list is completed first since each combo offers every number: with 4 rows, row 2 gets
    // the entries "0" to "3" and shows index 2.
    for (int row = 0; row < rows; ++row)
        numbers << QString::number(row);
    for (int row = 0; row < rows; ++row) {
        table.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
        table.setComboCell(row, 1, numbers, row);
    }
}

void selectRows(TableWidget &table, const QList<int> &rows)
{
    table.clearSelection();
    // Select adds to what is there, hence the clearing above. Going through the selection model
    // leaves the current cell alone, which rowOperations sets beforehand.
    for (int row : rows)
        table.selectionModel()->select(table.model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The rows by their original numbers; fails when an item and its row's combo disagree.
QList<int> order(const TableWidget &table)
{
    QList<int> result;
    for (int row = 0; row < table.rowCount(); ++row) {
        const int number = table.item(row, 0)->text().toInt();
        const auto *combo = qobject_cast<QComboBox *>(table.cellWidget(row, 1));
        // The list {-1} matches no expected order, so a lost or swapped combo fails the caller's
        // comparison. A test that changes a combo's index also breaks the match until that row is
        // gone.
        if (!combo || combo->currentIndex() != number)
            return {-1};
        result << number;
    }
    return result;
}

} // namespace

// Qt Test runs these slots in declaration order, and repeats a slot for each case its _data
// partner adds. The class has no members, so each run builds its own table.
class TstTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void rowOperations_data();
    void rowOperations();
    void movedWidgetsSurvive();
    void lastRowAndHeight_data();
    void lastRowAndHeight();
    void standardSlotsEmitOnce_data();
    void standardSlotsEmitOnce();
    void deleteKeysBeatShortcuts_data();
    void deleteKeysBeatShortcuts();
    void insertAddsARow();
    void comboCells_data();
    void comboCells();
    void comboPopupIsSeenInItsColumn();
    void userInteractionFromCellsAndTable();
    void partialSelectionIsNoRow();
};

// In "current", -1 means that no current cell is set. In "currentAfter", -1 expects no current
// row, while -2 means the value is not compared. Moving up is possible when something is selected
// and row 0 is not part of it; moving down likewise with the last row.
void TstTableWidget::rowOperations_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("canUp");
    QTest::addColumn<bool>("canDown");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::addColumn<int>("currentAfter");

    // The block keeps its inner order: number 3 jumps above it, and the selection shifts from rows
    // 1, 2 to rows 2, 3.
    QTest::newRow("down 1 and 2 of 4") << 4 << QList<int>{1, 2} << -1 << "down" << true << true
                                       << QList<int>{0, 3, 1, 2} << QList<int>{2, 3} << -2;
    // The move still does something although canMoveDown is false: number 2 changes places with
    // number 3 and stays selected in row 3, while the displaced number 3 loses its selection.
    QTest::newRow("down 2 and 3 of 4: the last stays") << 4 << QList<int>{2, 3} << -1 << "down" << true << false
                                                       << QList<int>{0, 1, 3, 2} << QList<int>{3} << -2;
    // Mirror of the case above: number 2 rises to row 1 and stays selected, and number 0 keeps its
    // place but not its selection.
    QTest::newRow("up 0 and 2 of 4: the first stays") << 4 << QList<int>{0, 2} << -1 << "up" << false << true
                                                      << QList<int>{0, 2, 1, 3} << QList<int>{1} << -2;
    QTest::newRow("up 1 and 2 of 4") << 4 << QList<int>{1, 2} << -1 << "up" << true << true
                                     << QList<int>{1, 2, 0, 3} << QList<int>{0, 1} << -2;
    QTest::newRow("up nothing selected") << 3 << QList<int>{} << -1 << "up" << false << false
                                         << QList<int>{0, 1, 2} << QList<int>{} << -2;
    // One removed row lay above the current one, so current 3 becomes 2, the row that now holds
    // number 4, and that row gets selected.
    QTest::newRow("remove 1 and 3 of 5, current 3") << 5 << QList<int>{1, 3} << 3 << "remove" << true << true
                                                    << QList<int>{0, 2, 4} << QList<int>{2} << 2;
    QTest::newRow("remove every row, current 5") << 6 << QList<int>{0, 1, 2, 3, 4, 5} << 5 << "remove" << false
                                                 << false << QList<int>{} << QList<int>{} << -1;
    // No row follows the removed one, so the current row falls back to the new last row.
    QTest::newRow("remove the last row, current on it") << 3 << QList<int>{2} << 2 << "remove" << true << false
                                                        << QList<int>{0, 1} << QList<int>{1} << 1;
    // Nothing is removed, yet the current row 1 ends up selected.
    QTest::newRow("remove nothing selected") << 3 << QList<int>{} << 1 << "remove" << false << false
                                             << QList<int>{0, 1, 2} << QList<int>{1} << 1;
}

void TstTableWidget::rowOperations()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QString, operation);
    QFETCH(bool, canUp);
    QFETCH(bool, canDown);

    TableWidget table(nullptr, true);
    fill(table, rows);
    // NoUpdate moves the current cell without touching the selection.
    if (current >= 0)
        table.setCurrentCell(current, 0, QItemSelectionModel::NoUpdate);
    selectRows(table, selected);
    QCOMPARE(table.selectedRows(), selected);
    QCOMPARE(table.canMoveUp(), canUp);
    QCOMPARE(table.canMoveDown(), canDown);

    if (operation == QLatin1String("up"))
        table.moveSelectedRowsUp();
    else if (operation == QLatin1String("down"))
        table.moveSelectedRowsDown();
    else
        table.removeSelectedRows();
    // No event loop runs here, so deleteLater calls stay pending until sent. If an operation had
    // scheduled the combo of a surviving row for deletion, it would vanish now and order would
    // return {-1}.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTEST(order(table), "order");
    QTEST(table.selectedRows(), "selectedAfter");
    QFETCH(int, currentAfter);
    if (currentAfter != -2)
        QCOMPARE(table.currentRow(), currentAfter);
}

// Cell widgets keep their state and connections through moves, and go with their row when it is
// removed later.
void TstTableWidget::movedWidgetsSurvive()
{
    TableWidget table(nullptr, true);
    fill(table, 4);
    // QPointer turns null when the widget is destroyed, which lets the test tell survival from
    // deletion.
    QPointer<QWidget> moved = table.cellWidget(3, 1);
    // The selection has to follow the row, since it is made once and the three moves take the row
    // from 3 to 0.
    selectRows(table, {3});
    table.moveSelectedRowsUp();
    table.moveSelectedRowsUp();
    table.moveSelectedRowsUp();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(moved);
    QCOMPARE(table.cellWidget(0, 1), moved.data());
    QCOMPARE(order(table), QList<int>({3, 0, 1, 2}));

    // The spy starts after the moves, so it counts just the combo's change below.
    QSignalSpy changed(&table, &TableWidget::contentChanged);
    // Index 1 differs from the current 3, so a signal is due. The row's item still reads "3", so
    // order would report a mismatch until the row is removed.
    qobject_cast<QComboBox *>(moved.data())->setCurrentIndex(1);
    QCOMPARE(changed.count(), 1);

    selectRows(table, {0});
    table.removeSelectedRows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!moved);
    QCOMPARE(order(table), QList<int>({0, 1, 2}));
}

void TstTableWidget::lastRowAndHeight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<bool>("atFloor");
    QTest::newRow("empty") << 0 << -1 << true;
    QTest::newRow("one row") << 1 << 0 << true;
    QTest::newRow("two rows") << 2 << 1 << true;
    QTest::newRow("five rows") << 5 << 4 << false;
}

// There is no trailing row for adding: the last row is the last data row.
void TstTableWidget::lastRowAndHeight()
{
    QFETCH(int, rows);
    TableWidget table(nullptr, true);
    table.setColumnCount(2);
    table.setRowCount(rows);
    QTEST(table.lastRow(), "lastRow");
    QCOMPARE(table.allRowNumbers().size(), rows);
    // Calling last() on an empty list is not allowed, so the case with no rows skips this check.
    if (rows > 0)
        QCOMPARE(table.allRowNumbers().last(), rows - 1);

    QCOMPARE(table.verticalHeader()->defaultSectionSize(), 32);
    const int header = table.horizontalHeader()->sizeHint().height();
    // The floor equals the height of two rows, header + 64 + two frame widths, so 0, 1 and 2 rows
    // share one preferred height.
    const int floor = header + 2 * (32 + table.frameWidth());
    QFETCH(bool, atFloor);
    if (atFloor)
        QCOMPARE(table.preferredHeight(), floor);
    else
        QCOMPARE(table.preferredHeight(), header + rows * 32 + 2 * table.frameWidth());
    QCOMPARE(table.sizeHint().height(), table.preferredHeight());
    // The minimum grows with the rows up to five: header + 2 when empty, header + 66 for two rows,
    // header + 162 for five.
    QCOMPARE(table.minimumHeight(), header + qMin(rows, 5) * 32 + 2);
}

void TstTableWidget::standardSlotsEmitOnce_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("rowsAfter");
    for (const char *slot : {"onDel", "onClear", "onUp", "onDown"}) {
        const bool clears = qstrcmp(slot, "onClear") == 0;
        const bool deletes = qstrcmp(slot, "onDel") == 0;
        // Of the four rows from fill, onDel leaves 2 when two are selected, onClear leaves 0 with
        // or without a selection, and the moves keep all 4.
        QTest::addRow("%s, rows 1 and 2", slot) << slot << QList<int>{1, 2} << (clears ? 0 : deletes ? 2 : 4);
        QTest::addRow("%s, nothing selected", slot) << slot << QList<int>{} << (clears ? 0 : 4);
    }
}

void TstTableWidget::standardSlotsEmitOnce()
{
    QFETCH(QString, slot);
    QFETCH(QList<int>, selected);
    TableWidget table(nullptr, true);
    fill(table, 4);
    selectRows(table, selected);
    QSignalSpy changed(&table, &TableWidget::contentChanged);
    // The slot is looked up by name at run time, and invokeMethod returns false if no such slot
    // can be called.
    QVERIFY(QMetaObject::invokeMethod(&table, slot.toLatin1().constData()));
    // One signal is expected even when nothing is selected, unlike the Delete key in
    // insertAddsARow, which then stays silent.
    QCOMPARE(changed.count(), 1);
    QTEST(table.rowCount(), "rowsAfter");
}

void TstTableWidget::deleteKeysBeatShortcuts_data()
{
    QTest::addColumn<bool>("takeDeleteKeys");
    QTest::addColumn<int>("key");
    QTest::newRow("Delete taken") << true << int(Qt::Key_Delete);
    QTest::newRow("Backspace taken") << true << int(Qt::Key_Backspace);
    QTest::newRow("Delete left to the shortcut") << false << int(Qt::Key_Delete);
    QTest::newRow("Backspace left to the shortcut") << false << int(Qt::Key_Backspace);
}

// The main window binds Delete to deleting canvas items; in a table editor the key must delete rows.
void TstTableWidget::deleteKeysBeatShortcuts()
{
    // Qt first offers a key to the focused widget as a ShortcutOverride event. If the widget
    // accepts it, the key arrives as a normal press and the shortcut does not fire.
    QFETCH(bool, takeDeleteKeys);
    QFETCH(int, key);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *table = new EditorTable(&window, takeDeleteKeys);
    layout->addWidget(table);
    fill(*table, 3);
    QShortcut shortcut(QKeySequence(key), &window);
    QSignalSpy fired(&shortcut, &QShortcut::activated);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    table->setFocus();
    // Activation and focus arrive asynchronously, and a window shortcut needs an active window, so
    // the key must wait for both.
    QTRY_VERIFY(table->hasFocus());
    selectRows(*table, {1});

    QTest::keyClick(table, Qt::Key(key));
    // Exactly one side acts: either the table drops from 3 rows to 2, or the shortcut fires once
    // and the table keeps its rows.
    QCOMPARE(fired.count(), takeDeleteKeys ? 0 : 1);
    QCOMPARE(table->rowCount(), takeDeleteKeys ? 2 : 3);
}

void TstTableWidget::insertAddsARow()
{
    EditorTable table(nullptr);
    fill(table, 2);
    QSignalSpy changed(&table, &TableWidget::contentChanged);
    QTest::keyClick(&table, Qt::Key_Insert);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.item(2, 0)->text(), QStringLiteral("new"));
    // The added row becomes the current one, and adding it counts as a single change.
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(changed.count(), 1);

    // Delete without a selection does nothing and reports nothing.
    table.clearSelection();
    // Clearing the selection leaves the current cell in place, so this shows that Delete goes by
    // selected rows and not by the current row.
    QTest::keyClick(&table, Qt::Key_Delete);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(changed.count(), 1);
}

// The combo has three entries, so 3 is the first index past the end; it and -1 both fall back to
// entry 0.
void TstTableWidget::comboCells_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shown");
    QTest::newRow("inside") << 1 << 1;
    QTest::newRow("past the end") << 3 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TstTableWidget::comboCells()
{
    QFETCH(int, index);
    TableWidget table(nullptr, true);
    table.setColumnCount(1);
    table.setRowCount(1);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("replaced")));
    // The spy is in place before the combo is made, so setting the initial index must not count as
    // a change.
    QSignalSpy changed(&table, &TableWidget::contentChanged);
    QComboBox *combo = table.setComboCell(0, 0, {"a", "b", "c"}, index);
    QVERIFY(!table.item(0, 0));
    QCOMPARE(table.cellWidget(0, 0), combo);
    QTEST(combo->currentIndex(), "shown");
    QCOMPARE(changed.count(), 0);
    // StrongFocus accepts Tab and click but not the wheel, so scrolling over a cell does not give
    // it focus.
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);

    // Index 2 differs from the start value in each case (1 or 0), so the signal is due every time.
    combo->setCurrentIndex(2);
    QCOMPARE(changed.count(), 1);

    // A second combo replaces the first.
    QPointer<QComboBox> first = combo;
    table.setComboCell(0, 0, {"x"}, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
}

void TstTableWidget::comboPopupIsSeenInItsColumn()
{
    TableWidget table(nullptr, true);
    fill(table, 3);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QVERIFY(!table.isComboPopupOpen(1));
    // The popup belongs to row 2, while the query names just a column, so the open popup must be
    // found whatever its row.
    auto *combo = qobject_cast<QComboBox *>(table.cellWidget(2, 1));
    combo->showPopup();
    QTRY_VERIFY(table.isComboPopupOpen(1));
    QVERIFY(!table.isComboPopupOpen(0));
    combo->hidePopup();
    QTRY_VERIFY(!table.isComboPopupOpen(1));

    // A combo inside a composite cell widget counts as well.
    auto *box = new QWidget;
    // The combo is a child of the cell widget and not the cell widget itself, so the lookup has to
    // search below it.
    auto *inner = new QComboBox(box);
    inner->addItems({"a", "b"});
    table.setCellWidget(0, 0, box);
    inner->showPopup();
    QTRY_VERIFY(table.isComboPopupOpen(0));
    inner->hidePopup();
}

void TstTableWidget::userInteractionFromCellsAndTable()
{
    TableWidget table(nullptr, true);
    fill(table, 2);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QSignalSpy interaction(&table, &TableWidget::userInteraction);
    QTest::mouseClick(table.cellWidget(1, 1), Qt::LeftButton);
    QVERIFY(interaction.count() >= 2); // press and release

    // The table itself reports only when its owner asks for it.
    interaction.clear();
    QTest::keyClick(table.viewport(), Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Down);
    QCOMPARE(interaction.count(), 0);
    // With the table installed as its own event filter, its own key events pass through the same
    // eventFilter as those of watched widgets.
    table.installEventFilter(&table);
    QTest::keyClick(&table, Qt::Key_Down);
    QVERIFY(interaction.count() >= 1);
}

// A range that covers only some columns is no selected row.
void TstTableWidget::partialSelectionIsNoRow()
{
    TableWidget table(nullptr, true);
    fill(table, 3);
    table.setSelectionBehavior(QAbstractItemView::SelectItems);
    // The range arguments are top, left, bottom, right: this covers rows 0 and 1 in column 0,
    // while the next covers both columns of row 2.
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    table.setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 1), true);
    QCOMPARE(table.selectedRows(), QList<int>({2}));
    QCOMPARE(table.selectedRowCount(), 1);
    QVERIFY(table.isRowSelected(2));
    QVERIFY(!table.isRowSelected(0));
}

MIROVANE_TEST_MAIN(TstTableWidget)
#include "tst_tablewidget.moc"
