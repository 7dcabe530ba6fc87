/*
 * Checks how dates and times are read in one format and written in another, including values that
 * are not dates, the formats proposed from the data and agreement between runs on different thread
 * settings. Each test puts text columns in a TableNode, and makeKind creates the parameters, which
 * already fills in proposed formats. Tests of the conversion then overwrite the options they
 * depend on, run the kind and compare cells, counts and warnings. The proposals depend on the date
 * formats stored by the scratch settings, so these must be set before any kind is made.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/format/TransformDateFormat.h"
#include "transforms/row/ThreadComparison.h"

// DateTime Format: dates read in one format and locale and written in another.
class TstFormatDateTime : public QObject
{
    Q_OBJECT

private slots:
    // The fixed default locale keeps month names, AM/PM texts and number grouping from varying
    // with the machine. The scratch settings also supply the two date formats, yyyy-MM-dd and
    // d/M/yyyy, that proposedFormats relies on.
    void initTestCase()
    {
        useScratchSettings(m_folder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void convert_data()
    {
        QTest::addColumn<QString>("inLocale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("outLocale");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");

        // The empty cell stays empty and counts as unchanged, hence 2 and 1 for three cells.
        QTest::newRow("iso to day first") << "" << "yyyy-MM-dd" << "" << "d/M/yyyy"
                                          << QStringList{"2024-02-29", "", "2024-12-01"}
                                          << QStringList{"29/2/2024", "", "1/12/2024"}
                                          << "2 changed, 1 unchanged";
        // The month name is written in the output locale; the input locale has no part in it.
        QTest::newRow("month names follow locale to") << "en_US" << "yyyy-MM-dd" << "fr_FR" << "d MMMM yyyy"
                                                      << QStringList{"2024-02-03"}
                                                      << QStringList{QString::fromUtf8("3 février 2024")}
                                                      << "1 changed, 0 unchanged";
        // The weekday is not in the input but worked out from the date: 3 February 2024 was a
        // Saturday.
        QTest::newRow("day names") << "" << "yyyy-MM-dd" << "de_DE" << "dddd"
                                   << QStringList{"2024-02-03"} << QStringList{"Samstag"}
                                   << "1 changed, 0 unchanged";
        // The reverse case: a French month name can be read only with the input locale.
        QTest::newRow("month names read in locale from") << "fr_FR" << "d MMMM yyyy" << "en_US" << "yyyy-MM-dd"
                                                        << QStringList{QString::fromUtf8("3 février 2024")}
                                                        << QStringList{"2024-02-03"}
                                                        << "1 changed, 0 unchanged";
        // A value with a time and no date part is converted as well.
        QTest::newRow("times") << "" << "H:mm" << "" << "h:mm AP" << QStringList{"13:05"}
                               << QStringList{"1:05 PM"} << "1 changed, 0 unchanged";
        // The values are read and written back as the same text, so they count as unchanged and
        // the message is the short one.
        QTest::newRow("already in format") << "" << "yyyy-MM-dd" << "" << "yyyy-MM-dd"
                                           << QStringList{"2024-02-03", "2024-02-03"}
                                           << QStringList{"2024-02-03", "2024-02-03"} << "No changes";
    }

    void convert()
    {
        QFETCH(QString, inLocale);
        QFETCH(QString, input);
        QFETCH(QString, outLocale);
        QFETCH(QString, output);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        // A single column is selected from the start, so the test sets just the four format
        // options.
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformDateFormat>(node);
        setValue(*kind, "Input_Locale", inLocale);
        // Set after makeKind, because creating the parameters proposes formats of its own, which
        // these values replace.
        setValue(*kind, "Input", input);
        setValue(*kind, "Output_Locale", outLocale);
        setValue(*kind, "Output", output);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(kind->resultMessage(), message);
        // An empty cell is not reported as a non-date: the first data row holds one and must still
        // give no warning.
        QVERIFY(kind->warnings().isEmpty());
    }

    void nonDates_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("replacement"); // what each non-date becomes
        QTest::addColumn<QString>("message");
        // Seven cells are run, of which six are not dates. Left alone they count as unchanged, and
        // only the last cell, a real date, is converted.
        QTest::newRow("leave") << "Leave" << "" << "" << "1 changed, 6 unchanged";
        // Replaced values count as changed.
        QTest::newRow("empty") << "Change to empty" << "" << "" << "7 changed, 0 unchanged";
        QTest::newRow("user") << "Change to user defined" << "?" << "?" << "7 changed, 0 unchanged";
    }

    void nonDates()
    {
        QFETCH(QString, action);
        QFETCH(QString, user);
        QFETCH(QString, replacement);
        QFETCH(QString, message);
        // Six non-dates of different sorts come first: days that do not exist, words and an
        // incomplete date, with one text repeated in rows 1 and 3. The single valid date is last.
        const QStringList values = {"29/02/2023", "x", "29/02/2023", "31/04/2024", "1/1", "abc",
                                    "1/02/2024"};
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformDateFormat>(node);
        setValue(*kind, "Input", QStringLiteral("d/MM/yyyy"));
        setValue(*kind, "Output", QStringLiteral("yyyy-MM-dd"));
        setValue(*kind, "Non_Date", action);
        setValue(*kind, "User_Defined", user);
        const Dataset out = runKind(*kind, node);
        QStringList expected;
        // The bound of 6 covers the non-dates; the converted date is appended after the loop.
        for (int i = 0; i < 6; ++i)
            expected.append(action == QLatin1String("Leave") ? values.at(i) : replacement);
        expected.append(QStringLiteral("2024-02-01"));
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(kind->resultMessage(), message);
        // The warnings are the same for all three actions: a heading with the total, the first
        // five cells, then a line for the rest, 6 - 5 = 1. Cells are counted, not distinct texts,
        // so the repeated date is listed twice.
        QCOMPARE(kind->warnings(),
                 (QStringList{"6 values are not converted. Unconverted values either do not match "
                              "'Format from'='d/MM/yyyy' or are non-existent dates for your locale (e.g. "
                              "29th February 2023):",
                              "'29/02/2023' at column 'A' row 1", "'x' at column 'A' row 2",
                              "'29/02/2023' at column 'A' row 3", "'31/04/2024' at column 'A' row 4",
                              "'1/1' at column 'A' row 5", "+ 1 other"}));
    }

    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("leave") << "Leave";
        QTest::newRow("empty") << "Change to empty";
        QTest::newRow("user") << "Change to user defined";
    }

    // Runs the same kind with the same options under two thread settings and expects equal
    // outcomes, so neither the cells, the counts nor the order of the warnings may depend on how
    // the rows are divided.
    void parallelMatchesOneThread()
    {
        QFETCH(QString, action);
        // 2,500 rows over many ranges: repeated dates, dates that do not exist, words, empty
        // cells and dates already in the new form.
        QStringList a;
        QStringList b;
        for (int r = 0; r < 2500; ++r) {
            // Every ninth row holds a day that does not exist. The others stay at day 28 or below,
            // so they are valid in any month, and the month is padded to two digits to match MM:
            // row 1 gives 2/02/2011.
            a.append(r % 9 == 0 ? QStringLiteral("29/02/2023")
                                : QStringLiteral("%1/%2/20%3").arg(r % 28 + 1).arg(r % 12 + 1, 2, 10, QLatin1Char('0')).arg(r % 30 + 10));
            // The test for 5 comes first, so row 35 is empty although it also divides by 7; row 7
            // gives "w7".
            b.append(r % 5 == 0 ? QString() : r % 7 == 0 ? QStringLiteral("w%1").arg(r) : QStringLiteral("2024-01-02"));
        }
        TableNode node(makeColumns({a, b}));
        auto kind = makeKind<TransformDateFormat>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "Input", QStringLiteral("d/MM/yyyy"));
        setValue(*kind, "Output", QStringLiteral("yyyy-MM-dd"));
        setValue(*kind, "Non_Date", action);
        // Set for all three actions, so that the unset-option check has no missing value to report
        // and the warning count below holds.
        setValue(*kind, "User_Defined", QStringLiteral("?"));
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // A heading, five examples and the line for the rest. This also makes sure that the
        // comparison below has warnings to compare.
        QCOMPARE(single.warnings.size(), 7);
        compareOutcomes(parallel, single);
    }

    // 2023 is not a leap year, so the one value cannot be read. The three warnings are the
    // heading, the cell and the unset replacement.
    void oneNonDate()
    {
        TableNode node(makeColumns({{"2023-02-29"}}));
        auto kind = makeKind<TransformDateFormat>(node);
        setValue(*kind, "Input", QStringLiteral("yyyy-MM-dd"));
        setValue(*kind, "Non_Date", QStringLiteral("Change to user defined"));
        runKind(*kind, node);
        // The empty "With value" is reported by the unset-option check.
        QCOMPARE(kind->warnings().size(), 3);
        // With one value the heading uses the singular wording.
        QVERIFY(kind->warnings().first().startsWith(QStringLiteral("1 value is not converted.")));
        // Replacing the date with an empty text is still a change.
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 changed, 0 unchanged"));
    }

    // The two columns share dates, the first cycling through three and the second through two.
    // Counts are per cell, so 2 columns of 10 rows give 20 although just three different texts
    // occur.
    void cacheSharedByColumns()
    {
        QStringList a;
        QStringList b;
        for (int i = 0; i < 10; ++i) {
            a.append(QStringLiteral("2024-01-0%1").arg(i % 3 + 1));
            b.append(QStringLiteral("2024-01-0%1").arg(i % 2 + 1));
        }
        TableNode node(makeColumns({a, b}));
        auto kind = makeKind<TransformDateFormat>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "Input", QStringLiteral("yyyy-MM-dd"));
        setValue(*kind, "Output", QStringLiteral("d.M.yy"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("20 changed, 0 unchanged"));
        // Row 9 tells the columns apart: 9 % 3 + 1 = 1 gives the first of January, and 9 % 2 + 1 =
        // 2 gives the second.
        QCOMPARE(cellCopy(out, 9, 0), QStringLiteral("1.1.24"));
        QCOMPARE(cellCopy(out, 9, 1), QStringLiteral("2.1.24"));
    }

    // Without an input format nothing is treated as a non-date: "x" stays although the action
    // would empty it.
    void emptyFormatChangesNothing()
    {
        TableNode node(makeColumns({{"x"}}));
        auto kind = makeKind<TransformDateFormat>(node);
        setValue(*kind, "Input", QString());
        setValue(*kind, "Non_Date", QStringLiteral("Change to empty"));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), QStringList{"x"});
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    void proposedFormats_data()
    {
        QTest::addColumn<QList<QStringList>>("columns");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // A column without dates is passed over, and an empty cell does not stop a column from
        // being read as dates. The output proposed is the other of the two formats in the
        // settings.
        QTest::newRow("second column dates") << QList<QStringList>{{"a", "b"}, {"2024-01-31", "", "2023-12-01"}}
                                             << "yyyy-MM-dd" << "d/M/yyyy";
        QTest::newRow("day first") << QList<QStringList>{{"31/1/2024"}} << "d/M/yyyy" << "yyyy-MM-dd";
        // With no dates at all, fixed defaults appear, which are not in the settings list.
        QTest::newRow("no dates") << QList<QStringList>{{"a"}} << "d/MM/yyyy" << "yy/MM/dd";
        // The best partial format of a column is proposed when no column reads whole.
        QTest::newRow("partial") << QList<QStringList>{{"31/1/2024", "x"}} << "d/M/yyyy" << "yy/MM/dd";
    }

    // Nothing is run here: the proposals are made while makeKind creates the parameters.
    void proposedFormats()
    {
        QFETCH(QList<QStringList>, columns);
        QFETCH(QString, input);
        QFETCH(QString, output);
        TableNode node(makeColumns(columns));
        auto kind = makeKind<TransformDateFormat>(node);
        QCOMPARE(kind->parameter(QStringLiteral("Input"))->stringValue(), input);
        QCOMPARE(kind->parameter(QStringLiteral("Output"))->stringValue(), output);
    }

    // The state follows the current value of Non_Date, so asking again after the change gives the
    // new answer without a run.
    void userValueEnabledOnlyForUserAction()
    {
        TableNode node(makeColumns({{"a"}}));
        auto kind = makeKind<TransformDateFormat>(node);
        QCOMPARE(kind->parameterEnabledStates().size(), 1);
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 0);
        setValue(*kind, "Non_Date", QStringLiteral("Change to user defined"));
        QCOMPARE(kind->parameterEnabledStates().first().enabled, 1);
    }

private:
    // Keeps the settings file's folder in place until the last test is done.
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatDateTime)
#include "tst_formatdatetime.moc"
