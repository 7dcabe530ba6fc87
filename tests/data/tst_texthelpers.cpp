/*
 * Runs the text helpers from data/TextHelpers.h on small inputs and compares the results with
 * exact expected strings, including empty, broken and non-ASCII text. Qt Test calls the private
 * slots by itself. A slot whose name ends in _data fills a table first, and the slot it is named
 * after then runs once per row, fetching the columns by name. The other slots hold their inputs
 * inline and stop at the first comparison that fails. No state passes from one slot to another.
 */
#include "data/TextHelpers.h"

#include "testmain.h"

#include <QTextStream>

class TstTextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void cases_data()
    {
        // Values streamed into a row must follow the order and types of these columns, and the
        // names must match those given to QFETCH in cases().
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title words") << "title"
                                     << "hELLO wORLD"
                                     << "Hello World";
        QTest::newRow("title apostrophe") << "title"
                                          << "o'neil"
                                          << "O'neil";
        QTest::newRow("title hyphen") << "title"
                                      << "mcDonald-smith"
                                      << "Mcdonald-Smith";
        // A digit does not count as the first letter of a word, so the r after 3 is still raised.
        // An apostrophe, as in the row for o'neil, does not start a new word, while a hyphen does.
        QTest::newRow("title digit") << "title"
                                     << "3rd"
                                     << "3Rd";
        QTest::newRow("title accented") << "title"
                                        << "\u00c9COLE normale"
                                        << "\u00c9cole Normale";
        QTest::newRow("title empty") << "title"
                                     << ""
                                     << "";
        // With the keep flag only first letters are raised and the rest stays: NASA survives,
        // where the plain call would give Nasa.
        QTest::newRow("title keep upper") << "title keep"
                                          << "NASA data"
                                          << "NASA Data";
        QTest::newRow("title keep upper 2") << "title keep"
                                            << "hello WORLD"
                                            << "Hello WORLD";
        // The first letter is raised even when digits or spaces come before it; every later letter
        // is lowered, so DEF becomes def.
        QTest::newRow("sentence") << "sentence"
                                  << "123 abc DEF"
                                  << "123 Abc def";
        QTest::newRow("sentence spaces") << "sentence"
                                         << "  hello World."
                                         << "  Hello world.";
        QTest::newRow("invert") << "invert"
                                << "aB1"
                                << "Ab1";
        QTest::newRow("lower camel") << "lowerCamel"
                                     << "first NAME here"
                                     << "firstNameHere";
        QTest::newRow("lower camel spaces") << "lowerCamel"
                                            << "   "
                                            << "";
        QTest::newRow("upper camel") << "upperCamel"
                                     << "first NAME here"
                                     << "FirstNameHere";
        QTest::newRow("upper camel trimmed") << "upperCamel"
                                             << " x "
                                             << "X";
        // A run of spaces becomes one hyphen, and the ends are not trimmed, unlike in the camel
        // case rows: one space, a, two spaces, b, one space gives -a-b-.
        QTest::newRow("kebab") << "kebab"
                               << " a  b "
                               << "-a-b-";
        // A tab counts as a separator too, and the capital B shows that the case is left alone.
        QTest::newRow("snake") << "snake"
                               << "a\tB"
                               << "a_B";
    }

    void cases()
    {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString result;
        // A new function name in the table needs a branch here. Without one the result stays
        // empty, which still equals an empty expected text.
        if (function == "title")
            result = titleCase(input);
        else if (function == "title keep")
            result = titleCase(input, true);
        else if (function == "sentence")
            result = sentenceCase(input);
        else if (function == "invert")
            result = invertCase(input);
        else if (function == "lowerCamel")
            result = lowerCamelCase(input);
        else if (function == "upperCamel")
            result = upperCamelCase(input);
        else if (function == "kebab")
            result = kebabCase(input);
        else if (function == "snake")
            result = snakeCase(input);
        QCOMPARE(result, expected);
    }

    void xml()
    {
        QCOMPARE(escapeXml("<a href=\"x\">&'</a>"),
                 QString("&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"));
        // Escaping does not look for existing entities: the ampersand of &lt; is escaped again, so
        // that unescaping can give back exactly the text that went in.
        QCOMPARE(escapeXml("&lt;"), QString("&amp;lt;"));
        // Only one level is removed. Scanning the result again would turn &amp; into a bare
        // ampersand.
        QCOMPARE(unescapeXml("&amp;amp;"), QString("&amp;"));
        // The &#65; must come back as these five characters, not as the letter A.
        const QString text = "a<b>&amp;\"c'&#65;";
        QCOMPARE(unescapeXml(escapeXml(text)), text);
        // The content goes in as markup, unescaped, so a caller with plain text has to escape it
        // first.
        QCOMPARE(htmlElement("td", "<b>"), QString("<td><b></td>"));
    }

    void lists()
    {
        const QChar us(0x1F);
        // The caret separates items only when the text holds no unit separator. Once one is
        // present, as in the next check, a caret is ordinary text and a^b stays one item.
        QCOMPARE(splitAtUnitSeparator("a^b"), (QStringList{"a", "b"}));
        QCOMPARE(splitAtUnitSeparator(QString("a^b") + us + "c"), (QStringList{"a^b", "c"}));
        // Empty text gives one empty item, not an empty list.
        QCOMPARE(splitAtUnitSeparator(""), QStringList{""});
        QCOMPARE(joinWithUnitSeparator({"a", "b"}), QString("a") + us + "b");
        QCOMPARE(percentEncode(QString("a b") + us + "\u00e9~"), QString("a%20b%1F%C3%A9~"));
        QCOMPARE(percentDecode("a%20b%1F%C3%A9~"), QString("a b") + us + "\u00e9~");
        QCOMPARE(percentDecodeList(percentEncodeList({"x y", ""})), (QStringList{"x y", ""}));
    }

    // Stored option texts are percent-encoded; every text must read back whole, a NUL included
    // (it once ended the decoded text, losing what followed).
    void percentEncodingKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        // The explicit length is needed, since a plain literal would be read only up to its first
        // NUL.
        QTest::newRow("NUL inside") << QString::fromUtf8("a\0b", 3);
        QTest::newRow("NUL alone") << QString(QChar(0));
        QTest::newRow("NUL first") << QString::fromUtf8("\0\0x", 3);
        // The percent sign itself has to be encoded, or %00 would come back as a NUL instead of
        // three characters.
        QTest::newRow("escape-like text") << QStringLiteral("%00 100% %ZZ");
        QTest::newRow("outside the basic plane") << QString::fromUtf8("\xf0\x9f\x98\x80\xef\xbf\xbf");
        // The literal is split because c is a hex digit and would otherwise be read as part of the
        // \x1f escape.
        QTest::newRow("separators") << QStringLiteral("a^b\x1f" "c");
    }

    void percentEncodingKeepsEveryCharacter()
    {
        QFETCH(QString, text);
        QCOMPARE(percentDecode(percentEncode(text)), text);
    }

    // Text without escapes reads as its trip through UTF-8 reads it, lone surrogates included.
    void percentDecodingPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("abc^d");
        QTest::newRow("empty") << QString();
        QTest::newRow("pair of surrogates") << QString::fromUtf8("x\xf0\x9f\x98\x80");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "a";
        QTest::newRow("lone low surrogate last") << QString("a") + QChar(0xDC00);
    }

    void percentDecodingPlainText()
    {
        QFETCH(QString, text);
        // UTF-8 cannot carry a lone surrogate, so the expected text is computed with Qt's own
        // conversion rather than spelled out.
        QCOMPARE(percentDecode(text), QString::fromUtf8(text.toUtf8()));
    }

    void lines()
    {
        // All three line endings split, and one at the very end adds no empty last line.
        QCOMPARE(splitLines("a\r\nb\rc\n", false), (QStringList{"a", "b", "c"}));
        QCOMPARE(splitLines("\n", false), QStringList{""});
        QCOMPARE(splitLines("a\n\nb", false), (QStringList{"a", "", "b"}));
        QCOMPARE(splitLines("a\n\nb", true), (QStringList{"a", "b"}));
        // QTextStream::readLine ends lines only at \n or \r\n, so b\rc needs further splitting.
        // The one empty line, between c and d, is dropped and counted in skipped.
        QString source = "a\r\nb\rc\n\nd";
        QTextStream stream(&source);
        int skipped = 0;
        QCOMPARE(readLines(stream, true, &skipped), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(skipped, 1);
    }

    void flattening_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("nothing to change") << QStringLiteral("a b") << QStringLiteral("a b");
        // Each \r\n shrinks to one space, so 3000 characters become 2000.
        QTest::newRow("line ends of a long value")
            << QStringLiteral("x\r\n").repeated(1000) << QStringLiteral("x ").repeated(1000);
        // A carriage return is removed, not turned into a space, which is why \r\n yields a single
        // space.
        QTest::newRow("lone carriage returns") << QStringLiteral("\ra\r\rb\r") << QStringLiteral("ab");
        QTest::newRow("only carriage returns") << QStringLiteral("\r\r\r") << QString();
        QTest::newRow("every other white space a space")
            << QStringLiteral("\t\n\v\f\u00a0\u2003\u2028") << QStringLiteral("       ");
        QTest::newRow("runs kept, nothing trimmed") << QStringLiteral("  a\t\tb\r\n ") << QStringLiteral("  a  b  ");
        QTest::newRow("pairs of surrogates kept")
            << QString::fromUtf8("\xf0\x9f\x98\x80\r\n\xf0\x9f\x98\x80")
            << QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\x9f\x98\x80");
    }

    // The text's copies elsewhere keep what they held.
    void flattening()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // This constructor copies the characters, while shared below uses the same buffer as text.
        // If flattenWhitespace wrote into that buffer without detaching, shared would change and
        // original would not.
        const QString original(text.constData(), text.size());
        const QString shared = text;
        flattenWhitespace(text);
        QCOMPARE(text, expected);
        QCOMPARE(shared, original);
    }

    void whitespace()
    {
        QString text = "a\tb\r\nc\u00a0d e";
        flattenWhitespace(text);
        QCOMPARE(text, QString("a b c d e"));
        // Tabs and line feeds stay here, unlike in flattenWhitespace; the other white space
        // becomes plain spaces.
        text = "a\tb\u00a0c\u2003d\n";
        replaceOtherWhitespace(text);
        QCOMPARE(text, QString("a\tb c d\n"));
        text = QString("\t \u00a0x.") + QChar(0) + "\u2003";
        showInvisibleChars(text);
        QCOMPARE(text, QString("\u2192\u00b7\u237dx.\u2205\u25a1"));
        QVERIFY(invisibleCharsTooltip().contains("<td>Null: </td><td>\u2205</td>"));
        QVERIFY(invisibleCharsTooltip().contains("Other non-printable: </td><td>\u2203<td>"));
    }

    void elideAndWrap()
    {
        // The limit includes the ellipsis: 4 leaves three letters and the sign. With a limit of 1
        // there is no ellipsis, only the first letter.
        QCOMPARE(elideText("abcdef", 4, true), QString("abc\u2026"));
        QCOMPARE(elideText("abcdef", 1, true), QString("a"));
        QCOMPARE(elideText("abcdef", 0, true), QString());
        QCOMPARE(elideText("abcdef", 4, false), QString("abcd"));
        QCOMPARE(elideText("abc", 4, true), QString("abc"));
        // A negative limit means no limit, whereas 0 gives empty text.
        QCOMPARE(elideText("abc", -1, true), QString("abc"));
        QCOMPARE(wrapText("abcdefgh", 3, false), QString("abc\ndef\ngh"));
        // In word mode a word longer than the width stays whole, and the break comes after the
        // space, which remains at the end of its line.
        QCOMPARE(wrapText("aaaa bb", 2, true), QString("aaaa \nbb"));
        // An existing line break restarts the count, so neither part reaches the width of 3.
        QCOMPARE(wrapText("ab\ncd", 3, false), QString("ab\ncd"));
        QCOMPARE(wrapText("", 3, false), QString());
    }

    void brackets()
    {
        QCOMPARE(bracketContent("book.xlsx[ Sheet 1 ]"), QString("Sheet 1"));
        QCOMPARE(textBeforeBracket("book.xlsx[ Sheet 1 ]"), QString("book.xlsx"));
        // Without a closing bracket the text before the bracket is the whole text.
        QCOMPARE(textBeforeBracket("book.xlsx["), QString("book.xlsx["));
        QCOMPARE(bracketContent("book.xlsx["), QString());
        // A closing bracket ahead of the opening one is ignored, and content with no closing
        // bracket runs to the end.
        QCOMPARE(bracketContent("a]b[c"), QString("c"));
        // Items are trimmed, and the trailing comma adds an empty one. Empty brackets likewise
        // give one empty item, while text without brackets gives an empty list.
        QCOMPARE(bracketContentList("f[ a, b ,]"), (QStringList{"a", "b", ""}));
        QCOMPARE(bracketContentList("f[]"), QStringList{""});
        QVERIFY(bracketContentList("f").isEmpty());
        QCOMPARE(appendBracketPart("f", "s"), QString("f[s]"));
        // An empty part or list adds no brackets at all.
        QCOMPARE(appendBracketPart("f", ""), QString("f"));
        QCOMPARE(appendBracketList("f", {"a", "b"}), QString("f[a,b]"));
        QCOMPARE(appendBracketList("f", {}), QString("f"));
    }

    void smallOnes()
    {
        QVERIFY(hasWildcard("*.csv"));
        QVERIFY(hasWildcard("a?.csv"));
        QVERIFY(!hasWildcard("a.csv"));
        // Apostrophes, hyphens and dots split words: don, t and stop make 3.
        QCOMPARE(countWords("don't stop"), 3);
        QCOMPARE(countWords("e-mail"), 2);
        QCOMPARE(countWords("3.14"), 2);
        QCOMPARE(countWords("  "), 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included here,
// after the class.
MIROVANE_TEST_GUILESS_MAIN(TstTextHelpers)
#include "tst_texthelpers.moc"
