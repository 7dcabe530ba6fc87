/*
 * Checks the conversion of whole numbers between bases through the texts, counts, warnings and
 * info lines that a run of TransformNumBase leaves behind. convert() takes one column and one set
 * of options per case, guessPerColumn() lets three columns choose their own base, and
 * parallelMatchesOneThread() runs the same transform on the same node twice and compares the
 * outcomes. Messages are read from the transform after runKind(), so they belong to the run just
 * made.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"
#include "transforms/format/TransformNumBase.h"

// Num Base: whole numbers rewritten from one base to another, the source base given or guessed.
class TstFormatNumBase : public QObject
{
    Q_OBJECT

private slots:
    // The default locale belongs to the whole process, so it is fixed before the first test
    // function, and results that follow QLocale() do not depend on the machine's language.
    void initTestCase()
    {
        useScratchSettings(m_folder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // A "from" of 1 asks for a guess, as the info line of those cases shows; other values are the
    // base itself. Three counts appear in the message, and a value can be in two of them or, when
    // it is empty, in the last one alone.
    void convert_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("info");

        // Digits 0 and 1 alone point to base 2: 101 is 4 + 1 = 5 and 11 is 2 + 1 = 3. 0 is written
        // the same in both bases and counts as unchanged.
        QTest::newRow("guess binary") << 1 << 10 << "Leave" << QStringList{"101", "11", "0"}
                                      << QStringList{"5", "3", "0"} << "2 changed, 1 unchanged, 0 non-integer"
                                      << QStringList() << QStringList{"Guessing base 2 for column 1 ('A')"};
        // One base holds for the whole column, so the 10 without a prefix is read as hexadecimal
        // too and gives 16.
        QTest::newRow("guess hex prefix") << 1 << 10 << "Leave" << QStringList{"0x1F", "0xff", "10"}
                                          << QStringList{"31", "255", "16"}
                                          << "3 changed, 0 unchanged, 0 non-integer" << QStringList()
                                          << QStringList{"Guessing base 16 for column 1 ('A')"};
        // With no readable value the guess falls back to base 10. The empty cell is reported as a
        // non-integer like the x.
        QTest::newRow("guess nothing readable") << 1 << 2 << "Leave" << QStringList{"x", ""}
                                                << QStringList{"x", ""} << "No changes"
                                                << QStringList{"2 non-integer values:", "'x' at column 'A' row 1",
                                                               "'' at column 'A' row 2"}
                                                << QStringList{"Guessing base 10 for column 1 ('A')"};
        QTest::newRow("decimal to hex") << 10 << 16 << "Leave" << QStringList{"255"} << QStringList{"ff"}
                                        << "1 changed, 0 unchanged, 0 non-integer" << QStringList()
                                        << QStringList();
        // Digits may be upper case on input. A minus sign survives when the target is base 10: -10
        // in base 16 is -16.
        QTest::newRow("hex to decimal") << 16 << 10 << "Leave" << QStringList{"FF", "-10"}
                                        << QStringList{"255", "-16"} << "2 changed, 0 unchanged, 0 non-integer"
                                        << QStringList() << QStringList();
        // A negative value is written as its 64-bit two's complement in other bases: -1 has all 64
        // bits set, which is sixteen digits f.
        QTest::newRow("negative to hex") << 10 << 16 << "Leave" << QStringList{"-1"}
                                         << QStringList{"ffffffffffffffff"}
                                         << "1 changed, 0 unchanged, 0 non-integer"
                                         << QStringList{"Negative input values are shown as unsigned when "
                                                        "converted to base 16"}
                                         << QStringList();
        // The same rule in base 2: the low four bits of -10 are 0110, the inverse of 1010 plus
        // one, and the 60 bits above them are all 1.
        QTest::newRow("negative to binary") << 10 << 2 << "Leave" << QStringList{"-10"}
                                            << QStringList{QString(60, QLatin1Char('1')) + "0110"}
                                            << "1 changed, 0 unchanged, 0 non-integer"
                                            << QStringList{"Negative input values are shown as unsigned when "
                                                           "converted to base 2"}
                                            << QStringList();
        // Replaced values count as changed as well as non-integer; the examples show the former text.
        QTest::newRow("separators replaced") << 10 << 16 << "Change to 0" << QStringList{"12.5", "1,000", "16"}
                                             << QStringList{"0", "0", "10"}
                                             << "3 changed, 0 unchanged, 2 non-integer"
                                             << QStringList{"Input values should not contain ',' or '.' characters",
                                                            "2 non-integer values:", "'12.5' at column 'A' row 1",
                                                            "'1,000' at column 'A' row 2"}
                                             << QStringList();
        // Twenty nines do not fit in 64 bits, so that text counts as a non-integer and is emptied.
        // The empty cell is a non-integer whose text does not change, and it is counted neither as
        // changed nor as unchanged.
        QTest::newRow("empty stays empty") << 10 << 16 << "Change to empty" << QStringList{"", "99999999999999999999"}
                                           << QStringList{"", ""} << "1 changed, 0 unchanged, 2 non-integer"
                                           << QStringList{"2 non-integer values:", "'' at column 'A' row 1",
                                                          "'99999999999999999999' at column 'A' row 2"}
                                           << QStringList();
        // At most five examples are listed, and the rest are summed up in the last line: 6 - 5 = 1
        // other.
        QTest::newRow("six non-integers") << 10 << 16 << "Leave" << QStringList{"a", "b", "c", "d", "e", "f"}
                                          << QStringList{"a", "b", "c", "d", "e", "f"} << "No changes"
                                          << QStringList{"6 non-integer values:", "'a' at column 'A' row 1",
                                                         "'b' at column 'A' row 2", "'c' at column 'A' row 3",
                                                         "'d' at column 'A' row 4", "'e' at column 'A' row 5",
                                                         "+ 1 other"}
                                          << QStringList();
        // Equal bases stop the work before the values are looked at: x is neither replaced by 0
        // nor reported, and the one warning is about the bases.
        QTest::newRow("equal bases") << 16 << 16 << "Change to 0" << QStringList{"ff", "x"}
                                     << QStringList{"ff", "x"} << "No changes"
                                     << QStringList{"'Base from' and 'Base to' values are the same"}
                                     << QStringList();
    }

    // Runs one row of convert_data() on a table with a single column. No columns are selected
    // here; the expected texts rely on that column being converted all the same.
    void convert()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, action);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, info);
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformNumBase>(node);
        setValue(*kind, "From", from);
        setValue(*kind, "To", to);
        setValue(*kind, "Non_Numeric", action);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(kind->resultMessage(), message);
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(kind->infoMessages(), info);
    }

    // The second row holds 10 in all three columns, and the first row decides how it is read:
    // after 1 it is binary and gives 2, after 9 it is decimal and stays 10, after a it is
    // hexadecimal and gives 16.
    void guessPerColumn()
    {
        TableNode node(makeColumns({{"1", "10"}, {"9", "10"}, {"a", "10"}}));
        auto kind = makeKind<TransformNumBase>(node);
        selectColumns(*kind, node, {0, 1, 2});
        // "From" keeps its default, which the info lines below show to be the guess.
        setValue(*kind, "To", 10);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out, 1), (QStringList{"2", "10", "16"}));
        const QStringList names = node.dataset().columnNames();
        // Column numbers in the messages start at 1, while selectColumns() and names.at() count
        // from 0.
        QCOMPARE(kind->infoMessages(),
                 (QStringList{QStringLiteral("Guessing base 2 for column 1 ('%1')").arg(names.at(0)),
                              QStringLiteral("Guessing base 10 for column 2 ('%1')").arg(names.at(1)),
                              QStringLiteral("Guessing base 16 for column 3 ('%1')").arg(names.at(2))}));
    }

    // Ranges of rows run on the cores: the table, the first non-integers in row order, the
    // counts, the warnings and the progress must be those of one thread.
    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("action");

        // The three cases differ in base and in what happens to non-integers, so replaced, kept
        // and emptied cells are each compared between the two runs.
        QTest::newRow("hexadecimal to decimal, replaced") << 16 << 10 << "Change to 0";
        QTest::newRow("guessed to binary, left") << 1 << 2 << "Leave";
        QTest::newRow("decimal to base 36, emptied") << 10 << 36 << "Change to empty";
    }

    void parallelMatchesOneThread()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, action);
        // 2,500 rows: negatives, unchanged values, and non-integers (some with separators)
        // spread over every range of both columns.
        QStringList a;
        QStringList b;
        for (int r = 0; r < 2500; ++r) {
            // Rows 0, 11, 22 and so on get texts such as 11.5, which are no whole numbers. The
            // other rows run from -40 to 259 and repeat.
            a.append(r % 11 == 0 ? QStringLiteral("%1.5").arg(r) : QString::number(r % 300 - 40));
            // Rows 0, 17, 34 and so on get zz and the row number, which is unreadable in base 2,
            // 10 or 16. The others hold the row number in hexadecimal, so row 26 is 1a, which is a
            // non-integer again when the source base is 10.
            b.append(r % 17 == 0 ? QStringLiteral("zz%1").arg(r) : QString::number(r, 16));
        }
        TableNode node(makeColumns({a, b}));
        auto kind = makeKind<TransformNumBase>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "From", from);
        setValue(*kind, "To", to);
        setValue(*kind, "Non_Numeric", action);
        // The run on one thread is the reference. Both runs use the same transform and node, so
        // the second also has to start with fresh counts and messages.
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // Makes sure there is a list of examples to compare; two runs without warnings would agree
        // without showing anything about row order.
        QVERIFY(single.warnings.size() > 5);
        // A report every 1,000 rows, the base guessed or not.
        QCOMPARE(single.progress.size(), 3);
        compareOutcomes(parallel, single);
    }

private:
    // Lives as long as the test object, so the scratch settings folder stays in place for all the
    // test functions.
    QTemporaryDir m_folder;
};

// The .moc file has to be included after the class, since the code in it refers to the members of
// TstFormatNumBase.
MIROVANE_TEST_GUILESS_MAIN(TstFormatNumBase)
#include "tst_formatnumbase.moc"
