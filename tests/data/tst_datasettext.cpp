/*
 * Checks the conversion between delimited text and Dataset rows in both directions. Parsing cases
 * run text through the stream constructor and compare the resulting cells as string lists. Writing
 * cases build a dataset by hand, with width first, then header, then rows, and compare its plain
 * text, HTML and MIME forms with exact strings. Other tests look at storage keys and pool sizes to
 * see that equal texts in a column share storage. The global optimizeForValue is shared by the
 * tests, so its value must be 0 again after the parser cases.
 */
#include "data/Dataset.h"

#include "TableRows.h"
#include "testmain.h"

#include <QBuffer>
#include <QMimeData>
#include <QTextStream>

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

QList<QStringList> parse(const QString &text, int skip = 0, bool trim = false, bool simplify = false,
                         bool skipEmpty = false, QChar delimiter = ',')
{
    // The stream works on a non-const string through a pointer, so this copy has to live until the
    // constructor has read it.
    QString source = text;
    QTextStream stream(&source);
    const Dataset d(stream, delimiter, skip, trim, simplify, skipEmpty);
    QList<QStringList> rows;
    for (int r = 0; r < d.rowCount(); ++r)
        rows.append(rowTexts(d, r));
    return rows;
}

// The header fixes the width, so the column count is set before the header and rows go in.
Dataset headed(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset d;
    d.setColumnCount(header.size());
    d.setHeader(header);
    for (const QStringList &row : rows)
        d.appendRow(row);
    return d;
}

} // namespace

