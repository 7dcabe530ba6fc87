/*
 * Tests the panel that edits a chart item: the option rows shown for a chart type, the way edits
 * reach the item and its undo steps, and the handling of the chart grid shared between item and
 * panel. initTestCase() runs first and installs the settings and the application context for the
 * whole run. The tests with a panel then set up a chart through Fixture, normally call choose()
 * for type and columns, and build the panel on the result. Several inner widgets are looked up by
 * object name, so those names are part of what the tests rely on.
 */
#include "testmain.h"

#include "BoxCatcher.h"
#include "PanelTestSupport.h"
#include "charts/ChartTestSupport.h"

#include "panels/ChartItemWidget.h"
#include "panels/ChartOptionWidgets.h"
#include "settings/Settings.h"
#include "widgets/BrowseImageFileWidget.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/MultipleColumnsWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace chart_test;

namespace {

// The column order matters: the Y column field works with positions, in which "north" is 1 and
// "south" is 2.
Dataset sales()
{
    return table({QStringLiteral("month"), QStringLiteral("north"), QStringLiteral("south")},
                 {{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("7")},
                  {QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("9")}});
}

// The texts of the rows laid out in the option page with that title.
QStringList laidOutRows(ChartItemWidget &panel, const QString &page)
{
    QTabWidget *pages = panel.optionPages();
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) != page)
            continue;
        // Reading the form layout and not the child widgets leaves out rows that were taken from
        // the layout while their widgets still exist.
        auto *form = qobject_cast<QFormLayout *>(pages->widget(i)->layout());
        QStringList rows;
        for (int r = 0; r < form->rowCount(); ++r) {
            QLayoutItem *label = form->itemAt(r, QFormLayout::LabelRole);
            // The spanning role yields an item only if it fills the whole row, which is how check
            // boxes without a label are recognised. Anything else without a label becomes "(row)",
            // so the number and order of rows are still compared.
            QLayoutItem *field = form->itemAt(r, QFormLayout::SpanningRole);
            if (label && qobject_cast<QLabel *>(label->widget()))
                rows << qobject_cast<QLabel *>(label->widget())->text();
            else if (field && qobject_cast<QCheckBox *>(field->widget()))
                rows << qobject_cast<QCheckBox *>(field->widget())->text();
            else
                rows << QStringLiteral("(row)");
        }
        return rows;
    }
    // No page has that title. The empty list then fails any comparison with expected rows.
    return {};
}

} // namespace

class TstChartItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionRowsFollowTheChartType_data();
    void optionRowsFollowTheChartType();
    void chartTypeChangeKeepsOneStep();
    void columnsAreStoredAsTheInputsColumns();
    void fileTypeQuestionOnlyWithAStoredPath_data();
    void fileTypeQuestionOnlyWithAStoredPath();
    void panelLeavesTheChartGridToTheItem();
    void deletingTheItemUnderThePanel();
    void axisWidgetsKeepHiddenValues();

private:
    // Holds the settings file and the image paths, and removes the directory with its contents
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // A member because AppContext keeps its address, so it has to outlive every test slot.
    PanelTestContext m_context;
};

void TstChartItemWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Registers the pointer type under the name used in signatures, so that queued signals can
    // carry it.
    qRegisterMetaType<Node *>("Node*");
    // A settings file in the temporary directory keeps the run away from the user's own settings.
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("chartpanel.ini"))));
    AppContext::setCurrent(&m_context);
}

void TstChartItemWidget::optionRowsFollowTheChartType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("rows");
    const QString none = QStringLiteral("(row)");
    // The notice is followed by one row with neither label nor check box, so the placeholder is
    // expected after it.
    QTest::newRow("pie: x axis") << int(ChartType::Pie) << "X Axis"
                                 << QStringList{QStringLiteral("No X axis options for this chart type"), none};
    QTest::newRow("pie: series") << int(ChartType::Pie) << "Series"
                                 << QStringList{QStringLiteral("No series options for this chart type")};
    QTest::newRow("none: output") << int(ChartType::None) << "Output"
                                  << QStringList{QStringLiteral("No output options for this chart type")};
    QTest::newRow("line: series") << int(ChartType::Line) << "Series"
                                  << QStringList{QStringLiteral("show data points"), QStringLiteral("Line thickness:"),
                                                 QStringLiteral("Opacity:")};
    QTest::newRow("scatter: x axis")
        << int(ChartType::Scatter) << "X Axis"
        << QStringList{QStringLiteral("Scale:"), QStringLiteral("Minimum:"), QStringLiteral("Maximum:"),
                       QStringLiteral("use 'nice' values"), none, QStringLiteral("Label angle:"),
                       QStringLiteral("Label format:"), QStringLiteral("Title:")};
    // With a single Y column there is no "Chart layout:" row.
    QTest::newRow("scatter: configure, one y")
        << int(ChartType::Scatter) << "Configure"
        << QStringList{QStringLiteral("Chart type:"), QStringLiteral("X axis data:"), QStringLiteral("Y axis data:")};
}

