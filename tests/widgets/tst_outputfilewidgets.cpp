/*
 * Checks the widgets that pick an input or output file, its write mode and its header options. The
 * path tests type into the line edit and press Return, then compare the stored path and the number
 * of pathChanged signals. Questions on the way are answered in two ways: message boxes by
 * answerNextBox(), which must be called before the step that opens the box, and type or worksheet
 * questions by the shared StubPrompter. That stub keeps its answers and counters between tests, so
 * a test sets those it relies on. The mode and header tests look at which controls are visible.
 */
#include "testmain.h"

#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/WriteModeWidget.h"

namespace {

// Answers the type and worksheet questions as a test sets them, counting them.
class StubPrompter : public Prompter
{
public:
    bool askRaiseMemoryLimit(QWidget *, double, double, double *) override { return false; }
    bool confirmMultipleFiles(QWidget *, const QString &) override { return false; }
    // With answerTypes off this acts as a cancelled question: it returns false and leaves *chosen
    // untouched.
    bool askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *chosen) override
    {
        ++typeQuestions;
        if (!answerTypes)
            return false;
        *chosen = FileType::DelimitedText;
        return true;
    }
    QStringList chooseWorksheets(QWidget *, const QStringList &entries, const QString &, bool, int) override
    {
        ++sheetQuestions;
        QStringList chosen;
        for (const QString &entry : entries) {
            // Compares only the start, so an entry may carry more text after the sheet name. With
            // no match the list is empty, as if nothing had been picked.
            if (entry.startsWith(sheet))
                chosen.append(entry);
        }
        return chosen;
    }
    void showWarning(QWidget *, const QString &text) override { warnings.append(text); }

    bool answerTypes = false;
    // The start of the worksheet entries to pick.
    QString sheet = QStringLiteral("Other");
    int typeQuestions = 0;
    int sheetQuestions = 0;
    QStringList warnings;
};

// Answers the next message box with the given button and keeps its text.
void answerNextBox(QMessageBox::StandardButton button, QString *text)
{
    // Queued now and run by the event loop of the box, which blocks the caller until it is
    // answered. The text is written at that later moment, so the caller's string must still exist
    // then.
    QTimer::singleShot(0, [button, text] {
        QWidget *modal = nullptr;
        // The box may not be up yet when the timer fires, so this keeps trying and assigns the
        // window on the way.
        QTRY_VERIFY((modal = QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        *text = box->text();
        // Closes the box, which lets the blocked step go on.
        box->button(button)->click();
    });
}

void typeAndFinish(BrowseFileWidget &widget, const QString &text)
{
    QLineEdit *edit = widget.lineEdit();
    // With the old text selected, the first key replaces it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    // Return ends the edit, which is when the widget examines the text.
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// The file path, write-mode and header widgets of inputs and outputs.
class TstOutputFileWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void replaceQuestion_data();
    void replaceQuestion();
    void unchangedTextOfMissingFileEmitsAgain();
    void blockedExtensionRestoresText();
    void workbookWithoutSheetGetsTheChosenOne();
    void cancelledTypeQuestionRecordsNothing();
    void setPathIsSilent();
    void sheetNamesFromBrackets();

    void overwriteModeListOnlyForExcelOverwrite();
    void ifEmptyOnlyWhenAppendingWithHeader();

private:
    QTemporaryDir m_dir;
    StubPrompter m_prompter;
};

void TstOutputFileWidgets::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // These files really exist. "{datetime}.csv" does too, so when no question comes for it, the
    // reason is the variable in its name and not a missing file.
    for (const char *name : {"existing.csv", "{datetime}.csv", "blocked.exe", "odd.qqq"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a,b\n");
    }
    // A copy of a workbook with more than one sheet, used by the worksheet question test.
    QVERIFY(QFile::copy(QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx"), m_dir.filePath("book.xlsx")));
    // The prompter is a member of this object, so cleanupTestCase() takes it back out before the
    // object is destroyed.
    Prompter::setCurrent(&m_prompter);
}

void TstOutputFileWidgets::cleanupTestCase()
{
    Prompter::setCurrent(nullptr);
}

void TstOutputFileWidgets::replaceQuestion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("existing, OK") << QStringLiteral("existing.csv") << int(QMessageBox::Ok) << true << true;
    QTest::newRow("existing, Cancel") << QStringLiteral("existing.csv") << int(QMessageBox::Cancel) << true << false;
    // The answer of 0 is never used, as no question is expected in this row.
    QTest::newRow("file name variable") << QStringLiteral("{datetime}.csv") << 0 << false << true;
    QTest::newRow("new file") << QStringLiteral("new.csv") << 0 << false << true;
}

void TstOutputFileWidgets::replaceQuestion()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, accepted);
    // Never created on disk. It is only the path that a refused replacement has to bring back.
    const QString start = m_dir.filePath(QStringLiteral("start.csv"));
    BrowseFileWidget widget(nullptr, start, BrowseFileWidget::Write, false);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy changed(&widget, &BrowseFileWidget::pathChanged);
    QString question;
    // Has to be armed before typing, because the box opens inside typeAndFinish().
    if (asked)
        answerNextBox(QMessageBox::StandardButton(answer), &question);
    typeAndFinish(widget, m_dir.filePath(name));
    if (asked)
        QCOMPARE(question, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name));
    // Cancel gives no signal and restores the earlier path, while the other rows report the new
    // one once.
    QCOMPARE(changed.count(), accepted ? 1 : 0);
    QCOMPARE(widget.path(), accepted ? m_dir.filePath(name) : start);
}

