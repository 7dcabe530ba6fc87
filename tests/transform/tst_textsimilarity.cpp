/*
 * Checks edit distance, percentage similarity and the replacement of "$(key)" column references in
 * texts. Qt Test runs the private slots as tests, and a slot with a matching "_data" partner runs
 * once for each row that the partner adds. Most checks compare a call with a fixed expected value,
 * while one compares the bounded distance with the full distance on generated strings. The
 * reference tests build a small Dataset, take its column name index and expand texts against row
 * 0.
 */
#include "TestNode.h"
#include "testmain.h"

#include "data/ColumnReferences.h"
#include "data/Dataset.h"
#include "data/EditDistance.h"

#include <QRandomGenerator>

// Edit distance and similarity, and column references in texts.
class TstTextSimilarity : public QObject
{
    Q_OBJECT

private slots:
    // The "_data" suffix ties a table to its test, so both names must change together.
    void distance_data();
    void distance();
    void boundedDistance_data();
    void boundedDistance();
    void boundedAgreesWithFullDistance();
    void similarity_data();
    void similarity();
    void listSimilarity_data();
    void listSimilarity();
    void references_data();
    void references();
    void referencesOnShortRow();
};

// The values streamed into a row must follow the order and types of the addColumn calls, and
// QFETCH looks them up by column name.
void TstTextSimilarity::distance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << "" << "" << 0;
    QTest::newRow("one empty") << "abc" << "" << 3;
    QTest::newRow("kitten sitting") << "kitten" << "sitting" << 3;
    QTest::newRow("no case folding") << "abc" << "ABC" << 3;
    QTest::newRow("swapped") << "sitting" << "kitten" << 3;
}

void TstTextSimilarity::distance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(editDistance(a, b), expected);
}

// The expected value is the distance capped at the limit, so a result equal to the limit means "at
// least this much". For kitten and sitting, at distance 3, limit 2 gives 2 and limit 10 gives 3.
void TstTextSimilarity::boundedDistance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");
    QTest::newRow("limit 2") << "kitten" << "sitting" << 2 << 2;
    QTest::newRow("limit 10") << "kitten" << "sitting" << 10 << 3;
    QTest::newRow("limit 0") << "kitten" << "sitting" << 0 << 0;
    // The cap holds below zero too: the limit itself comes back, not 0 or an error value.
    QTest::newRow("negative limit") << "kitten" << "sitting" << -5 << -5;
    QTest::newRow("prefix and suffix removed") << "abcdef" << "abcxef" << 5 << 1;
    QTest::newRow("equal") << "same" << "same" << 3 << 0;
    // The lengths differ by 5, so at least 5 edits are needed and the limit of 3 is the answer.
    QTest::newRow("length difference beyond limit") << "a" << "abcdef" << 3 << 3;
    // Once the common prefix "abc" is gone, one side is empty and the distance is the 2 characters
    // left over.
    QTest::newRow("empty remainder") << "abc" << "abcde" << 10 << 2;
}

void TstTextSimilarity::boundedDistance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, limit);
    QFETCH(int, expected);
    QCOMPARE(boundedEditDistance(a, b, limit), expected);
}

// Uses editDistance as the reference for boundedEditDistance. The fixed seed repeats the same
// strings on each run, so a failure can be reproduced.
void TstTextSimilarity::boundedAgreesWithFullDistance()
{
    // The diagonal search must give min(distance, limit) for every limit.
    QRandomGenerator generator(7);
    for (int round = 0; round < 3000; ++round) {
        QString a, b;
        // Lengths run from 0 to 11, so empty strings occur. With only the letters a to c, partial
        // matches are frequent.
        const int lengthA = generator.bounded(12);
        const int lengthB = generator.bounded(12);
        for (int i = 0; i < lengthA; ++i)
            a.append(QChar('a' + generator.bounded(3)));
        for (int i = 0; i < lengthB; ++i)
            b.append(QChar('a' + generator.bounded(3)));
        const int full = editDistance(a, b);
        // The distance is at most 11, so this range covers a negative limit, zero, limits that cut
        // the result and limits above any distance.
        for (int limit = -1; limit <= 13; ++limit) {
            const int bounded = boundedEditDistance(a, b, limit);
            if (bounded != std::min(full, limit))
                QFAIL(qPrintable(QStringLiteral("%1 / %2 limit %3: %4, expected %5")
                                     .arg(a, b)
                                     .arg(limit)
                                     .arg(bounded)
                                     .arg(std::min(full, limit))));
        }
    }
}

// The percentage is the share of the longer length left after the edits, rounded down; a result
// below the minimum becomes -1. For abc and abd, 1 edit in 3 characters leaves 66.
void TstTextSimilarity::similarity_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty with minimum above 100") << "" << "" << 150 << 100;
    QTest::newRow("identical at 100") << "abc" << "abc" << 100 << 100;
    QTest::newRow("different at 100") << "abc" << "abd" << 100 << -1;
    QTest::newRow("abc abd 50") << "abc" << "abd" << 50 << 66;
    // Three edits in 7 characters leave 57.1, rounded down to 57. A minimum of 57 therefore still
    // accepts the pair, and 58 in the next row rejects it.
    QTest::newRow("kitten at the minimum") << "kitten" << "sitting" << 57 << 57;
    QTest::newRow("kitten below the minimum") << "kitten" << "sitting" << 58 << -1;
    QTest::newRow("minimum 0 never -1") << "abc" << "xyz" << 0 << 0;
}

