/*
 * Pins the helpers around the option enums: the order of the value lists, display names,
 * conversions from stored numbers, delimiter and line-ending characters, chart predicates and page
 * sizes. The big tables call the helpers while rows are built, and the test functions then compare
 * two finished values. Enum values travel as int, so one column can serve many enum types and can
 * also carry numbers that no enumerator has. Much of what is checked is the answer to such
 * numbers, which differs from helper to helper. The page size test changes the default locale of
 * the process and puts it back.
 */
#include <QPageSize>
#include <QtTest>

#include "settings/ChartOptions.h"
#include "settings/IoOptions.h"
#include "settings/Options.h"
#include "settings/UiOptions.h"
#include "testmain.h"

namespace {

// Flattens a list of some enum to ints, keeping order and duplicates, so that results of different
// enum types fit in one QList<int> column.
template <typename Enum>
QList<int> ints(const QList<Enum> &values)
{
    QList<int> result;
    for (Enum value : values)
        result.append(static_cast<int>(value));
    return result;
}

// Calls a name function with a raw number. Enum is deduced from the function pointer, so rows can
// pass dedupeModeName and the like without naming the type. Functions with a second parameter,
// such as mediumName or lineEndingName, do not fit the pointer type and are called directly in the
// rows. The cast makes no range check, which is how numbers past the last enumerator get to the
// function under test.
template <typename Enum>
QString nameOf(QString (*name)(Enum), int value)
{
    return name(static_cast<Enum>(value));
}

} // namespace

class TstOptions : public QObject
{
    Q_OBJECT

private slots:
    void valueLists_data();
    void valueLists();
    void displayNames_data();
    void displayNames();
    void conversions_data();
    void conversions();
    void aggregateOrderRoundTrip();
    void characterClassesHoldEachClassOnce();
    void delimiterCharacters_data();
    void delimiterCharacters();
    void lineEndingTexts_data();
    void lineEndingTexts();
    void chartHelpers();
    void qtPageSizes_data();
    void qtPageSizes();
    void defaultPageSizeFollowsDefaultLocale_data();
    void defaultPageSizeFollowsDefaultLocale();
};

