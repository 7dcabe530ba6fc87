/*
 * Checks the small choice widgets on their own, without an output node or panel: a mode combo with
 * its edit button, the column dialogs that fill a value per column, and the delimiter chooser. The
 * dialogs are never executed; the tests press their buttons and read formats() or types()
 * directly. The shared state is the settings object that initTestCase() installs, backed by a file
 * in a temporary directory, so a run starts without stored values.
 */
#include "testmain.h"

#include "panels/ExcelColumnFormats.h"
#include "panels/JsonColumnTypes.h"
#include "settings/Settings.h"
#include "widgets/DelimWidget.h"
#include "widgets/HighlightEmptyLineEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

// The small editors of the output panel: the per-column Excel format and JSON type dialogs with their
// mode widgets, and the delimiter chooser as outputs use it.
class TstOutputEditors : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("editors.ini"))));
    }

    void editButtonOnlyForManual_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shown");
        // The numbers are cast to both mode enums, so value 2 has to mean manual for Excel and for
        // JSON alike.
        QTest::newRow("automatic") << 0 << false;
        QTest::newRow("general / string") << 1 << false;
        QTest::newRow("manual") << 2 << true;
    }

    void editButtonOnlyForManual()
    {
        QFETCH(int, mode);
        QFETCH(bool, shown);
        ExcelColumnFormatsWidget excel(nullptr, ExcelFormatsMode(mode));
        JsonColumnTypesWidget json(nullptr, JsonTypesMode(mode));
        // The widgets are never shown, so isVisible() would be false in each row; isHidden() tells
        // whether the button itself was hidden.
        QCOMPARE(!excel.editButton()->isHidden(), shown);
        QCOMPARE(!json.editButton()->isHidden(), shown);
        // And after a change by the user, which is reported once.
        QSignalSpy changes(&excel, &ColumnChoiceModeWidget::comboChanged);
        // Each row crosses the manual border: 0 and 1 go to 2 and reveal the button, 2 goes to 0
        // and hides it.
        excel.combo()->setCurrentIndex(mode == 2 ? 0 : 2);
        QCOMPARE(excel.editButton()->isHidden(), mode == 2);
        QCOMPARE(changes.count(), 1);
        QSignalSpy clicks(&json, &ColumnChoiceModeWidget::manualEditClicked);
        // The JSON widget still has its first mode, so in two rows the button is hidden; click()
        // works all the same, since it only needs an enabled button.
        json.editButton()->click();
        QCOMPARE(clicks.count(), 1);
    }

    void shortFormatListGivesAutomatic()
    {
        // One format for three columns: the first keeps Date and the two without a value are
        // filled up with Automatic.
        ExcelColumnFormatsDialog dialog(nullptr, {"a", "b", "c"}, {ExcelCellFormat::Date});
        QCOMPARE(dialog.formats(),
                 (QList<ExcelCellFormat>{ExcelCellFormat::Date, ExcelCellFormat::Automatic, ExcelCellFormat::Automatic}));
        QCOMPARE(dialog.tableWidget()->item(1, 0)->text(), QStringLiteral("b"));
        QVERIFY(!(dialog.tableWidget()->item(1, 0)->flags() & Qt::ItemIsEditable));
        QCOMPARE(dialog.setValueCombo()->count(), 9);
        QCOMPARE(dialog.setValueCombo()->itemText(8), QStringLiteral("Hyperlink"));
    }

    void setAllOrSelected()
    {
        ExcelColumnFormatsDialog dialog(nullptr, {"a", "b", "c", "d"}, {});
        QSignalSpy contents(dialog.tableWidget(), &TableWidget::contentChanged);
        QVERIFY(dialog.setButton()->isEnabled());

        // All rows at once, without a change report per cell.
        dialog.setValueCombo()->setCurrentIndex(int(ExcelCellFormat::Text));
        dialog.setButton()->click();
        QCOMPARE(dialog.formats(), QVector<ExcelCellFormat>(4, ExcelCellFormat::Text).toList());
        QCOMPARE(contents.count(), 0);

        // Selected with nothing selected cannot be pressed; selecting rows makes it pressable.
        dialog.setModeCombo()->setCurrentIndex(1);
        QVERIFY(!dialog.setButton()->isEnabled());
        dialog.tableWidget()->selectRow(3);
        // selectRow(3) replaces the selection, while setRangeSelected() adds row 1 to it. The rows
        // are picked as 3, then 1, and rowsToSet() must still give them in ascending order.
        dialog.tableWidget()->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 1), true);
        QVERIFY(dialog.setButton()->isEnabled());
        QCOMPARE(dialog.rowsToSet(), (QList<int>{1, 3}));
        dialog.setValueCombo()->setCurrentIndex(int(ExcelCellFormat::Number));
        dialog.setButton()->click();
        // Rows 0 and 2 keep Text from the first press; only the selected rows 1 and 3 take Number.
        QCOMPARE(dialog.formats(), (QList<ExcelCellFormat>{ExcelCellFormat::Text, ExcelCellFormat::Number,
                                                           ExcelCellFormat::Text, ExcelCellFormat::Number}));
    }

    void emptyTableSetsNothing()
    {
        JsonColumnTypesDialog dialog(nullptr, {}, {});
        QCOMPARE(dialog.tableWidget()->rowCount(), 0);
        // With no rows, pressing the button must neither fail nor add a type.
        dialog.setButton()->click();
        QVERIFY(dialog.types().isEmpty());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("JSON Column Types"));
        QCOMPARE(dialog.setValueCombo()->count(), 5);
    }

    void geometryIsKept()
    {
        {
            // The inner block destroys this dialog before the next is built. It is neither
            // accepted nor rejected, so its size has to be kept on destruction alone.
            JsonColumnTypesDialog dialog(nullptr, {"a"}, {JsonValueType::RawData});
            QCOMPARE(dialog.types(), QList<JsonValueType>{JsonValueType::RawData});
            dialog.resize(520, 410);
        }
        JsonColumnTypesDialog again(nullptr, {"a"}, {});
        QCOMPARE(again.size(), QSize(520, 410));
    }

    void delimiterChooser()
    {
        // The chooser as outputs use it: without Automatic.
        DelimWidget widget(nullptr, Delimiter::Automatic, QChar(), false);
        QComboBox *combo = widget.combo();
        QCOMPARE(combo->count(), 9);
        QCOMPARE(widget.delimiter(), Delimiter::Comma);
        QCOMPARE(combo->itemData(8).toInt(), int(Delimiter::Custom));
        QVERIFY(widget.customEdit()->isHidden());
        QSignalSpy changes(&widget, &DelimWidget::delimChanged);
        combo->setCurrentIndex(8);
        QVERIFY(!widget.customEdit()->isHidden());
        QVERIFY(widget.customDelimiterChar().isNull());
        QTest::keyClicks(widget.customEdit(), QStringLiteral("#"));
        QCOMPARE(widget.customDelimiterChar(), QChar('#'));
        // One report for choosing Custom, even though no character is set yet, and one for typing
        // the character.
        QCOMPARE(changes.count(), 2);
        // A key typed into the full one-character field replaces its character.
        QTest::keyClicks(widget.customEdit(), QStringLiteral(";"));
        QCOMPARE(widget.customDelimiterChar(), QChar(';'));
        QCOMPARE(changes.count(), 3);
        combo->setCurrentIndex(0);
        QVERIFY(widget.customEdit()->isHidden());
        // Leaving Custom hides the field but keeps its character, so it is there again when Custom
        // is chosen later.
        QCOMPARE(widget.customEdit()->text(), QStringLiteral(";"));
    }
};

MIROVANE_TEST_MAIN(TstOutputEditors)
#include "tst_outputeditors.moc"
