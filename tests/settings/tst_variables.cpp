/*
 * Checks the placeholders in braces that expand in output file names, and the dollar variables
 * that expand from an input's file, sheet and table. Table-driven tests come in pairs: Qt Test
 * runs the slot ending in _data first, then calls its partner once per row, where QFETCH reads the
 * columns by name. The expanders for file names change their strings in place, while
 * substituteMetaVariables returns a new one. A sample file written once in initTestCase serves the
 * rows that need a real file. Results that depend on the clock, version or temporary path are
 * matched by anchored patterns, the rest by exact text.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "data/Dataset.h"
#include "data/SystemInfo.h"
#include "settings/FileNameVariables.h"
#include "settings/MetaVariables.h"
#include "testmain.h"

// Output file-name variables and the meta-information variables of inputs.
class TstVariables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void processingVariables_data();
    void processingVariables();
    void oneClockReadingPerExpansion();
    void aliasVariables_data();
    void aliasVariables();
    void substitutedValuesCannotAddFolders_data();
    void substitutedValuesCannotAddFolders();
    void helpText();

    void metaVariableList();
    void metaSubstitution_data();
    void metaSubstitution();
    void deletedFileGivesNotFound();
    void metaCountsOfALargeTable();

private:
    // Created after the main function has set TMPDIR, so it lies inside the test's own home; its
    // destructor removes the files written here.
    QTemporaryDir m_dir;
    QString m_sales;
};

// Qt Test calls this once before the other slots, and a failed check here keeps them from running.
void TstVariables::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The expected texts contain 1,234 and 1,234,567, so the default locale is fixed rather than
    // taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_sales = m_dir.filePath(QStringLiteral("sales.2024.csv"));
    QFile file(m_sales);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 1234 bytes is just large enough to need a digit separator in the file size row. The data
    // reaches the disk when the local QFile closes at the end of the function.
    file.write(QByteArray(1234, 'x'));
}

void TstVariables::processingVariables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("no brace") << "out.csv" << "^out\\.csv$";
    QTest::newRow("date") << "out{date}.csv" << "^out\\d{4}_\\d\\d_\\d\\d\\.csv$";
    QTest::newRow("capital D is no variable") << "out{Date}.csv" << "^out\\{Date\\}\\.csv$";
    // {datetime} begins with the same letters as {date}; replacing by prefix would leave "time}"
    // behind, which the anchored pattern rejects.
    QTest::newRow("datetime survives the date pass")
        << "{datetime}" << "^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}$";
    QTest::newRow("time") << "{time}" << "^\\d\\d_\\d\\d_\\d\\d_\\d{3}$";
    QTest::newRow("parts") << "{year}-{month}-{day} {hour}:{minute}:{second}"
                           << "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$";
    QTest::newRow("version") << "{version}" << "^v\\d+_\\d+_\\d+$";
    // The transform's name is cut at its first dot: report.final.transform gives report. Aliases
    // differ, as sales.2024.csv keeps sales.2024.
    QTest::newRow("transformfname") << "{transformfname}.csv" << "^report\\.csv$";
    QTest::newRow("unknown stays") << "{nothing}" << "^\\{nothing\\}$";
}

void TstVariables::processingVariables()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    expandFileNameVariables(QStringLiteral("/work/report.final.transform"), text);
    QVERIFY2(QRegularExpression(pattern).match(text).hasMatch(), qPrintable(text));
}

void TstVariables::oneClockReadingPerExpansion()
{
    // The date and time of one text always describe one moment: {date} and {time} must agree with
    // {datetime}, even when the expansion straddles a change of the second.
    for (int i = 0; i < 200; ++i) {
        // Date, underscore and time joined have exactly the layout of {datetime}, so the halves
        // can be compared as text. The time includes milliseconds, so a second clock reading could
        // show up in any of the repeats.
        QString text = QStringLiteral("{date}_{time}|{datetime}");
        expandFileNameVariables(QString(), text);
        const QStringList parts = text.split('|');
        QCOMPARE(parts.at(0), parts.at(1));
    }
}

void TstVariables::aliasVariables_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("stem keeps inner dots") << "/data/sales.2024.csv" << "{a}" << "sales.2024";
    QTest::newRow("fname") << "/data/sales.2024.csv" << "{a.fname}" << "sales.2024";
    QTest::newRow("folder") << "/data/sales.2024.csv" << "{a.folder}" << "/data";
    QTest::newRow("ext") << "/data/sales.2024.csv" << "{a.ext}" << "csv";
    // The square brackets are literal text around the variable; they make it visible that a
    // missing sheet expands to nothing instead of leaving the placeholder.
    QTest::newRow("no sheet") << "/data/sales.2024.csv" << "[{a.sheet}]" << "[]";
    // A sheet is given in brackets after the file path. The plain alias joins stem and sheet with
    // an underscore, so book.xlsx[Q1] gives book_Q1.
    QTest::newRow("sheet in plain alias") << "/data/book.xlsx[Q1]" << "{a}" << "book_Q1";
    QTest::newRow("sheet") << "/data/book.xlsx[ Q1 ]" << "{a.sheet}" << "Q1";
    QTest::newRow("other alias untouched") << "/data/book.xlsx" << "{b}" << "{b}";
    QTest::newRow("relative against document") << "in/x.csv" << "{a.folder}" << "/work/in";
}

void TstVariables::aliasVariables()
{
    QFETCH(QString, location);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // One call expands two strings in place; giving both the same text shows that they follow the
    // same rules.
    QString second = text;
    expandAliasVariables(QStringLiteral("/work/doc.transform"), {{QStringLiteral("a"), location}}, text, second);
    QCOMPARE(text, expected);
    QCOMPARE(second, expected);
}

void TstVariables::substitutedValuesCannotAddFolders_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected");
    // Each slash and each dot of a pair becomes an underscore: ../../ gives six, and the one
    // joining stem and sheet makes seven before "etc". The single dot before csv belongs to the
    // pattern and stays.
    QTest::newRow("sheet with slashes") << "/data/book.xlsx[../../etc/x]" << "/out/book_______etc_x.csv";
    QTest::newRow("sheet of dots") << "/data/book.xlsx[..]" << "/out/book___.csv";
    QTest::newRow("stem with backslash") << "/data/a\\..\\b.csv" << "/out/a____b.csv";
    QTest::newRow("control character") << QString("/data/book.xlsx[a\tb]") << "/out/book_a_b.csv";
}

void TstVariables::substitutedValuesCannotAddFolders()
{
    QFETCH(QString, location);
    QFETCH(QString, expected);
    QString path = QStringLiteral("/out/{a}.csv");
    QString sheet;
    expandAliasVariables(QString(), {{QStringLiteral("a"), location}}, path, sheet);
    QCOMPARE(path, expected);
    // Skips the five characters of "/out/", the only part that may hold a slash.
    QVERIFY(!path.mid(5).contains('/'));
}

void TstVariables::helpText()
{
    const QString dateLine =
        QStringLiteral("\n  {date}, {time} and {datetime} are replaced by the processing date, time and datetime.");
    QCOMPARE(fileNameVariablesHelp({}, {}), dateLine);

    // The map tells whether an alias is an Excel input; true adds the {s.sheet} line.
    const QString one = fileNameVariablesHelp({"s"}, {{"s", true}});
    QVERIFY(one.startsWith("\n  {s} is replaced with the file stem (and Excel sheet, if Excel) of the input with "
                           "alias 's'\n  {s.fname} is replaced with the file stem of the input with alias 's'"));
    QVERIFY(one.contains("\n  {s.sheet} is replaced with the Excel sheet of the input with alias 's'"));

    const QString three = fileNameVariablesHelp({"a", "b", "c"}, {{"a", false}, {"b", true}});
    QVERIFY(three.contains("{b.sheet}"));
    QVERIFY(!three.contains("{a.sheet}"));
    QVERIFY(!three.contains("{c}"));
    QVERIFY(three.endsWith("\n  etc..." + dateLine));
    // Two aliases are spelled out: four lines for a, five for b with its sheet, then one for
    // "etc..." and one for the dates.
    QCOMPARE(three.count("\n  "), 4 + 5 + 1 + 1);
}

void TstVariables::metaVariableList()
{
    const QStringList all = metaVariables(true);
    QCOMPARE(all.size(), 15);
    QCOMPARE(all.first(), QStringLiteral("$(ComputerName)"));
    QCOMPARE(all.at(8), QStringLiteral("$(FileName)"));
    QCOMPARE(all.last(), QStringLiteral("$(UserName)"));
    // The list must already be in sorted order, so a sorted copy has to equal it.
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(all, sorted);
    // Without a file, the list drops from 15 to the 7 variables that need only the table, the
    // clock or the machine.
    QCOMPARE(metaVariables(false),
             (QStringList{"$(ComputerName)", "$(CurrentDate)", "$(CurrentDateTime)", "$(DataColumns)", "$(DataRows)",
                          "$(DataValues)", "$(UserName)"}));
}

void TstVariables::metaSubstitution_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("pattern");

    QTest::newRow("no variable") << "plain $ text" << true << "^plain \\$ text$";
    // With no file, $(FileName) stays as typed, while $(DataRows) is still replaced by 2.
    QTest::newRow("clipboard keeps file variables") << "$(FileName) $(DataRows)" << false << "^\\$\\(FileName\\) 2$";
    QTest::newRow("file name") << "$(FileName)" << true << "^sales\\.2024\\.csv$";
    QTest::newRow("file path") << "$(FilePath)" << true << "^/.*/sales\\.2024\\.csv$";
    QTest::newRow("file size grouped") << "$(FileSizeBytes)" << true << "^1,234$";
    QTest::newRow("dates") << "$(CurrentDate) $(CurrentDateTime)" << true
                           << "^\\d{4}-\\d\\d-\\d\\d \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$";
    QTest::newRow("file dates") << "$(FileUpdatedDate)|$(FileCreatedDateTime)" << true
                                << "^\\d{4}-\\d\\d-\\d\\d\\|\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$";
    QTest::newRow("sheet") << "[$(FileSheetName)]" << true << "^\\[Q1\\]$";
    QTest::newRow("lower case is no variable") << "$(datarows)" << true << "^\\$\\(datarows\\)$";
    QTest::newRow("counts") << "$(DataRows)x$(DataColumns)=$(DataValues)" << true << "^2x3=6$";
}