void TstChartItemWidget::optionRowsFollowTheChartType()
{
    QFETCH(int, type);
    QFETCH(QString, page);
    QFETCH(QStringList, rows);
    Fixture f(sales());
    // The type is chosen before the panel exists, so this covers the rows made at construction and
    // not a later switch.
    f.choose(ChartType(type), QStringLiteral("month"), {QStringLiteral("north")});
    ChartItemWidget panel(nullptr, f.chart);
    QCOMPARE(laidOutRows(panel, page), rows);
}

void TstChartItemWidget::chartTypeChangeKeepsOneStep()
{
    Fixture f(sales());
    f.choose(ChartType::Line, QStringLiteral("month"), {QStringLiteral("north"), QStringLiteral("south")},
             ChartLayout::Stacked);
    // Created after choose(), so the set-up is not counted among the steps.
    UndoRecorder undo;
    ChartItemWidget panel(nullptr, f.chart);
    QVERIFY(laidOutRows(panel, QStringLiteral("Configure")).contains(QStringLiteral("Chart layout:")));
    auto *type = panel.findChild<QComboBox *>(QStringLiteral("chartTypeCombo"));
    // The combo lists the types in enum order, so the enum value serves as the index.
    type->setCurrentIndex(int(ChartType::Scatter));
    QCOMPARE(undo.steps, QStringList{QStringLiteral("'Chart type' change")});
    QCOMPARE(f.chart->chartType(), ChartType::Scatter);
    // Switching to scatter also drops the stacked layout. Both changes must share the single step
    // checked above, or one undo would leave a mixed state.
    QCOMPARE(f.chart->layout(), ChartLayout::Grouped);
    QCOMPARE(f.chart->status(), NodeStatus::NeedsUpdating);
}

void TstChartItemWidget::columnsAreStoredAsTheInputsColumns()
{
    Fixture f(sales());
    f.choose(ChartType::Line, QStringLiteral("month"), {QStringLiteral("north")});
    UndoRecorder undo;
    ChartItemWidget panel(nullptr, f.chart);
    auto *y = panel.findChild<MultipleColumnsWidget *>(QStringLiteral("yColumnsField"));
    QCOMPARE(y->checkedColumns(), QList<int>{1});
    y->setCheckedColumns({1, 2});
    // The field reports positions, but the chart stores column ids, in the order of the checked
    // positions.
    QCOMPARE(f.chart->yColumns(), (QList<ColumnId>{f.id(QStringLiteral("north")), f.id(QStringLiteral("south"))}));
    QCOMPARE(undo.steps, QStringList{QStringLiteral("'Y axis data' change")});
    QVERIFY(laidOutRows(panel, QStringLiteral("Configure")).contains(QStringLiteral("Chart layout:")));
    y->setCheckedColumns({});
    QVERIFY(f.chart->yColumns().isEmpty());
    // The layout row came with the second column and has to go again once no column is checked.
    QVERIFY(!laidOutRows(panel, QStringLiteral("Configure")).contains(QStringLiteral("Chart layout:")));
}

void TstChartItemWidget::fileTypeQuestionOnlyWithAStoredPath_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("type");
    // The extension is matched regardless of case, and with no earlier path the type changes from
    // PNG to JPEG without a question.
    QTest::newRow("no stored path: follows silently")
        << "" << "chart.JPEG" << QStringList() << int(ImageType::Jpeg);
    // The answer No keeps only the type; the new path is stored all the same.
    QTest::newRow("stored path: asks, No keeps the type")
        << "old.png" << "chart.JPEG" << QStringList{QStringLiteral("Change file type to 'JPEG'?")}
        << int(ImageType::Png);
    // An extension that names no image type changes nothing but the path.
    QTest::newRow("no stored path, txt") << "" << "chart.txt" << QStringList() << int(ImageType::Png);
    QTest::newRow("no stored path, no extension") << "" << "chart" << QStringList() << int(ImageType::Png);
    QTest::newRow("stored path, txt") << "old.png" << "chart.txt" << QStringList() << int(ImageType::Png);
    QTest::newRow("stored path, no extension") << "old.png" << "chart" << QStringList() << int(ImageType::Png);
}

