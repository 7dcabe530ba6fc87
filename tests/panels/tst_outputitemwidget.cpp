/*
 * Exercises the output panel against a real output node in a small graph: a source node feeds the
 * output, the panel is built on the output, and the tests operate its widgets and then compare
 * form rows, node values, undo steps and signals. Changes that raise a question or open a dialog
 * block until it is answered, so the answer is always arranged before the change is made.
 * Settings, context and URL catcher are shared by the tests; init() resets the context's auto run
 * flag and the catcher, but not the settings.
 */
#include "testmain.h"

#include "BoxCatcher.h"
#include "UrlCatcher.h"
#include "PanelTestSupport.h"

#include "io/OutputNode.h"
#include "panels/ColumnChoiceEditors.h"
#include "panels/ExcelColumnFormats.h"
#include "panels/JsonColumnTypes.h"
#include "panels/OutputItemWidget.h"
#include "settings/Settings.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/DelimWidget.h"
#include "widgets/HelpRequest.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/NodeColumnComboBox.h"
#include "widgets/WriteModeWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>

namespace {

// A source of two named columns feeding one output. The panel's options can be edited only once the
// source is processed, so the source is processed unless a test asks otherwise.
struct OutputFixture
{
    GraphScene scene;
    FakeNode *source = nullptr;
    OutputNode *output = nullptr;

    // The connection is made before the source is processed, so processed = false leaves a wired
    // output whose input has no columns yet.
    OutputFixture(FileType type, const QString &path, bool processed = true)
    {
        source = new FakeNode(QStringLiteral("in"));
        scene.addNode(source);
        output = new OutputNode(type, path, QString(), QStringLiteral("out"));
        scene.addNode(output);
        scene.addConnection(source, output);
        if (processed)
            processSource();
    }
    // Runs the source and then names its two columns. The names go in after the run, and tests
    // that start with an unprocessed source call this later to see the panel gain its column
    // entries.
    void processSource()
    {
        source->process(false, false);
        source->dataset().setHeader({QStringLiteral("city"), QStringLiteral("file")});
    }
};

// The texts of the rows the form shows, a check box row by its own text.
QStringList shownRows(OutputItemWidget &panel)
{
    // Reads each row in the layout without looking at visibility. A row therefore counts as shown
    // for as long as it is part of the form, and the panel has to take a row out, not just hide
    // its widgets, for it to be missing here.
    QFormLayout *form = panel.optionsForm();
    QStringList rows;
    for (int r = 0; r < form->rowCount(); ++r) {
        QLayoutItem *label = form->itemAt(r, QFormLayout::LabelRole);
        QLayoutItem *field = form->itemAt(r, QFormLayout::FieldRole);
        QString text = label && qobject_cast<QLabel *>(label->widget())
                           ? qobject_cast<QLabel *>(label->widget())->text()
                           : QString();
        // A blank label counts as no label, so the row is named by its field: a check box by its
        // text, the header widget by a fixed word, and whatever is left as the template row.
        if (text.trimmed().isEmpty() && field) {
            if (auto *box = qobject_cast<QCheckBox *>(field->widget()))
                text = box->text();
            else if (qobject_cast<WriteHeaderWidget *>(field->widget()))
                text = QStringLiteral("(write header)");
            else
                text = QStringLiteral("(template)");
        }
        rows << text;
    }
    return rows;
}

// Runs the next modal dialog of that class with the given steps, then accepts or rejects it.
template <typename Dialog>
void answerDialog(std::function<void(Dialog *)> steps, bool accept)
{
    // The call that opens the dialog does not return until it is closed, so this must be queued
    // beforehand; the timer then fires inside the dialog's own event loop. It answers one dialog,
    // so queue it again for the next. A failed QVERIFY leaves only this lambda, with the dialog
    // still unanswered.
    QTimer::singleShot(0, [steps, accept] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The steps may be null, for a dialog that is just accepted or rejected as it opens.
        if (steps)
            steps(dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace

// A slot with a partner ending in _data runs once per row of that table, and init() runs before
// each of those runs as well. State that init() does not reset has to be put back by the test that
// changed it.
class TstOutputItemWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rowsFollowTheFileType_data();
    void rowsFollowTheFileType();
    void encodingShowsOrHidesTheByteOrderMarkAtOnce();
    void unknownEncodingLeavesTheItemAlone();
    void typeChangeOffersTheExtension_data();
    void typeChangeOffersTheExtension();
    void typeChangeWithoutAPathAsksNothing();
    void pathChangeOffersTheType_data();
    void pathChangeOffersTheType();
    void blockedExtensionPutsTheOldPathBack();
    void optionsAreRemembered_data();
    void optionsAreRemembered();
    void changesAreNamedUndoSteps();
    void styleTemplateStepsHaveNoName();
    void confirmAndAliasOnlyNeedSaving();
    void duplicateCheckFollowsWhereItWrites_data();
    void duplicateCheckFollowsWhereItWrites();
    void singleOrMultipleFiles();
    void filesColumnEntries();
    void manualColumnChoicesGoThroughTheDialogs();
    void editAndFolderButtonsOpenTheWrittenFile();
    void helpGoesToTheHelpService();
    void processingWritesTheFile();

private:
    QTemporaryDir m_dir;
    // Its autoRun flag is turned on by processingWritesTheFile() and turned off again by init().
    PanelTestContext m_context;
    // Collects the file URLs that the panel's buttons open, for comparison in
    // editAndFolderButtonsOpenTheWrittenFile().
    UrlCatcher m_urls{{QStringLiteral("file")}};
};

void TstOutputItemWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QSignalSpy can store only argument types known to the meta-type system; registering the
    // pointer lets it record signals that carry a node.
    qRegisterMetaType<Node *>("Node*");
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("outputpanel.ini"))));
    AppContext::setCurrent(&m_context);
    // The balloon tip is once ever; it would otherwise float over the boxes of the first test.
    Settings::current()->setFlag(QStringLiteral("tip_auto_output"));
}