void TstOutputFileWidgets::unchangedTextOfMissingFileEmitsAgain()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.csv"));
    BrowseFileWidget widget(nullptr, missing, BrowseFileWidget::Read, false);
    widget.show();
    QSignalSpy changed(&widget, &BrowseFileWidget::pathChanged);
    // Types the path that is already there. As the file does not exist, finishing the edit is
    // reported again even without a change.
    typeAndFinish(widget, missing);
    QCOMPARE(changed.count(), 1);
    // Clearing the field counts as a change and leaves an empty path.
    typeAndFinish(widget, QString());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(widget.path(), QString());
}

void TstOutputFileWidgets::blockedExtensionRestoresText()
{
    const QString start = m_dir.filePath(QStringLiteral("existing.csv"));
    BrowseFileWidget widget(nullptr, start, BrowseFileWidget::Read, false);
    widget.show();
    QSignalSpy changed(&widget, &BrowseFileWidget::pathChanged);
    const QString blocked = m_dir.filePath(QStringLiteral("blocked.exe"));
    // The test depends on this extension being blocked by the current settings, so that is checked
    // first.
    QVERIFY(Settings::current()->isInputExtensionBlocked(blocked));
    QString warning;
    answerNextBox(QMessageBox::Ok, &warning);
    typeAndFinish(widget, blocked);
    QCOMPARE(warning,
             QStringLiteral("The extension for this file is blocked in 'Preferences>Input Extensions':\n%1").arg(blocked));
    // path(true) includes a sheet part if there is one, so this compares the complete text.
    QCOMPARE(widget.path(true), start);
    QCOMPARE(changed.count(), 0);
}

void TstOutputFileWidgets::workbookWithoutSheetGetsTheChosenOne()
{
    BrowseFileWidget widget(nullptr, QString(), BrowseFileWidget::Read, false);
    widget.show();
    QSignalSpy changed(&widget, &BrowseFileWidget::pathChanged);
    const QString book = m_dir.filePath(QStringLiteral("book.xlsx"));
    // The counter is shared with the other tests, so it starts again from zero here.
    m_prompter.sheetQuestions = 0;
    typeAndFinish(widget, book);
    QCOMPARE(m_prompter.sheetQuestions, 1);
    // The sheet chosen in the prompter is added in brackets: path(true) shows it and sheetName()
    // gives it alone.
    QCOMPARE(widget.path(true), book + QStringLiteral("[Other]"));
    QCOMPARE(widget.sheetName(), QStringLiteral("Other"));
    QCOMPARE(changed.count(), 1);
    // Named already: nothing is asked.
    typeAndFinish(widget, book + QStringLiteral("[Sales]"));
    // Still 1 from the first edit, so the second one reported its path without a question.
    QCOMPARE(m_prompter.sheetQuestions, 1);
    QCOMPARE(changed.count(), 2);
}

