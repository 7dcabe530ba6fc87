/*
 * Checks the free functions around file types: guessing a type from sample text, names and
 * extensions, the ordered type lists, the built-in extension maps, the type predicates and the
 * defaults taken from a file suffix. The table tests pair a data function, which fills rows, with
 * a test function that QtTest calls once per row and that fetches its values by column name. Types
 * are mostly written as plain integers, so the rows also pin the numeric values behind the enum.
 * The tests share no state and can run in any order.
 */
#include <QtTest>

#include "settings/FileType.h"
#include "testmain.h"

class TstFileType : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its _data twin by name. Renaming one without the other leaves
    // QFETCH without a column to read, and the test fails.
    void guessInputType_data();
    void guessInputType();
    void namesAndExtensions();
    void typeLists();
    void builtInMaps();
    void predicates_data();
    void predicates();
    void suffixDefaults_data();
    void suffixDefaults();
};

void TstFileType::guessInputType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // 200 characters, with runs of five spaces at 95 to 99 and 195 to 199. There is no line break,
    // yet the guess is 3, while an unbroken run of 101 letters gives 10.
    const QString runsOfSpaces = QString(95, 'a') + QString(5, ' ') + QString(95, 'b') + QString(5, ' ');
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blank") << "   \n " << 0;
    QTest::newRow("json array with spaces around") << "  [1,2]  " << 4;
    QTest::newRow("json object") << "{\"a\": 1}" << 4;
    QTest::newRow("lone brace") << "{" << 0;
    QTest::newRow("xml") << "<a>1</a>" << 5;
    QTest::newRow("vcard") << "BEGIN:VCARD\nFN:A\nEND:VCARD\n" << 6;
    QTest::newRow("lower-case vcard is not one") << "begin:vcard\nend:vcard" << 0;
    // This row and the next sit on both sides of a length limit: 100 letters still give 0, one
    // more gives 10.
    QTest::newRow("100 characters without delimiter") << QString(100, 'x') << 0;
    QTest::newRow("101 characters without delimiter") << QString(101, 'x') << 10;
    QTest::newRow("two runs of spaces") << runsOfSpaces << 3;
    // The 30 commas in 230 characters outweigh the two runs of spaces and turn the guess from 3
    // back to 0.
    QTest::newRow("two runs of spaces and 30 commas") << runsOfSpaces + QString(30, ',') << 0;
    QTest::newRow("delimited") << QString("a,b,c\n").repeated(30) << 0;
    QTest::newRow("tabs count as delimiters") << QString("a\tb\tc\n").repeated(30) << 0;
    // 45 characters five times make 225, beyond the length limit above. Single spaces between
    // words must lead neither to 3 nor to 0.
    QTest::newRow("prose is plain text") << QString("The quick brown fox jumps over the lazy dog. ").repeated(5) << 10;
    // Only the middle 1000 characters are weighed: commas at the ends do not count.
    QTest::newRow("middle sample") << QString(600, ',') + QString(1200, 'x') + QString(600, ',') << 10;
}

void TstFileType::guessInputType()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The leading :: is needed: inside the class the bare name finds the test slot, which takes no
    // argument.
    QCOMPARE(int(::guessInputType(text)), expected);
}

void TstFileType::namesAndExtensions()
{
    QCOMPARE(fileTypeName(FileType::ExcelXlsx), QStringLiteral("Excel XLSX"));
    QCOMPARE(fileTypeName(FileType::VCard), QStringLiteral("vCard"));
    // An empty and a null QString compare equal, so the check holds for both.
    QCOMPARE(fileTypeName(FileType::NoType), QString());
    QCOMPARE(fileTypeExtension(FileType::PlainText), QStringLiteral("log"));
    QCOMPARE(fileTypeExtension(FileType::FixedWidth), QStringLiteral("txt"));
    QCOMPARE(fileTypeDescription(FileType::Yaml), QStringLiteral("Yet Another Markup Language"));
    QCOMPARE(fileTypeDescription(fileTypeFromInt(12)), QString());
}