class TstDatasetText : public QObject
{
    Q_OBJECT

private slots:
    void parser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::newRow("quoted delimiter") << "a,\"b,c\",d" << QList<QStringList>{{"a", "b,c", "d"}};
        QTest::newRow("doubled quotes") << "\"He said \"\"hi\"\"\"" << QList<QStringList>{{"He said \"hi\""}};
        // After the closing quote, further text reopens quoted mode: the comma and line feed that
        // follow cd are content until the next quote, giving one field.
        QTest::newRow("reopened quote") << "\"ab\"cd,ef\ngh\"\n" << QList<QStringList>{{"abcd,ef\ngh"}};
        // A quote opens a quoted field only as the field's first character; even a leading space,
        // as in the next case, leaves the quotes literal.
        QTest::newRow("quote inside unquoted") << "x\"y\"" << QList<QStringList>{{"x\"y\""}};
        QTest::newRow("space before quote") << " \"a\"" << QList<QStringList>{{" \"a\""}};
        QTest::newRow("line ends") << "a\r\nb\nc\rd" << QList<QStringList>{{"a"}, {"b"}, {"c"}, {"d"}};
        // Only CR followed by LF is a pair. In the reverse order each ends a record, so an empty
        // one appears between a and b.
        QTest::newRow("LF then CR ends two records") << "a\n\rb" << QList<QStringList>{{"a"}, {""}, {"b"}};
        QTest::newRow("CR LF inside quotes becomes LF")
            << "\"a\r\nb\",c" << QList<QStringList>{{"a\nb", "c"}};
        QTest::newRow("lone CR inside quotes kept") << "\"a\rb\"" << QList<QStringList>{{"a\rb"}};
        // End of input right after a delimiter adds no field, while a line end there, as in the
        // next case, closes a third, empty one.
        QTest::newRow("trailing delimiter at end") << "a,b," << QList<QStringList>{{"a", "b"}};
        QTest::newRow("trailing delimiter before line end") << "a,b,\n" << QList<QStringList>{{"a", "b", ""}};
        QTest::newRow("no record after final line end") << "a\n" << QList<QStringList>{{"a"}};
        QTest::newRow("empty line") << "a\n\nb" << QList<QStringList>{{"a"}, {""}, {"b"}};
        QTest::newRow("unterminated quote") << "a,\"b\nc" << QList<QStringList>{{"a", "b\nc"}};
        QTest::newRow("short rows padded") << "a,b,c\nd\n"
                                           << QList<QStringList>{{"a", "b", "c"}, {"d", "", ""}};
        // The longest record sets the width, so rows already read are padded afterwards.
        QTest::newRow("long row widens") << "a\nb,c\n" << QList<QStringList>{{"a", ""}, {"b", "c"}};
        QTest::newRow("empty input") << "" << QList<QStringList>{};
    }

    void parser()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, expected);
        QCOMPARE(parse(text), expected);
        // The same without interning, the other path through the parser.
        optimizeForValue = 1;
        QCOMPARE(parse(text), expected);
        // Back to 0, since parsedTextsAreInterned relies on interning being on.
        optimizeForValue = 0;
    }

    void parserOptions()
    {
        // Trimming comes after quote handling: the leading space has already made the quotes
        // literal, so they survive.
        QCOMPARE(parse(" \"a\"", 0, true), (QList<QStringList>{{"\"a\""}}));
        // A record whose fields are all empty is dropped too, and its two fields do not widen the
        // result beyond one column.
        QCOMPARE(parse("x\n\ny\n,\n", 0, false, false, true), (QList<QStringList>{{"x"}, {"y"}}));
        // Skipped lines are counted before empty ones are dropped. The two blank lines use up the
        // skip of 2; otherwise a and b would be lost.
        QCOMPARE(parse("\n\na\n\nb", 2, false, false, true), (QList<QStringList>{{"a"}, {"b"}}));
        QCOMPARE(parse("h1\nh2\na", 2), (QList<QStringList>{{"a"}}));
        QCOMPARE(parse("\"a\tb\r\nc\"", 0, false, true), (QList<QStringList>{{"a b c"}}));
        QCOMPARE(parse("a;b", 0, false, false, false, ';'), (QList<QStringList>{{"a", "b"}}));
        // As delimiter, the quote character splits fields instead of staying literal.
        QCOMPARE(parse("a\"b", 0, false, false, false, '"'), (QList<QStringList>{{"a", "b"}}));
    }

    // A CR LF whose CR closes a 2048-character chunk is still one line end.
    void lineEndAcrossChunks()
    {
        // With 2047 characters the CR is the last of the first chunk and the LF opens the next;
        // 2046 and 2048 put the whole pair on one side.
        for (int offset : {2046, 2047, 2048}) {
            const QString text = QString(offset, 'x') + "\r\nnext\r\n";
            const QList<QStringList> rows = parse(text);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.at(1), QStringList{"next"});
            QCOMPARE(rows.at(0).at(0).size(), offset);
        }
    }

    void parsesFixtureFile()
    {
        QFile file(QStringLiteral(MIROVANE_FIXTURES "/data/pasted.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        Dataset d(stream, ',', 0, false, false, true);
        // From here the first record supplies the column names, and row 0 is the first data
        // record.
        d.setHasHeader(true);
        QCOMPARE(d.columnNames(), (QStringList{"name", "note, quoted", "n", "4"}));
        QCOMPARE(d.rowCount(), 3);
        QCOMPARE(rowTexts(d, 0), (QStringList{"Ann", "He said \"hi\"", "1", ""}));
        QCOMPARE(rowTexts(d, 1), (QStringList{"Bob", "two\nlines", "2", ""}));
        QCOMPARE(rowTexts(d, 2), (QStringList{"Cy", "plain\"quote", "3", ""}));
    }

    void parsedTextsAreInterned()
    {
        QString text = "a,x\na,y\na,x\n";
        QTextStream stream(&text);
        Dataset d(stream, ',', 0, false, false, false);
        // Equal keys mean that both cells refer to the same stored text. Pools are per column, so
        // column 1 holds just x and y.
        QCOMPARE(cellView(d, 0, 0).storageKey(), cellView(d, 2, 0).storageKey());
        QCOMPARE(cellView(d, 0, 1).storageKey(), cellView(d, 2, 1).storageKey());
        QCOMPARE(d.stringPools().at(1).size(), 2);
    }

    // Past a sample a column of nearly unique texts is stored without its pool; every value must
    // still arrive intact and repeating columns stay shared.
    void largeTextWithUniqueColumn()
    {
        QString text;
        for (int i = 0; i < 70000; ++i)
            text += QString("id%1,\"grp%2\"\r\n").arg(i).arg(i % 7);
        QTextStream stream(&text);
        Dataset d(stream, ',', 0, false, false, false);
        QCOMPARE(d.rowCount(), 70000);
        // The stride of 997 leaves remainder 3 when divided by 7, so the samples pass through all
        // seven groups. It stops at 69790, hence the separate check of the last row.
        for (int i = 0; i < 70000; i += 997) {
            QCOMPARE(cellCopy(d, i, 0), QString("id%1").arg(i));
            QCOMPARE(cellCopy(d, i, 1), QString("grp%1").arg(i % 7));
        }
        QCOMPARE(cellCopy(d, 69999, 0), QString("id69999"));
        // Rows 7 apart carry the same group text, here grp6.
        QCOMPARE(cellView(d, 69999 - 7, 1).storageKey(), cellView(d, 69999, 1).storageKey());
        QCOMPARE(d.stringPools().at(1).size(), 7);
    }

    void appendCleanedRow()
    {
        Dataset d;
        d.setColumnCount(1);
        d.appendRow({"first"});
        // The list is cleaned in place, so the caller's row changes as well. Its second field
        // widens the one-column dataset and pads the earlier row.
        QStringList row{" x ", ""};
        d.appendCleanedRow(row, true, false, true);
        QCOMPARE(row.at(0), QString("x"));
        QCOMPARE(d.columnCount(), 2);
        QCOMPARE(rowTexts(d, 0), (QStringList{"first", ""}));
        QCOMPARE(rowTexts(d, 1), (QStringList{"x", ""}));
        // Trimming empties the first field, which makes the whole row empty, so it is not
        // appended.
        QStringList blank{" ", ""};
        d.appendCleanedRow(blank, true, false, true);
        QCOMPARE(d.rowCount(), 2);
    }

    void toText_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("expected");
        // Only fields holding a quote, delimiter or line break are quoted; outer spaces are not
        // enough. Records are joined by CR LF with none after the last.
        QTest::newRow("csv quoting") << QStringList{"A", ""}
                                     << QList<QStringList>{{"a\"b", "x\ny"}, {"", " s "}} << 0
                                     << "A,\r\n\"a\"\"b\",\"x\ny\"\r\n, s ";
        QTest::newRow("csv delimiter quoted")
            << QStringList() << QList<QStringList>{{"a,b", "c"}} << 0 << "\"a,b\",c";
        QTest::newRow("unknown layout is csv")
            << QStringList() << QList<QStringList>{{"a,b", "c"}} << 7 << "\"a,b\",c";
        // This layout never quotes: a tab, CR or LF inside a cell each becomes one space, so CR LF
        // leaves two.
        QTest::newRow("tab") << QStringList{"A", "B"} << QList<QStringList>{{"a\tb", "c\r\nd"}} << 1
                             << "A\tB\r\na b\tc  d";
        // Cells are joined with nothing between them, and the unnamed second column shows its
        // number, 2, where CSV leaves the name empty.
        QTest::newRow("plain") << QStringList{"A", ""} << QList<QStringList>{{"1", "2"}} << 2 << "A2\r\n12";
        QTest::newRow("header alone") << QStringList{"A", "B"} << QList<QStringList>{} << 0 << "A,B";
        QTest::newRow("no header") << QStringList() << QList<QStringList>{{"1"}, {"2"}} << 0 << "1\r\n2";
    }

    void toText()
    {
        QFETCH(QStringList, header);
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, layout);
        QFETCH(QString, expected);
        Dataset d;
        // Without a header the first row gives the width; value(0) yields an empty list, and so
        // width 0, if there are no rows either.
        d.setColumnCount(header.isEmpty() ? rows.value(0).size() : header.size());
        d.setHeader(header);
        for (const QStringList &row : rows)
            d.appendRow(row);
        QCOMPARE(d.toText(layout), expected);
    }

    void toHtmlEscapes()
    {
        const Dataset d = headed({"A", "<b>"}, {{"1", "<script>x</script>&"}, {"say \"hi\"", ""}});
        QCOMPARE(d.toHtml(), QString("<html><head><meta charset=\"utf-8\"/></head><body><table><tbody>"
                                     "<tr><th>A</th><th>&lt;b&gt;</th></tr>"
                                     "<tr><td>1</td><td>&lt;script&gt;x&lt;/script&gt;&amp;</td></tr>"
                                     "<tr><td>say &quot;hi&quot;</td><td></td></tr>"
                                     "</tbody></table></body></html>"));
        // Without columns or rows the table skeleton remains but no row tags are written, and the
        // text form is empty.
        QCOMPARE(Dataset().toHtml(),
                 QString("<html><head><meta charset=\"utf-8\"/></head><body><table><tbody>"
                         "</tbody></table></body></html>"));
        QCOMPARE(Dataset().toText(0), QString());
    }

    void mimeData()
    {
        const Dataset d = headed({"A", "B"}, {{"\u00e9", "x\ty"}});
        // The caller owns the returned object, so a scoped pointer deletes it.
        QScopedPointer<QMimeData> data(d.toMimeData(1));
        QCOMPARE(data->text(), QString("A\tB\r\n\u00e9\tx y"));
        QVERIFY(data->hasHtml());
        QVERIFY(data->html().contains("<td>\u00e9</td>"));
        // The CSV form keeps the tab that the tab layout turned into a space. It is UTF-8 without
        // a byte order mark.
        QCOMPARE(data->data("text/csv"), QString("A,B\r\n\u00e9,x\ty").toUtf8());
        QVERIFY(!data->data("text/csv").startsWith("\xEF\xBB\xBF"));
        // Whatever the plain-text layout, the CSV form is the comma layout.
        for (int layout : {0, 2, 7}) {
            QScopedPointer<QMimeData> other(d.toMimeData(layout));
            QCOMPARE(other->data("text/csv"), QString("A,B\r\n\u00e9,x\ty").toUtf8());
            QCOMPARE(other->text(), d.toText(layout));
        }
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstDatasetText)
#include "tst_datasettext.moc"
