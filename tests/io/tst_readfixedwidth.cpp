#include "data/Dataset.h"
#include "io/FixedWidthReader.h"
#include "io/VCardReader.h"

#include "HeapBytes.h"
#include <QSet>
#include "testmain.h"

#include <limits>

using Rows = QList<QStringList>;
using Widths = QList<int>;
Q_DECLARE_METATYPE(Rows)

// Lines that share no storage with the given ones.
QStringList ownCopies(const QStringList &lines)
{
    QStringList copies;
    for (const QString &line : lines)
        copies.append(QString(line.constData(), line.size()));
    return copies;
}

class TstReadFixedWidth : public QObject
{
    Q_OBJECT

private slots:
    // A first row made the header (one long line of fixed width read with a header) gives its
    // names, and a name repeated along it is one text, not a text per column.
    void repeatedNamesBecomeOneText()
    {
        const int columns = 20000;
        QStringList first;
        for (int c = 0; c < columns; ++c)
            first.append(c % 1000 == 7 ? QStringLiteral("name %1 of the row").arg(c) : QStringLiteral("abcd"));
        const QString shared = first.at(0);
        for (QString &name : first) {
            if (name == shared)
                name = shared;
        }
        Dataset table;
        table.setColumnCount(columns);
        table.appendRow(first);
        table.appendRow(QStringList{QStringLiteral("x")});
        table.setHasHeader(true);
        QCOMPARE(table.header(), first);
        QCOMPARE(table.rowCount(), 1);
        QSet<const QChar *> texts;
        for (const QString &name : table.header())
            texts.insert(name.constData());
        QVERIFY2(texts.size() <= 1 + columns / 1000, qPrintable(QString::number(texts.size())));
    }

