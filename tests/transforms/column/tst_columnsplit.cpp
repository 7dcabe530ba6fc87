/*
 * Tests the splitting of one column's values by text delimiter, pattern or list of lengths, into
 * new columns or new rows. Most tests build an Id/Address table with addresses(), obtain a
 * transform from splitter() with source column and delimiter already set, change further options
 * by key, run it and compare the new cells, warnings and message. The length parser and cutter are
 * also called directly, without a table. Pattern splits are checked against QString::split, and
 * parallel runs against a run on one thread. Tests that reuse one transform for several runs
 * depend on the options left by the earlier steps.
 */
#include "transforms/column/TransformSplit.h"

#include "TableRows.h"
#include "testmain.h"

#include <QRegularExpression>
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// QtTest runs the private slots and pairs a test with its _data function by name. The helpers
// above the slots are static, so each test works on a table of its own.
class TstColumnSplit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // One column "Address" with the given values (a comma inside a value is kept).
    static Dataset addresses(const QStringList &values, bool headed = true)
    {
        // Rows are appended as lists of cells and not as comma-separated lines, since the values
        // hold the delimiters under test. The column count is set even when there is no header, so
        // a table without rows still has two columns.
        Dataset table;
        table.setColumnCount(2);
        if (headed)
            table.setHeader({"Id", "Address"});
        // Ids count from 1 and stand in column 0, which lets the tests that split into rows tell
        // which value a new row came from.
        for (int i = 0; i < values.size(); ++i)
            table.appendRow({QString::number(i + 1), values.at(i)});
        return table;
    }

    // The source is column 1, given by identity so that it works without a header too. Other
    // options keep their defaults, and the delimiter counts as plain text until a test sets
    // Delimiter_Type.
    static std::unique_ptr<TransformSplit> splitter(TableNode &node, const QString &delimiter)
    {
        auto kind = makeKind<TransformSplit>(node);
        kind->parameter(QStringLiteral("Columns"))->setValue(node.dataset().columnId(1).toVariant());
        kind->parameter(QStringLiteral("Delimiter"))->setValue(delimiter);
        return kind;
    }

    // The new cells of every row, joined by "|".
    static QStringList newCells(const Dataset &out, int from)
    {
        // The first new column is at index from, 2 in a split to columns. A row without new cells
        // and a row with a single empty one both read as "", so where that difference matters the
        // column count or message has to be checked as well.
        QStringList lines;
        for (int r = 0; r < out.rowCount(); ++r)
            lines.append(rowTexts(out, r).mid(from).join(QLatin1Char('|')));
        return lines;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // Numbers before the star go to leading and those after it to trailing. A negative number
    // means characters to skip, and the star sets keepRest, or skipRest when written "-*".
    void parseLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("leading");
        QTest::addColumn<QList<int>>("trailing");
        QTest::addColumn<bool>("keepRest");
        QTest::addColumn<bool>("skipRest");
        QTest::addColumn<QString>("error");

        QTest::newRow("plain") << "3,5,4" << QList<int>{3, 5, 4} << QList<int>{} << false << false << "";
        // Trailing lengths are stored from the end of the value inwards, so "3,4" after the star
        // becomes 4, 3. Blanks around an item are ignored.
        QTest::newRow("trailing last first") << " -3, 5 ,*,3,4" << QList<int>{-3, 5} << QList<int>{4, 3}
                                             << true << false << "";
        QTest::newRow("skip rest") << "-*,3" << QList<int>{} << QList<int>{3} << false << true << "";
        // The second star is reported and dropped while the first still counts, so a faulty list
        // gives a usable split along with its message.
        QTest::newRow("two stars") << "2,*,*" << QList<int>{2} << QList<int>{} << true << false
                                   << "Badly formed 'Lengths' string: Only 1 '*' or '-*' allowed";
        // Zero is not a length. Faulty items are gathered into one message, quoted with their
        // blanks, and the valid 1 between them is kept.
        QTest::newRow("bad tokens") << "0,1, x" << QList<int>{1} << QList<int>{} << false << false
                                    << "Badly formed 'Lengths' string: unexpected token '0', "
                                       "unexpected token ' x'";
        QTest::newRow("empty item") << "1,,2" << QList<int>{1, 2} << QList<int>{} << false << false
                                    << "Badly formed 'Lengths' string: unexpected token ''";
    }

    void parseLengths()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, leading);
        QFETCH(QList<int>, trailing);
        QFETCH(bool, keepRest);
        QFETCH(bool, skipRest);
        QFETCH(QString, error);

        // The text starts out non-empty so that the cases expecting no error also prove that the
        // parser clears it.
        QString found = QStringLiteral("stale");
        const SplitLengths lengths = TransformSplit::parseLengths(text, &found);
        QCOMPARE(lengths.leading, leading);
        QCOMPARE(lengths.trailing, trailing);
        QCOMPARE(lengths.keepRest, keepRest);
        QCOMPARE(lengths.skipRest, skipRest);
        QCOMPARE(found, error);
    }

    // Lengths are taken from the front and the trailing ones from the back, and the star covers
    // what lies between. Skipped parts give no piece; what no item covers is lost, as the last
    // eight letters are for "3,5,4".
    void splitByLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("pieces");

        const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
        QTest::newRow("3,5,4") << "3,5,4" << twenty << QStringList{"abc", "defgh", "ijkl"};
        // abc is skipped, defgh kept, ijkl skipped, and the star takes the remaining eight
        // letters: four items, two pieces.
        QTest::newRow("-3,5,-4,*") << "-3,5,-4,*" << twenty << QStringList{"defgh", "mnopqrst"};
        QTest::newRow("-*,3") << "-*,3" << twenty << QStringList{"rst"};
        QTest::newRow("2,-*,2") << "2,-*,2" << twenty << QStringList{"ab", "st"};
        // The last seven letters are set aside first, which leaves thirteen for the star. The
        // pieces come out from left to right although the trailing lengths are stored the other
        // way round.
        QTest::newRow("*,3,4") << "*,3,4" << twenty << QStringList{"abcdefghijklm", "nop", "qrst"};
        // The number of pieces depends on the lengths and not on the value. Three characters are
        // taken, then the one that is left, and the star and the trailing 2 still give an empty
        // piece each.
        QTest::newRow("short value") << "3,5,*,2" << QStringLiteral("abcd")
                                     << QStringList{"abc", "d", "", ""};
        QTest::newRow("empty value") << "2,*" << QString() << QStringList{"", ""};
        // This number has no positive counterpart in an int, so a skip that simply negated it
        // would overflow. The value is used up and the star gets an empty piece.
        QTest::newRow("most negative") << "-2147483648,*" << twenty << QStringList{""};
    }

    void splitByLengths()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QStringList, pieces);

        // The error text is optional: a null pointer is passed where only the lengths are wanted.
        QCOMPARE(TransformSplit::splitByLengths(value, TransformSplit::parseLengths(text, nullptr)),
                 pieces);
    }

    // minimum and maximum bound the pieces per value, and the widest row decides how many columns
    // are added. Filling a row up to the widest one gives no warning; padding to the minimum and
    // cutting to the maximum do.
    void splitIntoColumns_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("keepEmpty");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("message");

        QTest::newRow("skip empty") << QStringList{"a;;b"} << ";" << false << 0 << 100
                                    << QStringList{"a|b"} << QStringList{} << "2 cols added";
        QTest::newRow("keep empty") << QStringList{"a;;b"} << ";" << true << 0 << 100
                                    << QStringList{"a||b"} << QStringList{} << "3 cols added";
        QTest::newRow("no delimiter in value") << QStringList{"abc"} << ";" << false << 0 << 100
                                               << QStringList{"abc"} << QStringList{} << "1 col added";
        QTest::newRow("widest row decides") << QStringList{"a;b", "1;2;3;4;5", "x"} << ";" << false
                                            << 0 << 100
                                            << QStringList{"a|b|||", "1|2|3|4|5", "x||||"}
                                            << QStringList{} << "5 cols added";
        // With empty pieces skipped, the first value has none at all. Its cell is empty merely
        // because the second row needs the column, and with a minimum of zero that is no reason to
        // warn.
        QTest::newRow("empty cell skipped") << QStringList{"", "a"} << ";" << false << 0 << 100
                                            << QStringList{"", "a"} << QStringList{} << "1 col added";
        QTest::newRow("empty cell padded") << QStringList{"", "a"} << ";" << false << 1 << 100
                                           << QStringList{"", "a"}
                                           << QStringList{"1 row split into less than 'Min. values'=1 "
                                                          "value(s), so padded to 1 value(s)"}
                                           << "1 col added";
        // The maximum is raised to the minimum, so both limits are 2 in the later warnings. Three
        // pieces are cut to two and one is padded to two, and the contradiction itself is reported
        // first.
        QTest::newRow("max below min") << QStringList{"a;b;c", "d"} << ";" << false << 2 << 1
                                       << QStringList{"a|b", "d|"}
                                       << QStringList{"'Max. values' is less than 'Min. values'",
                                                      "1 row split into less than 'Min. values'=2 "
                                                      "value(s), so padded to 2 value(s)",
                                                      "1 row split into more than 'Max. values'=2 "
                                                      "value(s), so truncated to 2 value(s)"}
                                       << "2 cols added";
        // The empty value has no pieces and so loses none, which is why the warning counts two
        // rows of the three. No column remains, hence "No changes".
        QTest::newRow("zero values") << QStringList{"a;b", "c", ""} << ";" << false << 0 << 0
                                     << QStringList{"", "", ""}
                                     << QStringList{"2 rows split into more than 'Max. values'=0 "
                                                    "value(s), so truncated to 0 value(s)"}
                                     << "No changes";
        QTest::newRow("case sensitive") << QStringList{"aXbxc"} << "x" << false << 0 << 100
                                        << QStringList{"aXb|c"} << QStringList{} << "2 cols added";
        // In "b,, c" the first comma is not followed by a blank, so it stays with the piece "b,".
        // The empty piece after the final delimiter is skipped.
        QTest::newRow("two-character delimiter") << QStringList{"a, b,, c, ", "x"} << ", " << false << 0 << 100
                                                 << QStringList{"a|b,|c", "x||"} << QStringList{} << "3 cols added";
        // Matches are taken from the left and do not overlap: "aaa" is one delimiter and a
        // left-over "a", "aaaa" two delimiters with three empty pieces around them.
        QTest::newRow("delimiter overlapping itself") << QStringList{"aaa", "aaaa"} << "aa" << true << 0 << 100
                                                      << QStringList{"|a|", "||"} << QStringList{} << "3 cols added";
        QTest::newRow("blanks are values") << QStringList{"a; ;b"} << ";" << false << 0 << 100
                                           << QStringList{"a| |b"} << QStringList{} << "3 cols added";
    }

    void splitIntoColumns()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, delimiter);
        QFETCH(bool, keepEmpty);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, warnings);
        QFETCH(QString, message);

        TableNode node(addresses(values));
        auto kind = splitter(node, delimiter);
        // Set in every case, so that the outcome does not lean on the option's default.
        setValue(*kind, "Keep_Empty", keepEmpty);
        setValue(*kind, "Min_New_Cols", minimum);
        setValue(*kind, "Max_New_Cols", maximum);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(newCells(out, 2), cells);
        QCOMPARE(kind->warnings(), warnings);
        QCOMPARE(kind->resultMessage(), message);
        // The source column is untouched and keeps its identity; new columns are named after it.
        QCOMPARE(columnTexts(out, 1), values);
        QCOMPARE(out.columnId(1), node.dataset().columnId(1));
        // Numbering begins at 1 for the first new column: index 2 is Address1. The identity stays
        // null because these columns have no counterpart in the input.
        for (int c = 2; c < out.columnCount(); ++c) {
            QCOMPARE(out.header().at(c), QStringLiteral("Address%1").arg(c - 1));
            QVERIFY(out.columnId(c).isNull());
        }
    }

    // The values have one row each, so the expected text shows the order of the pieces alone.
    // Ordering comes after cutting and padding.
    void splitOrdersPieces_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("cells");

        QTest::newRow("current") << "c,a,B,b" << "," << 0 << 100 << "Current" << "c|a|B|b";
        // The comparison is by character code and not by dictionary, which places the capital B
        // before a.
        QTest::newRow("alphabetic") << "c,a,B,b" << "," << 0 << 100 << "Alphabetic" << "B|a|b|c";
        // Reverse turns the sequence of pieces round; it is not a descending sort, or c would come
        // first.
        QTest::newRow("reverse") << "c,a,B,b" << "," << 0 << 100 << "Reverse" << "b|B|a|c";
        // Empty pieces and the padding go first in order, a piece that starts another before it.
        QTest::newRow("alphabetic, empty and padded") << "ab,,a,b,a" << "," << 7 << 100 << "Alphabetic"
                                                      << "|||a|a|ab|b";
        // The two padding cells are added behind "ab", "" and "a" and turned round with them, so
        // they end up in front while the value's own empty piece stays in the middle.
        QTest::newRow("reverse, empty and padded") << "ab,,a" << "," << 5 << 100 << "Reverse" << "||a||ab";
        QTest::newRow("alphabetic at plain characters") << "b.a@a.b" << "[.@]" << 0 << 100 << "Alphabetic"
                                                        << "a|a|b|b";
        // Through the pattern engine, every value cut to the same count: split as its row is made.
        QTest::newRow("alphabetic through the engine, a fixed count")
            << "b.c@a.d.a" << "[.@]+(?=[a-c])" << 3 << 3 << "Alphabetic" << "a.d|b|c";
        // Three pieces are padded to four and the empty one sorts first. In the case above, the
        // value gives b, c, a.d and a, and the cut to three comes before the sorting: sorted
        // first, it would have kept the last "a" and lost "c".
        QTest::newRow("alphabetic through the engine, padded")
            << "b.c@a.d" << "[.@]+(?=[a-c])" << 4 << 4 << "Alphabetic" << "|a.d|b|c";
    }

    // Each value's pieces are ordered as asked, compact cells split from their characters as
    // texts are.
    void splitOrdersPieces()
    {
        QFETCH(QString, value);
        QFETCH(QString, delimiter);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, order);
        QFETCH(QString, cells);

        TableNode node(addresses({value}));
        auto kind = splitter(node, delimiter);
        // The length of the delimiter tells the cases apart: a single character is used as text,
        // anything longer is a pattern.
        if (delimiter.size() > 1)
            setValue(*kind, "Delimiter_Type", "Regex delimiter");
        setValue(*kind, "Keep_Empty", true);
        setValue(*kind, "Min_New_Cols", minimum);
        setValue(*kind, "Max_New_Cols", maximum);
        setValue(*kind, "Order", order);
        QCOMPARE(newCells(runKind(*kind, node), 2), QStringList{cells});
        // Into rows, the same pieces in the same order, one a row.
        setValue(*kind, "Into", "Rows");
        // The expected rows are derived from the same string as the columns, which works because
        // no piece contains the joining bar. The id 1 is repeated on each new row.
        QStringList rows;
        for (const QString &piece : cells.split(QLatin1Char('|')))
            rows.append(QStringLiteral("1,") + piece);
        QCOMPARE(rowTexts(runKind(*kind, node)), rows);
    }

    // In this mode each piece replaces the source cell in a row of its own and the other cells of
    // the row are repeated. No column is added.
    void splitIntoRows()
    {
        TableNode node(addresses({"a,b", "", "c,d,e"}));
        auto kind = splitter(node, ",");
        setValue(*kind, "Into", "Rows");
        Dataset out = runKind(*kind, node);
        // Row 2 had an empty value and, with empty pieces skipped, no piece, so the row disappears
        // altogether and its id is missing.
        QCOMPARE(rowTexts(out), (QStringList{"1,a", "1,b", "3,c", "3,d", "3,e"}));
        QCOMPARE(out.header(), (QStringList{"Id", "Address"}));
        // Unlike in a split to columns, the result's Id column does not carry the input column's
        // identity.
        QVERIFY(out.columnId(0).isNull());
        // The message speaks of added columns, so it reports no changes even though three rows
        // became five.
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));

        setValue(*kind, "Keep_Empty", true);
        out = runKind(*kind, node);
        // The empty value now gives one empty piece and its row returns: two, one and three rows.
        QCOMPARE(out.rowCount(), 6);

        setValue(*kind, "Max_New_Cols", 0);
        out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        // Keep_Empty is still on from the step before, so the empty value has a piece to lose and
        // all three rows are counted.
        QCOMPARE(kind->warnings(),
                 QStringList{"3 rows split into more than 'Max. values'=0 value(s), so truncated to 0 value(s)"});
    }

    // A pattern cuts a value where QString::split cuts it, empty pieces and empty matches included.
    void regexPiecesAreThoseOfQtSplit_data()
    {
        // Patterns are listed by the form they take, because some forms are split by a plain scan
        // and others by the pattern engine, and the two must agree.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("keepEmpty");

        QTest::newRow("class, skip empty") << "[,;]" << false;
        QTest::newRow("class, keep empty") << "[,;]" << true;
        QTest::newRow("empty matches") << "\\d*" << true;
        QTest::newRow("anchor") << "^" << true;
        QTest::newRow("empty matches everywhere") << "x*" << true;
        QTest::newRow("lookbehind") << "(?<=[,;])" << true;
        // Captured text must not turn up among the pieces; only the text between matches counts.
        QTest::newRow("groups and alternatives") << "(,)|(;+)" << false;
        // Patterns of plain characters are split by a scan for them, and must cut as the engine.
        QTest::newRow("runs of a class") << "[,;]+" << true;
        QTest::newRow("runs of a class, skip empty") << "[;,.@ ]+" << false;
        QTest::newRow("one character") << "," << true;
        QTest::newRow("runs of one character") << ";+" << false;
        QTest::newRow("escaped") << "\\." << true;
        QTest::newRow("escaped plus") << "\\+" << true;
        QTest::newRow("runs of escaped plus") << "\\++" << true;
        // The hyphen makes a range here, from + to ;, which takes in the comma, the dot and the
        // digits as well. A scan that read the three characters literally would cut too little.
        QTest::newRow("class with a range") << "[+-;]" << true;
        QTest::newRow("negated class") << "[^,]" << true;
        QTest::newRow("letters") << "[xy]" << true;
        // One plain character with a look-ahead at the next is split by the scan too.
        QTest::newRow("class before a class") << "[.@](?=[a-z])" << true;
        QTest::newRow("class before a class, skip empty") << "[.@,](?=[a-z0-9_])" << false;
        // A negative look-ahead also succeeds at the end of a value, so the final dot of
        // "A.b.C@d." is a delimiter although no character follows it.
        QTest::newRow("class not before a class") << "[.@](?![a-z])" << true;
        QTest::newRow("character before a character") << ",(?=y)" << true;
        QTest::newRow("escaped before capitals") << "\\.(?=[A-Z])" << true;
        // In ";;" the first semicolon is followed by another and does not match, so only the last
        // of a run cuts.
        QTest::newRow("character not before a character") << ";(?!;)" << false;
        // Left to the engine: a run before a look-ahead tries shorter runs.
        QTest::newRow("run before a class") << "[.;]+(?=[;a-z])" << true;
        // The matches have no width: the value is cut before each lower-case letter and loses no
        // characters.
        QTest::newRow("look-ahead alone") << "(?=[a-z])" << true;
    }

    void regexPiecesAreThoseOfQtSplit()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, keepEmpty);

        // Among the values are an empty one, one of delimiters alone, texts outside ASCII and a
        // lone surrogate, which is not valid UTF-16. Expectations come from Qt itself, so whatever
        // it makes of such text is the standard.
        const QStringList values{",a,,b,", "", "abc", ";;", "x1,y22;z", "7", "a.b@c.d e", "1+2++3;;,X",
                                 QString::fromUtf8("\xc3\xa9,\xf0\x9f\x98\x80;y"), QStringLiteral("x,") + QChar(0xd800) + ",y",
                                 "A.b.C@d.", ".a;;b.;c", "a.Zz@y_.9,y;", QString::fromUtf8("a.\xc3\xa9@b.c"),
                                 QString::fromUtf8("a.\xf0\x9f\x98\x80.b")};
        TableNode node(addresses(values));
        auto kind = splitter(node, pattern);
        setValue(*kind, "Delimiter_Type", "Regex delimiter");
        setValue(*kind, "Keep_Empty", keepEmpty);
        // A minimum of 1 gives a value without pieces one empty cell. The maximum must not cut
        // anything: the longest value has twelve characters, so even a cut at every position stays
        // below 20.
        setValue(*kind, "Min_New_Cols", 1);
        setValue(*kind, "Max_New_Cols", 20);
        const Dataset out = runKind(*kind, node);

        const int columns = out.columnCount() - 2;
        QStringList expected;
        // Into rows: each value's pieces (at least one) in turn, the value's id beside each.
        QStringList expectedRows;
        int widest = 0;
        for (int v = 0; v < values.size(); ++v) {
            QStringList pieces = values.at(v).split(QRegularExpression(pattern),
                                                    keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
            // Mirrors the minimum of 1 set above, as QString::split returns an empty list when it
            // skips all the parts.
            if (pieces.isEmpty())
                pieces.append(QString());
            // Taken before the padding below, which would otherwise make every value look as wide
            // as the table.
            widest = std::max(widest, int(pieces.size()));
            // The rows are collected before the padding too: a split into rows fills no value up
            // to the widest one.
            for (const QString &piece : qAsConst(pieces))
                expectedRows.append(QStringLiteral("%1,%2").arg(v + 1).arg(piece));
            // Padding goes up to the width the transform produced. Should that be too wide, this
            // comparison would still pass, which is why the width is checked separately after the
            // loop.
            while (pieces.size() < columns)
                pieces.append(QString());
            expected.append(pieces.join(QLatin1Char('|')));
        }
        QCOMPARE(newCells(out, 2), expected);
        // The count of pieces found before any is made is that of the split.
        QCOMPARE(columns, widest);

        setValue(*kind, "Into", "Rows");
        QCOMPARE(rowTexts(runKind(*kind, node)), expectedRows);
    }

    // One transform goes through the delimiter types in turn. Options set for an earlier step
    // remain in place, so the order of the steps is part of the test.
    void splitWithRegexAndLengths()
    {
        TableNode node(addresses({"a1b22c", "x"}));
        auto kind = splitter(node, "\\d+");
        setValue(*kind, "Delimiter_Type", "Regex delimiter");
        Dataset out = runKind(*kind, node);
        QCOMPARE(newCells(out, 2), (QStringList{"a|b|c", "x||"}));

        // An invalid pattern splits nothing: every value is padded to the minimum.
        setValue(*kind, "Delimiter", "(");
        setValue(*kind, "Min_New_Cols", 1);
        out = runKind(*kind, node);
        QCOMPARE(newCells(out, 2), (QStringList{"", ""}));
        // One warning for the run, not one for each of the two values.
        QCOMPARE(kind->warnings().size(), 1);

        // The invalid pattern is still stored under Delimiter; with this type it has no effect,
        // and only the lengths are reported on.
        setValue(*kind, "Delimiter_Type", "Lengths");
        setValue(*kind, "Lengths", "2,*,*");
        out = runKind(*kind, node);
        // Minimum and maximum do not apply to lengths.
        QCOMPARE(newCells(out, 2), (QStringList{"a1|b22c", "x|"}));
        QCOMPARE(kind->warnings(),
                 QStringList{"Badly formed 'Lengths' string: Only 1 '*' or '-*' allowed"});

        setValue(*kind, "Lengths", "-*");
        out = runKind(*kind, node);
        // The lengths skip the whole value and name no piece, so not even an empty column is
        // added.
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    // A table without rows gains no column whatever the split, as no value gave a piece; a count
    // of pieces known in advance (by lengths, or padded and cut to one count) included.
    void splitOfNoRows_data()
    {
        // Each case is a list of options put over the same comma splitter, so it names only what
        // differs from it.
        QTest::addColumn<QStringList>("options"); // key, value, key, value...

        QTest::newRow("text") << QStringList{"Delimiter", ","};
        QTest::newRow("text, a fixed count") << QStringList{"Delimiter", ",", "Min_New_Cols", "2", "Max_New_Cols", "2"};
        // With the maximum raised to the minimum, this counts as exactly three pieces, although
        // the numbers given are 3 and 1.
        QTest::newRow("regex, a fixed count")
            << QStringList{"Delimiter_Type", "Regex delimiter", "Delimiter", ",(?=b)", "Min_New_Cols", "3", "Max_New_Cols", "1"};
        QTest::newRow("lengths") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "1,2,*"};
        QTest::newRow("lengths into rows") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "1,2,*", "Into", "Rows"};
        QTest::newRow("text, a fixed count, into rows")
            << QStringList{"Delimiter", ",", "Min_New_Cols", "2", "Max_New_Cols", "2", "Into", "Rows"};
    }

    void splitOfNoRows()
    {
        QFETCH(QStringList, options);
        // An empty list of values still gives a header and two columns, the state the result is
        // expected to keep.
        TableNode node(addresses({}));
        auto kind = splitter(node, QStringLiteral(","));
        for (int i = 0; i + 1 < options.size(); i += 2)
            setValue(*kind, qPrintable(options.at(i)), options.at(i + 1));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(out.header(), (QStringList{"Id", "Address"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
    }

    // Goes from a split that lacks its delimiter to one that works and then to one that is
    // refused, on a single headerless row.
    void splitWithoutWork()
    {
        TableNode node(addresses({"a,b"}, false));
        auto kind = splitter(node, QString());
        Dataset out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No changes"));
        // An empty delimiter is treated as not set and named in a warning. It neither cuts between
        // all characters nor copies the value whole into a new column.
        QCOMPARE(kind->warnings(), QStringList{"1 option not set ('Delimiter')"});

        // A header-less input gets unnamed new columns.
        setValue(*kind, "Delimiter", ",");
        out = runKind(*kind, node);
        QVERIFY(!out.hasHeader());
        QCOMPARE(kind->resultMessage(), QStringLiteral("2 cols added"));

        setValue(*kind, "Max_New_Cols", 1);
        out = runKind(*kind, node);
        // The maximum drops the second piece, and the message follows the columns really added,
        // down to the singular.
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 col added"));

        // A minimum that would need an impossible table is refused.
        setValue(*kind, "Min_New_Cols", 999999999);
        setValue(*kind, "Max_New_Cols", 999999999);
        // Both limits are raised together. With the maximum still at 1, the run would also have to
        // report that it lies below the minimum, and the warning looked at here is the first.
        out = runKind(*kind, node);
        QCOMPARE(out.columnCount(), 2);
        QVERIFY(kind->warnings().first().startsWith(QStringLiteral("Too many cells")));
    }

    void enabledStatesFollowType()
    {
        TableNode node(addresses({"a"}));
        auto kind = splitter(node, ",");
        // The states are fetched anew at each call, so the answer follows the type set just
        // before.
        auto enabledOf = [&kind](const QString &key) {
            for (const EnabledOption &state : kind->parameterEnabledStates()) {
                if (state.key == key)
                    return state.enabled;
            }
            // -1 marks a key that is not listed. It differs from both enabled and disabled, so a
            // misspelt key fails the comparison instead of passing as disabled.
            return -1;
        };
        QCOMPARE(enabledOf("Delimiter"), 1);
        QCOMPARE(enabledOf("Lengths"), 0);
        setValue(*kind, "Delimiter_Type", "Lengths");
        QCOMPARE(enabledOf("Delimiter"), 0);
        // The minimum is switched off together with the delimiter, in line with lengths that fix
        // the number of pieces themselves.
        QCOMPARE(enabledOf("Min_New_Cols"), 0);
        QCOMPARE(enabledOf("Lengths"), 1);
    }

    // Ranges of rows are split on the cores: the table, the padding and truncating warnings and
    // the progress are those of one thread.
    // A run reads the rows with room for the cells the split says it adds in place: that count,
    // where it gives one, is exactly the columns every split adds.
    void cellsAddedInPlaceAreTheColumnsAdded_data()
    {
        QTest::addColumn<QStringList>("options"); // key, value, key, value...
        QTest::addColumn<int>("added");

        QTest::newRow("lengths") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "2,1,*"} << 3;
        // Four items but two cells: the skipped parts at both ends take up no column.
        QTest::newRow("lengths, parts dropped") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "-2,*,-1,1"} << 2;
        // -1 means that no count can be promised: how many columns a comma split adds depends on
        // the values, which have not been read at that point.
        QTest::newRow("text, as many pieces as a value has") << QStringList{"Delimiter", ","} << -1;
        QTest::newRow("text, three pieces each")
            << QStringList{"Delimiter", ",", "Min_New_Cols", "3", "Max_New_Cols", "3"} << 3;
        // The lower maximum gives way to the minimum, so the count known in advance is 4 and not
        // 2.
        QTest::newRow("pattern, maximum below the minimum")
            << QStringList{"Delimiter_Type", "Regex delimiter", "Delimiter", "[,;]", "Min_New_Cols", "4", "Max_New_Cols", "2"}
            << 4;
        // Into rows the same lengths add no columns at all, so their three pieces must not be
        // announced.
        QTest::newRow("lengths into rows") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "2,1,*", "Into", "Rows"} << -1;
    }

    void cellsAddedInPlaceAreTheColumnsAdded()
    {
        QFETCH(QStringList, options);
        QFETCH(int, added);
        // The values have from no piece to five, so a count that holds for this table was not just
        // right by luck for one shape of value.
        TableNode node(addresses({"a,b;c", "", "d,e,f,g,h", "i"}));
        auto kind = splitter(node, QStringLiteral(","));
        for (int i = 0; i + 1 < options.size(); i += 2)
            setValue(*kind, qPrintable(options.at(i)), options.at(i + 1));
        // Asked before the run, with the table's two columns passed along. The same question put
        // with 1 instead of 0 must be answered with -1 whatever the options are.
        QCOMPARE(kind->cellsAddedInPlace(0, {2}), added);
        QCOMPARE(kind->cellsAddedInPlace(1, {2}), -1);
        const Dataset out = runKind(*kind, node);
        // Compares the promise with what the run did. Where none was given, the number of columns
        // is left open.
        if (added >= 0)
            QCOMPARE(out.columnCount(), 2 + added);
    }

    // The cases differ in how the pieces are found and in whether their number is known before the
    // values are read. The test that uses them stands at the end of the class.
    void parallelMatchesOneThread_data()
    {
        QTest::addColumn<QStringList>("options"); // key, value, key, value...

        QTest::newRow("text") << QStringList{"Delimiter", ","};
        QTest::newRow("text, padded and truncated")
            << QStringList{"Delimiter", ",", "Min_New_Cols", "2", "Max_New_Cols", "3"};
        QTest::newRow("regex, alphabetic") << QStringList{"Delimiter_Type", "Regex delimiter", "Delimiter", "[,;]",
                                                          "Order", "Alphabetic"};
        QTest::newRow("lengths") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "1,2,*"};
        // Every value padded or cut to the same count: each row made as its value is split.
        QTest::newRow("text, a fixed count, padded and truncated")
            << QStringList{"Delimiter", ",", "Min_New_Cols", "3", "Max_New_Cols", "2", "Order", "Reverse"};
        // Through the pattern engine: the pieces kept until the most pieces of a value are known.
        QTest::newRow("regex with a look-ahead, alphabetic")
            << QStringList{"Delimiter_Type", "Regex delimiter", "Delimiter", "[,;](?=p1)", "Order", "Alphabetic"};
        QTest::newRow("text into rows") << QStringList{"Delimiter", ",", "Into", "Rows"};
        QTest::newRow("regex into rows, padded and truncated, reversed")
            << QStringList{"Delimiter_Type", "Regex delimiter", "Delimiter", "[,;]", "Into", "Rows",
                           "Min_New_Cols", "2", "Max_New_Cols", "3", "Order", "Reverse"};
        QTest::newRow("lengths into rows") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "1,2,*", "Into", "Rows"};
    }

    // Covers the ways of finding pieces one by one, as each must recognise a repeated piece by
    // itself.
    void repeatedPiecesShareStorage_data()
    {
        QTest::addColumn<QStringList>("options"); // key, value, key, value...

        QTest::newRow("text") << QStringList{"Delimiter", "."};
        QTest::newRow("plain characters") << QStringList{"Delimiter_Type", "Regex delimiter", "Delimiter", "[.@]"};
        QTest::newRow("regex") << QStringList{"Delimiter_Type", "Regex delimiter", "Delimiter", "[.@](?=[a-z])"};
        QTest::newRow("lengths") << QStringList{"Delimiter_Type", "Lengths", "Lengths", "4,1,*"};
        QTest::newRow("text into rows") << QStringList{"Delimiter", ".", "Into", "Rows"};
    }

    // A piece met before at the same place of its value takes the storage of the first: a new
    // column of a few distinct pieces holds a few storages, not one per row.
    void repeatedPiecesShareStorage()
    {
        QFETCH(QStringList, options);
        QStringList values;
        for (int r = 0; r < 600; ++r)
            values.append(QStringLiteral("nm%1.u%2@site%3.test").arg(r % 5).arg(r).arg(r % 3));
        TableNode node(addresses(values));
        auto kind = splitter(node, QStringLiteral("."));
        for (int i = 0; i + 1 < options.size(); i += 2)
            setValue(*kind, qPrintable(options.at(i)), options.at(i + 1));
        Dataset out;
        {
            // The limit lasts as long as this object, hence the inner block. On one thread the
            // number of storages does not depend on how the rows were divided up.
            const ThreadLimit limit(1, 0);
            out = runKind(*kind, node);
        }
        // Into rows, the pieces stand in the source column itself, index 1, and nothing follows
        // it; into columns they begin at index 2 and run to the last column.
        const bool intoRows = options.contains(QStringLiteral("Rows"));
        const int firstNew = intoRows ? 1 : 2;
        const int lastNew = intoRows ? 1 : out.columnCount() - 1;
        // Without this check a split that added nothing would leave the loop without a column to
        // look at, and the test would pass.
        QVERIFY(out.columnCount() > firstNew);
        for (int c = firstNew; c <= lastNew; ++c) {
            // Texts are compared by content and storages by address. Equal numbers mean that no
            // text is held twice: the five distinct "nm" pieces have five storages over 600 rows.
            QSet<QString> texts;
            QSet<const void *> storages;
            for (int r = 0; r < out.rowCount(); ++r) {
                texts.insert(cellCopy(out, RowIndex(r), ColumnIndex(c)));
                storages.insert(cellStorage(out, r, c));
            }
            QCOMPARE(storages.size(), texts.size());
        }
    }

    void parallelMatchesOneThread()
    {
        QFETCH(QStringList, options);
        QStringList values;
        // Row r has r % 5 pieces, so every fifth value is empty. Row 3 is "p3,p4,p5" and row 4
        // "p4;p5;p6;p7".
        for (int r = 0; r < 2500; ++r) {
            QStringList pieces;
            for (int i = 0; i < r % 5; ++i)
                pieces.append(QStringLiteral("p%1").arg((r + i) % 13));
            // Even rows use semicolons, so a comma split leaves their values whole while a pattern
            // with both characters cuts them. Piece counts therefore vary within each range of
            // rows.
            values.append(pieces.join(r % 2 ? QStringLiteral(",") : QStringLiteral(";")));
        }
        TableNode node(addresses(values));
        auto kind = splitter(node, QStringLiteral(","));
        for (int i = 0; i + 1 < options.size(); i += 2)
            setValue(*kind, qPrintable(options.at(i)), options.at(i + 1));
        // The same transform and node serve both runs. The table is not offered to the run, so the
        // second one finds the input unchanged.
        const RunOutcome single = runOnThreads(*kind, node, 1);
        const RunOutcome parallel = runOnThreads(*kind, node, 0);
        // Pins the number of progress reports of the single run, so that two empty lists cannot
        // count as equal in the comparison that follows.
        QCOMPARE(single.progress.size(), 3);
        compareOutcomes(parallel, single);
    }
};

// The class must be complete before this line, and the generated include after it supplies the
// slot table through which QtTest finds the tests.
MIROVANE_TEST_GUILESS_MAIN(TstColumnSplit)
#include "tst_columnsplit.moc"
