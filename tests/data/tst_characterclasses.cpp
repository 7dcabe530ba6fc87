/*
 * Checks how the characters of a table's cells are sorted into numbered classes and how those
 * classes are counted per column. classifyCharacter gives the classes of a single UTF-16 unit;
 * characterClassCounts sums them over the chosen rows and also counts leading, trailing and
 * doubled spaces, which depend on a character's neighbours. Very large counts are added straight
 * to CharacterClassCounts objects, since no table of that size could be built here. The last test
 * compares a threaded count with a single-threaded one through settings held by Parallel, which
 * cleanup puts back.
 */
#include "data/Dataset.h"
#include "data/Parallel.h"

#include "TableRows.h"
#include "testmain.h"

#include <limits>
#include <vector>

namespace {

// These numbers are the ones classifyCharacter returns and CharacterClassCounts takes, so they
// have to agree with the counting code. Some numbers from 0 to 26 have no name here, but loops
// that run up to All still visit them.
enum
{
    Null = 0,
    Uppercase = 1,
    Lowercase = 2,
    Digit = 3,
    Dot = 4,
    Comma = 5,
    Quote = 8,
    Apostrophe = 9,
    Dash = 10,
    Currency = 13,
    Symbol = 14,
    Other = 15,
    NonAscii = 16,
    Whitespace = 17,
    Space = 18,
    Leading = 19,
    Trailing = 20,
    Double = 21,
    Tab = 22,
    LineFeed = 24,
    Punctuation = 25,
    All = 26
};

// Each value becomes one row of a single column, so a value's place in the list is the row number
// exampleRows reports for it.
CharacterClassCounts countsOf(const QStringList &values)
{
    Dataset d;
    d.setColumnCount(1);
    for (const QString &value : values)
        d.appendRow({value});
    return d.characterClassCounts(everyRowIndex(d));
}

// Every count and example of every column and class, for comparing two countings.
QStringList everything(const CharacterClassCounts &counts)
{
    // Flattened to text so that one QCOMPARE covers everything and a failure shows the line that
    // differs, with its column and class.
    QStringList lines;
    for (int c = 0; c < counts.columnCount(); ++c) {
        for (int k = 0; k <= All; ++k) {
            QStringList examples;
            for (RowIndex row : counts.exampleRows(c, k))
                examples << QString::number(row.value());
            // The example rows are joined in the order given, so the same rows in another order
            // also make a difference.
            lines << QStringLiteral("%1/%2: %3 [%4]").arg(c).arg(k).arg(counts.count(c, k)).arg(examples.join(','));
        }
    }
    for (int k = 0; k <= All; ++k)
        lines << QStringLiteral("total %1: %2").arg(k).arg(counts.total(k));
    return lines;
}

} // namespace