void TstOptions::valueLists_data()
{
    // Both columns hold finished values: the lists are fetched while the table is built, so a
    // crash in one of the helpers shows up in the data function and not under a row name.
    QTest::addColumn<QList<int>>("actual");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("dedupeModes") << ints(dedupeModes()) << QList<int>{0, 1, 2};
    QTest::newRow("fillDirections") << ints(fillDirections()) << QList<int>{0, 1, 2, 3};
    QTest::newRow("rankTypes") << ints(rankTypes()) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("matchTypes") << ints(matchTypes()) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The list order differs from the numbers: 9 comes right after 1, 10 right after 2, and 11
    // after 13. aggregateOrderRoundTrip depends on the same order, for instance 9 at position 2
    // and 11 at position 13.
    QTest::newRow("aggregateFunctions")
        << ints(aggregateFunctions()) << QList<int>{0, 1, 9, 2, 10, 3, 4, 5, 6, 7, 8, 12, 13, 11, 14, 15, 16};
    // 25 is slotted in at index 4, and the rest runs from 0 to 24 in order, which makes 26
    // entries.
    QTest::newRow("characterClasses")
        << ints(characterClasses())
        << QList<int>{0, 1, 2, 3, 25, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // Skipping the first 25 entries leaves the tail: 24, the last regular entry, and 26, which the
    // flag appends.
    QTest::newRow("characterClasses withAll") << ints(characterClasses(true)).mid(25) << QList<int>{24, 26};
    // Without flags six delimiters remain, with 4 placed after 6. Comparing the next two rows
    // shows that the first flag controls 0 at the front; the second and third together bring in 3,
    // 7 and 8.
    QTest::newRow("delimiters none") << ints(delimiters(false, false, false)) << QList<int>{1, 2, 5, 6, 4, 9};
    QTest::newRow("delimiters all") << ints(delimiters(true, true, true)) << QList<int>{0, 1, 2, 3, 5, 6, 4, 9, 7, 8};
    QTest::newRow("delimiters outputs") << ints(delimiters(false, true, true)) << QList<int>{1, 2, 3, 5, 6, 4, 9, 7, 8};
    QTest::newRow("lineEndings") << ints(lineEndings()) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("writeModes") << ints(writeModes()) << QList<int>{0, 1, 2, 3};
    QTest::newRow("outputFilesModes") << ints(outputFilesModes()) << QList<int>{0, 1};
    QTest::newRow("metaInfoPlacements") << ints(metaInfoPlacements()) << QList<int>{0, 1, 2, 3};
    QTest::newRow("excelCellFormats") << ints(excelCellFormats()) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("jsonValueTypes") << ints(jsonValueTypes()) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("chartTypes without none") << ints(chartTypes(false)) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("chartTypes with none") << ints(chartTypes(true)) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The layouts depend on the chart type: two for scatter and donut, three for horizontal bars
    // and for no chart at all. An unknown number, 9 below, is treated like the short case and not
    // like None.
    QTest::newRow("chartLayouts scatter") << ints(chartLayouts(ChartType::Scatter)) << QList<int>{0, 1};
    QTest::newRow("chartLayouts none") << ints(chartLayouts(ChartType::None)) << QList<int>{0, 1, 2};
    QTest::newRow("chartLayouts bar") << ints(chartLayouts(ChartType::HorizontalBar)) << QList<int>{0, 1, 2};
    QTest::newRow("chartLayouts donut") << ints(chartLayouts(ChartType::Donut)) << QList<int>{0, 1};
    QTest::newRow("chartLayouts unknown") << ints(chartLayouts(enumFromInt<ChartType>(9))) << QList<int>{0, 1};
    // 3, the base 2 logarithm, is listed before 2, so a position in this list is not the number of
    // the scale.
    QTest::newRow("axisScales") << ints(axisScales()) << QList<int>{0, 1, 3, 2};
    QTest::newRow("chartLegendPositions") << ints(chartLegendPositions()) << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("chartThemes") << ints(chartThemes()) << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("pageSizes") << ints(pageSizes()) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Eleven schemes, 0 to 10, in an order of their own: the default for light themes, 1, comes
    // first and 0 last. Code that turns a list position into a scheme has to go through the list.
    QTest::newRow("colorSchemes") << ints(colorSchemes()) << QList<int>{1, 2, 3, 7, 5, 4, 6, 8, 10, 9, 0};
    // 4 stands in third place, so here too position and number part after the second entry.
    QTest::newRow("autoRunOnOpenChoices") << ints(autoRunOnOpenChoices()) << QList<int>{0, 1, 4, 2, 3};
    QTest::newRow("settingsStorages") << ints(settingsStorages()) << QList<int>{0, 1};
    QTest::newRow("noteArrowTypes") << ints(noteArrowTypes()) << QList<int>{0, 1, 2, 3, 4};
}

void TstOptions::valueLists()
{
    QFETCH(QList<int>, actual);
    QFETCH(QList<int>, expected);
    QCOMPARE(actual, expected);
}

void TstOptions::displayNames_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dedupe 2") << nameOf(dedupeModeName, 2) << "Add duplicate information";
    // Numbers past the end are answered in two ways. Some helpers return an empty text, as here;
    // others return the name of a default, as fillDirectionName does with "Down" for 9. A caller
    // therefore cannot use an empty name as a general test for a bad number.
    QTest::newRow("dedupe 3 empty") << nameOf(dedupeModeName, 3) << "";
    QTest::newRow("fill 3") << nameOf(fillDirectionName, 3) << "Left";
    QTest::newRow("fill 9 falls back") << nameOf(fillDirectionName, 9) << "Down";
    QTest::newRow("invalid number 1") << nameOf(invalidNumberActionName, 1) << "Change to 0";
    QTest::newRow("invalid number 3") << nameOf(invalidNumberActionName, 3) << "Change to NaN";
    QTest::newRow("invalid number 7") << nameOf(invalidNumberActionName, 7) << "Leave";
    QTest::newRow("invalid number replacement 2") << nameOf(invalidNumberReplacement, 2) << "";
    QTest::newRow("invalid date 2") << nameOf(invalidDateActionName, 2) << "Change to user defined";
    QTest::newRow("rank 3") << nameOf(rankTypeName, 3) << "Dense";
    QTest::newRow("rank description 2 has no full stop") << nameOf(rankTypeDescription, 2)
                                                         << "Maximum rank of each group";
    QTest::newRow("rank description 9") << nameOf(rankTypeDescription, 9) << "Minimum rank of each group.";
    QTest::newRow("match 10") << nameOf(matchTypeName, 10) << "Non-ASCII";
    // The name falls back to that of plain text matching. This agrees with matchTypeFromInt, which
    // turns 11 into 0, and with matchTypeNeedsText, which answers yes for 11.
    QTest::newRow("match 11") << nameOf(matchTypeName, 11) << "Text";
    QTest::newRow("aggregate 9") << nameOf(aggregateFunctionName, 9) << "Keep first non-empty";
    // The name falls back to "Keep unique", whereas aggregateFunctionIndex reports the same number
    // 17 as not found with -1.
    QTest::newRow("aggregate 17") << nameOf(aggregateFunctionName, 17) << "Keep unique";
    QTest::newRow("character class 11") << nameOf(characterClassName, 11) << "Back Slash";
    QTest::newRow("character class 25") << nameOf(characterClassName, 25) << "Punctuation";
    // 26 is the entry that characterClasses(true) appends. It has no name here, so the list that
    // includes it would not pass the name check in characterClassesHoldEachClassOnce.
    QTest::newRow("character class 26") << nameOf(characterClassName, 26) << "";
    QTest::newRow("node status 2") << nameOf(nodeStatusName, 2) << "Up to date";
    QTest::newRow("node status 4") << nameOf(nodeStatusName, 4) << "";
    // The second argument asks for a capital first letter, for use at the start of a label.
    QTest::newRow("medium clipboard") << mediumName(Medium::Clipboard, false) << "clipboard";
    QTest::newRow("medium 3 capitalised") << mediumName(enumFromInt<Medium>(3), true) << "File";
    // The escaped backslash means the name shows the two characters \t, not a real tab.
    QTest::newRow("delimiter tab") << nameOf(delimiterName, 4) << "Tab (\\t)";
    QTest::newRow("delimiter 9") << nameOf(delimiterName, 9) << "Unit separator (0x1F)";
    QTest::newRow("delimiter 12") << nameOf(delimiterName, 12) << "Comma (,)";
    QTest::newRow("input quoting 3") << nameOf(inputQuotingName, 3) << "";
    QTest::newRow("output quoting 0") << nameOf(outputQuotingName, 0) << "As needed";
    QTest::newRow("line ending 0") << lineEndingName(LineEnding::Automatic, false) << "Automatic";
    // With the flag set, Automatic is named after what it stands for. That has to agree with
    // lineEndingText, which gives CRLF for 0.
    QTest::newRow("line ending 0 resolved") << lineEndingName(LineEnding::Automatic, true) << "Windows (CRLF)";
    QTest::newRow("line ending 2 resolved") << lineEndingName(LineEnding::Unix, true) << "Mac\\Unix (LF)";
    QTest::newRow("line ending 5") << lineEndingName(enumFromInt<LineEnding>(5), false) << "";
    QTest::newRow("write mode 9") << nameOf(writeModeName, 9) << "Overwrite";
    QTest::newRow("output files 5") << nameOf(outputFilesModeName, 5) << "Single file";
    QTest::newRow("long or wide 0") << nameOf(longOrWideName, 0) << "Wide (more columns)";
    QTest::newRow("meta placement 3") << nameOf(metaInfoPlacementName, 3) << "Every row";
    QTest::newRow("fixed width 1") << nameOf(fixedWidthColumnsModeName, 1) << "Automatic";
    QTest::newRow("excel cell format 8") << nameOf(excelCellFormatName, 8) << "Hyperlink";
    QTest::newRow("excel formats 2") << nameOf(excelFormatsModeName, 2) << "Manual";
    QTest::newRow("json value 4") << nameOf(jsonValueTypeName, 4) << "Raw data";
    QTest::newRow("json types 1") << nameOf(jsonTypesModeName, 1) << "String";
    QTest::newRow("chart type 0") << nameOf(chartTypeName, 0) << "<None selected>";
    QTest::newRow("chart type 9") << nameOf(chartTypeName, 9) << "<None selected>";
    QTest::newRow("chart type 3") << nameOf(chartTypeName, 3) << "Smooth Line";
    QTest::newRow("axis scale 3") << nameOf(axisScaleName, 3) << "Log 2";
    QTest::newRow("auto custom 5") << nameOf(autoCustomName, 5) << "Automatic";
    QTest::newRow("range option 1") << nameOf(chartRangeOptionName, 1) << "Custom";
    QTest::newRow("chart theme 1") << nameOf(chartThemeName, 1) << "Natural Color System";
    QTest::newRow("image type 3") << nameOf(imageTypeName, 3) << "";
    QTest::newRow("image extension 1") << nameOf(imageTypeExtension, 1) << "jpg";
    QTest::newRow("page size 11") << nameOf(pageSizeName, 11) << "A0";
    QTest::newRow("orientation 7") << nameOf(pageOrientationName, 7) << "Portrait";
    // Builds a printf-style format from precision and letter: 2 and f become "%.2f". The case of
    // the letter is kept, as the G row shows.
    QTest::newRow("axis label f 2") << axisLabelFormat(NumberFormatLetter::f, 2) << "%.2f";
    QTest::newRow("axis label G 3") << axisLabelFormat(NumberFormatLetter::G, 3) << "%.3G";
    QTest::newRow("scheme 4") << nameOf(colorSchemeName, 4) << "The Blues";
    QTest::newRow("scheme 12") << nameOf(colorSchemeName, 12) << "Custom";
    QTest::newRow("role 3") << nameOf(colorRoleKey, 3) << "input_box";
    QTest::newRow("role 15") << nameOf(colorRoleKey, 15) << "";
    QTest::newRow("copy format 9") << nameOf(copyDataFormatName, 9) << "Comma Separated Value";
    QTest::newRow("ui theme 2") << nameOf(uiThemeName, 2) << "Dark";
    QTest::newRow("icon size 3") << nameOf(iconSizeName, 3) << "";
    QTest::newRow("optimize 5") << nameOf(optimizeForName, 5) << "Minimum memory use (recommended)";
    // The flag tells whether the text is shown inside the window it speaks of, where "this window"
    // replaces the window's name.
    QTest::newRow("startup 2 in window") << startupActionName(StartupAction::ShowOpenRecent, true)
                                         << "Show this window";
    QTest::newRow("startup 2 elsewhere") << startupActionName(StartupAction::ShowOpenRecent, false)
                                         << "Show 'Open Recent' window";
    QTest::newRow("startup 3") << startupActionName(enumFromInt<StartupAction>(3), false) << "";
    QTest::newRow("auto run 1") << nameOf(autoRunOnOpenName, 1) << "Prompt to disable auto run";
    QTest::newRow("auto run 8") << nameOf(autoRunOnOpenName, 8) << "Prompt to disable auto run";
    QTest::newRow("recent filter 2") << nameOf(openRecentFilterName, 2) << "Modified in last 7days";
    QTest::newRow("storage 1") << nameOf(settingsStorageName, 1) << "portable .ini file";
    QTest::newRow("storage 0") << nameOf(settingsStorageName, 0) << "System settings store";
    QTest::newRow("note arrow 6") << nameOf(noteArrowTypeName, 6) << "None";
}

