#include "TableRows.h"
#include "testmain.h"
#include "transform/ReplaceTerm.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/format/TransformReplaceMulti.h"

namespace {

QVariant terms(const QList<ReplaceTerm> &list)
{
    return replaceTermsToVariant(list);
}

} // namespace

// Replace: chained terms over the selected cells.
class TstFormatReplace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useScratchSettings(m_folder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void changeNothing_data()
    {
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty list") << terms({}) << true;
        QTest::newRow("default") << terms(defaultReplaceTerms()) << true;
        QTest::newRow("find equals replacement") << terms({{0, "a", "a"}, {1, "b", "b"}}) << true;
        QTest::newRow("case differs") << terms({{0, "a", "A"}}) << false;
        QTest::newRow("empty regex") << terms({{2, "", "x"}}) << true;
        QTest::newRow("regex") << terms({{2, "a", "a"}}) << false;
        QTest::newRow("class type") << terms({{0, "", ""}, {4, "", ""}}) << false;
    }

    void changeNothing()
    {
        QFETCH(QVariant, list);
        QFETCH(bool, expected);
        QCOMPARE(replaceTermsChangeNothing(replaceTermsFromVariant(list)), expected);
    }

    void replace_data()
    {
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");

        QTest::newRow("terms in order") << terms({{0, "a", "b"}, {0, "b", "c"}}) << true
                                        << QStringList{"ab", "x"} << QStringList{"cc", "x"}
                                        << "1 changed, 1 unchanged";
        QTest::newRow("exact reads input, no match") << terms({{0, "a", "b"}, {1, "bbc", "X"}}) << true
                                                     << QStringList{"abc"} << QStringList{"bbc"}
                                                     << "1 changed, 0 unchanged";
        QTest::newRow("exact reads input, match") << terms({{0, "a", "b"}, {1, "abc", "X"}}) << true
                                                  << QStringList{"abc", "abcd"}
                                                  << QStringList{"X", "bbcd"} << "2 changed, 0 unchanged";
        QTest::newRow("exact ignoring case") << terms({{1, "ABC", "X"}}) << false
                                             << QStringList{"abc", "abcd"} << QStringList{"X", "abcd"}
                                             << "1 changed, 1 unchanged";
        QTest::newRow("empty sees working value") << terms({{2, ".*", ""}, {3, "", "n/a"}}) << true
                                                  << QStringList{"abc", ""}
                                                  << QStringList{"n/a", "n/a"} << "2 changed, 0 unchanged";
        QTest::newRow("back references") << terms({{2, "(\\w+)-(\\w+)", "\\2 \\1 \\3"}}) << true
                                         << QStringList{"ab-cd"} << QStringList{"cd ab \\3"}
                                         << "1 changed, 0 unchanged";
        QTest::newRow("regex ignoring case") << terms({{2, "B+", "x"}}) << false
                                             << QStringList{"abBc"} << QStringList{"axc"}
                                             << "1 changed, 0 unchanged";
        QTest::newRow("text ignoring case") << terms({{0, "A", "x"}}) << false
                                            << QStringList{"aAb"} << QStringList{"xxb"}
                                            << "1 changed, 0 unchanged";
        QTest::newRow("matches do not overlap") << terms({{0, "aa", "b"}}) << true << QStringList{"aaa", "aaaa"}
                                                << QStringList{"ba", "bb"} << "2 changed, 0 unchanged";
        QTest::newRow("replacement holding the find text")
            << terms({{0, "ab", "abab"}, {0, "a", "<>"}}) << true << QStringList{"abxab", "aba"}
            << QStringList{"<>b<>bx<>b<>b", "<>b<>b<>"} << "2 changed, 0 unchanged";
        QTest::newRow("many matches ignoring case") << terms({{0, "Ab", "-"}}) << false
                                                    << QStringList{"abABaBAb x", "ab", "ba"}
                                                    << QStringList{"---- x", "-", "ba"} << "2 changed, 1 unchanged";
        QTest::newRow("to nothing, whole or in part") << terms({{0, "ab", ""}}) << true
                                                      << QStringList{"abab", "xaby", "a"}
                                                      << QStringList{"", "xy", "a"} << "2 changed, 1 unchanged";
        // With case ignored, a term that replaces a text by itself still sets its case.
        QTest::newRow("lone self term ignoring case") << terms({{0, "a", "a"}}) << false
                                                      << QStringList{"A", "a"} << QStringList{"a", "a"}
                                                      << "1 changed, 1 unchanged";
        QTest::newRow("lone self term with case") << terms({{0, "a", "a"}}) << true
                                                  << QStringList{"A"} << QStringList{"A"} << "No changes";
        QTest::newRow("letters") << terms({{4, "", "#"}}) << true << QStringList{"ab1", "é-Ω"}
                                 << QStringList{"##1", "#-#"} << "2 changed, 0 unchanged";
        QTest::newRow("letters deleted") << terms({{4, "ignored", ""}}) << true
                                         << QStringList{"ab1"} << QStringList{"1"}
                                         << "1 changed, 0 unchanged";
        QTest::newRow("digits") << terms({{5, "", "N"}}) << true
                                << QStringList{QString::fromUtf8("a1\u0663b")} << QStringList{"aNNb"}
                                << "1 changed, 0 unchanged";
        QTest::newRow("punctuation") << terms({{6, "", ""}}) << true << QStringList{"a+b,c!$<_"}
                                     << QStringList{"a+bc$<"} << "1 changed, 0 unchanged";
        QTest::newRow("symbols") << terms({{7, "", ""}}) << true << QStringList{"a+b,c!$<^"}
                                 << QStringList{"ab,c!"} << "1 changed, 0 unchanged";
        QTest::newRow("whitespace") << terms({{8, "", "_"}}) << true
                                    << QStringList{QString::fromUtf8("a b\u00a0c\td\r\n")}
                                    << QStringList{"a_b_c_d__"} << "1 changed, 0 unchanged";
        QTest::newRow("currency") << terms({{9, "", ""}}) << true
                                  << QStringList{QString::fromUtf8("$5€+")} << QStringList{"5+"}
                                  << "1 changed, 0 unchanged";
        // Units are examined one at a time: a character outside the BMP is two units.
        QTest::newRow("non-ASCII") << terms({{10, "", "?"}}) << true
                                   << QStringList{QString::fromUtf8("café"), QString::fromUtf8("Ω"),
                                                  QString::fromUtf8("a😀")}
                                   << QStringList{QString::fromUtf8("café"), "?", "a??"}
                                   << "2 changed, 1 unchanged";
        QTest::newRow("non-BMP text kept") << terms({{0, "x", "😀"}, {0, "a", "b"}}) << true
                                           << QStringList{QString::fromUtf8("x😀a")}
                                           << QStringList{QString::fromUtf8("😀😀b")}
                                           << "1 changed, 0 unchanged";
        QTest::newRow("empty find skipped") << terms({{0, "", "x"}, {1, "", "y"}, {2, "", "z"}, {0, "a", "b"}})
                                            << true << QStringList{"a", ""} << QStringList{"b", ""}
                                            << "1 changed, 1 unchanged";
        QTest::newRow("default term") << terms(defaultReplaceTerms()) << true << QStringList{"a"}
                                      << QStringList{"a"} << "No changes";
        QTest::newRow("no terms") << terms({}) << false << QStringList{"a"} << QStringList{"a"}
                                  << "No changes";
        QTest::newRow("no rows") << terms({{0, "a", "b"}}) << true << QStringList() << QStringList()
                                 << "No changes";
    }

    void replace()
    {
        QFETCH(QVariant, list);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        Dataset table = makeColumns({values});
        TableNode node(table);
        auto kind = makeKind<TransformReplaceMulti>(node);
        selectColumns(*kind, node, {0});
        setValue(*kind, "Replace", list);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), expected);
        QCOMPARE(kind->resultMessage(), message);
    }

    void invalidRegexWarns()
    {
        TableNode node(makeColumns({{"a(b", "c"}}));
        auto kind = makeKind<TransformReplaceMulti>(node);
        setValue(*kind, "Replace", terms({{2, "(", "x"}, {0, "c", "d"}}));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"a(b", "d"}));
        QCOMPARE(kind->warnings().size(), 1);
        QVERIFY(kind->warnings().first().startsWith(QStringLiteral("Invalid regular expression '('")));
    }

    void references()
    {
        // The find text comes from each row's Code; an empty reference value makes the find text
        // empty, which matches before every character and at the end.
        Dataset table = makeColumns({{"abc", "xy", "ab"}, {"b", "", "c"}});
        table.setHeader({QStringLiteral("A"), QStringLiteral("Code")});
        TableNode node(table);
        auto kind = makeKind<TransformReplaceMulti>(node);
        selectColumns(*kind, node, {0});
        setValue(*kind, "Replace", terms({{0, "$(Code)", "#"}}));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"a#c", "#x#y#", "ab"}));
        QCOMPARE(columnTexts(out, 1), columnTexts(node.dataset(), 1));
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 changed, 1 unchanged"));
    }

    // A regular expression naming no column, in a run whose other term names one: its groups
    // still reach the replacement.
    void regexBesideReferences()
    {
        Dataset table = makeColumns({{"a1b2", "x9"}, {"b", ""}});
        table.setHeader({QStringLiteral("A"), QStringLiteral("Code")});
        TableNode node(table);
        auto kind = makeKind<TransformReplaceMulti>(node);
        selectColumns(*kind, node, {0});
        setValue(*kind, "Replace", terms({{0, "$(Code)", "#"}, {2, "(\\d)", "<\\1>"}}));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"a<1>#<2>", "#x#<9>#"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 changed, 0 unchanged"));
    }

    void referencesReadUnchangedCopy()
    {
        // B's find text is A's value from before the run, not the '!' just written into A.
        TableNode node(makeColumns({{"a", "q"}, {"a", "q"}}));
        auto kind = makeKind<TransformReplaceMulti>(node);
        selectColumns(*kind, node, {0, 1});
        setValue(*kind, "Replace", terms({{2, "^$(1)$", "!$(2)"}}));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"!a", "!q"}));
        QCOMPARE(columnTexts(out, 1), (QStringList{"!a", "!q"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("4 changed, 0 unchanged"));
    }

    void countsAndSharedStorage()
    {
        // Two columns of three rows with one changed cell; unchanged cells keep their storage.
        TableNode node(makeColumns({{"a", "b", "c"}, {"d", "e", "f"}}));
        auto kind = makeKind<TransformReplaceMulti>(node);
        selectColumns(*kind, node, {1, 0});
        setValue(*kind, "Replace", terms({{0, "e", "E"}}));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 changed, 5 unchanged"));
        QCOMPARE(columnTexts(out, 1), (QStringList{"d", "E", "f"}));
        for (int r = 0; r < 3; ++r)
            QVERIFY(cellStorage(out, r, 0) == cellStorage(node.dataset(), r, 0));
        QVERIFY(kind->warnings().isEmpty());
    }

    void defaultsAndUnsetOptions()
    {
        TableNode node(makeColumns({{"a"}, {"b"}}));
        auto kind = makeKind<TransformReplaceMulti>(node);
        QCOMPARE(replaceTermsFromVariant(kind->parameter(QStringLiteral("Replace"))->value()),
                 defaultReplaceTerms());
        QVERIFY(kind->parameter(QStringLiteral("Case_Sensitive"))->boolValue());
        const Dataset out = runKind(*kind, node); // no column chosen
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QVERIFY(out == node.dataset());
        QCOMPARE(kind->warnings().size(), 1);
        QVERIFY(kind->execute({}).columnCount() == 0);
    }

private:
    QTemporaryDir m_folder;
};

MIROVANE_TEST_GUILESS_MAIN(TstFormatReplace)
#include "tst_formatreplace.moc"