class TstCharacterClasses : public QObject
{
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QList<int>>("classes");
        // QCOMPARE compares the lists element by element, so order matters: the wider class comes
        // before the narrower one, and All is last.
        QTest::newRow("upper") << "A" << QList<int>{Uppercase, All};
        QTest::newRow("e acute is not non-ASCII") << "\u00e9" << QList<int>{Lowercase, All};
        QTest::newRow("euro") << "\u20ac" << QList<int>{Symbol, Currency, NonAscii, All};
        // U+00A0 lies beyond ASCII, yet like U+00E9 it is not expected in NonAscii.
        QTest::newRow("no-break space") << "\u00a0" << QList<int>{Whitespace, Space, All};
        QTest::newRow("straight quote") << "\"" << QList<int>{Punctuation, Quote, All};
        QTest::newRow("typographic quote") << "\u201c" << QList<int>{Punctuation, Quote, NonAscii, All};
        QTest::newRow("apostrophe") << "'" << QList<int>{Punctuation, Apostrophe, All};
        QTest::newRow("dash") << "-" << QList<int>{Punctuation, Dash, All};
        QTest::newRow("tab") << "\t" << QList<int>{Whitespace, Tab, All};
        QTest::newRow("vertical tab") << "\v" << QList<int>{Whitespace, All};
        QTest::newRow("bell") << "\a" << QList<int>{Other, All};
        // Built from a QChar because a "\0" literal would be read as an empty text, leaving no
        // character at index 0.
        QTest::newRow("nul") << QString(QChar(0)) << QList<int>{Other, Null, All};
        QTest::newRow("plus") << "+" << QList<int>{Symbol, All};
    }

    void classify()
    {
        QFETCH(QString, character);
        QFETCH(QList<int>, classes);
        QCOMPARE(classifyCharacter(character.at(0)), classes);
    }

    void positional_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("trailing");
        QTest::addColumn<int>("doubled");
        // A lone space counts as leading but not also as trailing.
        QTest::newRow("one space") << " " << 1 << 0 << 0;
        // Doubling counts each space that follows another, here the second and the third, which
        // gives 2. A run at either end still counts once as leading or trailing, whatever its
        // length.
        QTest::newRow("three spaces") << "   " << 1 << 1 << 2;
        QTest::newRow("two at the end") << "a  " << 0 << 1 << 1;
        QTest::newRow("leading then letter") << " a" << 1 << 0 << 0;
        QTest::newRow("tab at the end") << "a\t" << 0 << 0 << 0;
    }

    void positional()
    {
        QFETCH(QString, value);
        QFETCH(int, leading);
        QFETCH(int, trailing);
        QFETCH(int, doubled);
        const CharacterClassCounts counts = countsOf({value});
        QCOMPARE(counts.count(0, Leading), leading);
        QCOMPARE(counts.count(0, Trailing), trailing);
        QCOMPARE(counts.count(0, Double), doubled);
    }

    void countsAndExamples()
    {
        // The five characters are A, 1, the comma, the space and B. The comma counts as both
        // Punctuation and Comma, and the space as both Whitespace and Space, so the class counts
        // add up to more than All.
        const CharacterClassCounts counts = countsOf({"A1, B"});
        QCOMPARE(counts.count(0, Uppercase), qint64(2));
        QCOMPARE(counts.count(0, Digit), qint64(1));
        QCOMPARE(counts.count(0, Punctuation), qint64(1));
        QCOMPARE(counts.count(0, Comma), qint64(1));
        QCOMPARE(counts.count(0, Whitespace), qint64(1));
        QCOMPARE(counts.count(0, Space), qint64(1));
        QCOMPARE(counts.count(0, All), qint64(5));
        QCOMPARE(counts.total(All), qint64(5));
        QCOMPARE(counts.count(0, Lowercase), qint64(0));
        QCOMPARE(counts.columnCount(), 1);

        // Rows 1 to 5 hold 1 + 2 + 1 + 1 + 1 = 6 capitals. Examples stop at three rows, and row 1
        // to 3 are listed once each although "AA" in row 2 has two capitals.
        const CharacterClassCounts five = countsOf({"x", "Ab", "AA", "B", "C", "D"});
        QCOMPARE(five.exampleRows(0, Uppercase), (QList<RowIndex>{1, 2, 3}));
        QCOMPARE(five.count(0, Uppercase), qint64(6));
        QVERIFY(five.exampleRows(0, Digit).isEmpty());
        // A column past the table's only one gives 0.
        QCOMPARE(five.count(5, Uppercase), qint64(0));
    }

    // Every UTF-16 unit between two letters, one row each: the column's counts are the sums of
    // what classifyCharacter says of each unit, and each class's examples its first three rows.
    void everyUnitCountedAsClassified()
    {
        Dataset d;
        d.setColumnCount(1);
        // The letter on each side keeps a space from being leading, trailing or doubled, so what
        // classifyCharacter says of the unit alone is enough to predict the counts.
        for (int u = 0; u < 0x10000; ++u)
            d.appendRow({QStringLiteral("x") + QChar(ushort(u)) + QStringLiteral("x")});
        const CharacterClassCounts counts = d.characterClassCounts(everyRowIndex(d));
        QVector<qint64> expected(All + 1, 0);
        QVector<QList<RowIndex>> examples(All + 1);
        const QList<int> letter = classifyCharacter(QChar('x'));
        for (int u = 0; u < 0x10000; ++u) {
            QList<int> classes = classifyCharacter(QChar(ushort(u)));
            for (int k : classes)
                ++expected[k];
            // The two letters around the unit add their classes twice in each row.
            for (int k : letter)
                expected[k] += 2;
            for (int k = 0; k <= All; ++k) {
                // A row is an example of a class if either the unit or the letters belong to it.
                // Row numbers equal u, so the first three found are the three lowest rows.
                if ((classes.contains(k) || letter.contains(k)) && examples[k].size() < 3)
                    examples[k].append(RowIndex(u));
            }
        }
        for (int k = 0; k <= All; ++k) {
            QCOMPARE(counts.count(0, k), expected.at(k));
            QCOMPARE(counts.exampleRows(0, k), examples.at(k));
        }
        QCOMPARE(counts.total(All), qint64(3 * 0x10000));
    }

    void countsPastTwoBillion_data()
    {
        QTest::addColumn<QVector<int>>("columns");
        QTest::addColumn<QVector<int>>("characters");
        QTest::addColumn<int>("ranges");
        QTest::addColumn<qint64>("firstColumn");
        QTest::addColumn<qint64>("total");
        const qint64 most = std::numeric_limits<int>::max();
        // Row 0 adds 2147483642 and row 1 adds 10, so the sum of 2147483652 is past an int
        // although neither addition is.
        QTest::newRow("one column, one range") << QVector<int>{0, 0} << QVector<int>{int(most) - 5, 10} << 1
                                               << most + 5 << most + 5;
        QTest::newRow("one column, ranges merged")
            << QVector<int>{0, 0} << QVector<int>{int(most) - 5, 10} << 2 << most + 5 << most + 5;
        QTest::newRow("one column, four full cells over two ranges")
            << QVector<int>{0, 0, 0, 0} << QVector<int>{int(most), int(most), int(most), int(most)} << 2 << 4 * most
            << 4 * most;
        // Each column stays at the int limit, so only the total over the columns passes it.
        QTest::newRow("two columns, each below the limit, ranges merged")
            << QVector<int>{0, 1} << QVector<int>{int(most), int(most)} << 2 << most << 2 * most;
    }

    // Counts that pass the largest int, as a column or a table of some tens of millions of rows
    // reach: within one range's counting and in the merge of the ranges' counts.
    void countsPastTwoBillion()
    {
        QFETCH(QVector<int>, columns);
        QFETCH(QVector<int>, characters);
        QFETCH(int, ranges);
        QFETCH(qint64, firstColumn);
        QFETCH(qint64, total);
        std::vector<CharacterClassCounts> parts(size_t(ranges), CharacterClassCounts(2, 3));
        for (int i = 0; i < columns.size(); ++i) {
            // Cells are dealt to the parts in contiguous blocks, as ranges of rows would be: with
            // four cells and two ranges, cells 0 and 1 go to part 0, and 2 and 3 to part 1.
            CharacterClassCounts &part = parts[size_t(i * ranges / columns.size())];
            part.add(RowIndex(i), ColumnIndex(columns.at(i)), Uppercase, characters.at(i));
            // All is added by hand, since add is given one class at a time and the total of All is
            // checked below.
            part.add(RowIndex(i), ColumnIndex(columns.at(i)), All, characters.at(i));
        }
        CharacterClassCounts counts = parts.front();
        // Parts are merged in row order; the check that row 0 is the first example relies on it.
        for (size_t p = 1; p < parts.size(); ++p)
            counts.append(parts[p]);
        for (int k : {int(Uppercase), int(All)}) {
            QCOMPARE(counts.count(0, k), firstColumn);
            QCOMPARE(counts.total(k), total);
        }
        QCOMPARE(counts.exampleRows(0, All).first(), RowIndex(0));
    }

    void sameOnEveryCore_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<qint64>("minimumRange");
        QTest::newRow("every core, small ranges") << 0 << qint64(7);
        QTest::newRow("two threads") << 2 << qint64(50);
        QTest::newRow("ranges of the program") << 0 << qint64(0);
    }

    // Counts and examples are those of one thread whatever the ranges, with rows listed out of order
    // and twice, and classes that first occur late in the list (their examples come from later
    // ranges, or from several).
    void sameOnEveryCore()
    {
        QFETCH(int, threads);
        QFETCH(qint64, minimumRange);
        Dataset d;
        d.setColumnCount(3);
        const int rowCount = 40000;
        for (int r = 0; r < rowCount; ++r) {
            // Only ten rows get the digit, semicolon and tab here, from 30907 (31 * 997) to 39880
            // (40 * 997).
            const QString late = r > 30000 && r % 997 == 0 ? QStringLiteral("9;\t") : QStringLiteral("x");
            // This text has leading, doubled and trailing spaces in one cell, so the positional
            // classes are compared too.
            const QString spaced = r % 13 == 0 ? QStringLiteral("  a  b ") : QStringLiteral("ab");
            d.appendRow({QString::number(r), spaced, late + QChar(ushort(0x2000 + r % 300))});
        }
        QList<RowIndex> rows;
        // First every third row downwards from 39999, then every even row upwards. Multiples of 6
        // are therefore listed twice and must be counted twice.
        for (int r = rowCount - 1; r >= 0; r -= 3)
            rows << RowIndex(r);
        for (int r = 0; r < rowCount; r += 2)
            rows << RowIndex(r);

        // The single-threaded result is taken first, before the limit and the range size are
        // changed.
        Parallel::setThreadLimit(1);
        const QStringList alone = everything(d.characterClassCounts(rows));
        Parallel::setThreadLimit(threads);
        Parallel::setMinimumRangeOverride(minimumRange);
        // Makes sure the rows really are split; otherwise the comparison below would set one
        // undivided count against another.
        QVERIFY(Parallel::rangeCount(rows.size(), Parallel::minimumRowsPerRange) > 1 || threads == 1);
        QCOMPARE(everything(d.characterClassCounts(rows)), alone);
    }

    // Qt Test runs this after each data row, also when a QCOMPARE has failed and returned early,
    // so no thread setting leaks into the next test.
    void cleanup()
    {
        Parallel::setThreadLimit(0);
        Parallel::setMinimumRangeOverride(0);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstCharacterClasses)
#include "tst_characterclasses.moc"
