/*
 * Checks the panel that shows and edits one input node, for file and clipboard inputs and for each
 * file type. The usual path is to build a node, put a panel on it, work the panel's controls and
 * then compare the node, the undo step names, the panel's signals and the stored defaults. Most
 * tests run with a fixed context whose auto run switch they set themselves, and init puts that
 * context back before each data row. The last test leaves it aside and uses a real main window, to
 * check that text still waiting in the panel reaches the node before the panel is destroyed.
 */
#include "testmain.h"

#include "BoxCatcher.h"
#include "UrlCatcher.h"
#include "ModalDriver.h"
#include "PanelTestSupport.h"

#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "document/AutoRunScheduler.h"
#include "data/ProcessMemory.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/RunMode.h"
#include "io/InputNode.h"
#include "panels/FixedWidthEditors.h"
#include "panels/InputItemWidget.h"
#include "panels/SchemaEditors.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/DelimWidget.h"
#include "widgets/HeaderLabel.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/MetaInfoWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace {

// Counts the runs a panel asks its scheduler for.
class RunRecorder : public AutoRunClient
{
public:
    // Answers no under all conditions, and the class carries out no run itself. A node whose
    // scheduler has this client therefore stays in the status that the panel's change gave it.
    bool holdsRun() const override { return false; }
    void runStarting() override { ++asked; }
    void runFinished() override {}
    int asked = 0;
};

// The row labels from top to bottom as the panel lays them out. It stands outside the data
// function because the clipboard case is derived from it as well.
const QStringList delimitedRows{"File",        "Type",          "Delimiter", "ignore repeated delimiters",
                                "Quoting",     "Encoding",      "Ignore",    "has header",
                                "Use schema",  "Whitespace",    "Ignore empty", "watch file",
                                "Meta info",   "Alias"};

// Takes the rows by value, so the caller's list stays whole and can be used for its own data row.
// Names that are not in the list are simply passed over.
QStringList without(QStringList rows, const QStringList &names)
{
    for (const QString &name : names)
        rows.removeAll(name);
    return rows;
}

// Types a new path into the browse field as a user does, finishing with Return.
void enterPath(InputItemWidget &panel, const QString &path)
{
    HighlightEmptyLineEdit *edit = panel.browseWidget()->lineEdit();
    // The path is entered in the platform's own form, while the tests later compare the node's
    // path in the form with forward slashes.
    edit->setText(QDir::toNativeSeparators(path));
    // setText() clears the modified flag, so the flag has to be set after it to make the text look
    // typed.
    edit->setModified(true);
    // setText() does not send editingFinished, so the signal is sent by hand in place of the
    // Return key.
    emit edit->editingFinished();
}

} // namespace

class TstInputItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void rowsPerTypeAndMedium_data();
    void rowsPerTypeAndMedium();
    void switchingTypeRelaysOut();
    void savedDefaultsAndSteps_data();
    void savedDefaultsAndSteps();
    void optionsNeverSaved();
    void aliasAndWatchOnlyNeedSaving();
    void optionChangeTakesTheItemsRoad();
    void newPathAsksAboutType_data();
    void newPathAsksAboutType();
    void clipboardImport_data();
    void clipboardImport();
    void runButtonFollowsAutoRun_data();
    void runButtonFollowsAutoRun();
    void autoRunProcessesNewPathAtOnce();
    void clipboardRunButton_data();
    void clipboardRunButton();
    void unknownEncodingShowsAutomatic();
    void headerBoxShowsHeaderUsed();
    void fixedWidthsThroughTheDialog();
    void schemaThroughTheDialog();
    void editAndFolderButtonsOpenUrls();
    void panelOfRealMainWindow_data();
    void panelOfRealMainWindow();

private:
    // Puts a file into the temporary directory and hands back its full path.
    QString write(const QString &name, const QByteArray &content);

    QTemporaryDir m_dir;
    // The current AppContext points at this member for nearly the whole run, and its autoRun is
    // the switch that the tests turn.
    PanelTestContext m_context;
    // Collects URLs with the "file" scheme, so the buttons that open files and folders can be
    // checked without starting another program.
    UrlCatcher m_urls{{QStringLiteral("file")}};
};

// The files written here are shared by later tests, which rely on their content: the column names
// of data.csv, the single column of data.xml and the spacing of fixed.txt. The settings go into
// the temporary directory before the first panel exists.
void TstInputItemWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The type must be registered for a signal spy to keep Node pointers among the arguments it
    // records.
    qRegisterMetaType<Node *>("Node*");
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("input.ini"))));
    // A constant reading keeps the runs independent of how much memory the machine happens to use.
    setProcessMemoryProvider([] { return 0.5; });
    AppContext::setCurrent(&m_context);
    write("data.csv", "name,age\nann,3\nbob,4\n");
    write("data.json", "[{\"a\":1},{\"a\":2}]");
    write("data.xml", "<rows><row><a>1</a></row></rows>");
    write("fixed.txt", "ab  cde\nfg  hij\n");
}

// Qt Test calls this before each data row, not just before each function. Setting the context
// again matters after the main window test, which removes it and would not put it back if one of
// its checks failed halfway.
void TstInputItemWidget::init()
{
    m_context.autoRun = false;
    m_urls.urls.clear();
    AppContext::setCurrent(&m_context);
}