void TstOutputFileWidgets::cancelledTypeQuestionRecordsNothing()
{
    const QString odd = m_dir.filePath(QStringLiteral("odd.qqq"));
    BrowseFileWidget widget(nullptr, QString(), BrowseFileWidget::Read, false);
    widget.show();
    QSignalSpy changed(&widget, &BrowseFileWidget::pathChanged);
    // Makes the prompter act as if the user had cancelled.
    m_prompter.answerTypes = false;
    m_prompter.typeQuestions = 0;
    typeAndFinish(widget, odd);
    QCOMPARE(m_prompter.typeQuestions, 1);
    // Cancelling does not hold back the path itself, which is reported once. Only the extension
    // stays out of the settings.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!Settings::current()->inputFileExtensions().contains(QStringLiteral("qqq")));
}

void TstOutputFileWidgets::setPathIsSilent()
{
    BrowseFileWidget widget(nullptr, QString(), BrowseFileWidget::Write, false);
    QSignalSpy changed(&widget, &BrowseFileWidget::pathChanged);
    widget.setPath(QStringLiteral("/tmp/a.csv"));
    QCOMPARE(widget.path(), QStringLiteral("/tmp/a.csv"));
    // Ends an edit by hand on the text that setPath() has just stored. For an output this is no
    // change, so there is still no signal.
    widget.onPathEdited();
    QCOMPARE(changed.count(), 0);
}

void TstOutputFileWidgets::sheetNamesFromBrackets()
{
    // The spaces around the sheet names are dropped: "[ S1 , S2 ]" gives S1 and S2, and path()
    // returns the part before the bracket.
    BrowseFileWidget widget(nullptr, QStringLiteral("/data/book.xlsx[ S1 , S2 ]"), BrowseFileWidget::Read, true);
    QCOMPARE(widget.path(), QStringLiteral("/data/book.xlsx"));
    QCOMPARE(widget.sheetNames(), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    QVERIFY(widget.toolTip().contains(QStringLiteral("'myfile.xlsx[sheet1,sheet2]'")));
    BrowseFileWidget writer(nullptr, QString(), BrowseFileWidget::Write, false);
    QVERIFY(writer.toolTip().contains(QStringLiteral("output_for_{<alias>.fname}.csv")));
    QVERIFY(writer.toolTip().contains(QStringLiteral("output_{datetime}.csv")));
}

void TstOutputFileWidgets::overwriteModeListOnlyForExcelOverwrite()
{
    WriteModeWidget widget(nullptr, 1, 1, true);
    // isVisible() is true only inside a shown window, so the checks on the combo box need this.
    widget.show();
    QVERIFY(widget.overwriteModeCombo()->isVisible());
    QCOMPARE(widget.excelOverwriteMode(), 1);
    QSignalSpy modeChanged(&widget, &WriteModeWidget::writeModeChanged);
    // Leaves the write mode at index 1, the one that shows the overwrite list, and so hides it.
    widget.writeModeCombo()->setCurrentIndex(2);
    QVERIFY(!widget.overwriteModeCombo()->isVisible());
    QCOMPARE(modeChanged.count(), 1);
    widget.writeModeCombo()->setCurrentIndex(1);
    QVERIFY(widget.overwriteModeCombo()->isVisible());
    // The write mode is still at index 1, so it is the output type alone that hides the list here.
    widget.setExcelOutput(false);
    QVERIFY(!widget.overwriteModeCombo()->isVisible());
    QCOMPARE(widget.writeModeCombo()->itemText(0), QStringLiteral("Disabled"));
}

void TstOutputFileWidgets::ifEmptyOnlyWhenAppendingWithHeader()
{
    // Starts with write mode 2 and the header on, the combination in which the box is shown.
    WriteHeaderWidget widget(nullptr, 2, true, true);
    widget.show();
    QVERIFY(widget.ifEmptyBox()->isVisible());
    QSignalSpy changed(&widget, &WriteHeaderWidget::changed);
    widget.writeHeaderBox()->setChecked(false);
    QVERIFY(!widget.ifEmptyBox()->isVisible());
    // Hiding the box does not clear its value.
    QVERIFY(widget.firstAppendOnly());
    QCOMPARE(changed.count(), 1);
    widget.writeHeaderBox()->setChecked(true);
    // The header is on again, so only the other write mode can hide the box.
    widget.setWriteMode(1);
    QVERIFY(!widget.ifEmptyBox()->isVisible());
}

MIROVANE_TEST_MAIN(TstOutputFileWidgets)
#include "tst_outputfilewidgets.moc"