void TstOutputItemWidget::init()
{
    m_context.autoRun = false;
    m_urls.urls.clear();
}

void TstOutputItemWidget::rowsFollowTheFileType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    // These rows are common to the types. XML and HTML spell out their end instead of using tail,
    // because their File comment row sits between Write mode and Alias.
    const QStringList head{QStringLiteral("Output to:"), QStringLiteral("File:"), QStringLiteral("Type:")};
    const QStringList tail{QStringLiteral("Write mode:"), QStringLiteral("Alias:")};
    QTest::newRow("delimited text")
        << int(FileType::DelimitedText) << "out.csv"
        << head + QStringList{"Delimiter:", "Quoting:", "Line endings:", "Encoding:", "Byte Order Mark",
                              "(write header)"} + tail;
    QTest::newRow("excel") << int(FileType::ExcelXlsx) << "out.xlsx"
                           << head + QStringList{"Formatting:", "(template)", "(write header)"} + tail;
    QTest::newRow("json") << int(FileType::Json) << "out.json"
                          << head + QStringList{"Value types:", "Line endings:", "Encoding:", "Byte Order Mark",
                                                "remove empty"} + tail;
    QTest::newRow("xml") << int(FileType::Xml) << "out.xml"
                         << head + QStringList{"Line endings:", "Encoding:", "Byte Order Mark", "remove empty",
                                               "Above root:", "Root name:", "Below root:", "Row name:"} +
                                QStringList{"Write mode:", "File comment:", "Alias:"};
    QTest::newRow("html") << int(FileType::Html) << "out.html"
                          << head + QStringList{"Line endings:", "Encoding:", "Byte Order Mark",
                                                "escape special characters", "(write header)", "Write mode:",
                                                "File comment:", "Alias:"};
}

void TstOutputItemWidget::rowsFollowTheFileType()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    OutputFixture f(FileType(type), m_dir.filePath(file));
    OutputItemWidget panel(nullptr, f.output);
    // Compares the whole list, so a missing row, an extra row or a changed order all fail.
    QCOMPARE(shownRows(panel), rows);
}

void TstOutputItemWidget::encodingShowsOrHidesTheByteOrderMarkAtOnce()
{
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("bom.csv")));
    OutputItemWidget panel(nullptr, f.output);
    QComboBox *encoding = panel.encodingCombo();
    const int latin = encoding->findText(QStringLiteral("ISO-8859-1"));
    const int utf16 = encoding->findText(QStringLiteral("UTF-16"));
    // findText() gives -1 for a missing entry, and setting that index would clear the combo rather
    // than choose an encoding.
    QVERIFY(latin >= 0 && utf16 >= 0);

    encoding->setCurrentIndex(latin);
    QCOMPARE(f.output->encoding(), QStringLiteral("ISO-8859-1"));
    // The box has to be disabled and its row gone after the one index change, without rebuilding
    // the panel.
    QVERIFY(!panel.bomBox()->isEnabled());
    QVERIFY(!shownRows(panel).contains(QStringLiteral("Byte Order Mark")));

    encoding->setCurrentIndex(utf16);
    QVERIFY(panel.bomBox()->isEnabled());
    QVERIFY(shownRows(panel).contains(QStringLiteral("Byte Order Mark")));

    // A panel built for an item without a Unicode encoding starts without the row as well.
    f.output->setEncoding(QStringLiteral("ISO-8859-1"));
    OutputItemWidget other(nullptr, f.output);
    QVERIFY(!shownRows(other).contains(QStringLiteral("Byte Order Mark")));
}