// An existing file of that name is overwritten. The path is returned even when the file could not
// be opened, so a failure shows up in the test that reads it.
QString TstInputItemWidget::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void TstInputItemWidget::rowsPerTypeAndMedium_data()
{
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("rows");
    // The rows that make sense for a file alone. The clipboard cases take them out of the file
    // lists, so 14 rows for delimited text become 10.
    const QStringList fileOnly{"File", "Encoding", "watch file", "Alias"};
    // Both Excel types share this list. It has no "Encoding" row and is the one list with "Ignore
    // hidden".
    const QStringList excel{"File", "Type", "Ignore", "has header", "Use schema", "Whitespace", "Ignore empty",
                            "Ignore hidden", "watch file", "Meta info", "Alias"};
    const QStringList fixed{"File", "Type", "Columns", "Encoding", "Ignore", "has header", "Use schema", "Whitespace",
                            "Ignore empty", "watch file", "Meta info", "Alias"};
    const QStringList json{"File", "Type", "Use schema", "Format", "Whitespace", "Ignore empty", "watch file",
                           "Meta info", "Alias"};
    const QStringList xml{"File", "Type", "Encoding", "Use schema", "Format", "Whitespace", "Ignore empty",
                          "watch file", "Meta info", "Alias"};
    const QStringList vcard{"File", "Type", "Encoding", "Ignore", "Use schema", "Whitespace", "Ignore empty",
                            "watch file", "Meta info", "Alias"};
    const QStringList plain{"File", "Type", "Encoding", "Ignore", "has header", "Use schema", "Whitespace",
                            "Ignore empty", "watch file", "Meta info", "Alias"};
    QTest::newRow("file delimited") << false << int(FileType::DelimitedText) << delimitedRows;
    QTest::newRow("file xlsx") << false << int(FileType::ExcelXlsx) << excel;
    QTest::newRow("file xls") << false << int(FileType::ExcelXls) << excel;
    QTest::newRow("file fixed width") << false << int(FileType::FixedWidth) << fixed;
    QTest::newRow("file json") << false << int(FileType::Json) << json;
    QTest::newRow("file xml") << false << int(FileType::Xml) << xml;
    QTest::newRow("file vcard") << false << int(FileType::VCard) << vcard;
    QTest::newRow("file plain text") << false << int(FileType::PlainText) << plain;
    QTest::newRow("clipboard delimited") << true << int(FileType::DelimitedText) << without(delimitedRows, fileOnly);
    QTest::newRow("clipboard fixed width") << true << int(FileType::FixedWidth) << without(fixed, fileOnly);
    // The JSON list has no "Encoding" row to begin with, so taking out the file rows removes three
    // labels here and not four.
    QTest::newRow("clipboard json") << true << int(FileType::Json) << without(json, fileOnly);
    QTest::newRow("clipboard xml") << true << int(FileType::Xml) << without(xml, fileOnly);
    QTest::newRow("clipboard vcard") << true << int(FileType::VCard) << without(vcard, fileOnly);
    QTest::newRow("clipboard plain text") << true << int(FileType::PlainText) << without(plain, fileOnly);
}

// Builds a panel for each pairing of type and medium and compares the visible rows, the type list
// and the buttons.
void TstInputItemWidget::rowsPerTypeAndMedium()
{
    QFETCH(bool, clipboard);
    QFETCH(int, type);
    QFETCH(QStringList, rows);
    // The shorter constructor makes a clipboard input from a text, the longer one a file input.
    // The node is declared before the panel and so is destroyed after it, which keeps the panel's
    // pointer valid to the end.
    std::unique_ptr<InputNode> node(clipboard ? new InputNode(type, QStringLiteral("a,b"))
                                              : new InputNode(type, m_dir.filePath("in.dat"), QString(), QString()));
    // Taken before the panel exists, to be compared with the status after it was built.
    const int status = int(node->status());
    InputItemWidget panel(nullptr, node.get());
    QCOMPARE(panel.shownRowTexts(), rows);
    // The two Excel types are missing from the clipboard list, which leaves 6 of 8.
    QCOMPARE(panel.typeCombo()->count(), clipboard ? 6 : 8);
    QCOMPARE(panel.typeCombo()->currentData().toInt(), type);
    // Buttons that belong to the other medium are not created at all, so their accessors return
    // null. Code that uses them must check first.
    QCOMPARE(bool(panel.importButton()), clipboard);
    QCOMPARE(bool(panel.editInputButton()), !clipboard);
    QCOMPARE(bool(panel.folderButton()), !clipboard);
    QVERIFY(panel.typeCombo()->toolTip().startsWith(QStringLiteral("Choose file type.\nDelimited text: ")));
    QCOMPARE(panel.tabWidget()->currentIndex(), 0);
    // Building the panel changes nothing in the node.
    QCOMPARE(int(node->status()), status);
    QCOMPARE(node->fileType(), type);
}

// Choosing another type rebuilds the rows in the same panel, so the rows must match those of a
// panel opened on a JSON input.
void TstInputItemWidget::switchingTypeRelaysOut()
{
    InputNode node(int(FileType::DelimitedText), m_dir.filePath("data.csv"), QString(), QString());
    UndoRecorder undo;
    InputItemWidget panel(nullptr, &node);
    QSignalSpy status(&panel, &ItemWidget::nodeStatusChanged);
    panel.typeCombo()->setCurrentIndex(panel.typeCombo()->findText(QStringLiteral("JSON")));
    QCOMPARE(node.fileType(), int(FileType::Json));
    QCOMPARE(panel.shownRowTexts(), (QStringList{"File", "Type", "Use schema", "Format", "Whitespace", "Ignore empty",
                                                 "watch file", "Meta info", "Alias"}));
    QCOMPARE(undo.steps, QStringList{"'Type' change"});
    QCOMPARE(node.status(), NodeStatus::NeedsUpdating);
    // However many rows are rebuilt, the change of status is announced just once.
    QCOMPARE(status.count(), 1);
}

