#include "data/Dataset.h"

#include "testmain.h"

namespace {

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

CharacterClassCounts countsOf(const QStringList &values)
{
    Dataset d;
    d.setColumnCount(1);
    for (const QString &value : values)
        d.appendRow({value});
    return d.characterClassCounts(d.rowIndexes());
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
        QTest::newRow("upper") << "A" << QList<int>{Uppercase, All};
        QTest::newRow("e acute is not non-ASCII") << "\u00e9" << QList<int>{Lowercase, All};
        QTest::newRow("euro") << "\u20ac" << QList<int>{Symbol, Currency, NonAscii, All};
        QTest::newRow("no-break space") << "\u00a0" << QList<int>{Whitespace, Space, All};
        QTest::newRow("straight quote") << "\"" << QList<int>{Punctuation, Quote, All};
        QTest::newRow("typographic quote") << "\u201c" << QList<int>{Punctuation, Quote, NonAscii, All};
        QTest::newRow("apostrophe") << "'" << QList<int>{Punctuation, Apostrophe, All};
        QTest::newRow("dash") << "-" << QList<int>{Punctuation, Dash, All};
        QTest::newRow("tab") << "\t" << QList<int>{Whitespace, Tab, All};
        QTest::newRow("vertical tab") << "\v" << QList<int>{Whitespace, All};
        QTest::newRow("bell") << "\a" << QList<int>{Other, All};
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
        QTest::newRow("one space") << " " << 1 << 0 << 0;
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
        const CharacterClassCounts counts = countsOf({"A1, B"});
        QCOMPARE(counts.count(0, Uppercase), 2);
        QCOMPARE(counts.count(0, Digit), 1);
        QCOMPARE(counts.count(0, Punctuation), 1);
        QCOMPARE(counts.count(0, Comma), 1);
        QCOMPARE(counts.count(0, Whitespace), 1);
        QCOMPARE(counts.count(0, Space), 1);
        QCOMPARE(counts.count(0, All), 5);
        QCOMPARE(counts.total(All), 5);
        QCOMPARE(counts.count(0, Lowercase), 0);
        QCOMPARE(counts.columnCount(), 1);

        const CharacterClassCounts five = countsOf({"x", "Ab", "AA", "B", "C", "D"});
        QCOMPARE(five.exampleRows(0, Uppercase), (QList<RowIndex>{1, 2, 3}));
        QCOMPARE(five.count(0, Uppercase), 6);
        QVERIFY(five.exampleRows(0, Digit).isEmpty());
        QCOMPARE(five.count(5, Uppercase), 0);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstCharacterClasses)
#include "tst_characterclasses.moc"