void TstOutputItemWidget::unknownEncodingLeavesTheItemAlone()
{
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("enc.csv")));
    // This spelling matches no entry: the combo falls back to its first one while the node keeps
    // its text. Building a panel must not write the fallback into the node, which would change the
    // item and add an undo step just by selecting it.
    f.output->setEncoding(QStringLiteral("utf-8"));
    UndoRecorder undo;
    OutputItemWidget panel(nullptr, f.output);
    QCOMPARE(panel.encodingCombo()->currentIndex(), 0);
    QCOMPARE(f.output->encoding(), QStringLiteral("utf-8"));
    QVERIFY(undo.steps.isEmpty());
}

// The field and nodePath columns differ only for Excel, where the field shows the sheet in
// brackets after the file name while the node stores the plain path.
void TstOutputItemWidget::typeChangeOffersTheExtension_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("nodePath");
    QTest::addColumn<int>("boxes");
    QTest::newRow("json, yes") << int(FileType::Json) << int(QMessageBox::Yes) << false << "out.json" << "out.json" << 1;
    QTest::newRow("xlsx, yes: the sheet is only shown")
        << int(FileType::ExcelXlsx) << int(QMessageBox::Yes) << false << "out.xlsx[Mirovane]" << "out.xlsx" << 1;
    QTest::newRow("json, no") << int(FileType::Json) << int(QMessageBox::No) << false << "out.csv" << "out.csv" << 1;
    QTest::newRow("json, yes, existing target kept")
        << int(FileType::Json) << int(QMessageBox::No) << true << "out.csv" << "out.csv" << 1;
}

void TstOutputItemWidget::typeChangeOffersTheExtension()
{
    QFETCH(int, type);
    QFETCH(int, press);
    QFETCH(bool, targetExists);
    QFETCH(QString, field);
    QFETCH(QString, nodePath);
    QFETCH(int, boxes);
    // Each row gets a directory of its own, so the out.json made for one row cannot raise a
    // replace question in another.
    QTemporaryDir dir;
    OutputFixture f(FileType::DelimitedText, dir.filePath(QStringLiteral("out.csv")));
    OutputItemWidget panel(nullptr, f.output);
    QStringList texts;
    if (targetExists) {
        // Opening for writing creates an empty file, which is enough to make the replace question
        // appear.
        QFile target(dir.filePath(QStringLiteral("out.json")));
        QVERIFY(target.open(QIODevice::WriteOnly));
        // Yes to the extension, then No to replacing the file that is there.
        {
            int seen = 0;
            QTimer timer;
            // One index change raises two boxes in turn and returns only after both are closed. A
            // repeating timer can answer both, because it keeps firing inside each box's event
            // loop.
            QObject::connect(&timer, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                // Ticks that fall before, between or after the boxes find none and must not count,
                // or the Yes and No would shift.
                if (!box)
                    return;
                texts << box->text();
                // The counter rises only when a box is found: 0 gives Yes to the new extension, 1
                // gives No to replacing the file.
                box->button(seen++ == 0 ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            timer.start(10);
            panel.typeCombo()->setCurrentIndex(panel.typeCombo()->findData(type));
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("Change file extension to 'json'?"),
                                     QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                         .arg(dir.filePath(QStringLiteral("out.json")))}));
    } else {
        BoxCatcher catcher{QMessageBox::StandardButton(press)};
        panel.typeCombo()->setCurrentIndex(panel.typeCombo()->findData(type));
        texts = catcher.texts;
        QCOMPARE(texts.size(), boxes);
        QVERIFY(texts.first().startsWith(QStringLiteral("Change file extension to '")));
    }
    // The new type stays whatever the answers were; they decide only about the path.
    QCOMPARE(f.output->fileType(), type);
    QCOMPARE(panel.fileWidget()->path(true), dir.filePath(field));
    QCOMPARE(f.output->path(), dir.filePath(nodePath));
    // The sheet name shown in the field is a display default and must not be stored as a chosen
    // worksheet.
    QVERIFY(f.output->worksheet().isEmpty());
}

void TstOutputItemWidget::typeChangeWithoutAPathAsksNothing()
{
    // There is no file name to give the new extension: the path stays empty rather than becoming ".json".
    OutputFixture f(FileType::DelimitedText, QString());
    OutputItemWidget panel(nullptr, f.output);
    BoxCatcher catcher;
    panel.typeCombo()->setCurrentIndex(panel.typeCombo()->findData(int(FileType::Json)));
    QVERIFY(catcher.texts.isEmpty());
    // The type itself still changes; only the question and the path change are left out.
    QCOMPARE(f.output->fileType(), int(FileType::Json));
    QVERIFY(f.output->path().isEmpty());
    QVERIFY(panel.fileWidget()->path(true).isEmpty());
}