// Each row names an action, the kind of input, the expected undo step and the settings keys with
// the values they must hold. An empty step text means that the step is recorded without a name.
void TstInputItemWidget::savedDefaultsAndSteps_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariantList>("values");
    const int delimited = int(FileType::DelimitedText);
    // Defaults are kept per file type and per extension, so this prefix applies to delimited text
    // in .csv files alone.
    const QString csv = "defaults/inputs/Delimited text/csv/";
    // The box starts checked, so one click leaves false as the remembered value.
    QTest::newRow("trim") << "trim" << false << delimited << "a.csv" << ""
                          << QStringList{csv + "trim_whitespace"} << QVariantList{false};
    // A clipboard input has no extension, and "clipboard" takes its place in the key.
    QTest::newRow("trim on the clipboard") << "trim" << true << delimited << "" << ""
                                           << QStringList{"defaults/inputs/Delimited text/clipboard/trim_whitespace"}
                                           << QVariantList{false};
    // A file name without an extension is filed under "(Empty)", so that the key has no blank
    // part.
    QTest::newRow("trim without extension") << "trim" << false << delimited << "noext" << ""
                                            << QStringList{"defaults/inputs/Delimited text/(Empty)/trim_whitespace"}
                                            << QVariantList{false};
    QTest::newRow("simplify") << "simplify" << false << delimited << "a.csv" << ""
                              << QStringList{csv + "simplify_whitespace"} << QVariantList{false};
    QTest::newRow("empty rows") << "emptyRows" << false << delimited << "a.csv" << ""
                                << QStringList{csv + "ignore_empty_rows"} << QVariantList{false};
    QTest::newRow("repeated delimiters") << "repeated" << false << delimited << "a.csv"
                                         << "'ignore repeated delimiters' change"
                                         << QStringList{csv + "ignore_repeated_delim"} << QVariantList{true};
    QTest::newRow("quoting") << "quoting" << false << delimited << "a.csv" << "'Quoting' change"
                             << QStringList{csv + "quoting"} << QVariantList{int(InputQuoting::Unquoted)};
    QTest::newRow("encoding") << "encoding" << false << delimited << "a.csv" << "'Encoding' change"
                              << QStringList{csv + "encoding"} << QVariantList{QStringLiteral("UTF-8")};
    // The custom character is stored along with the chosen delimiter even though Semi-colon does
    // not use it.
    QTest::newRow("delimiter") << "delimiter" << false << delimited << "a.csv" << "'Delimiter' change"
                               << QStringList{csv + "delimiter", csv + "custom_delimiter"}
                               << QVariantList{int(Delimiter::Semicolon), QStringLiteral("*")};
    // Besides the default, this action stores a flag under "tip_long_or_wide", outside the group
    // for the file type.
    QTest::newRow("format") << "format" << false << int(FileType::Json) << "a.json" << "'Format' change"
                            << QStringList{"defaults/inputs/JSON/json/long_or_wide", "tip_long_or_wide"}
                            << QVariantList{int(LongOrWide::Long), true};
    QTest::newRow("hidden rows") << "hiddenRows" << false << int(FileType::ExcelXlsx) << "a.xlsx" << ""
                                 << QStringList{"defaults/inputs/Excel XLSX/xlsx/ignore_hidden_excel_rows"}
                                 << QVariantList{true};
    // One choice in the combo stores three values: the placement and the two texts that the driver
    // enters in the dialog.
    QTest::newRow("meta info") << "meta" << false << delimited << "m.csv" << "'Meta info' change"
                               << QStringList{"defaults/inputs/Delimited text/csv/show_meta_info",
                                              "defaults/inputs/Delimited text/csv/meta_info_text",
                                              "defaults/inputs/Delimited text/csv/meta_info_col_name"}
                               << QVariantList{int(MetaInfoPlacement::EveryRow), QStringLiteral("from $(FileName)"),
                                               QStringLiteral("Source")};
}

// Performs a single action and checks all its effects: one undo step, one request to save, a node
// that needs updating, the stored keys, and a second node that takes over the stored values.
void TstInputItemWidget::savedDefaultsAndSteps()
{
    QFETCH(QString, action);
    QFETCH(bool, clipboard);
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QString, step);
    QFETCH(QStringList, keys);
    QFETCH(QVariantList, values);
    std::unique_ptr<InputNode> node(clipboard ? new InputNode(type, QStringLiteral("a,b"))
                                              : new InputNode(type, m_dir.filePath(file), QString(), QString()));
    // As a new input does: earlier rows left their defaults for this kind.
    node->restoreRememberedOptions();
    // Set up after the options were restored, so the list holds just what the action below causes.
    UndoRecorder undo;
    InputItemWidget panel(nullptr, node.get());
    QSignalSpy save(&panel, &ItemWidget::changeNeedsSave);
    // In place for each row, but put to use in "meta" alone, since no other action opens this
    // dialog.
    ModalDriver<MetaInfoTextDialog> meta([](MetaInfoTextDialog *dialog) {
        dialog->textEdit()->setText(QStringLiteral("from $(FileName)"));
        dialog->columnNameEdit()->setText(QStringLiteral("Source"));
        dialog->accept();
    });
    if (action == "trim") {
        panel.trimCheck()->click();
    } else if (action == "simplify") {
        panel.simplifyCheck()->click();
    } else if (action == "emptyRows") {
        panel.ignoreEmptyRowsCheck()->click();
    } else if (action == "repeated") {
        panel.ignoreRepeatedDelimCheck()->click();
    } else if (action == "quoting") {
        panel.quotingCombo()->setCurrentIndex(panel.quotingCombo()->findText(QStringLiteral("Unquoted")));
    } else if (action == "encoding") {
        panel.encodingCombo()->setCurrentIndex(panel.encodingCombo()->findText(QStringLiteral("UTF-8")));
    } else if (action == "delimiter") {
        panel.delimWidget()->combo()->setCurrentIndex(panel.delimWidget()->combo()->findText("Semi-colon (;)"));
    } else if (action == "format") {
        // Makes sure that index 0 is a real change. Were the combo there already, no signal would
        // be sent and the checks below would fail for an unclear reason.
        QCOMPARE(panel.formatCombo()->currentIndex(), 1);
        panel.formatCombo()->setCurrentIndex(0);
    } else if (action == "hiddenRows") {
        panel.ignoreHiddenRowsCheck()->click();
    } else if (action == "meta") {
        panel.metaInfoWidget()->combo()->setCurrentIndex(3);
        QCOMPARE(meta.count, 1);
    }
    QCOMPARE(undo.steps, QStringList{step});
    QCOMPARE(save.count(), 1);
    QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
    for (int i = 0; i < keys.size(); ++i) {
        QVERIFY2(Settings::current()->contains(keys.at(i)), qPrintable(keys.at(i)));
        // Both sides are compared as text, because a value read from an ini file may come back as
        // a string: the bool false and the string "false" both read "false".
        QCOMPARE(Settings::current()->value(keys.at(i)).toString(), values.at(i).toString());
    }
    // A new input of the same kind starts from the remembered values.
    std::unique_ptr<InputNode> fresh(clipboard ? new InputNode(type, QStringLiteral("c"))
                                               : new InputNode(type, m_dir.filePath(file), QString(), QString()));
    fresh->restoreRememberedOptions();
    QCOMPARE(fresh->trimWhitespace(), node->trimWhitespace());
    QCOMPARE(fresh->quoting(), node->quoting());
    QCOMPARE(fresh->encoding(), node->encoding());
    QCOMPARE(fresh->delimiter(), node->delimiter());
    QCOMPARE(fresh->longOrWide(), node->longOrWide());
    QCOMPARE(fresh->metaText(), node->metaText());
}

