/*
 * Runs the case conversion kind on small tables built in memory and checks the converted cells,
 * the result message and the options it offers. A test wraps a table in a TableNode, lets makeKind
 * create the parameters from it, sets options by key and calls runKind, which returns the output
 * table. Functions ending in _data supply the rows for the test of the same name, which runs once
 * per row. Settings are application-wide, so they are set up once before the first test; tables
 * and kinds are built afresh in each test.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/format/TransformCase.h"

class TstFormatCase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test function, so the scratch settings are in place
    // before any kind is created.
    void initTestCase() { useScratchSettings(m_folder); }

    void styles_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("keepUpper");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // In title case a letter after a hyphen or a digit is raised, but one after an apostrophe
        // is not: "3rd" gives "3Rd" while "don't" gives "Don't". With keepUpper set, capitals
        // already in the value stay.
        const QString title = QStringLiteral("Title case");
        QTest::newRow("title apostrophe") << title << false << "o'neil" << "O'neil";
        QTest::newRow("title contraction") << title << false << "don't" << "Don't";
        QTest::newRow("title hyphen") << title << false << "hello-world" << "Hello-World";
        QTest::newRow("title digit") << title << false << "3rd" << "3Rd";
        QTest::newRow("title lowers") << title << false << "McDONALD" << "Mcdonald";
        QTest::newRow("title keeps upper") << title << true << "McDONALD" << "McDONALD";
        // Only the start of the value is raised here. The full stop does not begin a new sentence,
        // so "WORLD" becomes "world".
        QTest::newRow("sentence") << "Sentence case" << false << "hello. WORLD" << "Hello. world";
        QTest::newRow("sentence keeps upper") << "Sentence case" << true << "hello. WORLD"
                                              << "Hello. WORLD";
        // Blanks at the ends vanish and a run of blanks counts as one word break.
        QTest::newRow("lower camel") << "Lower camel case" << false << "  first   NAME "
                                     << "firstName";
        QTest::newRow("upper camel") << "Upper camel case" << false << "  first   NAME "
                                     << "FirstName";
        QTest::newRow("camel ignores keep") << "Lower camel case" << true << "USA today"
                                            << "usaToday";
        // Each run of blanks becomes one hyphen, at the ends too: " a  b " has three runs and
        // gives three hyphens. The letters keep their case, as the next row shows.
        QTest::newRow("kebab ends") << "Kebab case" << false << " a  b " << "-a-b-";
        QTest::newRow("kebab keeps case") << "Kebab case" << false << "A B" << "A-B";
        QTest::newRow("snake") << "Snake case" << false << "Snake case" << "Snake_case";
        QTest::newRow("inverted") << "Inverted case" << false << "Hello World 1" << "hELLO wORLD 1";
        // The result is longer than the input, six characters becoming seven, so a conversion in
        // place of equal length would fail here.
        QTest::newRow("upper full mapping") << "Upper case" << false << "straße" << "STRASSE";
        QTest::newRow("lower") << "Lower case" << false << "ÀB" << "àb";
        QTest::newRow("unknown style is lower") << "Shouting" << false << "AbC" << "abc";
        // A character outside the Basic Multilingual Plane must survive untouched.
        QTest::newRow("non-BMP kept") << title << false << QString::fromUtf8("a\xF0\x9F\x98\x80" "b")
                                      << QString::fromUtf8("A\xF0\x9F\x98\x80" "B");
        // This letter takes two UTF-16 units. Mapping unit by unit would leave it as it is, so the
        // pair has to be converted as one character.
        QTest::newRow("upper non-BMP letter")
            << "Upper case" << false << QString::fromUtf8("\xF0\x90\x90\xB8")
            << QString::fromUtf8("\xF0\x90\x90\x90");
    }

    // The table has a single column, which makeKind leaves selected, so no call to selectColumns
    // is needed.
    void styles()
    {
        QFETCH(QString, style);
        QFETCH(bool, keepUpper);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TableNode node(makeColumns({{value}}));
        auto kind = makeKind<TransformCase>(node);
        setValue(*kind, "Case", style);
        setValue(*kind, "Keep_Upper", keepUpper);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 0), expected);
        // When nothing changes the message is "No changes", not "0 changed, 1 unchanged".
        QCOMPARE(kind->resultMessage(),
                 expected == value ? QStringLiteral("No changes")
                                   : QStringLiteral("1 changed, 0 unchanged"));
    }

    // Six cells are selected, listed in reverse column order. Column 0 gives one change and column
    // 2 gives three, while "a" and the empty cell count as unchanged: 4 and 2. Column 1 must come
    // through untouched and is not counted. No style is set, so the lower case results also pin
    // the default.
    void countsAndUnselectedColumns()
    {
        TableNode node(makeColumns({{"a", "B", ""}, {"x", "y", "z"}, {"B", "B", "B"}}));
        auto kind = makeKind<TransformCase>(node);
        selectColumns(*kind, node, {2, 0});
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"a", "b", ""}));
        QCOMPARE(columnTexts(out, 1), (QStringList{"x", "y", "z"}));
        QCOMPARE(columnTexts(out, 2), (QStringList{"b", "b", "b"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("4 changed, 2 unchanged"));
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
    }

    // With two columns none is selected at the start, so the table passes through unchanged and a
    // warning is left.
    void noColumnsAndWrongInputs()
    {
        TableNode node(makeColumns({{"A"}, {"B"}}));
        auto kind = makeKind<TransformCase>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out, node.dataset());
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QVERIFY(kind->hasWarnings());

        // The next call goes to execute directly, not through runKind, so the "No changes" of the
        // first run is cleared by hand before the message is checked.
        kind->clearMessages();
        QCOMPARE(kind->execute({}).columnCount(), 0);
        QVERIFY(kind->resultMessage().isEmpty());
    }

    void keepUpperShownOnlyForTitleAndSentence_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("enabled");
        QTest::newRow("lower") << "Lower case" << 0;
        QTest::newRow("title") << "Title case" << 1;
        QTest::newRow("sentence") << "Sentence case" << 1;
        QTest::newRow("kebab") << "Kebab case" << 0;
    }

    // The list holds one entry, for Keep_Upper, and it follows the current value of Case. Both
    // sides are compared as truth values, so any non-zero state counts as enabled.
    void keepUpperShownOnlyForTitleAndSentence()
    {
        QFETCH(QString, style);
        QFETCH(int, enabled);
        TableNode node(makeColumns({{"a"}}));
        auto kind = makeKind<TransformCase>(node);
        setValue(*kind, "Case", style);
        const QList<EnabledOption> states = kind->parameterEnabledStates();
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.first().key, QStringLiteral("Keep_Upper"));
        QCOMPARE(states.first().enabled != 0, enabled != 0);
    }

    // The tooltip shows each style applied to its own name, which is why the kebab example keeps
    // its capital K. The start and end checks also fix the order, with lower case first and
    // inverted case last.
    void tooltipShowsEveryStyle()
    {
        TableNode node(makeColumns({{"a"}}));
        auto kind = makeKind<TransformCase>(node);
        const QString tip = kind->parameter(QStringLiteral("Case"))->toolTip();
        QVERIFY(tip.startsWith(QStringLiteral("Select the new case.\n\nE.g:\nLower case -> lower case\n")));
        QVERIFY(tip.contains(QStringLiteral("\nKebab case -> Kebab-case\n")));
        QVERIFY(tip.endsWith(QStringLiteral("Inverted case -> iNVERTED CASE\n\nClick the ? button for more details.")));
        // The only column of a one-column input is chosen from the start.
        QCOMPARE(kind->parameter(QStringLiteral("Columns"))->columnNumbers(), QList<int>{1});
    }

    // 2,500 rows give three signals. The second carries 0.4, which is 1000 / 2500, so they fit
    // rows 0, 1000 and 2000.
    void progressEvery1000Rows()
    {
        QStringList values;
        for (int i = 0; i < 2500; ++i)
            values.append(QStringLiteral("x"));
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformCase>(node);
        setValue(*kind, "Case", QStringLiteral("Upper case"));
        // The spy is attached after the options are set, so it counts signals of the run alone.
        QSignalSpy spy(kind.get(), &Transform::processed);
        runKind(*kind, node);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(1).at(0).toDouble(), 0.4);
        QCOMPARE(kind->resultMessage(), QStringLiteral("2,500 changed, 0 unchanged"));
    }

    // Ranges of rows whose first cells are all distinct convert the rest without their cache;
    // every cell must still get its own conversion, whichever comes first, in a kept table's copy
    // and in a table taken over, a row's two columns each by its own cache entry.
    void distinctAndRepeatedTexts_data()
    {
        QTest::addColumn<bool>("distinctFirst");
        QTest::addColumn<bool>("taken");
        QTest::newRow("distinct, then repeated") << true << false;
        QTest::newRow("repeated, then distinct") << false << false;
        QTest::newRow("distinct, then repeated, taken") << true << true;
        QTest::newRow("repeated, then distinct, taken") << false << true;
    }

    void distinctAndRepeatedTexts()
    {
        QFETCH(bool, distinctFirst);
        QFETCH(bool, taken);
        // "ab" and "Ab" both become "Ab", yet one counts as changed and the other does not, so a
        // cache must keep them apart. The empty text, "Ab" and "12" are already in title case.
        const QStringList repeated{"mcDONALD", "o'neil", "ANNA-maria", "", "\u00e9l\u00e8ve", "ab", "Ab", "12"};
        QStringList values;
        QStringList others;
        const int half = 60000;
        for (int i = 0; i < 2 * half; ++i) {
            // True in the first half when distinctFirst is set and in the second half when it is
            // not: row 60000 gives false == true, so it takes a repeated text.
            const bool distinct = (i < half) == distinctFirst;
            values.append(distinct ? QStringLiteral("nAME %1-x").arg(i) : repeated.at(i % repeated.size()));
            // The step of 7 visits all eight texts, starting 3, 2, 1. Since 6i + 3 is odd, this
            // index never equals i % 8, so in a row of repeated texts the two columns hold
            // different ones.
            others.append(repeated.at((i * 7 + 3) % repeated.size()));
        }
        TableNode node(makeColumns({values, others}));
        auto kind = makeKind<TransformCase>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "Case", QStringLiteral("Title case"));
        // Taken before the run, and just for a kept table, since a table taken over is not
        // compared afterwards.
        const QStringList before = taken ? QStringList() : rowTexts(node.dataset());
        node.setDatasetOffered(taken);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), values.size());
        int unchanged = 0;
        for (int r = 0; r < values.size(); ++r) {
            for (int c = 0; c < 2; ++c) {
                const QString &value = (c == 0 ? values : others).at(r);
                // The expected text comes from converting the test's own copy of the value by
                // itself, so it depends neither on the cache nor on the node's table, which may
                // have been taken over.
                const QString expected = TransformCase::convert(value, 2, false);
                unchanged += expected == value ? 1 : 0;
                // With 240,000 cells, the failure text is built only on a mismatch, and it names
                // the row and column.
                if (cellCopy(out, r, c) != expected)
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2: '%3', not '%4'")
                                         .arg(r)
                                         .arg(c)
                                         .arg(cellCopy(out, r, c), expected)));
            }
        }
        // In both orders 45,000 cells of the second column and 22,500 of the first stay as they
        // are, which makes 172,500 changed and 67,500 unchanged.
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 changed, %2 unchanged")
                                            .arg(QLocale().toString(2 * values.size() - unchanged))
                                            .arg(QLocale().toString(unchanged)));
        // A kept input's table is left as it was.
        if (!taken)
            QCOMPARE(rowTexts(node.dataset()), before);
    }

private:
    // Holds the settings file. As a member it outlives all the tests; its destructor removes the
    // folder.
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatCase)
#include "tst_formatcase.moc"