    void guess_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Widths>("widths");
        QTest::newRow("three columns, last reaches longest line")
            << QStringList{"ab   cd  ef", "a    c   efgh"} << Widths{5, 4, 4};
        QTest::newRow("space in one line only does not split")
            << QStringList{"ab cd  x", "abxcd  y"} << Widths{7, 1};
        QTest::newRow("leading blanks belong to first column") << QStringList{"  ab  c", "  ab  c"} << Widths{6, 1};
        QTest::newRow("only spaces give one width 0") << QStringList{"   ", "  "} << Widths{0};
    }

    void guess()
    {
        QFETCH(QStringList, lines);
        QFETCH(Widths, widths);
        QCOMPARE(FixedWidthReader::guessFixedWidths(lines), widths);
    }

    void window_data()
    {
        QTest::addColumn<int>("nonBlank");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("20 lines all weigh") << 20 << 20 << 0 << 20;
        QTest::newRow("21: first, then last and first") << 21 << 21 << 2 << 20;
        QTest::newRow("40: odd excess takes one more from the end") << 40 << 40 << 2 << 38;
        QTest::newRow("few of many lines keep all but the first") << 30 << 300 << 1 << 30;
        QTest::newRow("at most 200 from the middle") << 1000 << 1000 << 400 << 600;
        QTest::newRow("201 of many") << 202 << 5000 << 1 << 201;
    }

    void window()
    {
        QFETCH(int, nonBlank);
        QFETCH(int, lineCount);
        QFETCH(int, first);
        QFETCH(int, last);
        QCOMPARE(FixedWidthReader::guessWindow(nonBlank, lineCount), std::make_pair(first, last));
    }

    // 25 non-blank lines of 30: only the first line goes (the limit is 27); groups of 5, and the
    // last group of 4 is dropped, so four groups vote. Two columns win the count vote 3 to 1; among
    // those groups the start list of the later two beats that of the first.
    void guessVotesOverGroups()
    {
        QStringList lines;
        lines << "first line is dropped entirely";
        for (int i = 0; i < 5; ++i)
            lines << "x y"; // columns at 0 and 2
        for (int i = 0; i < 10; ++i)
            lines << "xx   yy"; // columns at 0 and 5
        for (int i = 0; i < 5; ++i)
            lines << "zzzzzzz"; // one column
        for (int i = 0; i < 4; ++i)
            lines << "q"; // the dropped short group
        for (int i = 0; i < 5; ++i)
            lines << QString();
        QCOMPARE(FixedWidthReader::groupLines(lines.mid(1, 24), 5).size(), 4);
        QCOMPARE(FixedWidthReader::guessFixedWidths(lines), (Widths{5, 2}));
    }

    void read_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<Widths>("manual");
        QTest::addColumn<int>("ignoredRows");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("manual widths drop the tail") << QStringList{"abcdefgh"} << Widths{3, 3} << 0
                                                     << Rows{{"abc", "def"}};
        QTest::newRow("short line gives fewer values") << QStringList{"ab"} << Widths{3, 3} << 0 << Rows{{"ab", ""}};
        QTest::newRow("ignored rows and empty rows") << QStringList{"skip", "   ", "x  y"} << Widths{3, 3} << 1
                                                     << Rows{{"x", "y"}};
        // Stored widths reach the reader unchecked; positions once overflowed past the largest int.
        const int most = std::numeric_limits<int>::max();
        const int least = std::numeric_limits<int>::min();
        QTest::newRow("largest widths") << QStringList{"abcdef"} << Widths{most, most, most} << 0
                                        << Rows{{"abcdef", "", ""}};
        QTest::newRow("after a column past the line") << QStringList{"abcdef"} << Widths{2, most, 1} << 0
                                                      << Rows{{"ab", "cdef", ""}};
        QTest::newRow("negative widths move back") << QStringList{"abcdef"} << Widths{3, -2, 2, least, 4} << 0
                                                   << Rows{{"abc", "", "bc", "", ""}};
        // Nothing is taken, so the row is dropped as empty.
        QTest::newRow("most negative twice") << QStringList{"abcdef"} << Widths{least, least, 2} << 0 << Rows{};
        QTest::newRow("ignored rows at the limits") << QStringList{"abc", "def"} << Widths{2} << least
                                                    << Rows{{"ab"}, {"de"}};
        QTest::newRow("all rows ignored") << QStringList{"abc", "def"} << Widths{2} << most << Rows{};
    }

    void read()
    {
        QFETCH(QStringList, lines);
        QFETCH(Widths, manual);
        QFETCH(int, ignoredRows);
        QFETCH(Rows, rows);
        FixedWidthReader::Options options;
        options.automatic = false;
        options.widths = manual;
        options.ignoredRows = ignoredRows;
        const FixedWidthReader::Result result = FixedWidthReader::readLines(lines, options);
        QVERIFY(!result.guessed);
        QCOMPARE(result.rows, rows);
        // Lines handed over (each its own text, as a file's are) go as they are read, to the same rows.
        const FixedWidthReader::Result taken = FixedWidthReader::readLines(ownCopies(lines), options);
        QCOMPARE(taken.rows, rows);
        QCOMPARE(taken.sampleLines, result.sampleLines);
    }

    void sampleLines()
    {
        QStringList lines;
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("%1 v").arg(i, 3);
        const FixedWidthReader::Result result = FixedWidthReader::readLines(lines, FixedWidthReader::Options());
        QVERIFY(result.guessed);
        QCOMPARE(result.rows.size(), 120);
        QCOMPARE(result.sampleLines.size(), 51);
        QCOMPARE(result.sampleLines.last(), QStringLiteral("(+70 more rows)"));
        const FixedWidthReader::Result taken = FixedWidthReader::readLines(ownCopies(lines), FixedWidthReader::Options());
        QCOMPARE(taken.widths, result.widths);
        QCOMPARE(taken.rows, result.rows);
        QCOMPARE(taken.sampleLines, result.sampleLines);
    }

    void fileLines()
    {
        int skipped = 0;
        QCOMPARE(FixedWidthReader::fileLines("a\r\n\nb\rc\n", true, &skipped), (QStringList{"a", "b", "c"}));
        QCOMPARE(skipped, 1);
        QCOMPARE(FixedWidthReader::fileLines("a\r\n\nb", false, &skipped), (QStringList{"a", "", "b"}));
    }

    // A file's text read straight gives what its lines read one by one give: widths guessed from
    // the same lines, the same rows and samples, the same empty lines dropped.
    void textReadsAsItsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skipEmpty");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("ignoredRows");
        // Two layouts, the second in the middle of the file, with blank and empty lines between:
        // which lines the guess weighs decides the widths.
        auto layered = [](int count, int from, int to) {
            QString text;
            for (int i = 0; i < count; ++i) {
                if (i % 9 == 4)
                    text += i % 2 ? QStringLiteral("   \r\n") : QStringLiteral("\n");
                text += i >= from && i < to ? QStringLiteral("%1   x  yy\n").arg(i, 4)
                                            : QStringLiteral("%1 z   y\r\n").arg(i, 6);
            }
            return text;
        };
        QTest::newRow("empty") << QString() << true << true << 1;
        QTest::newRow("only empty lines") << QStringLiteral("\n\r\n\r") << true << true << 1;
        QTest::newRow("CRs cut lines") << QStringLiteral("ab  c\rde  f\r\n\r\ngh  i") << false << true << 1;
        QTest::newRow("few lines") << layered(12, 3, 9) << true << true << 1;
        QTest::newRow("21 lines") << layered(21, 0, 1) << true << true << 1;
        QTest::newRow("first line left out") << layered(40, 0, 1) << true << true << 1;
        QTest::newRow("middle weighs") << layered(300, 60, 240) << true << true << 1;
        QTest::newRow("ends weigh") << layered(300, 0, 120) << false << true << 1;
        QTest::newRow("9 in 10 of all lines") << layered(230, 10, 200) << true << true << 1;
        QTest::newRow("manual widths") << layered(300, 60, 240) << true << false << 1;
        // A first line that is most of the text may become the sample line in the text's own
        // storage, when the read takes the text.
        const QString longLine = QStringLiteral("abcd    ").repeated(500);
        QTest::newRow("one long line") << longLine + QLatin1Char('\n') << true << true << 0;
        QTest::newRow("one long line, no break") << longLine << true << true << 0;
        QTest::newRow("one long line, CR LF") << longLine + QStringLiteral("\r\n") << true << false << 0;
        QTest::newRow("long line, short ones") << longLine + QStringLiteral("\nab  cd\n\nef  gh\r") << true << true << 0;
        QTest::newRow("long line after an empty one") << QLatin1Char('\n') + longLine << true << true << 0;
        QTest::newRow("long line kept out") << longLine + QStringLiteral("\nab  cd\n") << true << true << 1;
        QTest::newRow("short line, long one") << QStringLiteral("ab  cd\n") + longLine << true << true << 0;
        QTest::newRow("blank long line") << QString(4000, QLatin1Char(' ')) + QStringLiteral("\nab  cd") << true << true << 0;
    }

    void textReadsAsItsLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, skipEmpty);
        QFETCH(bool, automatic);
        QFETCH(int, ignoredRows);
        FixedWidthReader::Options options;
        options.automatic = automatic;
        options.widths = automatic ? Widths() : Widths{3, 5, 2};
        options.ignoredRows = ignoredRows;
        int skipped = -1;
        const QStringList lines = FixedWidthReader::fileLines(text, skipEmpty, &skipped);
        const FixedWidthReader::Result expected = FixedWidthReader::readLines(lines, options);
        int skippedHere = -1;
        const FixedWidthReader::Result result = FixedWidthReader::readText(text, skipEmpty, &skippedHere, options);
        QCOMPARE(skippedHere, skipped);
        QCOMPARE(result.widths, expected.widths);
        QCOMPARE(result.guessed, expected.guessed);
        QCOMPARE(result.rows, expected.rows);
        QCOMPARE(result.sampleLines, expected.sampleLines);
        // The same when the read takes the text.
        QString own = text;
        own.detach();
        skippedHere = -1;
        const FixedWidthReader::Result taken = FixedWidthReader::readText(std::move(own), skipEmpty, &skippedHere, options);
        QCOMPARE(skippedHere, skipped);
        QCOMPARE(taken.widths, expected.widths);
        QCOMPARE(taken.rows, expected.rows);
        QCOMPARE(taken.sampleLines, expected.sampleLines);
    }

    // A file of one very long line keeps that line as its sample for the editor: held in the
    // text the read took, not in a copy beside it, so that the read holds about its cells.
    void longLineSampleKeepsTheText()
    {
        const QString line = QStringLiteral("abcd    ").repeated(250000);
        QString text = line + QLatin1Char('\n');
        text.detach();
        const QChar *storage = text.constData();
        FixedWidthReader::Options options;
        options.automatic = false;
        options.widths = {4, 4};
        const qint64 before = heapBytesInUse();
        const FixedWidthReader::Result result = FixedWidthReader::readText(std::move(text), true, nullptr, options);
        const qint64 held = heapBytesInUse() - before;
        QCOMPARE(result.rows, (QList<QStringList>{{QStringLiteral("abcd"), QString()}}));
        QCOMPARE(result.sampleLines, QStringList{line});
        QCOMPARE(result.sampleLines.first().constData(), storage);
        const qint64 lineBytes = qint64(line.size()) * 2;
        QVERIFY2(held < lineBytes / 10, qPrintable(QStringLiteral("%1 bytes held for a line of %2").arg(held).arg(lineBytes)));
    }

    // Values repeated down a column or along a row share one text as the rows are made: a
    // text of a few characters takes about 48 bytes, its entry in the row's list 8 (and the one
    // long line a copy as its sample, 16 bytes a cell).
    void repeatedValuesShareTheirText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("mostBytesPerCell");
        QString rows;
        for (int i = 0; i < 100000; ++i)
            rows += QStringLiteral("ab  %1\n").arg(i % 1000, 3, 10, QLatin1Char('0'));
        // The codes repeat in the first column; the numbers repeat too, but farther apart.
        QTest::newRow("code in every row") << rows << 200000 << 64;
        QTest::newRow("one row of equal values") << QStringLiteral("abcd    ").repeated(100000) << 100000 << 50;
    }

    void repeatedValuesShareTheirText()
    {
        QFETCH(QString, text);
        QFETCH(int, cells);
        QFETCH(int, mostBytesPerCell);
        FixedWidthReader::Options options;
        const qint64 before = heapBytesInUse();
        const FixedWidthReader::Result result = FixedWidthReader::readText(text, true, nullptr, options);
        const qint64 held = heapBytesInUse() - before;
        QCOMPARE(result.rows.size() * result.widths.size(), cells);
        const FixedWidthReader::Result expected =
            FixedWidthReader::readLines(FixedWidthReader::fileLines(text, true, nullptr), options);
        QCOMPARE(result.rows, expected.rows);
        const qint64 perCell = held / cells;
        QVERIFY2(perCell < mostBytesPerCell, qPrintable(QStringLiteral("%1 bytes a cell").arg(perCell)));
    }

    void fixture()
    {
        QFile file(QStringLiteral(MIROVANE_FIXTURES "/input/fixed_width.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = FixedWidthReader::fileLines(QString::fromUtf8(file.readAll()), true, nullptr);
        QCOMPARE(lines.size(), 30);
        const FixedWidthReader::Result result = FixedWidthReader::readLines(lines, FixedWidthReader::Options());
        QCOMPARE(result.widths, (Widths{8, 14, 14, 7}));
        QCOMPARE(result.rows.first(), (QStringList{"Id", "Name", "City", "Amount"}));
        QCOMPARE(result.rows.at(2), (QStringList{"2", "Ana Silva", "Porto Alegre", "5.00"}));
    }

    void vcard()
    {
        const QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL;TYPE=work:123\r\n"
                                            "NOTE:folded\r\n  value\r\nEND:VCARD\r\n"
                                            "BEGIN:VCARD\nFN:Bo\nEMAIL:bo@x.test\nEND:VCARD\n"
                                            "BEGIN:VCARD\nFN:open\n");
        const VCardReader::Result result = VCardReader::read(text, true, true);
        QCOMPARE(result.columns, (QStringList{"FN", "TEL;TYPE=work", "NOTE", "EMAIL"}));
        QCOMPARE(result.records, (Rows{{"Ann Lee", "123", "folded value", ""}, {"Bo", "", "", "bo@x.test"}}));
        QCOMPARE(result.begins, 3);
        QCOMPARE(result.ends, 2);
    }

    // A card of very many short properties keeps each value at its size, not in the room of
    // its whole line; a long value stays where its line was.
    void vcardManyPropertiesHeldAtTheirSize()
    {
        const int properties = 100000;
        QString text = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\n");
        for (int i = 0; i < properties; ++i)
            text += QStringLiteral("X-PROPERTY-%1:v%1\n").arg(i);
        const QString longValue = QStringLiteral("x;").repeated(50000);
        text += QStringLiteral("NOTE:") + longValue + QStringLiteral("\nEND:VCARD\n");
        text.squeeze();
        const qint64 before = heapBytesInUse();
        const VCardReader::Result result = VCardReader::read(std::move(text), false, false);
        const qint64 held = heapBytesInUse() - before;
        QCOMPARE(result.columns.size(), properties + 1);
        QCOMPARE(result.records.size(), 1);
        for (int i = 0; i < properties; i += 997) {
            QCOMPARE(result.columns.at(i), QStringLiteral("X-PROPERTY-%1").arg(i));
            QCOMPARE(result.records.first().at(i), QStringLiteral("v%1").arg(i));
        }
        QCOMPARE(result.records.first().last(), longValue);
        const qint64 perProperty = held / properties;
        QVERIFY2(perProperty < 115, qPrintable(QStringLiteral("%1 bytes a property").arg(perProperty)));
    }

    // A line break (LF or CR LF) then one space or tab continues the line; folds are found from
    // the left and never overlap, so what a fold leaves is not unfolded again.
    void vcardFolds_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("records");
        const QString begin = QStringLiteral("BEGIN:VCARD\r\n");
        QTest::newRow("CR LF and LF, space and tab")
            << begin + "A:one\r\n two\r\n\tthree\n four\n\tfive\r\nEND:VCARD\r\n" << QStringList{"A"}
            << Rows{{"onetwothreefourfive"}};
        QTest::newRow("only the first blank goes") << begin + "A:x\n  y\nEND:VCARD\n" << QStringList{"A"}
                                                   << Rows{{"x y"}};
        QTest::newRow("folds one after another") << begin + "A:x\n \n \r\n\ty\nEND:VCARD\n" << QStringList{"A"}
                                                 << Rows{{"xy"}};
        // "\n\n " loses its second break and blank, leaving a break and a blank behind: a line " y".
        QTest::newRow("a fold after an empty line") << begin + "A:x\n\n  y\nB:z\nEND:VCARD\n"
                                                    << QStringList{"A", "B"} << Rows{{"x", "z"}};
        // A line end followed by a blank is a fold whatever the line end: a CR alone, and CR CR
        // LF as CR LF, as some writers end theirs.
        QTest::newRow("lone CR before a blank") << begin + "A:x\r y\nB:z\nEND:VCARD\n"
                                                << QStringList{"A", "B"} << Rows{{"xy", "z"}};
        QTest::newRow("CR CR LF before a fold") << begin + "A:x\r\r\n y\r\r\n\tz\r\r\nB:z\r\r\nEND:VCARD\r\r\n"
                                                << QStringList{"A", "B"} << Rows{{"xyz", "z"}};
        QTest::newRow("CR CR CR LF before a fold") << begin + "A:x\r\r\r\n y\nB:z\nEND:VCARD\n"
                                                   << QStringList{"A", "B"} << Rows{{"xy", "z"}};
        QTest::newRow("folded name") << begin + "NO\r\n TE;TY\n\tPE=x:v\r\nEND:VCARD\r\n"
                                     << QStringList{"NOTE;TYPE=x"} << Rows{{"v"}};
        QTest::newRow("folded markers") << "BEGIN:VC\n ARD\nA:1\nEND:\r\n VCARD\n" << QStringList{"A"}
                                        << Rows{{"1"}};
        QTest::newRow("fold at the very end") << begin + "A:x\nEND:VCARD\n " << QStringList{"A"} << Rows{{"x"}};
        QTest::newRow("no fold") << begin + "A:x \t\r\nEND:VCARD" << QStringList{"A"} << Rows{{"x \t"}};
    }

    void vcardFolds()
    {
        QFETCH(QString, card);
        QFETCH(QStringList, columns);
        QFETCH(Rows, records);
        const VCardReader::Result result = VCardReader::read(card, false, false);
        QCOMPARE(result.columns, columns);
        QCOMPARE(result.records, records);
    }

    // Cards as vCard 2.1, 3.0 and 4.0 writers write them read as their writers meant them:
    // nothing a card holds is dropped, and every value reads unescaped and decoded.
    void vcardAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("records");
        auto card = [](const QString &version, const QString &lines) {
            return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
        };
        QTest::newRow("repeated property")
            << card("3.0", "FN:Ann\r\nEMAIL:a@x.org\r\nEMAIL:b@x.org\r\n") << QStringList{"FN", "EMAIL", "EMAIL 2"}
            << Rows{{"Ann", "a@x.org", "b@x.org"}};
        QTest::newRow("repeated property with parameters")
            << card("3.0", "TEL;TYPE=HOME:1\r\nTEL;TYPE=HOME:2\r\nTEL;TYPE=HOME:3\r\n")
            << QStringList{"TEL;TYPE=HOME", "TEL;TYPE=HOME 2", "TEL;TYPE=HOME 3"} << Rows{{"1", "2", "3"}};
        // Each card numbers its own repeats; a card with fewer leaves the later columns empty.
        QTest::newRow("repeats across cards")
            << card("4.0", "EMAIL:a\r\nEMAIL:b\r\n") + card("4.0", "EMAIL:c\r\n")
                   + card("4.0", "EMAIL:d\r\nEMAIL:e\r\nEMAIL:f\r\n")
            << QStringList{"EMAIL", "EMAIL 2", "EMAIL 3"} << Rows{{"a", "b", ""}, {"c", "", ""}, {"d", "e", "f"}};
        // A table this program read with repeats and wrote again has a property "EMAIL 2" of its
        // own: a repeat goes past it rather than over it.
        QTest::newRow("a numbered name of its own")
            << card("3.0", "EMAIL 2:x\r\nEMAIL:a\r\nEMAIL:b\r\n") << QStringList{"EMAIL 2", "EMAIL", "EMAIL 3"}
            << Rows{{"x", "a", "b"}};
        QTest::newRow("an empty value repeated") << card("3.0", "NOTE:\r\nNOTE:n\r\n")
                                                 << QStringList{"NOTE", "NOTE 2"} << Rows{{"", "n"}};
        QTest::newRow("names in lower case")
            << QString("begin:vcard\nversion:3.0\nfn:Ann\nend:vcard\nBEGIN:VCARD\nFN:Bo\nEND:VCARD\n")
            << QStringList{"fn"} << Rows{{"Ann"}, {"Bo"}};
        QTest::newRow("names in mixed case") << card("3.0", "Tel;type=work:1\r\nTEL;TYPE=WORK:2\r\n")
                                             << QStringList{"Tel;type=work", "Tel;type=work 2"} << Rows{{"1", "2"}};
        QTest::newRow("colon in a quoted parameter")
            << card("4.0", "ADR;LABEL=\"Suite 1: Main St\":;;Main St;Town;;;\r\n")
            << QStringList{"ADR;LABEL=\"Suite 1: Main St\""} << Rows{{";;Main St;Town;;;"}};
        QTest::newRow("quote in a name before any parameter") << card("3.0", "X-A\"B:v:w\r\n")
                                                              << QStringList{"X-A\"B"} << Rows{{"v:w"}};
        QTest::newRow("quote that never closes") << card("3.0", "NOTE;X=\"a:b\r\n") << QStringList{"NOTE;X=\"a"}
                                                 << Rows{{"b"}};
        QTest::newRow("quoted-printable in UTF-8")
            << card("2.1", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=A9t=C3=A9;Jos=C3=A9\r\n")
            << QStringList{"N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE"} << Rows{{"\u00e9t\u00e9;Jos\u00e9"}};
        // As phones export them: an empty line after a soft break ends the value.
        QTest::newRow("quoted-printable soft break before an empty line")
            << card("2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\n\r\nTEL:123\r\n")
            << QStringList{"NOTE;ENCODING=QUOTED-PRINTABLE", "TEL"} << Rows{{"abc", "123"}};
        QTest::newRow("quoted-printable soft break at the end of the card")
            << card("2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\n") << QStringList{"NOTE;ENCODING=QUOTED-PRINTABLE"}
            << Rows{{"abc"}};
        QTest::newRow("quoted-printable with a soft line break")
            << card("2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:line one=0D=0Aline two: with a soft=\r\nbreak here\r\n"
                           "TEL:1\r\n")
            << QStringList{"NOTE;ENCODING=QUOTED-PRINTABLE", "TEL"}
            << Rows{{"line one\r\nline two: with a softbreak here", "1"}};
        QTest::newRow("quoted-printable in the character set named")
            << card("2.1", "NOTE;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:caf=E9 =3D x=\r\n")
            << QStringList{"NOTE;CHARSET=ISO-8859-1;QUOTED-PRINTABLE"} << Rows{{"caf\u00e9 = x"}};
        QTest::newRow("quoted-printable: an equals sign without digits stays")
            << card("2.1", "NOTE;ENCODING=QUOTED-PRINTABLE:a=Zb=4\r\n") << QStringList{"NOTE;ENCODING=QUOTED-PRINTABLE"}
            << Rows{{"a=Zb=4"}};
        QTest::newRow("escapes of 3.0") << card("3.0", "NOTE:line1\\nline2\\, comma\\; semi\\\\ back\r\n")
                                        << QStringList{"NOTE"} << Rows{{"line1\nline2, comma; semi\\ back"}};
        QTest::newRow("escapes of 4.0") << card("4.0", "NOTE:a\\Nb\\x\\\r\nTIME:12\\:30\r\n")
                                        << QStringList{"NOTE", "TIME"} << Rows{{"a\nb\\x\\", "12:30"}};
        QTest::newRow("2.1 keeps a backslash n") << card("2.1", "NOTE:C:\\new\\; x\r\n") << QStringList{"NOTE"}
                                                 << Rows{{"C:\\new; x"}};
        QTest::newRow("escape cut by a fold") << card("3.0", "NOTE:a\\\r\n nb\r\n") << QStringList{"NOTE"}
                                              << Rows{{"a\nb"}};
        // A card left open runs on into the next, as before, but keeps both values.
        QTest::newRow("card without an end") << QString("BEGIN:VCARD\nFN:a\nBEGIN:VCARD\nFN:b\nEND:VCARD\n")
                                             << QStringList{"FN", "FN 2"} << Rows{{"a", "b"}};
    }

    void vcardAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, columns);
        QFETCH(Rows, records);
        const VCardReader::Result result = VCardReader::read(text, false, false);
        QCOMPARE(result.columns, columns);
        QCOMPARE(result.records, records);
    }

    // Trimmed and simplified as every reader's values are, after the escapes are undone.
    void vcardCleanedAfterUnescaping()
    {
        const VCardReader::Result result =
            VCardReader::read("BEGIN:VCARD\nNOTE:\\n two\\nlines \\n\nEND:VCARD\n", true, true);
        QCOMPARE(result.records, Rows{{"two lines"}});
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstReadFixedWidth)
#include "tst_readfixedwidth.moc"