void TstOptions::displayNames()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TstOptions::conversions_data()
{
    // One int column takes enums, yes or no answers as 1 or 0, and single entries of converted
    // lists.
    QTest::addColumn<int>("actual");
    QTest::addColumn<int>("expected");

    // The FromInt functions are probed just outside their range, with -1 or the first number past
    // the end, and at the last valid number, which must pass unchanged. Here -1 becomes 0 and 3
    // stays 3.
    QTest::newRow("invalid number -1") << int(invalidNumberActionFromInt(-1)) << 0;
    QTest::newRow("invalid number 3") << int(invalidNumberActionFromInt(3)) << 3;
    QTest::newRow("rank 5") << int(rankTypeFromInt(5)) << 0;
    QTest::newRow("rank 4") << int(rankTypeFromInt(4)) << 4;
    QTest::newRow("match 11") << int(matchTypeFromInt(11)) << 0;
    QTest::newRow("match -3") << int(matchTypeFromInt(-3)) << 0;
    QTest::newRow("match needs text 3") << int(matchTypeNeedsText(MatchType::Empty)) << 0;
    QTest::newRow("match needs text 2") << int(matchTypeNeedsText(MatchType::Regex)) << 1;
    QTest::newRow("match needs text 11") << int(matchTypeNeedsText(enumFromInt<MatchType>(11))) << 1;
    // The default is not 0 for every type. Write mode 7, fixed width mode 5, long or wide 2 and
    // colour scheme 11 each become 1, so one shared "else 0" would break these rows.
    QTest::newRow("enable_output 7") << int(writeModeFromInt(7)) << 1;
    QTest::newRow("delimiter -1") << int(delimiterFromInt(-1)) << 0;
    QTest::newRow("delimiter 9") << int(delimiterFromInt(9)) << 9;
    QTest::newRow("auto_fixed_widths 5") << int(fixedWidthColumnsModeFromInt(5)) << 1;
    // enumFromInt keeps a number that has no enumerator. Other tests rely on this to hand 9, 11 or
    // 17 to the helpers and see their own fallback.
    QTest::newRow("single_or_multi 5 unchanged") << int(enumFromInt<OutputFilesMode>(5)) << 5;
    QTest::newRow("json arrays 2") << int(longOrWideFromInt(2)) << 1;
    QTest::newRow("medium 4") << int(mediumFromInt(4)) << 0;
    QTest::newRow("line endings 5") << int(lineEndingFromInt(5)) << 0;
    QTest::newRow("meta placement 4") << int(metaInfoPlacementFromInt(4)) << 0;
    QTest::newRow("excel cell 9") << int(excelCellFormatFromInt(9)) << 0;
    QTest::newRow("json value 5") << int(jsonValueTypeFromInt(5)) << 0;
    QTest::newRow("color scheme 11") << int(colorSchemeFromInt(11)) << 1;
    QTest::newRow("color scheme -1") << int(colorSchemeFromInt(-1)) << 1;
    // 0 and 10 are the ends of the valid range and must survive. A check that treats 0 as "not
    // set" would turn it into 1.
    QTest::newRow("color scheme 0") << int(colorSchemeFromInt(0)) << 0;
    QTest::newRow("color scheme 10") << int(colorSchemeFromInt(10)) << 10;
    QTest::newRow("default scheme dark") << int(defaultColorScheme(true)) << 7;
    QTest::newRow("default scheme light") << int(defaultColorScheme(false)) << 1;
    // The extension is matched without regard to case. Unknown and empty extensions both give 9,
    // so callers cannot tell these two apart.
    QTest::newRow("image JPEG") << imageTypeFromExtension(QStringLiteral("JPEG")) << 1;
    QTest::newRow("image Pdf") << imageTypeFromExtension(QStringLiteral("Pdf")) << 2;
    QTest::newRow("image gif") << imageTypeFromExtension(QStringLiteral("gif")) << 9;
    QTest::newRow("image empty") << imageTypeFromExtension(QString()) << 9;
    // The first entry of the result is the number of the first input, Time, which is 7, so the
    // input order is kept and not sorted. value() yields 0 for a missing entry, so a list that
    // came back too short fails the comparison instead of asserting.
    QTest::newRow("excel ints") << excelCellFormatsToInts({ExcelCellFormat::Time, ExcelCellFormat::Date}).value(0) << 7;
    QTest::newRow("json ints") << jsonValueTypesToInts({JsonValueType::Number, JsonValueType::RawData}).value(1) << 4;
}