// The counterpart of savedDefaultsAndSteps: these options belong to one input and must not become
// defaults for the next. They are all changed in one panel, and the defaults are compared at the
// end.
void TstInputItemWidget::optionsNeverSaved()
{
    const QString csv = write("never.csv", "a,b\n1,2\n");
    InputNode node(int(FileType::DelimitedText), csv, QString(), QString());
    UndoRecorder undo;
    InputItemWidget panel(nullptr, &node);
    auto defaults = [] { return Settings::current()->allKeys().filter(QRegularExpression("^defaults/")); };
    // Other tests may have left defaults in the shared store, so the test compares before and
    // after instead of expecting none.
    const QStringList before = defaults();
    panel.hasHeaderCheck()->click();
    panel.ignoreRowsSpin()->setValue(2);
    panel.ignoreEmptyColsCheck()->click();
    // The row is off for delimited text; the slot is what counts here.
    panel.ignoreHiddenColsCheck()->parentWidget()->setEnabled(true);
    // click() has no effect on a disabled button, and a child counts as disabled along with its
    // parent, so the row had to be enabled first.
    panel.ignoreHiddenColsCheck()->click();
    panel.watchCheck()->click();
    panel.aliasEdit()->setText(QStringLiteral("x"));
    // The signal that normally follows a pause in typing is sent directly, so the test need not
    // wait for it.
    emit panel.aliasEdit()->delayedEditTextChanged(QStringLiteral("x"));
    // A column is put in before accepting, because a schema accepted without columns would go back
    // to not being used.
    ModalDriver<SchemaDialog> schema([](SchemaDialog *dialog) {
        dialog->insertColumns({"a"}, {}, false);
        dialog->accept();
    });
    panel.schemaWidget()->combo()->setCurrentIndex(1);
    QCOMPARE(schema.count, 1);
    QCOMPARE(node.header(), int(InputNode::HeaderNo));
    QCOMPARE(node.ignoredRows(), 2);
    QVERIFY(node.ignoreEmptyCols());
    QVERIFY(node.ignoreExcelHiddenCols());
    QVERIFY(node.watching());
    QCOMPARE(node.alias(), QStringLiteral("x"));
    QVERIFY(node.schema().inUse);
    // Seven changes give seven steps in the order of the actions. The two empty names belong to
    // the boxes for empty and for hidden columns.
    QCOMPARE(undo.steps, (QStringList{"'has header' change", "'Ignore' change", "", "", "'watch file' change",
                                      "'Alias' change", "'Use schema' change"}));
    QCOMPARE(defaults(), before);
    // Stops watching the file before the node goes out of scope.
    node.setWatching(false);
}

// Neither the alias nor the watch box alters the data read, so both must ask for saving without
// making the node out of date or starting a run.
void TstInputItemWidget::aliasAndWatchOnlyNeedSaving()
{
    InputNode *node = new InputNode(int(FileType::DelimitedText), m_dir.filePath("data.csv"), QString(), QString());
    GraphScene scene;
    scene.addNode(node);
    scene.run(RunEverything, true);
    // The node has to be up to date first, otherwise the same check at the end could not show that
    // the status was left alone.
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    InputItemWidget panel(nullptr, node);
    QSignalSpy save(&panel, &ItemWidget::changeNeedsSave);
    QSignalSpy status(&panel, &ItemWidget::nodeStatusChanged);
    // Auto run is on so that a change wrongly treated as affecting data would show as an active
    // scheduler.
    m_context.autoRun = true;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.aliasEdit()->setFocus();
    // The typed name has a space on both sides, and the node must receive it trimmed.
    QTest::keyClicks(panel.aliasEdit(), QStringLiteral(" sales "));
    // Moving the focus away ends the edit, so the alias arrives without waiting for the pause in
    // typing.
    panel.watchCheck()->setFocus();
    panel.watchCheck()->click();
    QCOMPARE(node->alias(), QStringLiteral("sales"));
    QVERIFY(node->isWatchActive());
    // One request for the alias and one for the watch box.
    QCOMPARE(save.count(), 2);
    QCOMPARE(status.count(), 0);
    QVERIFY(!panel.scheduler()->isActive());
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    node->setWatching(false);
}