// In both rows the new path is taken. The answer decides only whether the type follows the
// extension.
void TstOutputItemWidget::pathChangeOffersTheType_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("type");
    QTest::newRow("yes switches the type") << int(QMessageBox::Yes) << int(FileType::Json);
    QTest::newRow("no keeps the type, takes the path") << int(QMessageBox::No) << int(FileType::DelimitedText);
}

void TstOutputItemWidget::pathChangeOffersTheType()
{
    QFETCH(int, press);
    QFETCH(int, type);
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("first.csv")));
    UndoRecorder undo;
    OutputItemWidget panel(nullptr, f.output);
    // currentIndexChanged may be overloaded on int and QString, so QOverload names the int one.
    QSignalSpy typeChanges(panel.typeCombo(), QOverload<int>::of(&QComboBox::currentIndexChanged));
    BoxCatcher catcher{QMessageBox::StandardButton(press)};
    const QString json = m_dir.filePath(QStringLiteral("data.json"));
    panel.fileWidget()->lineEdit()->setText(json);
    // setText() clears the modified flag, so it is set by hand to make the text look typed before
    // onPathEdited() is called in place of a finished edit.
    panel.fileWidget()->lineEdit()->setModified(true);
    panel.fileWidget()->onPathEdited();
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("Change file type to 'JSON'?")});
    QCOMPARE(f.output->path(), json);
    QCOMPARE(f.output->fileType(), type);
    QCOMPARE(panel.typeCombo()->currentData().toInt(), type);
    // The Type entry follows without a type change of its own (no second question, one step).
    QCOMPARE(typeChanges.count(), 0);
    QCOMPARE(undo.steps, QStringList{QStringLiteral("'File' change")});
    // The Value types row belongs to JSON, so it shows whether the form was rebuilt for the type
    // that is now in force.
    QCOMPARE(shownRows(panel).contains(QStringLiteral("Value types:")), type == int(FileType::Json));
}

void TstOutputItemWidget::blockedExtensionPutsTheOldPathBack()
{
    // Replaces the whole list, so exe is the one blocked extension during this test.
    Settings::current()->setBlockedOutputExtensions(QStringLiteral("exe"));
    const QString old = m_dir.filePath(QStringLiteral("keep.csv"));
    OutputFixture f(FileType::DelimitedText, old);
    OutputItemWidget panel(nullptr, f.output);
    QStringList texts;
    QList<Qt::TextFormat> formats;
    QTimer timer;
    // Notes the text format as well as the text, then presses the box's first button. As above,
    // the repeating timer works inside the box's event loop while onPathEdited() is waiting.
    connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        texts << box->text();
        formats << box->textFormat();
        box->buttons().first()->click();
    });
    timer.start(10);
    // A name that would be markup in a rich-text box.
    const QString blocked = m_dir.filePath(QStringLiteral("<b>run</b>.exe"));
    panel.fileWidget()->lineEdit()->setText(blocked);
    panel.fileWidget()->lineEdit()->setModified(true);
    panel.fileWidget()->onPathEdited();
    timer.stop();
    // Put back before the comparisons: a failing QCOMPARE returns from the test at once and would
    // leave the shortened list to the tests after it.
    Settings::current()->setBlockedOutputExtensions(Settings::defaultBlockedExtensions());
    QCOMPARE(texts, QStringList{QStringLiteral("The extension for this file is blocked in 'Preferences>Output "
                                               "Extensions':\n%1")
                                    .arg(blocked)});
    // Plain text makes the box show the tags in the file name literally, so the user reads the
    // name that was really refused.
    QCOMPARE(formats, QList<Qt::TextFormat>{Qt::PlainText});
    // Field and node must agree again; restoring only one would leave the panel showing a path the
    // item does not have.
    QCOMPARE(panel.fileWidget()->path(true), old);
    QCOMPARE(f.output->path(), old);
    QCOMPARE(f.output->status(), NodeStatus::NeedsUpdating);
}

void TstOutputItemWidget::optionsAreRemembered_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("quoting") << int(FileType::DelimitedText) << "q.csv" << "quoting" << QVariant(int(OutputQuoting::Always));
    QTest::newRow("escape html") << int(FileType::Html) << "e.html" << "escape_html" << QVariant(false);
    // Typing x adds to the name already in the field, so the expected value is the default root
    // plus x; the row name works alike.
    QTest::newRow("xml root") << int(FileType::Xml) << "r.xml" << "xml_root_name" << QVariant(QStringLiteral("rootx"));
    QTest::newRow("xml row") << int(FileType::Xml) << "r.xml" << "xml_row_name" << QVariant(QStringLiteral("recordx"));
    QTest::newRow("write header") << int(FileType::DelimitedText) << "h.tsv" << "write_header" << QVariant(false);
    QTest::newRow("line endings") << int(FileType::Json) << "l.json" << "line_endings"
                                  << QVariant(int(LineEnding::Unix));
}

