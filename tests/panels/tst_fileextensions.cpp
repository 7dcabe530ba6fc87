/*
 * Exercises the extension table and the dialog that picks a file type for one extension. The table
 * tests share one path: load the file types, fill the rows from a map, change cells or combos as a
 * user would, then read the result back through extensions() or isValid(). Each test builds its
 * own widgets, so no table state carries over between them. The dialog tests reach child widgets
 * by object name and drive them directly, without running the dialog's event loop.
 */
#include "testmain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "panels/FileExtensionTypeDialog.h"
#include "panels/FileExtensionsTableWidget.h"
#include "widgets/HelpRequest.h"

namespace {

// Called before setExtensions() in the tests that use both, so the types and the built-in map are
// in place when rows are filled.
void setInputTypes(FileExtensionsTableWidget &table)
{
    table.setFileTypes(inputFileTypes(), defaultInputExtensionMap());
}

// Column 1 holds the type combo as a cell widget, not an item. The cast gives null when the cell
// has no combo, and callers use the result unchecked, so the row must exist.
QComboBox *comboAt(FileExtensionsTableWidget &table, int row)
{
    return qobject_cast<QComboBox *>(table.cellWidget(row, 1));
}

// Puts the raw text in column 0 without opening an editor. The table takes ownership of the new
// item and deletes the one it replaces.
void typeExtension(FileExtensionsTableWidget &table, int row, const QString &text)
{
    table.setItem(row, 0, new QTableWidgetItem(text));
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs each test with the slot of the
// same name ending in _data. Because this Q_OBJECT class is declared in a .cpp file, the moc
// output has to be included at the end.
class TstFileExtensions : public QObject
{
    Q_OBJECT

private slots:
    void typeNamesSortByCodeUnit_data();
    void typeNamesSortByCodeUnit();
    void extensionsAreCleaned_data();
    void extensionsAreCleaned();
    void duplicatesAreRefused_data();
    void duplicatesAreRefused();
    void comboGivesTheType();
    void defaultRestoresTheBuiltInMap();
    void untouchedRowKeepsNoType();
    void rowNeverTypedIsSkipped();
    void addAndRemoveRows();
    void typeDialog();
    void typeDialogHelp();
};

void TstFileExtensions::typeNamesSortByCodeUnit_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<QStringList>("names");
    // Upper case sorts before lower case by code unit: 'Y' is 0x59 and 'v' is 0x76, so vCard comes
    // last. A sort that ignored case would put it before XML.
    QTest::newRow("inputs") << false
                            << QStringList{"Delimited text", "Excel XLS", "Excel XLSX", "Fixed width", "JSON",
                                           "Plain text", "XML", "vCard"};
    QTest::newRow("outputs") << true
                             << QStringList{"Delimited text", "Excel XLS", "Excel XLSX", "HTML", "JSON", "Markdown",
                                            "Plain text", "XML", "YAML", "vCard"};
}

void TstFileExtensions::typeNamesSortByCodeUnit()
{
    QFETCH(bool, output);
    QFETCH(QStringList, names);
    FileExtensionsTableWidget table;
    table.setFileTypes(output ? outputFileTypes() : inputFileTypes(),
                       output ? defaultOutputExtensionMap() : defaultInputExtensionMap());
    QCOMPARE(table.typeNames(), names);
    // Being last, vCard has index 7 among the 8 input names and 9 among the 10 output names.
    // NoType is not listed and gives -1.
    QCOMPARE(table.indexOfFileType(FileType::VCard), names.size() - 1);
    QCOMPARE(table.indexOfFileType(FileType::NoType), -1);
}

void TstFileExtensions::extensionsAreCleaned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("extension");
    QTest::newRow("dot and capitals") << ".CSV" << "csv";
    QTest::newRow("plain") << "csv" << "csv";
    // Both the dots and the outer blanks go, so " c.s.v " becomes "csv".
    QTest::newRow("dots inside, blanks around") << " c.s.v " << "csv";
    QTest::newRow("empty") << "" << "";
}

