/*
 * Checks TransformNgram, which finds the runs of neighbouring words in a text column and gives
 * each run's length in words with its number of occurrences, or with the total of an amount
 * column. The static splitWords and wordNgrams are tested alone first, since the counts rest on
 * them. The other tests build a table, mostly with textTable, run the transform, often set up by
 * makeNgram, and compare the sorted rows, messages, warnings and drill-down rows. Row numbers in
 * warnings count from 1, drill-down rows from 0.
 */
#include "transforms/analysis/TransformNgram.h"

#include "data/ReadTable.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

class TstAnalysisNgram : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Makes a table with one row per text. The amounts may be fewer than the texts:
    // QStringList::value gives an empty string past the end, so a table built without amounts has
    // an empty Amount column.
    static Dataset textTable(const QStringList &texts, const QStringList &sums = {})
    {
        Dataset data = makeTable({"Text,Amount"});
        for (int i = 0; i < texts.size(); ++i)
            data.appendRow({texts.at(i), sums.value(i)});
        return data;
    }

    // Sets the text column, the range of run lengths and the case option. Sum stays unset, so
    // occurrences are counted until a test chooses an amount column.
    static std::unique_ptr<TransformNgram> makeNgram(TableNode &node, int minimum, int maximum,
                                                     bool caseSensitive)
    {
        auto kind = makeKind<TransformNgram>(node);
        setColumn(*kind, "Column", node, "Text");
        setValue(*kind, "Min_N", minimum);
        setValue(*kind, "Max_N", maximum);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        return kind;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    void splitWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("words");
        // An apostrophe inside a word belongs to it, whereas a hyphen separates words, as the next
        // case shows.
        QTest::newRow("apostrophe") << "don't stop" << true << QStringList{"don't", "stop"};
        QTest::newRow("hyphens") << "rock-n-roll" << true << QStringList{"rock", "n", "roll"};
        QTest::newRow("accents and digits") << QStringLiteral("café 42") << true << QStringList{QStringLiteral("café"), "42"};
        // U+0663 and U+0664 are Arabic-Indic digits. Decimal digits of other scripts join a word
        // just as 0 to 9 do.
        QTest::newRow("other script digits") << QStringLiteral("x\u0663\u0664 y") << true
                                             << QStringList{QStringLiteral("x\u0663\u0664"), "y"};
        QTest::newRow("punctuation only") << " .,;- " << true << QStringList{};
        QTest::newRow("lower-cased") << "The CAT" << false << QStringList{"the", "cat"};
        QTest::newRow("kept") << "The CAT" << true << QStringList{"The", "CAT"};
        // Unicode does not class the superscript two as a decimal digit, so it separates words
        // like punctuation.
        QTest::newRow("superscript is no digit") << QStringLiteral("a\u00B2b") << true << QStringList{"a", "b"};
    }

    void splitWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, words);
        QCOMPARE(TransformNgram::splitWords(text, caseSensitive), words);
    }

    // Runs come shortest first and from left to right within a length, and repeats are kept: "a b
    // a b" gives a b twice. Counting relies on these repeats.
    void wordNgramsRanges()
    {
        using Lists = QList<QStringList>;
        QCOMPARE(TransformNgram::wordNgrams("a b c", 2, 3, true),
                 Lists({{"a", "b"}, {"b", "c"}, {"a", "b", "c"}}));
        QCOMPARE(TransformNgram::wordNgrams("a b a b", 2, 2, true),
                 Lists({{"a", "b"}, {"b", "a"}, {"a", "b"}}));
        // Two words cannot fill a run of three, so the result is empty. A minimum below 1 or above
        // the maximum also gives an empty list, even for 0 to 1, where runs of one word would have
        // been possible.
        QCOMPARE(TransformNgram::wordNgrams("a b", 3, 5, true), Lists());
        QCOMPARE(TransformNgram::wordNgrams("a b", 0, 1, true), Lists());
        QCOMPARE(TransformNgram::wordNgrams("a b", 2, 1, true), Lists());
    }

    void countsSortedByLengthThenTotal()
    {
        // The four rows include an empty and a blank text. They give no runs but are counted in
        // the message.
        TableNode node(textTable({"The cat sat.", "the cat ran", "", "  "}));
        auto kind = makeNgram(node, 1, 2, false);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), QStringList({"Text Ngrams", "Words", "Rows"}));
        // Longer runs come first, then larger totals, then the texts in order: cat before the,
        // both with 2. The seven are three runs of two words and four single words.
        QCOMPARE(rowTexts(out), QStringList({"the cat,2,2", "cat ran,2,1", "cat sat,2,1", "cat,1,2", "the,1,2",
                                             "ran,1,1", "sat,1,1"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("7 ngrams from 4 rows"));
        QVERIFY(kind->warnings().isEmpty());

        // With case The and the are counted apart, and among equal totals the capital sorts before
        // the small letters.
        auto sensitive = makeNgram(node, 1, 1, true);
        QCOMPARE(rowTexts(runKind(*sensitive, node)),
                 QStringList({"cat,1,2", "The,1,1", "ran,1,1", "sat,1,1", "the,1,1"}));

        // Too few words for the shortest run: the row still counts as read.
        auto tooShort = makeNgram(node, 4, 9, true);
        QCOMPARE(runKind(*tooShort, node).rowCount(), 0);
        QCOMPARE(tooShort->resultMessage(), QStringLiteral("0 ngrams from 4 rows"));
    }

    void repeatedWordAndDrilldown()
    {
        TableNode node(textTable({"a a a", "b", "a"}));
        auto kind = makeNgram(node, 1, 1, true);
        setValue(*kind, "Drilldown", true);
        const Dataset out = runKind(*kind, node);
        // The last column counts occurrences although it is headed Rows: a stands three times in
        // the first row and once in the third, 3 + 1 = 4. The drill-down still lists the first row
        // once.
        QCOMPARE(rowTexts(out), QStringList({"a,1,4", "b,1,1"}));
        QCOMPARE(out.drilldownRows(0, ColumnIndex(-1)), QList<RowIndex>({0, 2}));
        QCOMPARE(out.drilldownRows(1, ColumnIndex(1)), QList<RowIndex>({1}));

        setValue(*kind, "Drilldown", false);
        QVERIFY(runKind(*kind, node).drilldownRows(0, ColumnIndex(-1)).isEmpty());
    }

    void repeatedTextsAddUpAsEachRow()
    {
        // Equal texts in shared storage, in storage of their own and equal only once trimmed:
        // each row adds its amount to every run its text holds, a run held twice twice, and a
        // row of amount 0 adds nothing.
        Dataset data = makeTable({"Text,Amount"});
        ReadTable::Rows rows;
        // The amounts are powers of two, so a total shows which rows went into it: new york is 1 +
        // 2 + 4 + 8 = 15, and york is 15 plus twice 16 = 47, as "York York" holds it twice.
        const char *const texts[] = {"New York", "New York", " New York ", "new york", "York York", "New York"};
        const char *const sums[] = {"1", "2", "4", "8", "16", "0"};
        for (int i = 0; i < 6; ++i)
            rows.append(QStringList{QString::fromLatin1(texts[i]), QString::fromLatin1(sums[i])});
        // fromLatin1 made a new string for every row. Assigning one cell to another shares its
        // storage, so the first two rows now hold the same text in the same memory.
        rows[1][0] = rows.at(0).at(0);
        ReadTable::takeRows(data, data.columnCount(), std::move(rows));
        TableNode node(data);
        auto kind = makeNgram(node, 1, 2, false);
        setColumn(*kind, "Sum", node, "Amount");
        setValue(*kind, "Drilldown", true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), QStringList({"york york,2,16", "new york,2,15", "york,1,47", "new,1,15"}));
        // Row 4 is listed once though it counted twice, and row 5, whose amount is 0, is missing
        // although its text holds the word.
        QCOMPARE(out.drilldownRows(2, ColumnIndex(-1)), QList<RowIndex>({0, 1, 2, 3, 4}));
        QCOMPARE(out.drilldownRows(3, ColumnIndex(-1)), QList<RowIndex>({0, 1, 2, 3}));
    }

    void sumsWithNonNumericWarnings()
    {
        // "$1" reads as 1, so up totals 2.5 + 1 = 3.5 and down 1. The empty amount adds nothing
        // and gives no warning. Runs whose amounts are unreadable or 0, here x and left, do not
        // appear in the result.
        TableNode node(textTable({"up", "up down", "down", "x", "x", "x", "x", "x", "x", "x", "left"},
                                 {"2.5", "$1", "", "a", "b", "c", "d", "e", "f", "g", "0"}));
        auto kind = makeNgram(node, 1, 1, true);
        setColumn(*kind, "Sum", node, "Amount");
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), QStringList({"Text Ngrams", "Words", "Amount"}));
        QCOMPARE(rowTexts(out), QStringList({"up,1,3.5", "down,1,1"}));
        // The first line carries the full count, five values are then named and the rest are
        // summed up: 7 - 5 = 2 others.
        QCOMPARE(kind->warnings(), QStringList({"'7' non-numeric values:",
                                                "Invalid numeric value 'a' for column 'Amount' row 4",
                                                "Invalid numeric value 'b' for column 'Amount' row 5",
                                                "Invalid numeric value 'c' for column 'Amount' row 6",
                                                "Invalid numeric value 'd' for column 'Amount' row 7",
                                                "Invalid numeric value 'e' for column 'Amount' row 8",
                                                "+ 2 others"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 ngrams from 11 rows"));
    }

    void emptyResults()
    {
        TableNode node(textTable({"a b"}));
        // A minimum of 4 above a maximum of 2 gives a warning and no rows, but the header still
        // follows the chosen column.
        auto reversed = makeNgram(node, 4, 2, true);
        const Dataset out = runKind(*reversed, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.header(), QStringList({"Text Ngrams", "Words", "Rows"}));
        QCOMPARE(reversed->warnings(), QStringList({"Maximum N must be >= Minimum N"}));

        // With two columns and none chosen nothing is read, hence 0 rows in the message and a
        // header without a column name.
        auto unset = makeKind<TransformNgram>(node);
        const Dataset none = runKind(*unset, node);
        QCOMPARE(none.header(), QStringList({"Ngrams", "Words", "Rows"}));
        QCOMPARE(unset->resultMessage(), QStringLiteral("0 ngrams from 0 rows"));

        // Without a header the first column is named "Ngrams".
        TableNode headless(makeTable({"the end"}, false));
        // The single column of this table is used without being chosen. With the range at its
        // defaults, "the end" gives the, end and the end.
        auto kind = makeKind<TransformNgram>(headless);
        QCOMPARE(runKind(*kind, headless).header(), QStringList({"Ngrams", "Words", "Rows"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 ngrams from 1 rows"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAnalysisNgram)
#include "tst_analysisngram.moc"
