/*
 * Checks an in-place regex replacer against QString itself: the main test takes pattern, case
 * flag, replacement and text from a table, runs both on separate copies of the text and compares
 * the results. The table therefore holds no expected outputs; they are worked out at run time. Two
 * further tests look at state rather than output: one sends a series of texts through the same
 * replacers, a copy and an assigned one included, and the other checks that a text without a match
 * keeps its buffer.
 */
#include "testmain.h"

#include "data/RegexReplacer.h"

// The replacer must give exactly what QString::replace gives with the same expression and
// replacement: matches, the advance past empty ones, anchors, case folding beyond ASCII,
// back-references and the texts the engine refuses.
class TstRegexReplacer : public QObject
{
    Q_OBJECT

private slots:
    void replacesAsQStringDoes_data();
    void replacesAsQStringDoes();
    void oneReplacerForManyTextsAndCopies();
    void unmatchedTextStaysShared();
};

namespace {

// Puts one UTF-16 unit between two texts. With a surrogate as the unit and the default neighbours,
// the unit has no partner, so lone(0xD800) is three units that are not valid UTF-16, yet it still
// holds a "b" for the pattern to look for.
QString lone(ushort unit, const QString &before = QStringLiteral("a"), const QString &after = QStringLiteral("b"))
{
    return before + QChar(unit) + after;
}

} // namespace

void TstRegexReplacer::replacesAsQStringDoes_data()
{
    // The names and types here must agree with the QFETCH lines of the test, and their order with
    // the values streamed into each row at the end of this function.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("text");

    // Four characters in six units. An empty pattern has five places to match, before each
    // character and at the end, and none between the halves of a pair.
    const QString emoji = QStringLiteral("x\U0001F600y\U0001F601");
    struct Row
    {
        const char *name;
        QString pattern;
        bool caseInsensitive;
        QString replacement;
        QString text;
    };
    // The back-reference rows turn on how many groups the pattern has. With ten groups, "\10\1" is
    // group 10 then group 1, so "abcdefghij" becomes "ja". With two groups, "\10\21" is group 1, a
    // literal 0, group 2 and a literal 1, so "ab" becomes "a0b1". A group not taken adds nothing:
    // "abc" becomes "[a][b]c".
    const QList<Row> rows{
        {"domain of an address", "^[^@]*@", false, "", "anna.berg@example.com"},
        {"no match", "^[^@]*@", false, "", "no address"},
        {"null text", "x*", false, "-", QString()},
        {"empty text", "x*", false, "-", QStringLiteral("")},
        {"empty pattern", "", false, "-", "abc"},
        {"empty matches between letters", "x*", false, "-", "axxbxc"},
        {"empty matches over surrogate pairs", "", false, "|", emoji},
        {"empty or one character over surrogate pairs", "y?", false, "<>", emoji},
        {"lookahead of any character", "(?=.)", false, "^", emoji},
        {"word boundary", "\\b", false, "|", "one two\U0001F600three"},
        {"start and end", "^|$", false, "#", "line\n"},
        {"end before the last newline", "$", false, "#", "a\nb\n"},
        {"multiline anchors", "(?m)^|$", false, "#", "a\nb\n\nc"},
        {"multiline anchors, CR LF lines", "(*CRLF)(?m)$", false, "#", "a\r\nb\r\n\r\nc"},
        {"empty matches, CR LF lines", "(*CRLF)(?m)", false, "|", "a\r\n\r\nb"},
        {"empty matches, any newline", "(*ANY)x*", false, "|", "a\r\nb\n"},
        {"empty matches, CR LF in LF lines", "x*", false, "|", "a\r\nb"},
        {"lookbehind at later matches", "(?<=a)b", false, "X", "ababb"},
        {"lookbehind at the start of a later match", "(?<=@)[a-z]+", false, "host", "a@b c@d"},
        {"continues where the last match ended", "\\Ga", false, "b", "aaxa"},
        {"case-insensitive accents", "\u00e9t\u00e9", true, "summer", "\u00c9T\u00c9 \u00e9t\u00e9 ete"},
        {"case-insensitive sharp s", "stra\u00dfe", true, "road", "STRASSE Stra\u00dfe STRA\u1e9eE"},
        {"case-insensitive Kelvin sign", "k", true, "K", "\u212a k"},
        {"case-insensitive Greek sigma", "\u03c3", true, "s", "\u03a3\u03c2\u03c3"},
        {"case-insensitive beyond the basic plane", "\U00010428", true, "deseret", "\U00010400\U00010428"},
        {"case-sensitive stays exact", "\u00e9", false, "e", "\u00c9\u00e9"},
        {"word characters are ASCII only", "\\w+", false, "w", "caf\u00e9 na\u00efve"},
        {"dot does not match a newline", ".+", false, "L", "a\nbc"},
        {"back-references", "(\\w+)@(\\w+)", false, "\\2 at \\1", "anna@example bob@host"},
        {"back-reference to a group not taken", "(a)|(b)", false, "[\\1\\2]", "abc"},
        {"back-reference beyond the groups", "(a)", false, "\\2\\1\\0", "a"},
        {"two digits when there are that many groups", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", false, "\\10\\1",
         "abcdefghij"},
        {"one digit when there are fewer groups", "(a)(b)", false, "\\10\\21", "ab"},
        {"escaped backslash before a digit", "(a)", false, "\\\\1\\", "a"},
        {"back-reference in Arabic-Indic digits", "(a)", false, "<\\\u0661>", "a"},
        {"match at the end only", "z$", false, "Z", "zzz"},
        {"whole text", ".*", false, "[\\0]", "abc"},
        {"possessive and atomic", "(?>a+)b|a++c", false, "-", "aab aac"},
        {"unicode property", "\\p{Lu}", false, "U", "\u00c0b\u0394"},
        {"lone high surrogate in the text", "b", false, "B", lone(0xD800)},
        {"lone low surrogate in the text", "b", false, "B", lone(0xDC00)},
        {"replacement longer than the text", "a", false, "0123456789", "aaaa"},
        // Deep enough that the compiled matcher runs out of its stack.
        {"long backtracking match", "(?:(a)|b)*c|a", false, "-", QString(100000, QLatin1Char('a')) + "c"},
    };
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.pattern << row.caseInsensitive << row.replacement << row.text;
}