void TstTextSimilarity::similarity()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, minimum);
    QFETCH(int, expected);
    QCOMPARE(similarityPercent(a, b, minimum), expected);
}

// Texts are compared pairwise by position, and edits and longer lengths are summed before the
// percentage is taken.
void TstTextSimilarity::listSimilarity_data()
{
    QTest::addColumn<QStringList>("a");
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("expected");
    // One edit in 3 + 2 characters gives 80; averaging the separate percentages 66 and 100 would
    // give 83.
    QTest::newRow("pairs") << QStringList{"abc", "de"} << QStringList{"abd", "de"} << 50 << 80;
    // Lists of different sizes give 0 even though that is below the minimum, not -1.
    QTest::newRow("sizes differ") << QStringList{"a", "b"} << QStringList{"a", "b", "c"} << 50 << 0;
    QTest::newRow("both empty") << QStringList() << QStringList() << 50 << 100;
    QTest::newRow("empty texts") << QStringList{""} << QStringList{""} << 90 << 100;
    // The pairs need 1 + 3 edits in 6 characters, which leaves 33 percent, below the minimum of
    // 80.
    QTest::newRow("budget exhausted") << QStringList{"abc", "xyz"} << QStringList{"abd", "abc"}
                                      << 80 << -1;
}

void TstTextSimilarity::listSimilarity()
{
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QFETCH(int, minimum);
    QFETCH(int, expected);
    QCOMPARE(listSimilarityPercent(a, b, minimum), expected);
}

// A key is a column's trimmed header name or its number counted from 1. Whatever matches no key
// must come through unchanged.
void TstTextSimilarity::references_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name and number") << QStringList{"Name", "Age"} << QStringList{"Ann", "30"}
                                     << "$(Name) is $(2)" << "Ann is 30";
    QTest::newRow("no reference") << QStringList{"Name"} << QStringList{"Ann"} << "a $ b ) c"
                                  << "a $ b ) c";
    // "$(1)" finds the column named "1", which is the second one, and gives y. "$(2)" matches no
    // name, so it counts as a number and gives y as well.
    QTest::newRow("name wins over number") << QStringList{"B", "1"} << QStringList{"x", "y"}
                                           << "$(1) $(2) $(B)" << "y y x";
    QTest::newRow("trimmed name") << QStringList{" Padded ", "b"} << QStringList{"v", "w"}
                                  << "$(Padded)" << "v";
    // An empty header name makes no key, so "$()" stays literal while the column can still be
    // reached by number.
    QTest::newRow("empty header name by number") << QStringList{"", "b"} << QStringList{"v", "w"}
                                                 << "$(1)$()" << "v$()";
    // Numbers match only in their plain form: 0 is no column, and "01" does not stand for 1.
    QTest::newRow("beyond the columns") << QStringList{"a", "b"} << QStringList{"v", "w"}
                                        << "$(3) $(x) $(0) $(01)" << "$(3) $(x) $(0) $(01)";
    QTest::newRow("case differs") << QStringList{"Name"} << QStringList{"v"} << "$(name)" << "$(name)";
    QTest::newRow("first of equal names") << QStringList{"Total", "Total"} << QStringList{"1", "2"}
                                          << "$(Total)" << "1";
    // An inserted value is never searched again: a cell holding "$(B)" stays as it is.
    QTest::newRow("cell holding a reference") << QStringList{"Long", "B"} << QStringList{"$(B)", "Z"}
                                              << "$(Long)" << "$(B)";
    QTest::newRow("cell holding its own reference")
        << QStringList{"A"} << QStringList{"$(A)$(A)"} << "$(A)" << "$(A)$(A)";
    // Here the key "a" would also match and give "1b)". The longer key "a)b" must win, so a key
    // may itself contain a closing bracket.
    QTest::newRow("longest key wins") << QStringList{"a", "a)b"} << QStringList{"1", "2"}
                                      << "$(a)b)" << "2";
    QTest::newRow("adjacent") << QStringList{"a", "b"} << QStringList{"1", "2"} << "$(a)$(b)$("
                              << "12$(";
}

// Expands each text through three entry points, a ColumnReferences object, the free function and
// the Dataset member, which must all agree.
void TstTextSimilarity::references()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, row);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const Dataset data = makeDataset(header, {row});
    const ColumnReferences references(data.columnNameIndex());
    QCOMPARE(references.expand(data, 0, text), expected);
    QCOMPARE(expandColumnReferences(data, data.columnNameIndex(), 0, text), expected);
    QCOMPARE(data.expandColumnReferences(data.columnNameIndex(), 0, text), expected);
}

// Covers a table that does not fit the data, which an index taken from the same Dataset would not
// show.
void TstTextSimilarity::referencesOnShortRow()
{
    // A key whose column the row lacks stays literal.
    Dataset data = makeDataset({"a", "b"}, {{"1", "2"}});
    ColumnReferenceTable table = data.columnNameIndex();
    // Keys are stored without "$(" and ")". Index 5 lies outside the two-cell row, so "$(far)"
    // must stay while "$(b)" in the same text still becomes 2.
    table.insert(QStringLiteral("far"), ColumnIndex(5));
    QCOMPARE(ColumnReferences(table).expand(data, 0, QStringLiteral("$(far)-$(b)")),
             QStringLiteral("$(far)-2"));
}

// The moc include below must stay, because the Q_OBJECT class is declared in this source file and
// needs its generated meta-object code compiled here.
MIROVANE_TEST_GUILESS_MAIN(TstTextSimilarity)
#include "tst_textsimilarity.moc"