void TstOptions::conversions()
{
    QFETCH(int, actual);
    QFETCH(int, expected);
    QCOMPARE(actual, expected);
}

void TstOptions::aggregateOrderRoundTrip()
{
    // Positions in the list returned by aggregateFunctions(), not enum numbers: KeepFirstNonEmpty
    // is number 9 but stands at position 2.
    QCOMPARE(aggregateFunctionIndex(AggregateFunction::KeepFirstNonEmpty), 2);
    QCOMPARE(aggregateFunctionIndex(AggregateFunction::CountDistinct), 13);
    // A number that is not in the list gives -1 and must not be passed on as a position.
    QCOMPARE(aggregateFunctionIndex(enumFromInt<AggregateFunction>(17)), -1);
    QCOMPARE(aggregateFunctionAt(4), AggregateFunction::KeepLastNonEmpty);
    // Every position maps back to itself, so a combo index survives a value round trip.
    for (int position = 0; position < 17; ++position)
        QCOMPARE(aggregateFunctionIndex(aggregateFunctionAt(position)), position);
}

void TstOptions::characterClassesHoldEachClassOnce()
{
    const QList<CharacterClass> classes = characterClasses();
    QCOMPARE(classes.size(), 26);
    // Punctuation has the number 25 but the fifth place in the list.
    QCOMPARE(classes.at(4), CharacterClass::Punctuation);
    QSet<int> seen;
    for (CharacterClass c : classes) {
        QVERIFY(!characterClassName(c).isEmpty());
        seen.insert(int(c));
    }
    // 26 entries and 26 distinct numbers together rule out duplicates; the size check alone would
    // miss an entry listed twice in place of another.
    QCOMPARE(seen.size(), 26);
}