// The panel sets the option and the item announces it, as a transform's option does: the items
// below need a run, the scene tells auto run, and the panel shows what its item announced, whoever
// gave the value.
void TstInputItemWidget::optionChangeTakesTheItemsRoad()
{
    const QString csv = write("road.csv", "a,b\n1,2\n");
    PanelGraph graph;
    auto *node = new InputNode(int(FileType::DelimitedText), csv, QString(), QString());
    graph.scene.addNode(node);
    auto *below = new FakeNode(QStringLiteral("below"), Node::TransformType, 1);
    graph.scene.addNode(below);
    below->setPos(300, 0);
    // The second item hangs below the input, so it can show whether a changed option reaches the
    // items further down.
    graph.scene.addConnection(node, below);
    graph.scene.run(RunEverything, true);
    // Checked beforehand, so that the later "needs updating" can be put down to the click.
    QCOMPARE(below->status(), NodeStatus::UpToDate);
    InputItemWidget panel(nullptr, node);
    QSignalSpy announced(&graph.scene, &GraphScene::optionChanged);
    QSignalSpy status(&panel, &ItemWidget::nodeStatusChanged);
    QSignalSpy save(&panel, &ItemWidget::changeNeedsSave);

    panel.hasHeaderCheck()->click();
    QCOMPARE(announced.count(), 1);
    // The announcement carries the item and a flag, here true, the same value that the second half
    // passes to announceOptionChange().
    QCOMPARE(announced.first().at(0).value<Node *>(), node);
    QVERIFY(announced.first().at(1).toBool());
    QCOMPARE(below->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(status.count(), 1);
    QCOMPARE(save.count(), 1);

    // Now the value is set on the node from outside the panel. Setting comes first and announcing
    // second, so that listeners already read the new value.
    node->setTrimWhitespace(!node->trimWhitespace());
    node->announceOptionChange(true);
    QCOMPARE(announced.count(), 2);
    // Each count rises by one per announcement, so the panel neither misses a change from outside
    // nor reports its own click twice.
    QCOMPARE(status.count(), 2);
    QCOMPARE(save.count(), 2);
}

// The question is asked when the file exists and its type differs from the node's. The row
// "missing.json" has a telling extension but no file behind it, so no question comes and the type
// stays.
void TstInputItemWidget::newPathAsksAboutType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("type");
    QTest::newRow("json, no") << "data.json" << int(QMessageBox::No) << QStringList{"Change file type to 'JSON'?"}
                              << int(FileType::DelimitedText);
    QTest::newRow("json, yes") << "data.json" << int(QMessageBox::Yes) << QStringList{"Change file type to 'JSON'?"}
                               << int(FileType::Json);
    QTest::newRow("same type") << "data.csv" << int(QMessageBox::Yes) << QStringList{} << int(FileType::DelimitedText);
    QTest::newRow("missing file") << "missing.json" << int(QMessageBox::Yes) << QStringList{}
                                  << int(FileType::DelimitedText);
}

// Enters a path in a panel of a delimited text input and answers the question, if there is one.
// Path and type must then agree in node, combo, rows and title.
void TstInputItemWidget::newPathAsksAboutType()
{
    QFETCH(QString, file);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(int, type);
    InputNode node(int(FileType::DelimitedText), m_dir.filePath("old.csv"), QString(), QString());
    UndoRecorder undo;
    InputItemWidget panel(nullptr, &node);
    QSignalSpy save(&panel, &ItemWidget::changeNeedsSave);
    const QString path = m_dir.filePath(file);
    {
        // The catcher gives the same answer to the box it meets and keeps its text. The block
        // limits it to the time in which the path is entered.
        BoxCatcher boxes{QMessageBox::StandardButton(answer)};
        enterPath(panel, path);
        QCOMPARE(boxes.texts, questions);
    }
    // The path is taken whatever the answer.
    QCOMPARE(node.path(), path);
    QCOMPARE(node.fileType(), type);
    QCOMPARE(panel.typeCombo()->currentData().toInt(), type);
    // The "Format" row is part of the JSON layout and not of the delimited one, so it shows
    // whether the panel was laid out again.
    QCOMPARE(panel.shownRowTexts().contains("Format"), type == int(FileType::Json));
    QCOMPARE(panel.header()->text().trimmed(), node.caption());
    // With the answer Yes both path and type change, yet there is a single step, so one undo takes
    // back both.
    QCOMPARE(undo.steps, QStringList{"'File' change"});
    QCOMPARE(node.status(), NodeStatus::NeedsUpdating);
    QCOMPARE(save.count(), 1);
}

// The last row has an empty clipboard: nothing is asked and the text imported earlier is kept.
void TstInputItemWidget::clipboardImport_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");
    QTest::newRow("json text, no") << "[1,2]" << int(QMessageBox::No) << QStringList{"Change file type to 'JSON'?"}
                                   << int(FileType::DelimitedText) << "[1,2]";
    QTest::newRow("json text, yes") << "[1,2]" << int(QMessageBox::Yes) << QStringList{"Change file type to 'JSON'?"}
                                    << int(FileType::Json) << "[1,2]";
    QTest::newRow("vcard text") << "BEGIN:VCARD\nFN:Ann\nEND:VCARD" << int(QMessageBox::Yes)
                                << QStringList{"Change file type to 'vCard'?"} << int(FileType::VCard)
                                << "BEGIN:VCARD\nFN:Ann\nEND:VCARD";
    QTest::newRow("csv text") << "a,b\n1,2" << int(QMessageBox::Yes) << QStringList{}
                              << int(FileType::DelimitedText) << "a,b\n1,2";
    QTest::newRow("empty clipboard") << "" << int(QMessageBox::Yes) << QStringList{} << int(FileType::DelimitedText)
                                     << "old,text";
}

