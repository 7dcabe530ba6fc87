/*
 * Checks how numbers are read with a given or guessed decimal separator and written again in a
 * chosen format and locale. formatNumber() pins the static writing function to literal texts.
 * Later tests use that function to work out what whole columns should hold, so an error there
 * would show up in both places. The other tests set options on a transform, run it and compare
 * cells, counts, warnings and info lines, with one thread and with several. The default locale set
 * in initTestCase() and the locale in Settings are shared by the whole process.
 */
#include "data/Conversion.h"
#include "settings/Settings.h"
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"
#include "transforms/format/TransformNumberFormat.h"

// Num Format: numbers read with a guessed, fixed or locale decimal separator and written again.
class TstFormatNumFormat : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts rely on this default: where a test sets no "Output_Locale", numbers are
    // written with a decimal point and counts with commas.
    void initTestCase()
    {
        useScratchSettings(m_folder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The letter picks the notation: f for fixed, e and E for exponents, g for general and s for
    // the shortest text that gives the value back.
    void formatNumber_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QString>("expected");

        // The shortest form takes no notice of the precision of 3: 1230000 gets no decimals and
        // 0.1 is not padded to 0.100.
        QTest::newRow("shortest") << "en_US" << 1230000.0 << "s" << 3 << false << "1230000";
        QTest::newRow("shortest grouped") << "en_US" << 1230000.0 << "s" << 3 << true << "1,230,000";
        QTest::newRow("shortest fraction") << "en_US" << 0.1 << "s" << 3 << false << "0.1";
        QTest::newRow("fixed") << "en_US" << 1230000.0 << "f" << 3 << false << "1230000.000";
        // For e and E the precision counts digits after the point, giving 1.230e+06; for g it
        // counts significant digits, giving 1.23e+06.
        QTest::newRow("exponent") << "en_US" << 1230000.0 << "e" << 3 << false << "1.230e+06";
        QTest::newRow("Exponent") << "en_US" << 1230000.0 << "E" << 3 << false << "1.230E+06";
        QTest::newRow("general") << "en_US" << 1230000.0 << "g" << 3 << false << "1.23e+06";
        // -0.0001 rounds to zero at three decimals, and the minus must go with it. The next case
        // keeps its minus because a digit other than zero remains.
        QTest::newRow("negative zero") << "en_US" << -0.0001 << "f" << 3 << false << "0.000";
        QTest::newRow("negative") << "en_US" << -0.5 << "f" << 1 << false << "-0.5";
        // German writes a dot between groups and a comma before the decimals. Turning groups off
        // drops the dot and leaves the comma.
        QTest::newRow("german grouped") << "de_DE" << 1234.5 << "f" << 2 << true << "1.234,50";
        QTest::newRow("german plain") << "de_DE" << 1234.5 << "f" << 2 << false << "1234,50";
    }

    void formatNumber()
    {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, letter);
        QFETCH(int, precision);
        QFETCH(bool, groups);
        QFETCH(QString, expected);
        // The function is static, so no node or transform is needed. The letter travels as a
        // QString in the test data and must not be empty, as its first character is taken.
        QCOMPARE(TransformNumberFormat::formatNumber(QLocale(locale), value, letter.at(0).toLatin1(),
                                                     precision, groups),
                 expected);
    }

    // Each case names the rule for reading; writing always uses the default output locale, so
    // commas in the input come out as points. The expected texts of the f cases also show that the
    // default precision is three decimals.
    void convert_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");

        // The currency sign and the thousands comma are dropped before reading, so $1,234.50 is
        // read as 1234.50.
        QTest::newRow("dot with currency") << "US/UK . (dot)" << "f" << QStringList{"$1,234.50", "2"}
                                           << QStringList{"1234.500", "2.000"} << "2 changed, 0 unchanged";
        // With the comma as decimal separator the blank between groups is dropped and 1 234,5
        // becomes 1234.5.
        QTest::newRow("comma with blanks") << "European , (comma)" << "f" << QStringList{"1 234,5"}
                                           << QStringList{"1234.500"} << "1 changed, 0 unchanged";
        // A cell counts as changed when its text differs. Numbers already in the target form
        // therefore give "No changes".
        QTest::newRow("already formatted") << "US/UK . (dot)" << "f" << QStringList{"1.000", "2.500"}
                                           << QStringList{"1.000", "2.500"} << "No changes";
        QTest::newRow("shortest") << "US/UK . (dot)" << "s" << QStringList{"1230000.0", "0.10"}
                                  << QStringList{"1230000", "0.1"} << "2 changed, 0 unchanged";
        QTest::newRow("negative zero") << "US/UK . (dot)" << "f" << QStringList{"-0.0001"}
                                       << QStringList{"0.000"} << "1 changed, 0 unchanged";
        // The German rules come from the "Input_Locale" option here and from Settings in the next
        // case. 1.234,5 has a group dot and a decimal comma, so reading it the US way would give
        // another number.
        QTest::newRow("selected locale") << "Selected locale" << "f" << QStringList{"1.234,5"}
                                         << QStringList{"1234.500"} << "1 changed, 0 unchanged";
        QTest::newRow("preferences locale") << "Locale in Preferences" << "f" << QStringList{"2,5"}
                                            << QStringList{"2.500"} << "1 changed, 0 unchanged";
    }

    void convert()
    {
        QFETCH(QString, from);
        QFETCH(QString, format);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        // The locale is set in both places in each case, and "Decimal_From" decides whether one of
        // them is used. The expected decimal points also show that the German locale in Settings
        // does not affect the output.
        Settings::current()->setLocale(QLocale(QLocale::German, QLocale::Germany));
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformNumberFormat>(node);
        setValue(*kind, "Decimal_From", from);
        setValue(*kind, "Format", format);
        setValue(*kind, "Input_Locale", QLocale(QLocale::German, QLocale::Germany));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(kind->resultMessage(), message);
        QVERIFY(kind->warnings().isEmpty());
    }

    // Cells of plain whole numbers are written from their values, the rest read by the locale:
    // the edges of that form (the numbers a compact row holds in its slot and the first past
    // them, texts that read as whole numbers but are not written as one, halves at the last
    // decimal, groups of four to nine digits) in a few output locales, read with a dot.
    void wholeNumbers_data()
    {
        // An expected list has 24 entries that match the values in wholeNumbers() by position.
        // Adding a value there means adding an entry to all five lists.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<QStringList>("expected");

        // 536870911 is 2^29 - 1 and -536870912 is -2^29, so the pairs around them cross the edge
        // of the slot on both sides. 2.675 becomes 2.67 because the nearest double lies just below
        // it, while 0.125 is an exact half and goes up to 0.13. 0123, -0, +5 and 1e3 lose their
        // odd spelling.
        QTest::newRow("fixed 2, grouped")
            << "en_US" << "f" << 2 << true
            << QStringList{"0.00", "7.00", "-7.00", "999.00", "1,000.00", "-1,000.00", "12,345.00",
                           "123,456.00", "1,234,567.00", "-1,234,567.00", "536,870,911.00",
                           "536,870,912.00", "-536,870,912.00", "-536,870,913.00", "123.00", "0.00",
                           "5.00", "1,000.00", "2.67", "0.13", "0.00", "1.50", "x", ""};
        QTest::newRow("fixed 2, plain")
            << "en_US" << "f" << 2 << false
            << QStringList{"0.00", "7.00", "-7.00", "999.00", "1000.00", "-1000.00", "12345.00",
                           "123456.00", "1234567.00", "-1234567.00", "536870911.00", "536870912.00",
                           "-536870912.00", "-536870913.00", "123.00", "0.00", "5.00", "1000.00",
                           "2.67", "0.13", "0.00", "1.50", "x", ""};
        // Without decimals the fractions round to whole numbers: 2.675 to 3, 0.125 to 0 and 1.50
        // to 2. -0.001 becomes 0 without a minus.
        QTest::newRow("fixed 0, grouped")
            << "en_US" << "f" << 0 << true
            << QStringList{"0", "7", "-7", "999", "1,000", "-1,000", "12,345", "123,456", "1,234,567",
                           "-1,234,567", "536,870,911", "536,870,912", "-536,870,912", "-536,870,913", "123",
                           "0", "5", "1,000", "3", "0", "0", "2", "x", ""};
        // Nothing is rounded in the shortest form, so -0.001 keeps its sign and its digits, while
        // 1.50 loses the zero at its end.
        QTest::newRow("shortest, plain")
            << "en_US" << "s" << 3 << false
            << QStringList{"0", "7", "-7", "999", "1000", "-1000", "12345", "123456", "1234567", "-1234567",
                           "536870911", "536870912", "-536870912", "-536870913", "123", "0", "5", "1000",
                           "2.675", "0.125", "-0.001", "1.5", "x", ""};
        // The output locale does not affect reading: 2.675 is still read with a dot and then
        // written as 2,67.
        QTest::newRow("german fixed 2, grouped")
            << "de_DE" << "f" << 2 << true
            << QStringList{"0,00", "7,00", "-7,00", "999,00", "1.000,00", "-1.000,00", "12.345,00",
                           "123.456,00", "1.234.567,00", "-1.234.567,00", "536.870.911,00",
                           "536.870.912,00", "-536.870.912,00", "-536.870.913,00", "123,00", "0,00",
                           "5,00", "1.000,00", "2,67", "0,13", "0,00", "1,50", "x", ""};
    }

    void wholeNumbers()
    {
        QFETCH(QString, locale);
        QFETCH(QString, format);
        QFETCH(int, precision);
        QFETCH(bool, groups);
        QFETCH(QStringList, expected);
        // Plain whole numbers come first, then whole numbers in other spellings, then fractions,
        // then two cells that are not numeric.
        const QStringList values = {"0",     "7",     "-7",         "999",       "1000",       "-1000",
                                    "12345", "123456", "1234567",   "-1234567",  "536870911",  "536870912",
                                    "-536870912", "-536870913", "0123", "-0",    "+5",         "1e3",
                                    "2.675", "0.125", "-0.001",     "1.50",      "x",          ""};
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformNumberFormat>(node);
        setValue(*kind, "Decimal_From", QStringLiteral("US/UK . (dot)"));
        setValue(*kind, "Format", format);
        setValue(*kind, "Precision", precision);
        setValue(*kind, "Output_Locale", QLocale(locale));
        setValue(*kind, "Group_Separator", groups);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        // The counts are worked out from the texts. In the shortest case 0123, -0, +5, 1e3 and
        // 1.50 differ from their results, so 5 are changed and 19 unchanged. Each list changes
        // some cells, so the "No changes" message does not arise.
        int changed = 0;
        for (int i = 0; i < values.size(); ++i)
            changed += values.at(i) != expected.at(i) ? 1 : 0;
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 changed, %2 unchanged").arg(changed).arg(values.size() - changed));
        // The two are x and the empty cell, which stay as they are under the default action and
        // count as unchanged.
        QCOMPARE(kind->warnings().first(), QStringLiteral("2 non-numeric values:"));
    }

    // Every count of digits of either sign, in locales that write digits, signs and groups their
    // own ways (some not with ASCII digits, some grouping with spaces or apostrophes, one leaving
    // groups out): each cell as the locale writes its value.
    void wholeNumbersAsTheLocaleWrites_data()
    {
        QTest::addColumn<QString>("locale");
        // A row per locale, named after it, so a failure names the locale it belongs to.
        for (const char *name : {"en_US", "de_DE", "fr_FR", "de_CH", "hi_IN", "ar_EG", "fa_IR", "sv_SE", "C"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void wholeNumbersAsTheLocaleWrites()
    {
        QFETCH(QString, locale);
        // Starts with zero, the two ends of the slot and the first number past each end, then a
        // nine-digit round number and a negative number of four digits.
        QList<qint64> numbers = {0, 536870911, -536870912, 536870912, -536870913, 100000000, -1000};
        qint64 value = 0;
        for (int digits = 1; digits <= 10; ++digits) {
            // Adds one digit per turn, from 9, 98 and 987 up to 9876543210. The last one does not
            // fit in 32 bits, which is why the list holds qint64.
            value = value * 10 + (10 - digits);
            numbers << value << -value << value + 1;
        }
        QStringList values;
        for (const qint64 number : numbers)
            values.append(QString::number(number));
        struct Format
        {
            char letter;
            int precision;
            bool groups;
        };
        // The node and the transform are made anew for each format, so no option or message
        // carries over from the format before.
        for (const Format format : {Format{'f', 2, true}, Format{'f', 2, false}, Format{'f', 0, true}, Format{'s', 3, true}}) {
            TableNode node(makeColumns({values}));
            auto kind = makeKind<TransformNumberFormat>(node);
            setValue(*kind, "Decimal_From", QStringLiteral("US/UK . (dot)"));
            setValue(*kind, "Format", QString(QLatin1Char(format.letter)));
            setValue(*kind, "Precision", format.precision);
            setValue(*kind, "Output_Locale", QLocale(locale));
            setValue(*kind, "Group_Separator", format.groups);
            const Dataset out = runKind(*kind, node);
            QStringList expected;
            // The same numbers go through formatNumber() as doubles. The largest is 9876543211,
            // far below 2^53, so the conversion loses nothing and a difference can only come from
            // the writing.
            for (const qint64 number : numbers)
                expected.append(TransformNumberFormat::formatNumber(QLocale(locale), double(number), format.letter,
                                                                    format.precision, format.groups));
            QCOMPARE(columnTexts(out, 0), expected);
        }
    }

    // Whole numbers repeated over many rows and ranges, some written as they were (a short number
    // in the shortest format) and some not: a number met again is written as it was the first
    // time, counted as changed or not as then, on every core as on one.
    void repeatedWholeNumbers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("groups");
        // With two decimals each number changes its text. In the shortest format those below 1000
        // in size keep theirs and the longer ones gain a group comma, so repeats of both outcomes
        // occur.
        QTest::newRow("fixed 2, grouped") << "f" << true;
        QTest::newRow("shortest, grouped") << "s" << true;
    }

    void repeatedWholeNumbers()
    {
        QFETCH(QString, format);
        QFETCH(bool, groups);
        QStringList values;
        // Rows 0, 11, 22 and so on hold w0, w1 or w2. The others hold one of 53 numbers from -1500
        // to 52 * 97 - 1500 = 3544, so each number comes back many times in distant rows.
        for (int r = 0; r < 3000; ++r)
            values.append(r % 11 == 0 ? QStringLiteral("w%1").arg(r % 3) : QString::number((r % 53) * 97 - 1500));
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformNumberFormat>(node);
        setValue(*kind, "Decimal_From", QStringLiteral("US/UK . (dot)"));
        setValue(*kind, "Format", format);
        setValue(*kind, "Precision", 2);
        setValue(*kind, "Group_Separator", groups);
        Dataset out;
        // The run on one thread also hands its table to out, which is compared with the expected
        // texts below; the second run is then measured against this outcome.
        const RunOutcome single = runOnThreads(*kind, {&node}, 1, 3, &out);
        compareOutcomes(runOnThreads(*kind, node, 0, 16), single);
        QStringList expected;
        int changed = 0;
        for (const QString &value : values) {
            // The words fail toInt() and are expected unchanged, as "Non_Numeric" keeps its
            // default. The numbers are written with the precision and grouping set above.
            bool ok = false;
            const int number = value.toInt(&ok);
            expected.append(ok ? TransformNumberFormat::formatNumber(QLocale(), number, format.at(0).toLatin1(), 2, groups)
                               : value);
            changed += expected.last() != value ? 1 : 0;
        }
        QCOMPARE(columnTexts(out, 0), expected);
        // The counts are formatted as in the message because they can pass 999: in the fixed case
        // the 2727 numbers change and the 273 words do not.
        QCOMPARE(single.result, QStringLiteral("%1 changed, %2 unchanged")
                                    .arg(formatInteger(changed, true), formatInteger(values.size() - changed, true)));
    }

    // The first info line reports the votes and the second the choice. A warning follows when some
    // values voted against the chosen separator.
    void guess_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QStringList>("warnings");

        // 1,5 and 2,25 vote for the comma; 7 has no separator and is counted as checked without
        // voting.
        QTest::newRow("commas") << QStringList{"1,5", "2,25", "7"} << QStringList{"1.500", "2.250", "7.000"}
                                << QStringList{"In column 'A' (1) of 3 values checked 0 have probable Dot "
                                               "decimal separator and 2 have probable Comma decimal separator",
                                               "',' chosen as likely decimal separator"}
                                << QStringList();
        // A whole number with a thousands separator votes for the comma.
        QTest::newRow("thousands") << QStringList{"1,234"} << QStringList{"1.234"}
                                   << QStringList{"In column 'A' (1) of 1 values checked 0 have probable Dot "
                                                  "decimal separator and 1 have probable Comma decimal separator",
                                                  "',' chosen as likely decimal separator"}
                                   << QStringList();
        // In 2,500.5 the dot comes last and gets the vote, so the dot wins by 2 to 1. 3,5 is then
        // read with its comma dropped as a group separator and gives 35, which is what the warning
        // is about.
        QTest::newRow("mostly dots") << QStringList{"1.5", "2,500.5", "3,5"}
                                     << QStringList{"1.500", "2500.500", "35.000"}
                                     << QStringList{"In column 'A' (1) of 3 values checked 2 have probable Dot "
                                                    "decimal separator and 1 have probable Comma decimal separator",
                                                    "'.' chosen as likely decimal separator"}
                                     << QStringList{"In column 'A' (1) some numeric values may not have a . "
                                                    "(Dot) decimal separator"};
        // A tie keeps the working decimal point and warns about nothing.
        QTest::newRow("tie") << QStringList{"1,234.5", "1.234,5"} << QStringList{"1234.500", "1.234"}
                             << QStringList{"In column 'A' (1) of 2 values checked 1 have probable Dot "
                                            "decimal separator and 1 have probable Comma decimal separator",
                                            "'.' chosen as likely decimal separator"}
                             << QStringList();
        // Without rows there are no votes and no separator is named, so the second info line is
        // absent.
        QTest::newRow("no rows") << QStringList() << QStringList()
                                 << QStringList{"In column 'A' (1) of 0 values checked 0 have probable Dot "
                                                "decimal separator and 0 have probable Comma decimal separator"}
                                 << QStringList();
    }

    // "Decimal_From" is not set, so the default applies, which the info lines show to be the
    // guess.
    void guess()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, info);
        QFETCH(QStringList, warnings);
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformNumberFormat>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(kind->infoMessages(), info);
        QCOMPARE(kind->warnings(), warnings);
    }

    void nonNumeric_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        // These have to be the same texts in the same order as the column built in nonNumeric(),
        // since the "leave" case takes its expected cells from here.
        const QStringList values = {"", "x", "nan", "INF", "-inf", "1.5e", "2"};
        QTest::newRow("leave") << "Leave" << QStringList(values.mid(0, 6) << "2.000")
                               << "1 changed, 6 unchanged";
        // The replacement is written as a plain 0 and does not pass through the number format,
        // which would have made it 0.000.
        QTest::newRow("zero") << "Change to 0" << QStringList{"0", "0", "0", "0", "0", "0", "2.000"}
                              << "7 changed, 0 unchanged";
        // The empty cell is already empty: it counts as unchanged.
        QTest::newRow("empty") << "Change to empty" << QStringList{"", "", "", "", "", "", "2.000"}
                               << "6 changed, 1 unchanged";
    }

    void nonNumeric()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        // nan and the infinities count as non-numeric although they are names of floating-point
        // values, and so does 1.5e, whose exponent has no digits.
        TableNode node(makeColumns({{"", "x", "nan", "INF", "-inf", "1.5e", "2"}}));
        auto kind = makeKind<TransformNumberFormat>(node);
        setValue(*kind, "Decimal_From", QStringLiteral("US/UK . (dot)"));
        setValue(*kind, "Non_Numeric", action);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(kind->resultMessage(), message);
        // The warning is the same for all three actions and shows the texts from before the
        // replacement. Six values give five examples and one other.
        QCOMPARE(kind->warnings(), (QStringList{"6 non-numeric values:", "'' at column 'A' row 1",
                                                "'x' at column 'A' row 2", "'nan' at column 'A' row 3",
                                                "'INF' at column 'A' row 4", "'-inf' at column 'A' row 5",
                                                "+ 1 other"}));
    }

    // Ranges of rows run on the cores: the table, the first non-numeric values in row order, the
    // counts and the progress must be those of one thread.
    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("action");

        // Each case pairs another way of reading with another action, so kept, replaced and
        // emptied cells are all compared.
        QTest::newRow("guessed, left") << "Automatic" << "f" << "Leave";
        QTest::newRow("comma, shortest, zero") << "European , (comma)" << "s" << "Change to 0";
        QTest::newRow("dot, emptied") << "US/UK . (dot)" << "f" << "Change to empty";
    }

    void parallelMatchesOneThread()
    {
        QFETCH(QString, from);
        QFETCH(QString, format);
        QFETCH(QString, action);
        // 2,000 rows: repeated and already formatted numbers, words and empty cells spread over
        // every range of both columns.
        QStringList a;
        QStringList b;
        for (int r = 0; r < 2000; ++r) {
            // Rows 0, 13, 26 and so on hold words. The others run from -25.000 to 95.000 with
            // three decimals, which is already the fixed form, so they stay as they are when read
            // with a dot.
            a.append(r % 13 == 0 ? QStringLiteral("n%1").arg(r) : QString::number((r % 97 - 20) * 1.25, 'f', 3));
            // Rows 0, 17, 34 and so on are empty; row 12, for example, holds 12,2. Guessing has to
            // pick the comma for this column and the dot for the first one.
            b.append(r % 17 == 0 ? QString() : QStringLiteral("%1,%2").arg(r).arg(r % 10));
        }
        TableNode node(makeColumns({a, b}));
        auto kind = makeKind<TransformNumberFormat>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "Decimal_From", from);
        setValue(*kind, "Format", format);
        setValue(*kind, "Non_Numeric", action);
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // Seven lines are the heading, five examples and the line that sums up the others, so the
        // limited list is filled in all three cases.
        QCOMPARE(single.warnings.size(), 7);
        // One progress report per 1,000 rows gives two for the 2,000 rows, although two columns
        // are selected.
        QCOMPARE(single.progress.size(), 2);
        compareOutcomes(parallel, single);
    }

    void examplesShowCleanedText()
    {
        // With a fixed separator the example is the cleaned text, column by column.
        TableNode node(makeColumns({{"a 1,2"}, {"b.c"}}));
        auto kind = makeKind<TransformNumberFormat>(node);
        // The selection names the second column first, but the examples below start with column A:
        // they follow the order of the table.
        selectColumns(*kind, node, {1, 0});
        setValue(*kind, "Decimal_From", QStringLiteral("US/UK . (dot)"));
        runKind(*kind, node);
        QCOMPARE(kind->warnings(), (QStringList{"2 non-numeric values:", "'a12' at column 'A' row 1",
                                                "'b.c' at column 'B' row 1"}));
        // The cleaning serves the reading and the examples. The cells keep their own text, so
        // nothing counts as changed.
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void hugePrecisionIsCapped()
    {
        TableNode node(makeColumns({{"1", "x"}}));
        auto kind = makeKind<TransformNumberFormat>(node);
        setValue(*kind, "Decimal_From", QStringLiteral("US/UK . (dot)"));
        setValue(*kind, "Precision", 999999999);
        const Dataset out = runKind(*kind, node);
        // The cell is "1", the decimal point and maxPrecision zeros. With the limit of 1,100 named
        // in the warning that makes 1,102 characters.
        QCOMPARE(cellCopy(out, 0, 0).size(), 2 + TransformNumberFormat::maxPrecision);
        // The x adds a non-numeric warning of its own, so first() also checks that the one about
        // the precision comes before it.
        QCOMPARE(kind->warnings().first(), QStringLiteral("'Precision to' 999,999,999 is too large, so 1,100 was used"));
    }

    void enabledStatesAndSharedStorage()
    {
        TableNode node(makeColumns({{"1.000", "2"}}));
        auto kind = makeKind<TransformNumberFormat>(node);
        // An option missing from the list counts as enabled. The transform is captured by
        // reference and asked anew at each call, so the answers follow the options as they change.
        auto enabled = [&kind](const QString &key) {
            for (const EnabledOption &state : kind->parameterEnabledStates())
                if (state.key == key)
                    return state.enabled != 0;
            return true;
        };
        // With the default options no input locale is needed and the precision is in use.
        QVERIFY(!enabled(QStringLiteral("Input_Locale")));
        QVERIFY(enabled(QStringLiteral("Precision")));
        // "Selected locale" brings the input locale into play, and the shortest format puts the
        // precision out of use.
        setValue(*kind, "Decimal_From", QStringLiteral("Selected locale"));
        setValue(*kind, "Format", QStringLiteral("s"));
        QVERIFY(enabled(QStringLiteral("Input_Locale")));
        QVERIFY(!enabled(QStringLiteral("Precision")));

        // Back to fixed format and guessing: 1.000 is already in the target form and 2 becomes
        // 2.000, which gives one changed and one unchanged.
        setValue(*kind, "Format", QStringLiteral("f"));
        setValue(*kind, "Decimal_From", QStringLiteral("Automatic"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 changed, 1 unchanged"));
        // Equal text is not enough here: an unchanged cell must share its storage with the input
        // cell, so it has to be passed on and not written again.
        QVERIFY(cellStorage(out, 0, 0) == cellStorage(node.dataset(), 0, 0));
    }

private:
    // Declared in the class and not in initTestCase(), where it would be destroyed, and its folder
    // removed, before the first test ran.
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatNumFormat)
#include "tst_formatnumformat.moc"
