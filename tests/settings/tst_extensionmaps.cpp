/*
 * Checks how settings store option defaults, choose a file type from a path's extension, and
 * derive dialog filters and block lists. Each row gets a new ini file and a reset fake prompter,
 * which stands in for the user and records what it was asked. A lookup goes from the extension to
 * the stored or built-in map, then perhaps to the prompter, and the answer is written back to the
 * map. Several tests replace the current settings with a new instance on the same file to see what
 * was really saved.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "testmain.h"

namespace {

// Answers the file-type question with a fixed type, or cancels; counts the questions.
class FakePrompter : public Prompter
{
public:
    // The questions these tests do not examine are always declined, and they are not counted.
    bool askRaiseMemoryLimit(QWidget *, double, double, double *) override { return false; }
    bool confirmMultipleFiles(QWidget *, const QString &) override { return false; }
    bool askFileType(QWidget *, const QString &extension, const QList<FileType> &offered, FileType *chosen) override
    {
        // Counted before the answer is looked at, so a cancelled question counts too.
        ++questions;
        lastExtension = extension;
        lastOffered = offered;
        // On cancel the output argument is left untouched, so the caller has to go by the return
        // value.
        if (!answer)
            return false;
        *chosen = answerType;
        return true;
    }
    QStringList chooseWorksheets(QWidget *, const QStringList &, const QString &, bool, int) override
    {
        return QStringList();
    }

    // Tests set these two before a lookup; the fields after them are filled in by the question.
    bool answer = true;
    FileType answerType = FileType::DelimitedText;
    int questions = 0;
    QString lastExtension;
    QList<FileType> lastOffered;
};

} // namespace

// Saved option defaults, the extension maps and the filters and checks derived from them.
class TstExtensionMaps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void optionDefaultKeys_data();
    void optionDefaultKeys();
    void transformDefaultsAreAbsentUntilSaved();
    void savedDefaultsRoundTrip();
    void knownExtensionIsNotAsked();
    void rememberingKeepsTheBuiltInEntries();
    void cancelledQuestionKeepsDefault();
    void noTypeInOutputMapIsFilledFromInputAnswer();
    void outputLookupRemembers();
    void plaintextEntriesAddedOnceAndStored();
    void fileDialogFilters();
    void outputExtensionForType();
    void blockedLists_data();
    void blockedLists();
    void zoomStepFactor_data();
    void zoomStepFactor();

private:
    // Fetches the current instance at every call, so lines after a setCurrent() work on the new
    // one. A pointer kept across such a call would still refer to the earlier instance.
    Settings *settings() const { return Settings::current(); }

    QTemporaryDir *m_dir = nullptr;
    FakePrompter m_prompter;
};

void TstExtensionMaps::init()
{
    m_dir = new QTemporaryDir;
    Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("maps.ini"))));
    // The same prompter object serves all tests, so assigning a new value clears the question
    // count and restores the default answer of delimited text.
    m_prompter = FakePrompter();
    Prompter::setCurrent(&m_prompter);
}

void TstExtensionMaps::cleanup()
{
    // Unregisters the prompter first, so that no global pointer to this member remains between
    // tests.
    Prompter::setCurrent(nullptr);
    // Installs an instance on another file name, so the values a test saved in maps.ini are no
    // longer the current ones.
    Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("unused.ini"))));
    delete m_dir;
    m_dir = nullptr;
}

void TstExtensionMaps::optionDefaultKeys_data()
{
    // The key functions take different arguments, so each row stores the finished key and the test
    // only compares strings. QtTest builds the table before init() runs, which works because these
    // functions are static and need no current settings.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tsv delimiter")
        << Settings::inputOptionDefaultKey(Medium::File, FileType::DelimitedText, "tsv", "delimiter")
        << "defaults/inputs/Delimited text/tsv/delimiter";
    // For the clipboard the extension part of the key is replaced by the fixed word "clipboard",
    // so all extensions share one default.
    QTest::newRow("clipboard ignores the extension")
        << Settings::inputOptionDefaultKey(Medium::Clipboard, FileType::Json, "json", "long_or_wide")
        << "defaults/inputs/JSON/clipboard/long_or_wide";
    // An empty extension is written as "(Empty)", which avoids an empty part in the middle of the
    // key.
    QTest::newRow("no extension")
        << Settings::outputOptionDefaultKey(Medium::File, FileType::ExcelXlsx, "", "quote")
        << "defaults/outputs/Excel XLSX/(Empty)/quote";
    QTest::newRow("transform") << Settings::transformOptionDefaultKey("Sort", "Rank_Types")
                               << "defaults/transforms/Sort/Rank_Types";
}

void TstExtensionMaps::optionDefaultKeys()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TstExtensionMaps::transformDefaultsAreAbsentUntilSaved()
{
    // Asking for a default must not create it: before the save there is no entry and the value is
    // an invalid QVariant, which callers can tell apart from a stored 0.
    QVERIFY(!settings()->hasTransformOptionDefault("Sort", "Rank_Types"));
    QVERIFY(!settings()->transformOptionDefault("Sort", "Rank_Types").isValid());
    settings()->setTransformOptionDefault("Sort", "Rank_Types", 3);
    QVERIFY(settings()->hasTransformOptionDefault("Sort", "Rank_Types"));
    QCOMPARE(settings()->transformOptionDefault("Sort", "Rank_Types").toInt(), 3);
}

void TstExtensionMaps::savedDefaultsRoundTrip()
{
    const QString ini = m_dir->filePath(QStringLiteral("maps.ini"));
    settings()->setInputOptionDefault(Medium::File, FileType::DelimitedText, "tsv", "delimiter", 4);
    settings()->setOutputOptionDefault(Medium::Clipboard, FileType::DelimitedText, "csv", "quote", 2);
    // A second instance on the same file has to find what the first one saved.
    Settings::setCurrent(new Settings(ini));
    QVERIFY(settings()->hasInputOptionDefault(Medium::File, FileType::DelimitedText, "tsv", "delimiter"));
    QCOMPARE(settings()->inputOptionDefault(Medium::File, FileType::DelimitedText, "tsv", "delimiter").toInt(), 4);
    // File defaults are kept per extension, so the one saved for tsv must not show up for csv.
    QVERIFY(!settings()->hasInputOptionDefault(Medium::File, FileType::DelimitedText, "csv", "delimiter"));
    // Saved under csv but found under txt, because clipboard defaults ignore the extension.
    QVERIFY(settings()->hasOutputOptionDefault(Medium::Clipboard, FileType::DelimitedText, "txt", "quote"));
}

void TstExtensionMaps::knownExtensionIsNotAsked()
{
    // The upper-case suffix finds the lower-case csv entry, so the lookup ignores case.
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/data/in.CSV", FileType::NoType, true),
             FileType::DelimitedText);
    // The same txt extension means fixed width for input and, in the next check, plain text for
    // output: the two directions have separate maps.
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/data/in.txt", FileType::NoType, true),
             FileType::FixedWidth);
    QCOMPARE(settings()->outputFormatForExtension(nullptr, "/data/out.txt", FileType::NoType, true),
             FileType::PlainText);
    // All three extensions are in the built-in maps, so the prompter stays unused even though the
    // last argument allows asking.
    QCOMPARE(m_prompter.questions, 0);
    // Nothing was stored by a plain lookup.
    QVERIFY(!settings()->contains("input_file_extensions"));
}

void TstExtensionMaps::rememberingKeepsTheBuiltInEntries()
{
    m_prompter.answerType = FileType::Json;
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/data/in.foo", FileType::NoType, true), FileType::Json);
    QCOMPARE(m_prompter.questions, 1);
    QCOMPARE(m_prompter.lastExtension, QStringLiteral("foo"));
    // The prompter is offered the full list for this direction, and the extension reaches it
    // without its dot.
    QCOMPARE(m_prompter.lastOffered, inputFileTypes(false));

    // The stored map holds the new entry and every built-in one, also after reopening.
    Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("maps.ini"))));
    const FileTypeMap map = settings()->inputFileExtensions();
    QCOMPARE(map.value("foo"), FileType::Json);
    QCOMPARE(map.value("csv"), FileType::DelimitedText);
    // Exactly one more entry than the built-in map: the answer was added, and nothing was lost or
    // stored twice.
    QCOMPARE(map.size(), defaultInputExtensionMap().size() + 1);
    // Not asked again.
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/x.foo", FileType::NoType, true), FileType::Json);
    QCOMPARE(m_prompter.questions, 1);
}

void TstExtensionMaps::cancelledQuestionKeepsDefault()
{
    m_prompter.answer = false;
    // A cancelled question returns the default passed in, and as that is no type, nothing is
    // stored for dat.
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/x.dat", FileType::NoType, true), FileType::NoType);
    QVERIFY(!settings()->inputFileExtensions().contains("dat"));
    // A default other than no type is remembered even without asking.
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/x.dat", FileType::DelimitedText, false),
             FileType::DelimitedText);
    QCOMPARE(settings()->inputFileExtensions().value("dat"), FileType::DelimitedText);
    // Still 1, from the cancelled question: the second lookup passed false and took its default
    // without asking.
    QCOMPARE(m_prompter.questions, 1);
}

void TstExtensionMaps::noTypeInOutputMapIsFilledFromInputAnswer()
{
    FileTypeMap output = defaultOutputExtensionMap();
    // An entry can exist and still hold no type. That is the state an input answer is allowed to
    // fill in.
    output.insert("dat", FileType::NoType);
    settings()->setOutputFileExtensions(output);
    // With asking turned off and no type as the default, the lookup has nothing better to return,
    // and the entry stays open for the next step.
    QCOMPARE(settings()->outputFormatForExtension(nullptr, "/x.dat", FileType::NoType, false), FileType::NoType);

    m_prompter.answerType = FileType::DelimitedText;
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/x.dat", FileType::NoType, true),
             FileType::DelimitedText);
    // The question was about input, yet its answer also lands in the output map, because the entry
    // there had no type and delimited text can be written.
    QCOMPARE(settings()->outputFileExtensions().value("dat"), FileType::DelimitedText);

    // A type that outputs cannot write leaves the output map alone.
    output.insert("fw", FileType::NoType);
    // This stores the local copy, in which dat still has no type, so the entry filled in above is
    // overwritten. The checks that follow concern fw only.
    settings()->setOutputFileExtensions(output);
    m_prompter.answerType = FileType::FixedWidth;
    QCOMPARE(settings()->inputFormatForExtension(nullptr, "/x.fw", FileType::NoType, true), FileType::FixedWidth);
    // The input lookup accepts fixed width, but it is not an output type, so the open output entry
    // stays without a type.
    QCOMPARE(settings()->outputFileExtensions().value("fw"), FileType::NoType);
}

void TstExtensionMaps::outputLookupRemembers()
{
    // The output lookup asks about htm as well, offers the output types this time, and keeps the
    // built-in csv entry beside the new one.
    m_prompter.answerType = FileType::Html;
    QCOMPARE(settings()->outputFormatForExtension(nullptr, "/x.htm", FileType::NoType, true), FileType::Html);
    QCOMPARE(m_prompter.lastOffered, outputFileTypes());
    const FileTypeMap map = settings()->outputFileExtensions();
    QCOMPARE(map.value("htm"), FileType::Html);
    QCOMPARE(map.value("csv"), FileType::DelimitedText);
}

void TstExtensionMaps::plaintextEntriesAddedOnceAndStored()
{
    // Builds a map without the two plain text entries, as if it had been saved before they
    // existed. The flag is unset at this point because the ini file is new.
    FileTypeMap stored = defaultOutputExtensionMap();
    stored.remove("txt");
    stored.remove("log");
    settings()->setOutputFileExtensions(stored);

    // Reading is what triggers the addition: this call puts in txt and log, stores the map and
    // sets the flag, so a getter here has a lasting effect.
    const FileTypeMap first = settings()->outputFileExtensions();
    QCOMPARE(first.value("txt"), FileType::PlainText);
    QCOMPARE(first.value("log"), FileType::PlainText);
    QVERIFY(settings()->value("added_plaintext_output").toBool());

    // The entries were stored with the map, so they survive the flag.
    Settings::setCurrent(new Settings(m_dir->filePath(QStringLiteral("maps.ini"))));
    QCOMPARE(settings()->outputFileExtensions().value("txt"), FileType::PlainText);

    // Once the flag is set, a map stored without them stays without them.
    settings()->setOutputFileExtensions(stored);
    // Without the flag each read would bring the entries back, and removing them from the map
    // could never last.
    QVERIFY(!settings()->outputFileExtensions().contains("txt"));
}

void TstExtensionMaps::fileDialogFilters()
{
    // One combined filter for input, with its suffixes in alphabetical order, followed by the
    // entry for all files.
    QCOMPARE(settings()->inputFileDialogFilter(),
             QStringLiteral("Input data files (*.csv *.geojson *.json *.log *.opml *.tsv *.txt *.vcf *.xls *.xlsx "
                            "*.xml);;All Files (*.*)"));
    const QStringList entries = settings()->outputFileDialogFilter().split(";;");
    QStringList suffixes;
    // Takes the text after "(*." and drops the closing bracket: "Excel XLSX file (*.xlsx)" gives
    // "xlsx)" and then "xlsx".
    for (const QString &entry : entries)
        suffixes.append(entry.section("(*.", 1).chopped(1));
    // Output has one entry per extension, and the order is not alphabetical over the whole list:
    // tsv follows csv and txt follows log, which keeps extensions of one type together.
    QCOMPARE(suffixes, (QStringList{"csv", "tsv", "xlsx", "xls", "html", "json", "md", "log", "txt", "xml", "yaml",
                                    "vcf"}));
    QCOMPARE(entries.at(2), QStringLiteral("Excel XLSX file (*.xlsx)"));
}

void TstExtensionMaps::outputExtensionForType()
{
    // Both log and txt stand for plain text, so one has to be picked, and log is expected; in the
    // same way csv is preferred to tsv. Fixed width has no output extension and gives an empty
    // string.
    QCOMPARE(settings()->outputExtensionForType(FileType::PlainText), QStringLiteral("log"));
    QCOMPARE(settings()->outputExtensionForType(FileType::DelimitedText), QStringLiteral("csv"));
    QCOMPARE(settings()->outputExtensionForType(FileType::FixedWidth), QString());
}

void TstExtensionMaps::blockedLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("blocked");

    // Covers an upper-case item, a leading dot, spaces around items and empty items. After
    // tidying, only exe and bat count, and the empty items at the end must not block files without
    // an extension.
    const QString messy = QStringLiteral(" .EXE , bat ,,");
    QTest::newRow("exe") << messy << "/a/run.exe" << true;
    QTest::newRow("BAT") << messy << "/a/run.BAT" << true;
    QTest::newRow("csv") << messy << "/a/in.csv" << false;
    QTest::newRow("no extension") << messy << "/a/README" << false;
    // An item of spaces differs from an empty one: it is trimmed down to nothing and then matches
    // a path without an extension. An item made only of dots ends the same way.
    QTest::newRow("spaces item blocks no extension") << "csv,  " << "/a/README" << true;
    QTest::newRow("dots item blocks no extension") << "csv,.." << "/a/README" << true;
    // Only the part after the last dot counts, so archive.tar.gz is matched by gz and not by tar.
    QTest::newRow("last suffix only") << "tar" << "/a/archive.tar.gz" << false;
    QTest::newRow("last suffix gz") << "gz" << "/a/archive.tar.gz" << true;
}

void TstExtensionMaps::blockedLists()
{
    QFETCH(QString, list);
    QFETCH(QString, path);
    QFETCH(bool, blocked);
    // Tests the free function first, then the same list stored as the input and the output
    // setting, so all three have to agree on every row.
    QCOMPARE(isExtensionInList(path, list), blocked);
    settings()->setBlockedInputExtensions(list);
    settings()->setBlockedOutputExtensions(list);
    QCOMPARE(settings()->isInputExtensionBlocked(path), blocked);
    QCOMPARE(settings()->isOutputExtensionBlocked(path), blocked);
}

void TstExtensionMaps::zoomStepFactor_data()
{
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<double>("factor");
    // The expected factors are rounded to four decimals, which is why the test allows a difference
    // below 0.0001.
    QTest::newRow("1") << 1 << 1.0494;
    QTest::newRow("3") << 3 << 1.1111;
    QTest::newRow("5") << 5 << 1.25;
    QTest::newRow("7") << 7 << 1.5625;
    QTest::newRow("10") << 10 << 2.8984;
}

void TstExtensionMaps::zoomStepFactor()
{
    QFETCH(int, sensitivity);
    QFETCH(double, factor);
    // The leading :: is needed because this test method has the same name and hides the free
    // function inside the class.
    QVERIFY(qAbs(::zoomStepFactor(sensitivity) - factor) < 0.0001);
}

MIROVANE_TEST_GUILESS_MAIN(TstExtensionMaps)
#include "tst_extensionmaps.moc"