// Presses the import button with different texts on the clipboard. The type is judged from the
// text itself, as there is no file name to go by.
void TstInputItemWidget::clipboardImport()
{
    QFETCH(QString, text);
    QFETCH(int, answer);
    QFETCH(QStringList, questions);
    QFETCH(int, type);
    QFETCH(QString, stored);
    auto *node = new InputNode(int(FileType::DelimitedText), QStringLiteral("old,text"));
    GraphScene scene;
    scene.addNode(node);
    // The node is run first, so that the row with the empty clipboard can show that its status was
    // not touched.
    scene.run(RunEverything, true);
    InputItemWidget panel(nullptr, node);
    // The runs the panel asks its scheduler for.
    RunRecorder runs;
    // The recorder takes the place of the scheduler's client, so a run is counted and not carried
    // out. That is why the node still needs updating at the end.
    panel.scheduler()->setClient(&runs);
    QSignalSpy save(&panel, &ItemWidget::changeNeedsSave);
    if (text.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(text);
    {
        BoxCatcher boxes{QMessageBox::StandardButton(answer)};
        panel.importButton()->click();
        QCOMPARE(boxes.texts, questions);
    }
    QCOMPARE(node->clipboardText(), stored);
    QCOMPARE(node->fileType(), type);
    QCOMPARE(panel.typeCombo()->currentData().toInt(), type);
    // An import asks for a run even with auto run off, which is how init leaves it. An empty
    // clipboard asks for none.
    QCOMPARE(runs.asked, text.isEmpty() ? 0 : 1);
    QCOMPARE(save.count(), text.isEmpty() ? 0 : 1);
    QCOMPARE(node->status(), text.isEmpty() ? NodeStatus::UpToDate : NodeStatus::NeedsUpdating);
}

// The wording depends on both the medium and auto run. Without auto run the tip adds that items
// downstream are not run.
void TstInputItemWidget::runButtonFollowsAutoRun_data()
{
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<QString>("runTip");
    QTest::newRow("file, auto run") << false << true << "Read from file.";
    QTest::newRow("file") << false << false << "Read from file.\nDoes not run items downstream.";
    QTest::newRow("clipboard, auto run") << true << true << "Import from clipboard.";
    QTest::newRow("clipboard")
        << true << false
        << "Process data previously imported from the clipboard.\nDoes not run items downstream.\nPress the 'Import "
           "from clipboard' button to re-import from the clipboard.";
}

void TstInputItemWidget::runButtonFollowsAutoRun()
{
    QFETCH(bool, clipboard);
    QFETCH(bool, autoRun);
    QFETCH(QString, runTip);
    std::unique_ptr<InputNode> node(clipboard ? new InputNode(int(FileType::DelimitedText), QStringLiteral("a"))
                                              : new InputNode(int(FileType::DelimitedText), m_dir.filePath("data.csv"),
                                                              QString(), QString()));
    // The panel is built under the opposite setting and then told to update, so texts fixed at
    // construction would be found out.
    m_context.autoRun = !autoRun;
    InputItemWidget panel(nullptr, node.get());
    m_context.autoRun = autoRun;
    panel.updateRunButton();
    QCOMPARE(panel.runButton()->toolTip(), runTip);
    if (clipboard) {
        // Under auto run the run button imports from the clipboard itself, so the separate import
        // button is hidden.
        QCOMPARE(panel.importButton()->isHidden(), autoRun);
    } else {
        QCOMPARE(panel.watchCheck()->toolTip(),
                 autoRun ? QStringLiteral("Check to automatically re-input the file every time it changes.")
                         : QStringLiteral("Check to automatically set the input to status 'needs update' every time "
                                          "the file changes."));
    }
}

// Compares two ways to a run under auto run: an ordinary option starts the delay, while a new path
// is processed before the call returns.
void TstInputItemWidget::autoRunProcessesNewPathAtOnce()
{
    m_context.autoRun = true;
    auto *node = new InputNode(int(FileType::DelimitedText), m_dir.filePath("data.csv"), QString(), QString());
    GraphScene scene;
    scene.addNode(node);
    scene.run(RunEverything, true);
    InputItemWidget panel(nullptr, node);
    // Another option waits for the delay.
    panel.trimCheck()->click();
    // The delay is running and the node still waits, so this option was not processed at once.
    QVERIFY(panel.scheduler()->isActive());
    QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
    // A new path is read at once.
    {
        BoxCatcher boxes(QMessageBox::Yes);
        enterPath(panel, m_dir.filePath("data.xml"));
        QCOMPARE(boxes.texts, QStringList{"Change file type to 'XML'?"});
    }
    QCOMPARE(node->fileType(), int(FileType::Xml));
    // No event loop runs between entering the path and this check, apart from what the call itself
    // does, so the file was read during that call.
    QCOMPARE(node->status(), NodeStatus::UpToDate);
    // The column comes from the element "a" in data.xml, so the new file was really read, and as
    // XML.
    QCOMPARE(node->dataset().columnNames(), QStringList{"a"});
    // The run left pending by the trim box is gone as well, because the new path's run has already
    // covered it.
    QVERIFY(!panel.scheduler()->isActive());
}

void TstInputItemWidget::clipboardRunButton_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<QString>("stored");
    QTest::newRow("auto run re-imports") << true << "new,text";
    QTest::newRow("otherwise the old text is processed") << false << "old,text";
}

// The run button of a clipboard input has two meanings. Under auto run it imports anew; otherwise
// it processes the text already held by the node.
void TstInputItemWidget::clipboardRunButton()
{
    QFETCH(bool, autoRun);
    QFETCH(QString, stored);
    m_context.autoRun = autoRun;
    auto *node = new InputNode(int(FileType::DelimitedText), QStringLiteral("old,text"));
    GraphScene scene;
    scene.addNode(node);
    // As on the canvas: the item of the shown panel is the selected one.
    node->setSelected(true);
    InputItemWidget panel(nullptr, node);
    // The clipboard gets a text different from the node's, so the stored text tells which of the
    // two ways was taken.
    QApplication::clipboard()->setText(QStringLiteral("new,text"));
    panel.runButton()->click();
    QCOMPARE(node->clipboardText(), stored);
    if (!autoRun) {
        // Processed there and then, the pane's timer not involved.
        QCOMPARE(node->status(), NodeStatus::UpToDate);
        // The first line of the old text serves as header, so its two fields become the column
        // names.
        QCOMPARE(node->dataset().columnNames(), (QStringList{"old", "text"}));
    }
}