void TstOutputItemWidget::optionsAreRemembered()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    OutputFixture f(FileType(type), m_dir.filePath(file));
    OutputItemWidget panel(nullptr, f.output);
    if (key == QLatin1String("quoting"))
        panel.quotingCombo()->setCurrentIndex(panel.quotingCombo()->findData(value));
    else if (key == QLatin1String("escape_html"))
        panel.htmlEscapeBox()->setChecked(value.toBool());
    else if (key == QLatin1String("xml_root_name"))
        QTest::keyClicks(panel.xmlRootEdit(), QStringLiteral("x"));
    else if (key == QLatin1String("xml_row_name"))
        QTest::keyClicks(panel.xmlRowEdit(), QStringLiteral("x"));
    else if (key == QLatin1String("write_header"))
        panel.writeHeaderWidget()->writeHeaderBox()->click();
    else if (key == QLatin1String("line_endings"))
        panel.lineEndingsCombo()->setCurrentIndex(panel.lineEndingsCombo()->findData(value));
    // Remembered values are kept per medium, file type, suffix and key. For h.tsv the suffix is
    // tsv, so the header choice is looked up for tsv files and not for delimited text in general.
    const QString suffix = QFileInfo(file).suffix();
    Settings *settings = Settings::current();
    QVERIFY(settings->hasOutputOptionDefault(Medium::File, FileType(type), suffix, key));
    // Compared as strings, so that a bool or number matches even if the settings hand it back as
    // text.
    QCOMPARE(settings->outputOptionDefault(Medium::File, FileType(type), suffix, key).toString(), value.toString());

    // A new output of the same kind starts with it.
    OutputNode fresh(FileType(type), m_dir.filePath(QStringLiteral("fresh.") + suffix), QString(), QString());
    // The remembered values must be in the node before its panel is built, because the panel's
    // widgets take their first values from the node.
    fresh.restoreRememberedOptions();
    OutputItemWidget freshPanel(nullptr, &fresh);
    if (key == QLatin1String("xml_root_name"))
        QCOMPARE(freshPanel.xmlRootEdit()->text(), value.toString());
    if (key == QLatin1String("quoting"))
        QCOMPARE(freshPanel.quotingCombo()->currentData(), value);
}

void TstOutputItemWidget::changesAreNamedUndoSteps()
{
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("steps.csv")));
    UndoRecorder undo;
    OutputItemWidget panel(nullptr, f.output);
    panel.quotingCombo()->setCurrentIndex(1);
    panel.bomBox()->click();
    panel.writeHeaderWidget()->writeHeaderBox()->click();
    // The enum value is used as the combo index here, so the write modes must be listed in enum
    // order.
    panel.writeModeWidget()->writeModeCombo()->setCurrentIndex(int(WriteMode::Append));
    // Custom is found by its data instead, so its place in the list does not matter.
    panel.delimWidget()->combo()->setCurrentIndex(panel.delimWidget()->combo()->findData(int(Delimiter::Custom)));
    QTest::keyClicks(panel.delimWidget()->customEdit(), QStringLiteral(";"));
    // Six actions give six steps in the order they were made. Choosing Custom and typing its
    // character are separate changes, so the Delimiter step appears twice.
    QCOMPARE(undo.steps, (QStringList{QStringLiteral("'Quoting' change"), QStringLiteral("'Byte Order Mark' change"),
                                      QStringLiteral("write header"), QStringLiteral("'Write mode' change"),
                                      QStringLiteral("'Delimiter' change"), QStringLiteral("'Delimiter' change")}));
    QCOMPARE(f.output->quoting(), OutputQuoting::Always);
    // The byte order mark and the header start switched on, so one click each turns them off.
    QVERIFY(!f.output->bom());
    QVERIFY(!f.output->writeHeader());
    QCOMPARE(f.output->writeMode(), WriteMode::Append);
    QCOMPARE(f.output->delimiter(), int(Delimiter::Custom));
    QCOMPARE(f.output->customDelimiterChar(), QChar(';'));
}

