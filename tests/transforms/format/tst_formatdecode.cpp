/*
 * Checks text conversion to and from Base64, URL encoding, HTML and XML. A table of samples covers
 * each direction, and further tests compare URL encoding with Qt's own encoder, check that
 * unchanged cells keep their storage and make sure that HTML in a cell does not load linked files.
 * Each test builds a table, sets the "Decode" option and runs the kind once or more. The scratch
 * folder serves both the settings and the style sheet used by the HTML test.
 */
#include "TableRows.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/format/TransformDecode.h"

#include <QFile>
#include <QTextDocumentFragment>
#include <QUrl>

// Decode: Base64, URL encoding, escaped HTML and escaped XML in both directions.
class TstFormatDecode : public QObject
{
    Q_OBJECT

private slots:
    // Settings and default locale are fixed before any test, so results do not vary with the
    // user's own.
    void initTestCase()
    {
        useScratchSettings(m_folder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void convert_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("to base64") << "To Base64 encoding" << "abc" << "YWJj";
        // The letter is encoded as its two UTF-8 bytes, which fill three Base64 digits and need
        // one "=" to complete the group.
        QTest::newRow("to base64 padded") << "To Base64 encoding" << QString::fromUtf8("é") << "w6k=";
        QTest::newRow("from base64") << "From Base64 encoding" << "YWJj" << "abc";
        // Blanks inside the text are skipped, and in the next row a surplus "=" is ignored.
        QTest::newRow("from base64 blanks") << "From Base64 encoding" << "YW Jj" << "abc";
        QTest::newRow("from base64 padding") << "From Base64 encoding" << "YWJj=" << "abc";
        // The four digits hold the bytes for "a", zero and "b"; the text ends at the zero byte.
        QTest::newRow("from base64 stops at zero") << "From Base64 encoding" << "YQBi" << "a";
        QTest::newRow("to URL") << "To URL encoding" << "a b&c" << "a%20b%26c";
        QTest::newRow("to URL unreserved") << "To URL encoding" << "A-z.0_~" << "A-z.0_~";
        QTest::newRow("to URL UTF-8") << "To URL encoding" << QString::fromUtf8("é") << "%C3%A9";
        // Hex digits are accepted in either case.
        QTest::newRow("from URL") << "From URL encoding" << "a%20b%c3%A9" << QString::fromUtf8("a bé");
        // A plus sign stays a plus; it is not read as a blank, as form data would have it.
        QTest::newRow("from URL plus") << "From URL encoding" << "a+b" << "a+b";
        QTest::newRow("from HTML") << "From escaped HTML" << "<b>x</b> &amp; y" << "x & y";
        // The apostrophe is left alone for HTML but becomes &apos; for XML, as the last row shows.
        QTest::newRow("to HTML") << "To escaped HTML" << "a'<\"&>" << "a'&lt;&quot;&amp;&gt;";
        // The text is decoded in one pass: &amp;lt; gives &lt; and is not decoded again to "<".
        // The numeric reference &#60; is left as it is.
        QTest::newRow("from XML") << "From escaped XML" << "a&amp;lt;b &#60; &quot;&apos;" << "a&lt;b &#60; \"'";
        QTest::newRow("to XML") << "To escaped XML" << "a'<\"&>" << "a&apos;&lt;&quot;&amp;&gt;";
    }

    void convert()
    {
        QFETCH(QString, change);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TableNode node(makeColumns({{value, "plain"}}));
        auto kind = makeKind<TransformDecode>(node);
        setValue(*kind, "Decode", change);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(cellCopy(out, 0, 0), expected);
        // Covers the second row too: "plain" is no complete Base64 text, yet no direction may warn
        // about it.
        QVERIFY(kind->warnings().isEmpty());
    }

    // The URL encoding of every ASCII character alone and inside texts, of texts with other
    // characters (UTF-8 of two to four bytes, a lone surrogate) and of texts with nothing to
    // encode, as Qt's encoder gives it; an unchanged text keeps its storage.
    void toUrlEncodingAsQt()
    {
        QStringList values;
        // Two values for each of the 128 characters, so with the seven texts below there are 263
        // rows.
        for (ushort c = 0; c < 0x80; ++c) {
            values.append(QString(QChar(c)));
            values.append(QStringLiteral("a") + QChar(c) + QStringLiteral("Z9"));
        }
        values << QStringLiteral("valentina.campbell862@mail.test") << QStringLiteral("A-z.0_~")
               << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") << (QStringLiteral("x") + QChar(0xd800))
               << QStringLiteral("%41+/?#[]@!$&'()*,;=") << QString(QChar(0x7f)) + QChar(0x80) << QString();
        TableNode node(makeColumns({values}));
        auto kind = makeKind<TransformDecode>(node);
        setValue(*kind, "Decode", QStringLiteral("To URL encoding"));
        const Dataset out = runKind(*kind, node);
        int unchanged = 0;
        for (int r = 0; r < values.size(); ++r) {
            // Percent-encoded text is pure ASCII, so reading it as Latin-1 loses nothing.
            const QString expected = QString::fromLatin1(QUrl::toPercentEncoding(values.at(r)));
            QCOMPARE(cellCopy(out, r, 0), expected);
            if (expected == values.at(r)) {
                ++unchanged;
                // Equal text is not enough: an unchanged cell must share the input's storage, not
                // hold a new copy.
                QVERIFY(cellStorage(out, r, 0) == cellStorage(node.dataset(), r, 0));
            }
        }
        // The 66 unreserved characters give 132 unchanged values; with "A-z.0_~" and the empty
        // text that makes 134, leaving 129 changed.
        QCOMPARE(kind->resultMessage(), QStringLiteral("%1 changed, %2 unchanged").arg(values.size() - unchanged).arg(unchanged));
    }

    void unchangedValuesAndMessages()
    {
        TableNode node(makeColumns({{"abc", "a&b", "x"}, {"a&b", "y", "z"}}));
        auto kind = makeKind<TransformDecode>(node);
        // The second column also holds "a&b" but is not selected, so it must stay unescaped.
        selectColumns(*kind, node, {0});
        setValue(*kind, "Decode", QStringLiteral("To escaped XML"));
        Dataset out = runKind(*kind, node);
        QCOMPARE(columnTexts(out, 0), (QStringList{"abc", "a&amp;b", "x"}));
        QCOMPARE(columnTexts(out, 1), columnTexts(node.dataset(), 1));
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 changed, 2 unchanged"));
        QVERIFY(cellStorage(out, 0, 0) == cellStorage(node.dataset(), 0, 0));

        // The "&" in "a&b" begins no known entity, so decoding leaves it in place.
        setValue(*kind, "Decode", QStringLiteral("From escaped XML"));
        out = runKind(*kind, node);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));

