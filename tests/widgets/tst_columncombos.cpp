/*
 * Covers the widgets used to pick columns: combo boxes with a name and a sample per entry, a combo
 * with completion, their delegates, the columns table and the reorderable list. Much of it
 * concerns which entry is current after the contents change, and that filling a combo from code
 * emits no currentIndexChanged. Warning frames are checked by rendering a widget to an image and
 * reading a pixel. The completer tests need real focus changes, so they run inside a FocusPair,
 * while the node combo gets its entries from small nodes made by nodeWithColumns().
 */
#include "testmain.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "graph/FakeNode.h"
#include "panels/editors/ColumnsTableWidget.h"
#include "widgets/ColumnComboBox.h"
#include "widgets/ColumnComboDelegate.h"
#include "widgets/CompleterComboBox.h"
#include "widgets/FocusPair.h"
#include "widgets/NodeColumnComboBox.h"
#include "widgets/ReorderListWidget.h"

namespace {

// Pixels are compared with this colour exactly, so a frame painted in a blended or slightly
// different shade would not count.
const QColor warning(0xfc, 0x33, 0x00);

// Looks at one pixel near the left edge at half height, (2, 15) for a 200 x 30 combo. grab()
// renders the widget itself, so it need not be on the screen.
bool hasWarningFrame(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(2, image.height() / 2) == warning;
}

// A node holding a small table with the given column names.
FakeNode *nodeWithColumns(const QStringList &names)
{
    // The caller owns the returned node; the tests hold it in a unique_ptr.
    auto *node = new FakeNode(QStringLiteral("Input"));
    Dataset &table = node->dataset();
    table.setColumnCount(names.size());
    table.setHeader(names);
    QStringList row;
    for (int i = 0; i < names.size(); ++i)
        row << QStringLiteral("v%1").arg(i);
    // The single row, "v0", "v1" and so on, gives the columns a value to take samples from.
    table.appendRow(row);
    return node;
}


} // namespace

class TstColumnCombos : public QObject
{
    Q_OBJECT

private slots:
    void setItemsChoosesTheEntry_data();
    void setItemsChoosesTheEntry();
    void noneSelectedIsFramedWhileEnabled();
    void nodeComboKeepsItsEntry();
    void completerMatchesOnlyExactNames_data();
    void completerMatchesOnlyExactNames();
    void completerReturnMovesOn();
    void twoLineEntrySize();
    void emptyColumnsTable();
    void reorderListHeight_data();
    void reorderListHeight();
};

// The new list has three entries. Index 2 exists and is kept, 5 is past the end and falls back to
// the first entry, and -1 stays as no selection.
void TstColumnCombos::setItemsChoosesTheEntry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    QTest::newRow("inside") << 2 << 2;
    QTest::newRow("past the end") << 5 << 0;
    QTest::newRow("negative") << -1 << -1;
}

void TstColumnCombos::setItemsChoosesTheEntry()
{
    QFETCH(int, index);
    QFETCH(int, current);
    ColumnComboBox combo;
    combo.setItems({"x"}, {"( 1 )"}, 0);
    // Attached after the first filling, so it watches just the replacement, which must be silent
    // even though the current index may change.
    QSignalSpy spy(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    combo.setItems({"a", "b", "c"}, {"( 1, 2 )", "( x )", "No values"}, index);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentIndex(), current);
    QCOMPARE(combo.itemData(1).toString(), QStringLiteral("( x )"));
    QVERIFY(combo.itemIcon(0).isNull());
    QCOMPARE(spy.count(), 0);
    // A combo left blocked would also give a count of 0 above, and would then swallow the user's
    // own choices.
    QVERIFY(!combo.signalsBlocked());
}

// The frame needs three things at once: the "<None selected>" entry is current, the combo is
// enabled and highlighting is on. Each step below takes one of them away with the other two in
// place.
void TstColumnCombos::noneSelectedIsFramedWhileEnabled()
{
    ColumnComboBox combo;
    combo.resize(200, 30);
    combo.setItems({"<None selected>", "a"}, {"", "( 1 )"}, 0);
    QVERIFY(hasWarningFrame(&combo));
    combo.setEnabled(false);
    QVERIFY(!hasWarningFrame(&combo));
    combo.setEnabled(true);
    combo.setHighlightNoneSelected(false);
    QVERIFY(!hasWarningFrame(&combo));
    combo.setHighlightNoneSelected(true);
    combo.setCurrentIndex(1);
    QVERIFY(!hasWarningFrame(&combo));
}

void TstColumnCombos::nodeComboKeepsItsEntry()
{
    // Both nodes are declared before the combo, so they outlive it.
    std::unique_ptr<FakeNode> node(nodeWithColumns({"Id", "Name"}));
    std::unique_ptr<FakeNode> narrow(nodeWithColumns({"Only"}));
    NodeColumnComboBox combo;
    combo.resize(200, 30);
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("<None selected>"));
    QVERIFY(hasWarningFrame(&combo));

    QSignalSpy spy(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    combo.setNode(node.get());
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(2), QStringLiteral("Name"));
    // Entry 0 is "<None selected>", so entry 2 stands for the column at position 1, "Name".
    QCOMPARE(combo.itemData(2).toString(), node->columnSamples(3, 20).at(1));
    QCOMPARE(combo.itemData(0).toString(), QString());
    combo.setCurrentIndex(1);
    // Drops the signal from choosing an entry by hand, so the count at the end covers the later
    // setNode() calls.
    spy.clear();
    combo.setNode(narrow.get());
    // The position is kept, not the name: entry 1 was "Id" and is now "Only".
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.currentText(), QStringLiteral("Only"));
    combo.setCurrentIndex(1);
    combo.setNode(nullptr);
    // Without a node the combo is back to its initial state, and the entry chosen before is gone.
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(spy.count(), 0);
}