void TstOutputItemWidget::styleTemplateStepsHaveNoName()
{
    OutputFixture f(FileType::ExcelXlsx, m_dir.filePath(QStringLiteral("styled.xlsx")));
    UndoRecorder undo;
    OutputItemWidget panel(nullptr, f.output);
    QVERIFY(!panel.styleTemplateWidget()->isEnabled());
    const QString style = m_dir.filePath(QStringLiteral("style.xlsx"));
    // The text is set without the modified flag and reports nothing yet. Ticking the box
    // afterwards sends the path along with it, so both reach the node in a single step.
    panel.styleTemplateWidget()->lineEdit()->setText(style);
    panel.styleTemplateBox()->click();
    QVERIFY(panel.styleTemplateWidget()->isEnabled());
    QVERIFY(f.output->excelUseStyleTemplate());
    QCOMPARE(f.output->excelStyleTemplatePath(), style);
    const QString other = m_dir.filePath(QStringLiteral("other.xlsx[Sheet2]"));
    panel.styleTemplateWidget()->lineEdit()->setText(other);
    // With the box ticked, an edited path is a change of its own and makes the second step.
    panel.styleTemplateWidget()->lineEdit()->setModified(true);
    panel.styleTemplateWidget()->onPathEdited();
    // Here the sheet in brackets stays part of the stored path, unlike the output's own path.
    QCOMPARE(f.output->excelStyleTemplatePath(), other);
    // Two steps are recorded, both with an empty name.
    QCOMPARE(undo.steps, (QStringList{QString(), QString()}));
}

void TstOutputItemWidget::confirmAndAliasOnlyNeedSaving()
{
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("alias.csv")));
    // Starts from a finished state, so that a change which wrongly asks for a new run becomes
    // visible in the status.
    f.output->setStatus(NodeStatus::UpToDate, false);
    OutputItemWidget panel(nullptr, f.output);
    QSignalSpy saves(&panel, &ItemWidget::changeNeedsSave);
    QSignalSpy statuses(&panel, &ItemWidget::nodeStatusChanged);
    // Switching to multiple files brings in the confirm box, but is itself a change that counts.
    // The status is therefore set back and both spies are emptied before the real checks begin.
    panel.outputToCombo()->setCurrentIndex(1);
    f.output->setStatus(NodeStatus::UpToDate, false);
    saves.clear();
    statuses.clear();

    panel.confirmFilesBox()->click();
    QVERIFY(!f.output->multiFileConfirm());
    panel.aliasEdit()->setFocus();
    QTest::keyClicks(panel.aliasEdit(), QStringLiteral("o1"));
    // Ends the editor's delay at once instead of waiting for its timer.
    panel.aliasEdit()->onTimeOut();
    // The fixture named the output out, and the typed o1 is added at its end.
    QCOMPARE(f.output->alias(), QStringLiteral("outo1"));
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    // One save request for the box and one for the alias, and no status signal at all.
    QCOMPARE(saves.count(), 2);
    QCOMPARE(statuses.count(), 0);
}

// A new target or write mode can make two outputs write to the same place, so those changes expect
// a check. Disabled writes nothing and quoting does not alter the target, so they expect none.
void TstOutputItemWidget::duplicateCheckFollowsWhereItWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("warnings");
    QTest::newRow("write mode to append") << "append" << 1;
    QTest::newRow("write mode to disabled") << "disabled" << 0;
    QTest::newRow("excel file or sheet") << "sheet" << 1;
    QTest::newRow("path") << "path" << 1;
    QTest::newRow("quoting") << "quoting" << 0;
}

void TstOutputItemWidget::duplicateCheckFollowsWhereItWrites()
{
    QFETCH(QString, change);
    QFETCH(int, warnings);
    const bool excel = change == QLatin1String("sheet");
    // The file or sheet choice belongs to Excel, so that row needs an xlsx output; the others use
    // delimited text.
    OutputFixture f(excel ? FileType::ExcelXlsx : FileType::DelimitedText,
                    m_dir.filePath(excel ? QStringLiteral("dup.xlsx") : QStringLiteral("dup.csv")));
    OutputItemWidget panel(nullptr, f.output);
    QSignalSpy warn(&panel, &ItemWidget::warnOverwritingOutputMoreThanOnce);
    if (change == QLatin1String("append"))
        panel.writeModeWidget()->writeModeCombo()->setCurrentIndex(int(WriteMode::Append));
    else if (change == QLatin1String("disabled"))
        panel.writeModeWidget()->writeModeCombo()->setCurrentIndex(int(WriteMode::Disabled));
    else if (change == QLatin1String("sheet"))
        panel.writeModeWidget()->overwriteModeCombo()->setCurrentIndex(0);
    else if (change == QLatin1String("quoting"))
        panel.quotingCombo()->setCurrentIndex(2);
    else {
        panel.fileWidget()->lineEdit()->setText(m_dir.filePath(QStringLiteral("dup2.csv")));
        panel.fileWidget()->lineEdit()->setModified(true);
        panel.fileWidget()->onPathEdited();
    }
    // The change only notes that a check is due; the warning itself waits for processing.
    QCOMPARE(panel.isDuplicateCheckPending(), warnings == 1);
    // Called twice on purpose: the first call uses up the pending check, so the second must not
    // warn again and the count stays at 1, or at 0 where none was due.
    panel.onProcessChanges();
    panel.onProcessChanges();
    QCOMPARE(warn.count(), warnings);
}

