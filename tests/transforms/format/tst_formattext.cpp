/*
 * Runs each kind on a small table and checks the cells together with the result message. Paired
 * slots share a name: Qt Test passes the rows of the _data slot one by one to the other, which
 * builds the table, makes the kind, sets its options by key and runs it. A run that alters nothing
 * reports 'No changes', so several slots derive the expected message from whether the expected
 * text equals the input. The long Insert test checks a run on one thread in full and then holds
 * further runs against it.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/format/TransformChop.h"
#include "transforms/format/TransformExtract.h"
#include "transforms/format/TransformInsert.h"
#include "transforms/format/TransformPad.h"
#include "transforms/row/ThreadComparison.h"

// Insert, Pad, Chop and Extract: the kinds that add, cut or pick characters.
class TstFormatText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useScratchSettings(m_folder); }

    void insert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QStringList>("expected"); // column A afterwards
        QTest::addColumn<QString>("message");

        QTest::newRow("end") << "-" << "End" << QStringList{"abc-", "x-"} << "2 changed";
        QTest::newRow("start") << "-" << "Start" << QStringList{"-abc", "-x"} << "2 changed";
        // References count columns from 1, so $(2) is B. B is empty in the second row, so 'x'
        // stays as it is and only 1 cell counts as changed.
        QTest::newRow("number reference") << "$(2)" << "Start" << QStringList{"yabc", "x"}
                                          << "1 changed";
        QTest::newRow("name reference") << "$(B)" << "Start" << QStringList{"yabc", "x"}
                                        << "1 changed";
        // A selected column may refer to itself. The value taken is the one before the insertion,
        // so 'abc' doubles once to 'abcabc'.
        QTest::newRow("own column unchanged copy") << "$(1)" << "End"
                                                   << QStringList{"abcabc", "xx"} << "2 changed";
        // A name that matches no column is not an error: the reference goes in as typed.
        QTest::newRow("unknown reference") << "$(Nope)" << "End"
                                           << QStringList{"abc$(Nope)", "x$(Nope)"} << "2 changed";
        QTest::newRow("references to nothing") << "$(2)" << "End" << QStringList{"abcy", "x"}
                                               << "1 changed";
        // %1 and %2 are place markers to QString::arg, so a join that passed the user's text
        // through it could swallow them. They must arrive as typed.
        QTest::newRow("user text holding %1") << "%1%2" << "End"
                                              << QStringList{"abc%1%2", "x%1%2"} << "2 changed";
        QTest::newRow("empty text") << "" << "End" << QStringList{"abc", "x"} << "No changes";
    }

    void insert()
    {
        QFETCH(QString, text);
        QFETCH(QString, at);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        TableNode node(makeColumns({{"abc", "x"}, {"y", ""}}));
        auto kind = makeKind<TransformInsert>(node);
        selectColumns(*kind, node, {0});
        setValue(*kind, "Insert", text);
        setValue(*kind, "With", at);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(columnTexts(out, 1), columnTexts(node.dataset(), 1));
        QCOMPARE(kind->resultMessage(), message);
    }

    void insertTwoColumnsReadsInput()
    {
        // Each column takes the other's value as it was before the run.
        TableNode node(makeColumns({{"a", "b", "c"}, {"x", "y", "z"}}));
        auto kind = makeKind<TransformInsert>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "Insert", QStringLiteral("$(A)$(B)"));
        setValue(*kind, "With", QStringLiteral("End"));
        const Dataset out = runKind(*kind, node);
        // Row 1 inserts 'a' + 'x' into both columns: 'a' + 'ax' = 'aax' and 'x' + 'ax' = 'xax'.
        // Had B read the new A, its cell would be 'x' + 'aax' + 'x' = 'xaaxx'.
        QCOMPARE(columnTexts(out, 0), (QStringList{"aax", "bby", "ccz"}));
        QCOMPARE(columnTexts(out, 1), (QStringList{"xax", "yby", "zcz"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("6 changed"));
    }

    void insertIntoRepeatedCells_data()
    {
        QTest::addColumn<QString>("at");
        // How many of the five words take part, so at most 5. With 0 each row gets a text of its
        // own.
        QTest::addColumn<int>("variety");
        QTest::newRow("start, few texts") << "Start" << 5;
        QTest::newRow("end, few texts") << "End" << 5;
        // Mostly distinct texts: each range soon stops remembering what it joined.
        QTest::newRow("start, distinct texts") << "Start" << 0;
    }

    // The same text joined to cells that repeat, many sharing their storage and some holding the
    // same characters apart, empty and null cells among them, over many ranges of rows: every
    // cell is its own text joined, the input unchanged, on every core as on one thread.
    void insertIntoRepeatedCells()
    {
        QFETCH(QString, at);
        QFETCH(int, variety);
        const QStringList words = {"Nileburg", "", "Oslo", "a longer name of a city", "x"};
        QStringList column;
        QStringList other;
        for (int r = 0; r < 20000; ++r) {
            // The r / 7 term shifts the cycle of words every 7 rows, so the column does not simply
            // repeat every 5: row 0 takes word 0, row 7 takes word (21 + 1) % 5 = 2.
            QString text = variety > 0 ? words.at((r * 3 + r / 7) % variety) : QStringLiteral("c%1").arg(r);
            // Built from the characters, the text gets storage of its own, while other rows that
            // take the same word share one buffer.
            if (r % 4 == 1)
                text = QString(text.constData(), text.size());
            // Even rows turn an empty text into a null one and odd rows leave it empty: with five
            // words row 2 is null and row 21 empty. The insertion must treat both alike.
            if (text.isEmpty() && r % 2 == 0)
                text = QString();
            column.append(text);
            other.append(QString::number(r % 3));
        }
        TableNode node(makeColumns({column, other}));
        const Dataset before = node.dataset();
        auto kind = makeKind<TransformInsert>(node);
        selectColumns(*kind, node, {0});
        setValue(*kind, "Insert", QStringLiteral("in "));
        setValue(*kind, "With", at);
        Dataset out;
        // This run is checked against texts joined independently below, so the threaded runs at
        // the end need only match it.
        const RunOutcome single = runOnThreads(*kind, QList<DataNode *>{&node}, 1, 3, &out);
        QStringList expected;
        for (const QString &text : qAsConst(column))
            expected.append(at == QLatin1String("End") ? text + QStringLiteral("in ") : QStringLiteral("in ") + text);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(columnTexts(out, 1), other);
        QCOMPARE(kind->resultMessage(), QStringLiteral("20,000 changed"));
        QCOMPARE(columnTexts(node.dataset(), 0), columnTexts(before, 0));
        compareOutcomes(runOnThreads(*kind, node, 0), single);
        compareOutcomes(runOnThreads(*kind, node, 0, 0), single);
    }

    void pad_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("expected");

        QTest::newRow("left") << "42" << 5 << "Left" << "0" << "00042";
        QTest::newRow("right") << "42" << 5 << "Right" << "0" << "42000";
        QTest::newRow("exact length") << "12345" << 5 << "Left" << "0" << "12345";
        QTest::newRow("longer never cut") << "1234567" << 5 << "Left" << "0" << "1234567";
        QTest::newRow("empty cell") << "" << 3 << "Left" << "*" << "***";
        // The character lies outside the BMP and takes two UTF-16 units, so a length of 3 leaves
        // room for just one dot.
        QTest::newRow("non-BMP counts two") << QString::fromUtf8("\xF0\x9F\x98\x80") << 3
                                            << "Left" << "." << QString::fromUtf8(".\xF0\x9F\x98\x80");
        QTest::newRow("length 0") << "42" << 0 << "Left" << "0" << "42";
        // A missing pad character would write NUL characters into the table.
        QTest::newRow("no pad character") << "42" << 5 << "Left" << "" << "42";
    }

    void pad()
    {
        QFETCH(QString, value);
        QFETCH(int, length);
        QFETCH(QString, side);
        QFETCH(QString, with);
        QFETCH(QString, expected);
        TableNode node(makeColumns({{value}}));
        auto kind = makeKind<TransformPad>(node);
        setValue(*kind, "Length", length);
        setValue(*kind, "Left_Right", side);
        // An empty string has no first character for at(0) to return, so the missing pad character
        // is passed as a null QChar.
        setValue(*kind, "Pad_With", with.isEmpty() ? QVariant(QChar()) : QVariant(with.at(0)));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 0), expected);
        QCOMPARE(kind->resultMessage(), expected == value ? QStringLiteral("No changes")
                                                          : QStringLiteral("1 changed, 0 unchanged"));
        // A zero length or a missing character is reported as an unset option.
        QCOMPARE(kind->hasWarnings(), length == 0 || with.isEmpty());
    }

    void padCountsAndHugeLength()
    {
        TableNode node(makeColumns({{"1", "12345"}, {"ab", ""}}));
        auto kind = makeKind<TransformPad>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "Length", 3);
        runKind(*kind, node);
        // '1', 'ab' and the empty cell are shorter than 3 and get padded. '12345' is already
        // longer and is the one unchanged.
        QCOMPARE(kind->resultMessage(), QStringLiteral("3 changed, 1 unchanged"));

        // The length is held to maxLength instead of building nearly a billion characters for each
        // cell, and the one warning names the length that was asked for.
        setValue(*kind, "Length", 999999999);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 0).size(), TransformPad::maxLength);
        QCOMPARE(kind->warnings().size(), 1);
        QVERIFY(kind->warnings().first().contains(QStringLiteral("999,999,999")));
    }

    void chop_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("expected");

        QTest::newRow("start") << "abcdef" << 2 << "Start" << "cdef";
        QTest::newRow("end") << "abcdef" << 2 << "End" << "abcd";
        // A cell no longer than the length ends up empty: nothing is left of 'ab', or of 'a'
        // below, when 2 characters go.
        QTest::newRow("as long as length") << "ab" << 2 << "End" << "";
        QTest::newRow("shorter than length") << "a" << 2 << "Start" << "";
        QTest::newRow("empty") << "" << 2 << "Start" << "";
        QTest::newRow("length 0") << "abc" << 0 << "Start" << "abc";
    }

    void chop()
    {
        QFETCH(QString, value);
        QFETCH(int, length);
        QFETCH(QString, from);
        QFETCH(QString, expected);
        TableNode node(makeColumns({{value}}));
        auto kind = makeKind<TransformChop>(node);
        setValue(*kind, "Length", length);
        setValue(*kind, "From", from);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 0), expected);
        QCOMPARE(kind->resultMessage(), expected == value ? QStringLiteral("No changes")
                                                          : QStringLiteral("1 changed, 0 unchanged"));
        // Unlike in Pad, a length of 0 gives no warning here; the cell just stays as it is.
        QVERIFY(!kind->hasWarnings());
    }

    void extract_data()
    {
        QTest::addColumn<QString>("value");
        // The underscore avoids the C++ keyword using, because QFETCH declares a variable with the
        // column's name.
        QTest::addColumn<QString>("using_");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("matching");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("expected");

        // The offset is skipped first and the length counted from there: after 'ab' come 'cde'.
        QTest::newRow("start offset") << "abcdefgh" << "Text" << 3 << "Start" << 2 << "" << true << "cde";
        // From the end, the offset drops 'gh' and the 3 characters before it are kept in their own
        // order: 'def'.
        QTest::newRow("end offset") << "abcdefgh" << "Text" << 3 << "End" << 2 << "" << true << "def";
        // When fewer characters remain than asked for, those are the result: without 'b' only 'a'
        // is left. An offset as long as the text, as in the next two rows, leaves nothing.
        QTest::newRow("end short") << "ab" << "Text" << 3 << "End" << 1 << "" << true << "a";
        QTest::newRow("end beyond") << "ab" << "Text" << 3 << "End" << 2 << "" << true << "";
        QTest::newRow("start beyond") << "ab" << "Text" << 3 << "Start" << 2 << "" << true << "";
        QTest::newRow("length 0") << "ab" << "Text" << 0 << "Start" << 0 << "" << true << "";
        QTest::newRow("huge length") << "ab" << "Text" << 999999999 << "Start" << 1 << "" << true << "b";
        QTest::newRow("group") << "item42x" << "Regex" << 0 << "Start" << 0 << "(\\d+)" << true << "42";
        QTest::newRow("no group") << "item42x" << "Regex" << 0 << "Start" << 0 << "\\d+" << true << "42";
        // No group took part in the match, so the whole match is the answer, just as for a pattern
        // without groups.
        QTest::newRow("optional group absent") << "xz" << "Regex" << 0 << "Start" << 0 << "x(y)?z"
                                               << true << "xz";
        // Here a group did take part, but it is the second. The answer is then the text of the
        // first group, which is empty, and not the whole match 'b'.
        QTest::newRow("second group only") << "b" << "Regex" << 0 << "Start" << 0 << "(a)|(b)"
                                           << true << "";
        QTest::newRow("case insensitive") << "ABC" << "Regex" << 0 << "Start" << 0 << "b" << false << "B";
        QTest::newRow("case sensitive") << "ABC" << "Regex" << 0 << "Start" << 0 << "b" << true << "";
        QTest::newRow("default one line") << "a b" << "Regex" << 0 << "Start" << 0 << "^.*$" << true
                                          << "a b";
        // The dot stops at a line feed, and without the multi-line option ^ and $ do not match
        // around it, so nothing matches and the cell is emptied.
        QTest::newRow("default multi-line") << "a\nb" << "Regex" << 0 << "Start" << 0 << "^.*$"
                                            << true << "";
        // $ also matches just before a line feed that ends the text, so the match is 'ab' and the
        // line feed is lost.
        QTest::newRow("default trailing line feed") << "ab\n" << "Regex" << 0 << "Start" << 0
                                                    << "^.*$" << true << "ab";
        QTest::newRow("case insensitive beyond ASCII") << "\u00c9T\u00c9" << "Regex" << 0 << "Start" << 0
                                                       << "\u00e9" << false << "\u00c9";
        QTest::newRow("lookbehind at the start") << "ab" << "Regex" << 0 << "Start" << 0 << "(?<=a)b" << true
                                                 << "b";
        // Texts the engine refuses or cannot match within its stack get Qt's answer.
        QTest::newRow("lone surrogate") << QStringLiteral("a") + QChar(0xD800) + "b" << "Regex" << 0 << "Start"
                                        << 0 << "b" << true << "";
        QTest::newRow("deep backtracking") << QString(5000, QLatin1Char('a')) + "c" << "Regex" << 0 << "Start"
                                           << 0 << "(?:(a)|b)*c" << true << "a";
        // A pattern that does not compile leaves values alone (and says so).
        QTest::newRow("invalid pattern") << "abc" << "Regex" << 0 << "Start" << 0 << "(a" << true
                                         << "abc";
    }

    void extract()
    {
        QFETCH(QString, value);
        QFETCH(QString, using_);
        QFETCH(int, length);
        QFETCH(QString, from);
        QFETCH(int, offset);
        QFETCH(QString, matching);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, expected);
        TableNode node(makeColumns({{value}}));
        auto kind = makeKind<TransformExtract>(node);
        setValue(*kind, "Using", using_);
        setValue(*kind, "Length", length);
        setValue(*kind, "From", from);
        setValue(*kind, "Offset", offset);
        setValue(*kind, "Matching", matching);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 0), expected);
        QCOMPARE(kind->resultMessage(), expected == value ? QStringLiteral("No changes")
                                                          : QStringLiteral("1 changed, 0 unchanged"));
        // Of these rows only the pattern that does not compile warns. No match, a refused text or
        // a length of 0 passes without a warning.
        QCOMPARE(kind->hasWarnings(), QByteArray(QTest::currentDataTag()) == "invalid pattern");
    }

    void extractShowsOnlyTheChosenWay()
    {
        TableNode node(makeColumns({{"a"}}));
        auto kind = makeKind<TransformExtract>(node);
        auto enabledKeys = [&kind]() {
            QStringList keys;
            for (const EnabledOption &state : kind->parameterEnabledStates())
                if (state.enabled)
                    keys.append(state.key);
            return keys;
        };
        // Text is the way in use by default. The lists are compared in order, so moving an option
        // shows up here too.
        QCOMPARE(enabledKeys(), (QStringList{"Length", "From", "Offset"}));
        setValue(*kind, "Using", QStringLiteral("Regex"));
        QCOMPARE(enabledKeys(), (QStringList{"Matching", "Case_Sensitive"}));
    }

private:
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatText)
#include "tst_formattext.moc"