// The list holds "UTF-8" and the node "utf-8", which does not match by case. The panel then shows
// "Automatic" but must not write that back.
void TstInputItemWidget::unknownEncodingShowsAutomatic()
{
    InputNode node(int(FileType::DelimitedText), m_dir.filePath("data.csv"), QString(), QString());
    node.setEncoding(QStringLiteral("utf-8"));
    InputItemWidget panel(nullptr, &node);
    QCOMPARE(panel.encodingCombo()->currentText(), QStringLiteral("Automatic"));
    QCOMPARE(panel.encodingCombo()->itemText(0), QStringLiteral("Automatic"));
    QVERIFY(panel.encodingCombo()->findText(QStringLiteral("UTF-8")) > 0);
    // Opening a panel must leave the stored name as it was, even though the combo cannot show it.
    QCOMPARE(node.encoding(), QStringLiteral("utf-8"));
}

void TstInputItemWidget::headerBoxShowsHeaderUsed()
{
    // The flag is static and affects nodes created while it is set, so it is turned off again
    // straight after the constructor to keep later tests clear of it.
    InputNode::setAutoRunAtCreation(true);
    auto *node = new InputNode(int(FileType::DelimitedText), m_dir.filePath("data.csv"), QString(), QString());
    InputNode::setAutoRunAtCreation(false);
    QCOMPARE(node->header(), int(InputNode::HeaderAutomatic));
    GraphScene scene;
    scene.addNode(node);
    InputItemWidget panel(nullptr, node);
    scene.run(RunEverything, true);
    // Whether there is a header is settled during the run, after the panel was built, so the panel
    // has to be refreshed to show it.
    panel.refresh();
    QCOMPARE(panel.hasHeaderCheck()->isChecked(), node->hasHeader());
    UndoRecorder undo;
    panel.hasHeaderCheck()->click();
    // A click replaces Automatic by a definite yes or no, so later runs no longer decide it by
    // themselves.
    QCOMPARE(node->header(), node->hasHeader() ? int(InputNode::HeaderYes) : int(InputNode::HeaderNo));
    QCOMPARE(undo.steps, QStringList{"'has header' change"});
}

// Goes through the fixed width dialog twice, first accepting and then cancelling, and checks the
// node and the undo steps after each.
void TstInputItemWidget::fixedWidthsThroughTheDialog()
{
    auto *node = new InputNode(int(FileType::FixedWidth), m_dir.filePath("fixed.txt"), QString(), QString());
    GraphScene scene;
    scene.addNode(node);
    scene.run(RunEverything, true);
    // The widths found by the automatic run; the dialog must start from them and not from an empty
    // list.
    const QList<int> guessed = node->fixedWidths();
    UndoRecorder undo;
    InputItemWidget panel(nullptr, node);
    QStringList seenLines;
    QList<int> seenWidths;
    // The handler captures this by reference, so one driver can accept the first dialog and cancel
    // the second.
    bool accept = true;
    ModalDriver<FixedWidthManualDialog> driver([&](FixedWidthManualDialog *dialog) {
        seenWidths = dialog->widths();
        seenLines = dialog->preview()->toPlainText().split('\n');
        // The widths 2, 2 and 3 cover the 7 characters of "ab  cde" as "ab", two spaces and "cde".
        // They are set before cancelling too, so the second pass shows that they are discarded.
        dialog->setWidths({2, 2, 3});
        if (accept)
            dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        else
            dialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    });
    // Manual opens the dialog at once, starting from the guess.
    panel.fixedWidthWidget()->combo()->setCurrentIndex(1);
    QCOMPARE(driver.count, 1);
    QCOMPARE(seenWidths, guessed);
    // The preview text starts with ruler lines, so the test looks for the line anywhere instead of
    // at the top.
    QVERIFY(seenLines.contains(QStringLiteral("ab  cde")));
    QCOMPARE(node->fixedWidths(), (QList<int>{2, 2, 3}));
    QCOMPARE(node->autoFixedWidths(), int(FixedWidthColumnsMode::Manual));
    // The panel is never shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the button would appear along with the panel.
    QVERIFY(panel.fixedWidthWidget()->editButton()->isVisibleTo(&panel));

    // Cancelling from "…" changes nothing.
    accept = false;
    QSignalSpy status(&panel, &ItemWidget::nodeStatusChanged);
    panel.fixedWidthWidget()->editButton()->click();
    QCOMPARE(driver.count, 2);
    QCOMPARE(node->fixedWidths(), (QList<int>{2, 2, 3}));
    QCOMPARE(status.count(), 0);
    // Accepting stores widths and mode as two steps, the widths first. The cancelled dialog adds
    // none.
    QCOMPARE(undo.steps, (QStringList{"fixed widths", "manual fixed widths"}));
}

// Turns the schema on and off from the panel. The node is run first, so that its columns are known
// and can be offered.
void TstInputItemWidget::schemaThroughTheDialog()
{
    auto *node = new InputNode(int(FileType::DelimitedText), m_dir.filePath("data.csv"), QString(), QString());
    GraphScene scene;
    scene.addNode(node);
    scene.run(RunEverything, true);
    UndoRecorder undo;
    InputItemWidget panel(nullptr, node);
    QStringList offered;
    ModalDriver<SchemaDialog> driver([&offered](SchemaDialog *dialog) {
        offered = dialog->schema().columnNames;
        // The policy value serves directly as combo index, so the entries must stay in the order
        // of the enumeration. The node's policy is checked further down.
        dialog->extraColsCombo()->setCurrentIndex(InputSchema::ExtraIsError);
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    });
    panel.schemaWidget()->combo()->setCurrentIndex(1);
    QCOMPARE(offered, (QStringList{"name", "age"}));
    QVERIFY(node->schema().inUse);
    QCOMPARE(node->schema().columnNames, (QStringList{"name", "age"}));
    QCOMPARE(node->schema().extraColumnsPolicy, int(InputSchema::ExtraIsError));
    QCOMPARE(undo.steps, QStringList{"'Use schema' change"});
    // No keeps names and policies; only the use changes.
    panel.schemaWidget()->combo()->setCurrentIndex(0);
    QVERIFY(!node->schema().inUse);
    QCOMPARE(node->schema().columnNames, (QStringList{"name", "age"}));
    // Turning the schema off asks nothing, so the dialog was opened just the once.
    QCOMPARE(driver.count, 1);
}