void TstChartItemWidget::fileTypeQuestionOnlyWithAStoredPath()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QStringList, questions);
    QFETCH(int, type);
    Fixture f(sales());
    f.choose(ChartType::Line, QStringLiteral("month"), {QStringLiteral("north")});
    f.chart->setWriteToFile(true);
    QCOMPARE(f.chart->imageType(), ImageType::Png);
    // An empty name has to be skipped, because filePath() would turn it into the directory's own
    // path and the chart would then have a stored path.
    if (!stored.isEmpty())
        f.chart->setPath(m_dir.filePath(stored));
    ChartItemWidget panel(nullptr, f.chart);
    auto *field = panel.findChild<BrowseImageFileWidget *>();
    // In place before the edit, so a question is answered with No and its text recorded instead of
    // waiting for a user.
    BoxCatcher boxes(QMessageBox::No);
    field->pathEdit()->setText(m_dir.filePath(typed));
    // setText() resets the modified flag, so it is set by hand to look like typed input.
    field->pathEdit()->setModified(true);
    // Called by name through the meta-object, so renaming the slot shows up only at run time. In
    // the same thread the call is direct, and its effects can be checked at once.
    QMetaObject::invokeMethod(field, "onPathEdited");
    QCOMPARE(boxes.texts, questions);
    QCOMPARE(int(f.chart->imageType()), type);
    QCOMPARE(panel.findChild<QComboBox *>(QStringLiteral("imageTypeCombo"))->currentData().toInt(), type);
    QCOMPARE(f.chart->path(), m_dir.filePath(typed));
    QVERIFY(panel.findChild<QToolButton *>(QStringLiteral("editFileButton"))->isEnabled());
    // The new path is what is checked against the other outputs, the first one typed too.
    QVERIFY(panel.isDuplicateCheckPending());
}

void TstChartItemWidget::panelLeavesTheChartGridToTheItem()
{
    Fixture f(sales());
    f.choose(ChartType::Line, QStringLiteral("month"), {QStringLiteral("north")});
    // QPointer turns null when the widget is deleted, which makes the checks after the panel's end
    // meaningful.
    QPointer<ChartWidget> grid = f.chart->chartWidget();
    {
        // Inside the block the grid is a descendant of the panel, and a QWidget deletes its
        // children. The panel therefore has to release the grid before its own destruction
        // finishes.
        ChartItemWidget panel(nullptr, f.chart);
        QVERIFY(panel.isAncestorOf(grid));
        QCOMPARE(panel.tabWidget()->tabText(0), QStringLiteral("Chart"));
    }
    QVERIFY(grid);
    QCOMPARE(f.chart->chartWidget(), grid.data());

    // A panel deleted late, after the next panel of the item took the grid, leaves it there.
    auto *late = new ChartItemWidget(nullptr, f.chart);
    ChartItemWidget next(nullptr, f.chart);
    QVERIFY(next.isAncestorOf(grid));
    // Allocated on the heap so that it can be deleted while the newer panel is alive. Its
    // destructor may release the grid only if the grid is still its own.
    delete late;
    QVERIFY(grid);
    QVERIFY(next.isAncestorOf(grid));
}

void TstChartItemWidget::deletingTheItemUnderThePanel()
{
    Fixture f(sales());
    f.choose(ChartType::Line, QStringLiteral("month"), {QStringLiteral("north")});
    auto *panel = new ChartItemWidget(nullptr, f.chart);
    f.scene.removeItem(f.chart);
    delete f.chart;
    // Cleared so that the fixture is not left with a pointer to the deleted chart.
    f.chart = nullptr;
    // Nothing is compared afterwards: the test passes if the panel's destructor finishes without
    // using the chart that is already gone.
    delete panel;
}

void TstChartItemWidget::axisWidgetsKeepHiddenValues()
{
    // 7 is not a known format and falls back to Automatic, while a precision of 12 is limited to
    // 10.
    ChartLabelFormatWidget format(nullptr, NumberFormatLetter(7), 12);
    QCOMPARE(format.format(), NumberFormatLetter::Automatic);
    QCOMPARE(format.precision(), 10);
    QSignalSpy changed(&format, &ChartLabelFormatWidget::valueChanged);
    format.formatCombo()->setCurrentIndex(int(NumberFormatLetter::f));
    // isHidden() looks at the widget's own flag. isVisible() would be false throughout, since the
    // parent is never shown.
    QVERIFY(!format.precisionSpinBox()->isHidden());
    format.formatCombo()->setCurrentIndex(0);
    QVERIFY(format.precisionSpinBox()->isHidden());
    QCOMPARE(changed.count(), 2);
    // Hiding the spin box leaves its value alone, so the precision survives the switch to
    // Automatic and back.
    QCOMPARE(format.precision(), 10);

    ChartRangeWidget range(nullptr, AutoCustomChoice::Custom, 1234.567, QStringLiteral("tip"));
    // The value is rounded on entry, from 1234.567 to 1234.57, and value() returns the rounded
    // number.
    QCOMPARE(range.value(), 1234.57);
    QVERIFY(!range.valueSpinBox()->isHidden());
    range.optionCombo()->setCurrentIndex(0);
    QVERIFY(range.valueSpinBox()->isHidden());
    // The custom number is still reported after the choice at index 0 has hidden its field.
    QCOMPARE(range.value(), 1234.57);
}

MIROVANE_TEST_MAIN(TstChartItemWidget)
#include "tst_chartitemwidget.moc"