        // "<select>" converts nothing and is reported as not set.
        setValue(*kind, "Decode", QStringLiteral("<select>"));
        out = runKind(*kind, node);
        QVERIFY(out == node.dataset());
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        QCOMPARE(kind->warnings().size(), 1);
    }

    void htmlLoadsNoResources()
    {
        // A linked style sheet in a cell must not be read from disk. This one would keep the blanks.
        const QString sheet = m_folder.filePath(QStringLiteral("pre.css"));
        QFile file(sheet);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("p { white-space: pre; }");
        // Closing writes out the buffered rule, so that the fixture check below can read it from
        // disk.
        file.close();
        const QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" "
                                            "href=\"%1\"></head><body><p>a    b</p></body></html>")
                                 .arg(sheet);
        // Without a provider of its own the fragment reads the sheet: the fixture shows the fault.
        QCOMPARE(QTextDocumentFragment::fromHtml(html).toPlainText(), QStringLiteral("a    b"));

        TableNode node(makeColumns({{html}}));
        auto kind = makeKind<TransformDecode>(node);
        setValue(*kind, "Decode", QStringLiteral("From escaped HTML"));
        const Dataset out = runKind(*kind, node);
        // The four blanks shrink to one, as in normal HTML text, which shows that the sheet's rule
        // was not applied.
        QCOMPARE(cellCopy(out, 0, 0), QStringLiteral("a b"));
    }

private:
    QTemporaryDir m_folder;
};

MIROVANE_TEST_MAIN(TstFormatDecode)
#include "tst_formatdecode.moc"