void TstOptions::delimiterCharacters_data()
{
    // The custom character counts for delimiter 8 alone. The other rows pass 'x', which would turn
    // up in the result if the argument leaked through.
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<QChar>("custom");
    QTest::addColumn<QChar>("expected");

    QTest::newRow("automatic") << 0 << QChar('x') << QChar(',');
    QTest::newRow("semicolon") << 2 << QChar('x') << QChar(';');
    QTest::newRow("tab") << 4 << QChar('x') << QChar('\t');
    QTest::newRow("space") << 7 << QChar('x') << QChar(' ');
    QTest::newRow("custom") << 8 << QChar('#') << QChar('#');
    QTest::newRow("unit separator") << 9 << QChar('x') << QChar(0x1F);
    // A number outside the enum gives a comma, the same answer as for automatic.
    QTest::newRow("out of range") << 12 << QChar('x') << QChar(',');
}

void TstOptions::delimiterCharacters()
{
    QFETCH(int, delimiter);
    QFETCH(QChar, custom);
    QFETCH(QChar, expected);
    // enumFromInt passes 12 on as it is, so the fallback seen here belongs to delimiterChar and
    // not to delimiterFromInt.
    QCOMPARE(delimiterChar(enumFromInt<Delimiter>(delimiter), custom), expected);
}