void TstOutputItemWidget::singleOrMultipleFiles()
{
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("multi.csv")));
    OutputItemWidget panel(nullptr, f.output);
    QVERIFY(!shownRows(panel).contains(QStringLiteral("Files column:")));
    panel.outputToCombo()->setCurrentIndex(1);
    QStringList rows = shownRows(panel);
    QVERIFY(!rows.contains(QStringLiteral("File:")));
    QVERIFY(rows.contains(QStringLiteral("Files column:")) && rows.contains(QStringLiteral("confirm files")));
    // Edit and folder need one known file, so they go away when the names come from a column.
    QVERIFY(panel.editFileButton()->isHidden() && panel.folderButton()->isHidden());
    QCOMPARE(f.output->singleOrMulti(), OutputFilesMode::MultipleFiles);
    QCOMPARE(f.output->caption(), QStringLiteral("Multiple files"));

    // Entry 0 stands for no column, so combo index 2 is the second column, ColumnIndex(1), named
    // file.
    panel.filesColumnCombo()->setCurrentIndex(2);
    QCOMPARE(f.output->multiFileColumn(), f.source->dataset().columnId(ColumnIndex(1)));
    panel.outputToCombo()->setCurrentIndex(0);
    // Going back to a single file clears the stored column as well as the combo, so switching to
    // multiple files again starts without an old choice.
    QVERIFY(f.output->multiFileColumn().isNull());
    QCOMPARE(panel.filesColumnCombo()->currentIndex(), 0);
    QCOMPARE(panel.filesColumnCombo()->currentText(), QStringLiteral("<None selected>"));
    QVERIFY(shownRows(panel).contains(QStringLiteral("File:")));
    QVERIFY(!panel.editFileButton()->isHidden());
}

void TstOutputItemWidget::filesColumnEntries()
{
    // Begins with an unprocessed source: no column names exist, so the combo holds just its none
    // entry and the options are disabled.
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("cols.csv")), false);
    {
        OutputItemWidget panel(nullptr, f.output);
        QCOMPARE(panel.filesColumnCombo()->count(), 1);
        QVERIFY(!panel.optionsArea()->isEnabled());
    }
    f.processSource();
    // Written to the node while no panel exists, so the next panel has to read its state from the
    // node when it is built.
    f.output->setSingleOrMulti(OutputFilesMode::MultipleFiles);
    f.output->setMultiFileColumn(f.source->dataset().columnId(ColumnIndex(1)));
    {
        OutputItemWidget panel(nullptr, f.output);
        // The none entry plus the two source columns makes three, and the stored second column
        // lands on index 2.
        QCOMPARE(panel.filesColumnCombo()->count(), 3);
        QCOMPARE(panel.filesColumnCombo()->itemText(1), QStringLiteral("city"));
        QCOMPARE(panel.filesColumnCombo()->currentIndex(), 2);
    }
    // A stored column the input no longer has.
    f.output->setMultiFileColumn(ColumnId(9999, 1));
    OutputItemWidget panel(nullptr, f.output);
    // An id that matches no column falls back to the none entry instead of pointing at some other
    // column.
    QCOMPARE(panel.filesColumnCombo()->currentIndex(), 0);
}