// The first button opens the file and the second its directory, both as absolute paths, and the
// catcher keeps them in the order of the clicks.
void TstInputItemWidget::editAndFolderButtonsOpenUrls()
{
    const QString path = m_dir.filePath("data.csv");
    InputNode node(int(FileType::DelimitedText), path, QString(), QString());
    InputItemWidget panel(nullptr, &node);
    panel.editInputButton()->click();
    panel.folderButton()->click();
    QCOMPARE(m_urls.urls, (QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()),
                                       QUrl::fromLocalFile(QFileInfo(path).absolutePath())}));
}

// Four ways in which a panel can go away while a typed alias is still waiting: another selection,
// keyboard navigation, deleting the item and undo.
void TstInputItemWidget::panelOfRealMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("other selection") << "select";
    QTest::newRow("ctrl+down") << "ctrl+down";
    QTest::newRow("delete") << "delete";
    QTest::newRow("undo") << "undo";
}

// An alias is passed on after a pause in typing. The test types one, makes the panel go away at
// once and checks that the alias was stored as an undo step of its own before that.
void TstInputItemWidget::panelOfRealMainWindow()
{
    QFETCH(QString, how);
    // The fixed context and the prompter are taken out before the window is built. The context is
    // put back at the end of the function.
    AppContext::setCurrent(nullptr);
    Prompter::setCurrent(nullptr);
    // Short, as users set it: the alias must arrive before the panel goes, not by the timer.
    Settings::current()->setProcessingDelay(0.1);
    MainWindow window;
    window.actions()->autoRunAction()->setChecked(false);
    window.activateWindow();
    // Focus and key presses need an active window, so typing before this point could get lost.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    InputNode *input = nullptr;
    NoteNode *below = nullptr;
    {
        // Both items are added inside one scope, so the step that precedes the alias is "add".
        UndoScope scope(QStringLiteral("add"));
        input = new InputNode(int(FileType::DelimitedText), m_dir.filePath("data.csv"), QString(), QString());
        window.scene()->addNode(input);
        input->setPos(0, 0);
        below = new NoteNode(-1, QStringLiteral("n"), 0, Qt::yellow);
        window.scene()->addNode(below);
        below->setPos(0, 300);
    }
    // Adding may leave items selected, so the selection is cleared to make the input the one
    // selected item, whose panel is then shown.
    window.scene()->clearSelection();
    input->setSelected(true);
    auto *panel = qobject_cast<InputItemWidget *>(window.itemPane()->panelWidget());
    QVERIFY(panel);
    QCOMPARE(panel->tabWidget()->tabText(panel->tabWidget()->currentIndex()), QStringLiteral("Data"));

    panel->aliasEdit()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(panel->aliasEdit(), QStringLiteral("north"));
    // The alias must not have arrived yet. If it had, the rest would pass without showing anything
    // about pending text.
    QVERIFY(input->alias().isEmpty());
    // A guarded pointer turns null when the panel is destroyed, while a plain one would dangle.
    QPointer<InputItemWidget> gone = panel;
    if (how == "select") {
        window.scene()->clearSelection();
        below->setSelected(true);
    } else if (how == "ctrl+down") {
        // The note lies 300 below the input, so moving down selects it.
        QTest::keyClick(panel->aliasEdit(), Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(below->isSelected());
    } else if (how == "delete") {
        window.actions()->deleteAction()->trigger();
    } else {
        window.actions()->undoAction()->trigger();
    }
    // The panel is already destroyed when the action returns, with no wait for a later event, so
    // the text had to be passed on within the same call.
    QVERIFY(gone.isNull());
    if (how == "delete") {
        // The alias was its own step before the delete: undo brings the input back with it.
        window.actions()->undoAction()->trigger();
        bool found = false;
        // The input is looked up in the scene because the pointer from before the delete may no
        // longer belong to it.
        for (Node *node : window.scene()->nodes()) {
            if (qobject_cast<InputNode *>(node)) {
                QCOMPARE(node->alias(), QStringLiteral("north"));
                found = true;
            }
        }
        QVERIFY(found);
    } else if (how == "undo") {
        // The alias landed as its own step before the list moved, so Undo took back exactly it.
        auto aliasOfInput = [&window] {
            for (Node *node : window.scene()->nodes()) {
                if (qobject_cast<InputNode *>(node))
                    return node->alias();
            }
            // A text that no alias here has, so a vanished input cannot pass for one with an empty
            // alias.
            return QStringLiteral("<none>");
        };
        // The input is still in the scene and has no alias, so undo took back the alias and not
        // the adding of the items.
        QCOMPARE(aliasOfInput(), QString());
        window.actions()->redoAction()->trigger();
        QCOMPARE(aliasOfInput(), QStringLiteral("north"));
    } else {
        QCOMPARE(input->alias(), QStringLiteral("north"));
        // The last step is the alias, so merely changing the selection recorded nothing on top of
        // it.
        QCOMPARE(window.actions()->undoAction()->text(), QStringLiteral("&Undo 'Alias' change"));
    }
    AppContext::setCurrent(&m_context);
}

// Supplies the entry point for this class. The moc output follows because the Q_OBJECT class is
// declared in a source file.
MIROVANE_TEST_MAIN(TstInputItemWidget)
#include "tst_inputitemwidget.moc"