void TstVariables::metaSubstitution()
{
    QFETCH(QString, text);
    QFETCH(bool, withFile);
    QFETCH(QString, pattern);
    Dataset data;
    // Two rows and three columns, which the counts row expects as 2x3=6.
    data.resize(2, 3);
    // An empty path means that the data has no file, as with the clipboard.
    const QString result = substituteMetaVariables(text, withFile ? m_sales : QString(), QStringLiteral("Q1"), data);
    QVERIFY2(QRegularExpression(pattern).match(result).hasMatch(), qPrintable(result));
}

void TstVariables::deletedFileGivesNotFound()
{
    const QString path = m_dir.filePath(QStringLiteral("gone.csv"));
    {
        // The inner scope closes the file before it is removed.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::remove(path));
    // A path whose file is gone differs from an empty path: file variables become a message, even
    // the sheet name passed in, while $(UserName) is still filled in.
    const QString result =
        substituteMetaVariables(QStringLiteral("$(FileName)|$(FileSheetName)|$(UserName)"), path, "S", Dataset());
    QCOMPARE(result, QStringLiteral("(file not found)|(file not found)|") + userName());
}

void TstVariables::metaCountsOfALargeTable()
{
    Dataset data;
    // The value count is rows times columns, 1234567 x 2 = 2469134, and is grouped like the row
    // count.
    data.resize(1234567, 2);
    QCOMPARE(substituteMetaVariables(QStringLiteral("$(DataRows) rows, $(DataValues) values"), QString(), QString(),
                                     data),
             QStringLiteral("1,234,567 rows, 2,469,134 values"));
}

// Uses QCoreApplication, so the test needs no display. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
MIROVANE_TEST_GUILESS_MAIN(TstVariables)
#include "tst_variables.moc"