void TstFileExtensions::extensionsAreCleaned()
{
    QFETCH(QString, typed);
    QFETCH(QString, extension);
    FileExtensionsTableWidget table;
    setInputTypes(table);
    table.setExtensions({{"x", FileType::Json}});
    typeExtension(table, 0, typed);
    QCOMPARE(table.extensionAt(0), extension);
    // The map is keyed by the cleaned text, not the typed one, and the row keeps the Json type it
    // had under "x".
    QCOMPARE(table.extensions(), (FileTypeMap{{extension, FileType::Json}}));
}

void TstFileExtensions::duplicatesAreRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow(".CSV and csv") << ".CSV" << "csv";
    QTest::newRow("csv and c.s.v") << "csv" << " c.s.v ";
    QTest::newRow(".CSV and c.s.v") << ".CSV" << " c.s.v ";
}

void TstFileExtensions::duplicatesAreRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    FileExtensionsTableWidget table;
    setInputTypes(table);
    // The keys are in sorted order, so a, b and c land in rows 0, 1 and 2.
    table.setExtensions({{"a", FileType::Json}, {"b", FileType::Xml}, {"c", FileType::Json}});
    QString error;
    QVERIFY(table.isValid(error));
    typeExtension(table, 0, first);
    // Rows 0 and 2 clash with "b" between them, so comparing only neighbouring rows would miss the
    // duplicate. The raw texts differ too; they match only once cleaned.
    typeExtension(table, 2, second);
    QVERIFY(!table.isValid(error));
    QCOMPARE(error, QStringLiteral("Extension 'csv' appears more than once"));
}

void TstFileExtensions::comboGivesTheType()
{
    FileExtensionsTableWidget table;
    setInputTypes(table);
    table.setExtensions({{"a", FileType::DelimitedText}, {"b", FileType::DelimitedText}, {"c", FileType::DelimitedText}});
    comboAt(table, 1)->setCurrentText(QStringLiteral("Excel XLSX"));
    QCOMPARE(table.extensions().value(QStringLiteral("b")), FileType::ExcelXlsx);
    comboAt(table, 2)->setCurrentText(QStringLiteral("vCard"));
    QCOMPARE(table.extensions().value(QStringLiteral("c")), FileType::VCard);
    // All three rows began with the same type, so this shows that a combo changes its own row
    // only.
    QCOMPARE(table.extensions().value(QStringLiteral("a")), FileType::DelimitedText);
}

void TstFileExtensions::defaultRestoresTheBuiltInMap()
{
    FileExtensionsTableWidget table;
    setInputTypes(table);
    table.setExtensions({{"zzz", FileType::Json}});
    table.onDefault();
    // Comparing the whole map also proves that "zzz" is gone: the defaults replace the rows rather
    // than being merged into them.
    QCOMPARE(table.extensions(), defaultInputExtensionMap());
    // The map comparison says nothing about row order, so the order is read from the rows
    // themselves.
    QStringList order;
    for (int row = 0; row < table.rowCount(); ++row)
        order << table.extensionAt(row);
    QStringList sorted = order;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(order, sorted);
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("Extension"));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Default Type"));
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QVERIFY(table.verticalHeader()->isHidden());
}

void TstFileExtensions::untouchedRowKeepsNoType()
{
    FileExtensionsTableWidget table;
    setInputTypes(table);
    table.setExtensions({{"dat", FileType::NoType}, {"raw", FileType::NoType}});
    // The combo shows its first entry even though the row has no type. Reading the type from the
    // current index alone would turn NoType into a real type.
    QCOMPARE(comboAt(table, 0)->currentIndex(), 0);
    comboAt(table, 1)->setCurrentText(QStringLiteral("JSON"));
    const FileTypeMap map = table.extensions();
    QCOMPARE(map.value(QStringLiteral("dat")), FileType::NoType);
    QCOMPARE(map.value(QStringLiteral("raw")), FileType::Json);
}