void TstOptions::lineEndingTexts_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("expected");

    // The expected text is a fixed literal, so Automatic has to mean CRLF on whatever platform the
    // test runs.
    QTest::newRow("automatic") << 0 << "\r\n";
    QTest::newRow("windows") << 1 << "\r\n";
    QTest::newRow("unix") << 2 << "\n";
    QTest::newRow("old mac") << 3 << "\r";
    QTest::newRow("record separator") << 4 << QString(QChar(0x1E));
    QTest::newRow("other") << 9 << "\r\n";
}

void TstOptions::lineEndingTexts()
{
    QFETCH(int, ending);
    QFETCH(QString, expected);
    QCOMPARE(lineEndingText(enumFromInt<LineEnding>(ending)), expected);
}

void TstOptions::chartHelpers()
{
    // An unknown chart type counts as having axes, while None does not, although chartTypeName
    // gives both the same text.
    QVERIFY(chartTypeHasAxes(enumFromInt<ChartType>(9)));
    QVERIFY(!chartTypeHasAxes(ChartType::Pie));
    QVERIFY(!chartTypeHasAxes(ChartType::None));
    QVERIFY(isLineChart(ChartType::SmoothLine));
    QVERIFY(!isLineChart(ChartType::Area));
    QVERIFY(isAreaChart(ChartType::Area));
}

void TstOptions::qtPageSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected");

    QTest::newRow("A4") << 4 << int(QPageSize::A4);
    // Ledger and Tabloid are the same sheet turned by 90 degrees. Comparing ids keeps them apart
    // where comparing areas would not.
    QTest::newRow("Ledger") << 7 << int(QPageSize::Ledger);
    QTest::newRow("Tabloid") << 10 << int(QPageSize::Tabloid);
    // The fallback differs between helpers: 11 becomes A4 here, while pageSizeName gives "A0" for
    // it.
    QTest::newRow("out of range is A4") << 11 << int(QPageSize::A4);
}

void TstOptions::qtPageSizes()
{
    QFETCH(int, size);
    QFETCH(int, expected);
    QCOMPARE(int(toQPageSize(enumFromInt<PageSize>(size)).id()), expected);
}

void TstOptions::defaultPageSizeFollowsDefaultLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("expected");
    // The default depends on the country of the locale: 9 for the United States and 4, which is
    // A4, for Great Britain.
    QTest::newRow("en_US") << "en_US" << 9;
    QTest::newRow("en_GB") << "en_GB" << 4;
}

void TstOptions::defaultPageSizeFollowsDefaultLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, expected);
    // A default-constructed QLocale is a copy of the current default, so it has to be taken before
    // setDefault replaces it.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const int actual = int(defaultPageSize());
    // The old locale is restored before the comparison, because a failing QCOMPARE returns at once
    // and would leave the changed default to the tests that follow.
    QLocale::setDefault(previous);
    QCOMPARE(actual, expected);
}

MIROVANE_TEST_GUILESS_MAIN(TstOptions)
#include "tst_options.moc"