void TstFileType::typeLists()
{
    const auto ints = [](const QList<FileType> &types) {
        QList<int> result;
        for (FileType t : types)
            result.append(int(t));
        return result;
    };
    QCOMPARE(ints(inputFileTypes(false)), (QList<int>{0, 1, 2, 3, 4, 10, 5, 6}));
    // The flag drops 1 and 2 and leaves the order of the others alone.
    QCOMPARE(ints(inputFileTypes(true)), (QList<int>{0, 3, 4, 10, 5, 6}));
    // Order matters here and is not numeric. 7, 8 and 9 occur for output but not for input, and 3
    // the other way round.
    QCOMPARE(ints(outputFileTypes()), (QList<int>{0, 1, 2, 8, 4, 10, 9, 5, 6, 7}));
}

void TstFileType::builtInMaps()
{
    const FileTypeMap input = defaultInputExtensionMap();
    // The keys are expected in sorted order, so the map type has to hand them out that way.
    QCOMPARE(input.keys(), (QStringList{"csv", "geojson", "json", "log", "opml", "tsv", "txt", "vcf", "xls", "xlsx", "xml"}));
    QCOMPARE(input.value("txt"), FileType::FixedWidth);
    QCOMPARE(input.value("log"), FileType::PlainText);
    QCOMPARE(input.value("opml"), FileType::Xml);
    const FileTypeMap output = defaultOutputExtensionMap();
    QCOMPARE(output.size(), 12);
    // The direction decides: txt is read as fixed width but written as plain text.
    QCOMPARE(output.value("txt"), FileType::PlainText);
    QCOMPARE(output.value("tsv"), FileType::DelimitedText);
    QVERIFY(!output.contains("geojson"));
}

void TstFileType::predicates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("markup");
    QTest::addColumn<bool>("header");
    QTest::newRow("delimited") << 0 << false << false << true;
    QTest::newRow("xls") << 2 << true << false << true;
    QTest::newRow("json") << 4 << false << false << false;
    QTest::newRow("xml") << 5 << false << true << false;
    QTest::newRow("vcard") << 6 << false << false << false;
    QTest::newRow("yaml") << 7 << false << true << false;
    QTest::newRow("markdown") << 9 << false << true << true;
    QTest::newRow("plain") << 10 << false << false << true;
    // 11 counts as markup and as having a header option, so neither predicate alone tells it from
    // a real type.
    QTest::newRow("no type") << 11 << false << true << true;
}

void TstFileType::predicates()
{
    QFETCH(int, type);
    QFETCH(bool, excel);
    QFETCH(bool, markup);
    QFETCH(bool, header);
    QCOMPARE(isExcelFileType(fileTypeFromInt(type)), excel);
    QCOMPARE(isMarkupFileType(fileTypeFromInt(type)), markup);
    QCOMPARE(fileTypeHasHeaderOption(fileTypeFromInt(type)), header);
}

void TstFileType::suffixDefaults_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<int>("quoting");
    // Upper case in the suffix and, in the next row, a blank after it must not hide a match.
    QTest::newRow("TXT") << "/data/in.TXT" << 4 << 2;
    QTest::newRow("tsv with space") << "/data/in.tsv " << 4 << 2;
    QTest::newRow("csv") << "/data/in.csv" << 1 << 0;
    QTest::newRow("no suffix") << "/data/in" << 1 << 0;
}

void TstFileType::suffixDefaults()
{
    QFETCH(QString, path);
    QFETCH(int, delimiter);
    QFETCH(int, quoting);
    QCOMPARE(int(defaultDelimiterForFile(path)), delimiter);
    QCOMPARE(defaultQuotingForFile(path), quoting);
}

// The class is defined in a .cpp, so its moc output has to be included after the definition, or
// the meta-object does not link.
MIROVANE_TEST_GUILESS_MAIN(TstFileType)
#include "tst_filetype.moc"