void TstFileExtensions::rowNeverTypedIsSkipped()
{
    FileExtensionsTableWidget table;
    setInputTypes(table);
    table.setExtensions({{"csv", FileType::DelimitedText}});
    table.onAdd();
    QCOMPARE(table.rowCount(), 2);
    // A new row has no item in column 0 until something is typed, so code reading that cell must
    // cope with a null item.
    QVERIFY(!table.item(1, 0));
    // With two untyped rows present, isValid() must not count them as duplicates of each other.
    table.onAdd();
    QString error;
    QVERIFY(table.isValid(error));
    QCOMPARE(table.extensionAt(1), QString());
    QCOMPARE(table.extensions(), (FileTypeMap{{"csv", FileType::DelimitedText}}));
}

void TstFileExtensions::addAndRemoveRows()
{
    FileExtensionsTableWidget table;
    setInputTypes(table);
    table.setExtensions({{"csv", FileType::DelimitedText}, {"json", FileType::Json}});
    QSignalSpy changed(&table, &TableWidget::contentChanged);
    table.onAdd();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(table.currentColumn(), 0);
    // Unlike a row loaded with NoType, an added row really has the type its combo shows: "tab" is
    // read back below as DelimitedText with its combo untouched.
    QCOMPARE(comboAt(table, 2)->currentText(), QStringLiteral("Delimited text"));
    typeExtension(table, 2, QStringLiteral("tab"));
    table.selectRow(0);
    table.onDel();
    // The count goes from 1 to 2 across typing, selecting and deleting, so those steps together
    // give just one contentChanged.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(table.extensions(), (FileTypeMap{{"json", FileType::Json}, {"tab", FileType::DelimitedText}}));
}

void TstFileExtensions::typeDialog()
{
    FileExtensionTypeDialog dialog(nullptr, QStringLiteral("dat"), inputFileTypes());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set Default File Type"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_label"))->text(),
             QStringLiteral("Select a default file type for extension 'dat'."));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_label2"))->text(),
             QStringLiteral("You can change this later in the 'Preferences' window."));
    auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("m_comboBox"));
    QCOMPARE(combo->toolTip(), QStringLiteral("Choose the file type to use for this extension. You can change it "
                                              "later in the 'Preferences' window."));
    // StrongFocus takes focus by Tab or click, but not by the mouse wheel as WheelFocus would.
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(combo->count(), inputFileTypes().size());
    combo->setCurrentText(QStringLiteral("XML"));
    QCOMPARE(dialog.fileType(), FileType::Xml);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

    // A file name is shown as it is.
    FileExtensionTypeDialog marked(nullptr, QStringLiteral("<b>x</b>"), inputFileTypes());
    // With Qt's default AutoText the label could read the name as rich text and show a bold x
    // without its tags.
    QCOMPARE(marked.findChild<QLabel *>(QStringLiteral("m_label"))->textFormat(), Qt::PlainText);
}

void TstFileExtensions::typeDialogHelp()
{
    QStringList topics;
    // The viewer is global and captures the local list by reference, so it is reset at the end,
    // before the list goes out of scope.
    setHelpTopicViewer([&topics](QWidget *, const QString &topic) { topics << topic; });
    FileExtensionTypeDialog dialog(nullptr, QStringLiteral("dat"), outputFileTypes());
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("m_buttonBox"));
    QVERIFY(buttons->button(QDialogButtonBox::Help));
    // click() emits its signal synchronously, so the topic is already recorded when the next line
    // checks it.
    buttons->button(QDialogButtonBox::Help)->click();
    QCOMPARE(topics, QStringList{"File_formats"});
    QVERIFY(!dialog.isHidden() || dialog.result() == 0);
    setHelpTopicViewer(nullptr);
}

MIROVANE_TEST_MAIN(TstFileExtensions)
#include "tst_fileextensions.moc"