void TstRegexReplacer::replacesAsQStringDoes()
{
    QFETCH(QString, pattern);
    QFETCH(bool, caseInsensitive);
    QFETCH(QString, replacement);
    QFETCH(QString, text);
    const QRegularExpression regex(pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                            : QRegularExpression::NoPatternOption);
    // QString::replace leaves the text alone when the expression is invalid, so a mistyped pattern
    // could otherwise pass without testing anything.
    QVERIFY2(regex.isValid(), qPrintable(regex.errorString()));
    QString expected = text;
    expected.replace(regex, replacement);
    RegexReplacer replacer(regex, replacement);
    QString replaced = text;
    replacer.replaceIn(replaced);
    QCOMPARE(replaced, expected);
    // QString's comparison treats null and empty texts as equal, so the line above cannot tell
    // them apart.
    QCOMPARE(replaced.isNull(), expected.isNull());
}

// The match data kept between texts must not carry one text's groups into the next, in a copy
// either.
void TstRegexReplacer::oneReplacerForManyTextsAndCopies()
{
    // Each match takes exactly one of the three groups, so a group left over from an earlier match
    // would show in the output: "a12b" must become "<a><12><b>".
    const QRegularExpression regex(QStringLiteral("(a)|(b)|(\\d+)"));
    const QString replacement = QStringLiteral("<\\1\\2\\3>");
    RegexReplacer first(regex, replacement);
    RegexReplacer copy(first);
    // Starts with another pattern and an empty replacement, so the assignment has to carry over
    // both for the results to agree.
    RegexReplacer assigned(RegexReplacer(QRegularExpression(QStringLiteral("q")), QString()));
    assigned = copy;
    const QStringList texts{"a12b", "", "b", "123", "xyz", "ba", QString(lone(0xD800)) + "a", "a\U0001F600"};
    // The second round brings the first text back after the last one, so every text is also
    // matched by replacers that have already been through the whole list.
    for (int round = 0; round < 2; ++round) {
        for (const QString &text : texts) {
            QString expected = text;
            expected.replace(regex, replacement);
            // The three take turns on each text, so match data shared between copies by mistake
            // could show here as well.
            for (RegexReplacer *replacer : {&first, &copy, &assigned}) {
                QString replaced = text;
                replacer->replaceIn(replaced);
                QCOMPARE(replaced, expected);
            }
        }
    }
}

void TstRegexReplacer::unmatchedTextStaysShared()
{
    RegexReplacer replacer(QRegularExpression(QStringLiteral("z")), QStringLiteral("y"));
    const QString text = QStringLiteral("abc");
    QString replaced = text;
    replacer.replaceIn(replaced);
    // Equal pointers mean the copy never detached from the original, which comparing contents
    // would not show. constData() is needed because data() on a non-const QString detaches by
    // itself.
    QCOMPARE(replaced.constData(), text.constData());
}

MIROVANE_TEST_GUILESS_MAIN(TstRegexReplacer)
#include "tst_regexreplacer.moc"