void TstOutputItemWidget::manualColumnChoicesGoThroughTheDialogs()
{
    OutputFixture f(FileType::Json, m_dir.filePath(QStringLiteral("types.json")));
    UndoRecorder undo;
    OutputItemWidget panel(nullptr, f.output);
    QVERIFY(panel.jsonTypesWidget()->editButton()->isHidden());

    // Manual opens the dialog inside the mode's own step; Raw data for the second column is kept.
    answerDialog<JsonColumnTypesDialog>(
        [](JsonColumnTypesDialog *dialog) {
            // One row for each of the two source columns.
            QCOMPARE(dialog->tableWidget()->rowCount(), 2);
            dialog->tableWidget()->setRowValue(1, int(JsonValueType::RawData));
        },
        true);
    // Returns only after the queued answer has accepted the dialog, so the checks below see the
    // final state.
    panel.jsonTypesWidget()->combo()->setCurrentIndex(int(JsonTypesMode::Manual));
    // Mode and column types share this one step, so a single undo takes back both.
    QCOMPARE(undo.steps, QStringList{QStringLiteral("'Value types' change")});
    QCOMPARE(f.output->jsonTypes(), JsonTypesMode::Manual);
    QCOMPARE(f.output->jsonColumnTypes(), (QList<JsonValueType>{JsonValueType::Automatic, JsonValueType::RawData}));
    // Two columns but one table entry: Automatic is what a column without an entry gets, so only
    // the Raw data choice is stored.
    QCOMPARE(f.output->jsonTypeTable().size(), 1);
    QVERIFY(!panel.jsonTypesWidget()->editButton()->isHidden());

    // Cancel changes nothing; an accepted dialog without changes reports none.
    answerDialog<JsonColumnTypesDialog>(
        [](JsonColumnTypesDialog *dialog) { dialog->tableWidget()->setRowValue(0, int(JsonValueType::Number)); },
        false);
    // False tells the caller that nothing changed, here because the dialog was cancelled and its
    // Number for the first column dropped.
    QVERIFY(!panel.editJsonColumnTypes());
    answerDialog<JsonColumnTypesDialog>(nullptr, true);
    // Accepted this time, but with the same values, so it must report no change either.
    QVERIFY(!panel.editJsonColumnTypes());
    QCOMPARE(f.output->jsonTypeTable().size(), 1);

    // The Excel dialog of an output without a processed input has no rows, and OK changes nothing.
    OutputFixture e(FileType::ExcelXlsx, m_dir.filePath(QStringLiteral("formats.xlsx")), false);
    OutputItemWidget excelPanel(nullptr, e.output);
    answerDialog<ExcelColumnFormatsDialog>(
        [](ExcelColumnFormatsDialog *dialog) { QCOMPARE(dialog->tableWidget()->rowCount(), 0); }, true);
    excelPanel.excelFormatsWidget()->combo()->setCurrentIndex(int(ExcelFormatsMode::Manual));
    // The mode is taken even though the dialog had no columns to offer, and the format table stays
    // empty.
    QCOMPARE(e.output->excelOutput(), ExcelFormatsMode::Manual);
    QVERIFY(e.output->excelFormatTable().isEmpty());
}

void TstOutputItemWidget::editAndFolderButtonsOpenTheWrittenFile()
{
    QTemporaryDir dir;
    // The space in the name must survive the way into a URL and back, since the opened paths are
    // compared with this one.
    const QString path = dir.filePath(QStringLiteral("open me.csv"));
    OutputFixture f(FileType::DelimitedText, path);
    // Without Auto Run the panel runs the selected item, as the pane shows the panel of the selection.
    f.output->setSelected(true);
    OutputItemWidget panel(nullptr, f.output);
    // Writes the file first, so the buttons have something to open.
    panel.onProcessSelected();
    QVERIFY(QFileInfo::exists(path));
    panel.editFileButton()->click();
    panel.folderButton()->click();
    // The edit button opens the file itself, the folder button the directory that holds it, in the
    // order of the clicks.
    QCOMPARE(m_urls.localFiles(), (QStringList{path, dir.path()}));
}

void TstOutputItemWidget::helpGoesToTheHelpService()
{
    OutputFixture f(FileType::DelimitedText, m_dir.filePath(QStringLiteral("help.csv")));
    OutputItemWidget panel(nullptr, f.output);
    QStringList topics;
    // The viewer is set for the whole program and captures a local list by reference, so it must
    // be removed before this function returns.
    setHelpTopicViewer([&topics](QWidget *, const QString &topic) { topics.append(topic); });
    panel.showHelp();
    // Removed ahead of the comparison, which leaves the function at once when it fails.
    setHelpTopicViewer(nullptr);
    QCOMPARE(topics, QStringList{f.output->helpTopic()});
}

void TstOutputItemWidget::processingWritesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.csv"));
    OutputFixture f(FileType::DelimitedText, path);
    // Turned on before the panel is built and before the path edit, so the edit is handled as it
    // is with auto run. init() turns it off for the next test.
    m_context.autoRun = true;
    OutputItemWidget panel(nullptr, f.output);
    // With auto run on, a new path is written at once, and a delay still running ends.
    panel.scheduler()->restart();
    panel.fileWidget()->lineEdit()->setText(path);
    panel.fileWidget()->lineEdit()->setModified(true);
    panel.fileWidget()->onPathEdited();
    QVERIFY(!panel.scheduler()->isActive());
    // Checked without waiting for events: the run has to be finished by the time onPathEdited()
    // returns.
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Looks for part of a source row, so the data has been written and not just the header; on
    // failure the file's content is printed.
    QVERIFY2(text.contains("0,x"), text.constData());
    QVERIFY(panel.dataTableView());
}

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included here,
// after the definition.
MIROVANE_TEST_MAIN(TstOutputItemWidget)
#include "tst_outputitemwidget.moc"