void TstColumnCombos::completerMatchesOnlyExactNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("current");
    QTest::newRow("exact name") << "amount_2" << 2 << 1;
    // "amount" is not "Amount", but the completer offers both names: the combo keeps an entry,
    // the one its own matching (which ignores case) chose.
    QTest::newRow("other case") << "amount" << 2 << 0;
    QTest::newRow("other case, no entry") << "amount" << -1 << 0;
    // An exact name wins over a match that ignores case.
    QTest::newRow("exact among case variants") << "amount_2" << -1 << 1;
    // Nothing to complete: no entry.
    QTest::newRow("unknown") << "zzz" << 2 << -1;
}

void TstColumnCombos::completerMatchesOnlyExactNames()
{
    QFETCH(QString, typed);
    QFETCH(int, start);
    QFETCH(int, current);
    // Made with new because FocusPair adds it to its window's layout, and the window then deletes
    // it.
    auto *combo = new CompleterComboBox;
    combo->addItems({"Amount", "amount_2", "Price"});
    FocusPair pair(combo);
    // Must come before setText(), as choosing an entry overwrites the text of the line edit.
    combo->setCurrentIndex(start);
    QSignalSpy finished(combo, &CompleterComboBox::finished);
    combo->lineEdit()->setText(typed);
    // Losing the focus is what makes the combo settle on an entry; setText() alone leaves the
    // index at its start value.
    pair.other->setFocus();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(combo->currentIndex(), current);
    QCOMPARE(combo->lineEdit()->placeholderText(), QStringLiteral("Type column name"));
}

void TstColumnCombos::completerReturnMovesOn()
{
    auto *combo = new CompleterComboBox;
    combo->addItems({"Amount", "Price"});
    FocusPair pair(combo);
    QSignalSpy finished(combo, &CompleterComboBox::finished);
    // Enter on the keypad is a key of its own in Qt and must leave the focus where it is; Return
    // below moves on.
    QTest::keyClick(combo, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(combo->hasFocus());
    QCOMPARE(finished.count(), 0);
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(!combo->hasFocus());
    // Return and the loss of focus it causes must together report one finish, not two.
    QCOMPARE(finished.count(), 1);
}

void TstColumnCombos::twoLineEntrySize()
{
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Name"));
    model.setData(model.index(0, 0), QStringLiteral("( a much longer sample )"), Qt::UserRole);
    QStyleOptionViewItem option;
    option.font = QApplication::font();
    const QFontMetrics metrics(option.font);
    // The sample is the longer of the two lines, so it decides the width. The height is 2.2 text
    // lines with the fraction cut off: a font height of 16 gives 35.2, hence 35.
    const int width = metrics.horizontalAdvance(QStringLiteral("( a much longer sample )"));
    const int height = int(metrics.height() * 2.2);
    // The combo's delegate adds 10 to the width, the list view's does not.
    QCOMPARE(ColumnComboDelegate().sizeHint(option, model.index(0, 0)), QSize(width + 10, height));
    QCOMPARE(ColumnListViewDelegate().sizeHint(option, model.index(0, 0)), QSize(width, height));
}

void TstColumnCombos::emptyColumnsTable()
{
    ColumnsTableWidget table;
    table.resize(300, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const auto frameAt = [&table] {
        return table.viewport()->grab().toImage().pixelColor(1, table.viewport()->height() / 2) == warning;
    };
    // Takes the pixel at (5, 5) as background and scans the middle half of the centre row; a pixel
    // of another colour counts as text. The scan stays clear of the sides, so the frame is not
    // mistaken for text.
    const auto hasText = [&table] {
        const QImage image = table.viewport()->grab().toImage();
        const QColor background = image.pixelColor(5, 5);
        for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x) {
            if (image.pixelColor(x, image.height() / 2) != background)
                return true;
        }
        return false;
    };
    QVERIFY(frameAt());
    QVERIFY(hasText());
    // Disabling removes the frame but keeps the text.
    table.setEnabled(false);
    QVERIFY(!frameAt());
    QVERIFY(hasText());
    table.setEnabled(true);
    table.setColumnCount(1);
    table.setRowCount(1);
    QVERIFY(!frameAt());
    QVERIFY(table.verticalHeader()->isHidden());
    QCOMPARE(table.editTriggers(), QAbstractItemView::AllEditTriggers);
}

// Rows are 20 high and the height is rows x 20 + 2, but at least 50. Three rows give 62; one row
// gives 22 and is raised to 50.
void TstColumnCombos::reorderListHeight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("three rows") << 3 << 62;
    QTest::newRow("none") << 0 << 50;
    QTest::newRow("one row") << 1 << 50;
}

void TstColumnCombos::reorderListHeight()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    ReorderListWidget list;
    for (int i = 0; i < rows; ++i) {
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto *item = new QListWidgetItem(QStringLiteral("c%1").arg(i), &list);
        item->setSizeHint(QSize(40, 20));
    }
    QCOMPARE(list.sizeHint().height(), height);
    QCOMPARE(list.dragDropMode(), QAbstractItemView::InternalMove);
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
}

MIROVANE_TEST_MAIN(TstColumnCombos)
#include "tst_columncombos.moc"
