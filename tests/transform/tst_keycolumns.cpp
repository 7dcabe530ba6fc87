/*
 * Tests how key columns for joining two inputs are proposed and guessed, and how date formats of
 * columns are detected. keyColumnCandidates() pairs identifier-like columns up to a maximum, with
 * names deciding which pairs come first. guessKeyColumns() then has to find enough shared values
 * between two column parameters, and sets both or neither in these tests. Generated tables give
 * exact control over names, row counts and shared keys. The date format test relies on the
 * settings made in initTestCase().
 */
#include "TestNode.h"
#include "testmain.h"

#include "data/KeyColumnCandidates.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/support/KeyDiagnostics.h"

#include "settings/Settings.h"

#include <QTemporaryDir>

namespace {

class KeyKind : public Transform
{
public:
    int typeId() const override { return 998; }
    TransformCategory category() const override { return TransformCategory::Merge; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override { return cloneAs<KeyKind>(); }
    QString displayName() const override { return QStringLiteral("Key Test"); }
    QString typeName() const override { return QStringLiteral("Key_Test"); }
    QString description() const override { return QString(); }
    int minInputs() const override { return 2; }
    int maxInputs() const override { return 2; }
    bool usesDateFormats() const override { return false; }
    Dataset execute(const QList<DataNode *> &) override { return Dataset(); }
};

// Zero-padded, so that sorted samples keep the lowest numbers.
QString keyText(const QString &prefix, int number)
{
    // Pads to five digits, so keyText("k", 7) is "k00007"; the largest table here, with 10001
    // rows, still fits that width.
    return QStringLiteral("%1%2").arg(prefix).arg(number, 5, 10, QLatin1Char('0'));
}

// One identifier-like key column (values prefix1..prefixN, the first `shared` of them also in
// the other input) and one column of texts with blanks, which is never a key candidate.
Dataset keyTable(const QString &keyName, const QString &prefix, int rows, int nodeId)
{
    // The second column has the same texts in any two of these tables. If blanks did not rule it
    // out as a key, it would outdo the few shared keys that the tests count.
    QList<QStringList> data;
    for (int row = 1; row <= rows; ++row)
        data.append({keyText(prefix, row), QStringLiteral("word %1").arg(row)});
    return makeDataset({keyName, QStringLiteral("Text")}, data, nodeId);
}

// Tables of `columns` identifier-like columns named by `names`.
Dataset idColumns(const QStringList &names, int rows, int nodeId, bool header = true)
{
    // A cell such as "c2r0" has no blank, comma or date form and occurs once in its table, so the
    // columns pass as identifiers. Without a header, names still sets the number of columns.
    QList<QStringList> data;
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int column = 0; column < names.size(); ++column)
            cells.append(QStringLiteral("c%1r%2").arg(column).arg(row));
        data.append(cells);
    }
    return makeDataset(header ? names : QStringList(), data, nodeId);
}

} // namespace

class TstKeyColumns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void candidates();
    void candidatesWithManyColumns();
    void candidateNameStages();
    void guessThresholds_data();
    void guessThresholds();
    void guessRefusesLargeInputs();
    void guessNeedsColumnParameters();
    void dateFormatsOfColumns();

private:
    // A member, because the directory is deleted with the object and the settings file in it has
    // to last for all tests.
    QTemporaryDir m_dir;
};

void TstKeyColumns::initTestCase()
{
    QVERIFY(m_dir.isValid());
    auto *settings = new Settings(m_dir.filePath(QStringLiteral("settings.ini")));
    // One format per line. These two are the formats that dateFormatsOfColumns() expects to find
    // again.
    settings->setValue(QStringLiteral("date_formats"), QStringLiteral("yyyy-MM-dd\nd/M/yyyy"));
    Settings::setCurrent(settings);
}

void TstKeyColumns::candidates()
{
    const QStringList formats{QStringLiteral("yyyy-MM-dd")};
    const Dataset three = idColumns({"a", "b", "c"}, 5, 1);
    const Dataset four = idColumns({"d", "e", "f", "g"}, 5, 2);
    // All 3 x 4 pairs, as 12 is below the maximum of 100.
    QCOMPARE(keyColumnCandidates(three, four, 100, formats).size(), 12);

    // Columns with blanks, commas or dates are no identifiers.
    const Dataset none = makeDataset({"x", "y", "z"}, {{"a b", "1,5", "2020-01-01"}}, 3);
    QVERIFY(keyColumnCandidates(three, none, 100, formats).isEmpty());
}

void TstKeyColumns::candidatesWithManyColumns()
{
    QStringList first, second;
    for (int i = 0; i < 19; ++i) {
        first.append(QStringLiteral("first%1").arg(i));
        second.append(QStringLiteral("second%1").arg(i));
    }
    first.append(QStringLiteral("Customer ID"));
    second.prepend(QStringLiteral("Customer ID"));
    // 20 x 20 columns make 400 pairs for 100 places. In plain column order the pair of the two
    // "Customer ID" columns, (19, 0), would be number 381 and drop out, so its presence shows that
    // names are looked at first. The set below shows that such a pair is not added a second time.
    const QList<KeyColumnPair> pairs =
        keyColumnCandidates(idColumns(first, 3, 1), idColumns(second, 3, 2), 100, {});
    QCOMPARE(pairs.size(), 100);
    QVERIFY(pairs.contains(qMakePair(ColumnIndex(19), ColumnIndex(0))));
    QCOMPARE(QSet<KeyColumnPair>(pairs.begin(), pairs.end()).size(), 100);

    // Without a header the first 100 combinations in column order are taken.
    const QList<KeyColumnPair> plain =
        keyColumnCandidates(idColumns(first, 3, 1, false), idColumns(second, 3, 2, false), 100, {});
    QCOMPARE(plain.size(), 100);
    QVERIFY(!plain.contains(qMakePair(ColumnIndex(19), ColumnIndex(0))));
    // 100 places hold five columns of the first table with 20 partners each, so the last pair is
    // (4, 19).
    QCOMPARE(plain.last(), qMakePair(ColumnIndex(4), ColumnIndex(19)));
}

void TstKeyColumns::candidateNameStages()
{
    // 2 x 2 pairs with a maximum of 1: the name stages decide which pair is taken.
    const QList<KeyColumnPair> contained = keyColumnCandidates(
        idColumns({"x", "code"}, 2, 1), idColumns({"y", "product code"}, 2, 2), 1, {});
    // "code" is contained in "product code", which puts (1, 1) before (0, 0), the first pair in
    // column order.
    QCOMPARE(contained, (QList<KeyColumnPair>{qMakePair(ColumnIndex(1), ColumnIndex(1))}));
    const QList<KeyColumnPair> tooShort = keyColumnCandidates(
        idColumns({"x", "no"}, 2, 1), idColumns({"y", "no."}, 2, 2), 1, {});
    // "no" is contained in "no." as well, but two letters are too few to count, so column order
    // decides.
    QCOMPARE(tooShort, (QList<KeyColumnPair>{qMakePair(ColumnIndex(0), ColumnIndex(0))}));
    const QList<KeyColumnPair> idWords = keyColumnCandidates(
        idColumns({"x", "id no"}, 2, 1), idColumns({"y", "the id code"}, 2, 2), 1, {});
    // Neither name contains the other; the word "id" in both is what lifts this pair.
    QCOMPARE(idWords, (QList<KeyColumnPair>{qMakePair(ColumnIndex(1), ColumnIndex(1))}));
}

// The number of shared keys has to be above the threshold, not equal to it: 5 normally, and under
// strict the values in the row names, which fit 30000 / rows (600 for 50 rows, 10 for 3000).
// Similar names let fewer keys pass. Case is ignored for equal names, and a contained name needs
// more than the two letters of "id".
void TstKeyColumns::guessThresholds_data()
{
    QTest::addColumn<QString>("topName");
    QTest::addColumn<QString>("bottomName");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shared");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("guessed");
    QTest::newRow("six shared, not strict") << "Code" << "Ref" << 50 << 6 << false << true;
    QTest::newRow("six shared, strict threshold 600") << "Code" << "Ref" << 50 << 6 << true << false;
    QTest::newRow("five shared is not above 5") << "Code" << "Ref" << 50 << 5 << false << false;
    QTest::newRow("equal names lift three shared") << "id" << "ID" << 50 << 3 << false << true;
    QTest::newRow("contained name lifts four shared")
        << "customer_id" << "customer" << 50 << 4 << false << true;
    QTest::newRow("short name is not contained") << "customer_id" << "id" << 50 << 4 << false << false;
    QTest::newRow("strict with 3000 rows, threshold 10") << "Code" << "Ref" << 3000 << 11 << true << true;
    QTest::newRow("strict with 3000 rows, 10 shared") << "Code" << "Ref" << 3000 << 10 << true << false;
}

void TstKeyColumns::guessThresholds()
{
    QFETCH(QString, topName);
    QFETCH(QString, bottomName);
    QFETCH(int, rows);
    QFETCH(int, shared);
    QFETCH(bool, strict);
    QFETCH(bool, guessed);
    // The bottom shares its first `shared` keys with the top (values k1..kN), the rest differ.
    TestNode top(keyTable(topName, QStringLiteral("k"), rows, 1));
    // The prefix "z" shares nothing with the top's "k", so the loop alone sets the number of
    // common keys. With shared = 3 the bottom starts with k00001 to k00003 and goes on with
    // z00004.
    Dataset bottomData = keyTable(bottomName, QStringLiteral("z"), rows, 2);
    for (int row = 0; row < shared; ++row)
        bottomData.setCell(row, 0, keyText(QStringLiteral("k"), row + 1));
    TestNode bottom(bottomData);

    KeyKind kind;
    Parameter topKey(ParameterKind::Column, QStringLiteral("Column_1"), QStringLiteral("Top"), &top);
    Parameter bottomKey(ParameterKind::Column, QStringLiteral("Column_2"), QStringLiteral("Bottom"), &bottom);
    QCOMPARE(KeyDiagnostics::guessKeyColumns(&topKey, &bottomKey, strict), guessed);
    if (guessed) {
        QCOMPARE(topKey.columnNumber(), 1);
        QCOMPARE(bottomKey.columnNumber(), 1);
    } else {
        // A refused guess must leave both parameters unset, not one of them filled.
        QVERIFY(topKey.columnId().isNull());
        QVERIFY(bottomKey.columnId().isNull());
    }
}

void TstKeyColumns::guessRefusesLargeInputs()
{
    // Equal names and 20 common keys would be plenty, so the refusal comes from the 10001 rows;
    // the 3000 rows in guessThresholds_data() are still accepted.
    TestNode top(keyTable(QStringLiteral("id"), QStringLiteral("k"), 10001, 1));
    TestNode bottom(keyTable(QStringLiteral("id"), QStringLiteral("k"), 20, 2));
    KeyKind kind;
    Parameter topKey(ParameterKind::Column, QStringLiteral("Column_1"), QStringLiteral("Top"), &top);
    Parameter bottomKey(ParameterKind::Column, QStringLiteral("Column_2"), QStringLiteral("Bottom"), &bottom);
    QVERIFY(!KeyDiagnostics::guessKeyColumns(&topKey, &bottomKey, false));
    QVERIFY(topKey.columnId().isNull());

    // Empty inputs under strict make the threshold infinite rather than dividing by zero.
    TestNode empty(makeDataset({"id"}, {}, 3));
    Parameter emptyKey(ParameterKind::Column, QStringLiteral("Column_1"), QStringLiteral("Top"), &empty);
    QVERIFY(!KeyDiagnostics::guessKeyColumns(&emptyKey, &bottomKey, true));
}

// The input would be good enough for a guess, so the refusals come from the parameters: one of
// kind Columns, one with an empty variant in place of a node, and a null pointer.
void TstKeyColumns::guessNeedsColumnParameters()
{
    TestNode input(keyTable(QStringLiteral("id"), QStringLiteral("k"), 20, 1));
    KeyKind kind;
    Parameter column(ParameterKind::Column, QStringLiteral("C"), QStringLiteral("C"), &input);
    Parameter list(ParameterKind::Columns, QStringLiteral("L"), QStringLiteral("L"), &input);
    Parameter unbound(ParameterKind::Column, QStringLiteral("U"), QStringLiteral("U"), QVariant());
    QVERIFY(!KeyDiagnostics::guessKeyColumns(&column, &list, false));
    QVERIFY(!KeyDiagnostics::guessKeyColumns(&column, &unbound, false));
    QVERIFY(!KeyDiagnostics::guessKeyColumns(nullptr, &column, false));
}

void TstKeyColumns::dateFormatsOfColumns()
{
    const Dataset data = makeDataset({"When", "Day", "Text"},
                                     {{"2020-01-31", "31/1/2020", "x"}, {"2021-12-01", "1/12/2021", "y"}});
    const QHash<ColumnIndex, QString> formats =
        Transform::detectDateFormats(data, {ColumnIndex(0), ColumnIndex(1), ColumnIndex(2), ColumnIndex(7)});
    // The text column and index 7, which the table does not have, get no entry instead of an empty
    // format. "31/1/2020" can't be month-first, which fits d/M/yyyy.
    QCOMPARE(formats.size(), 2);
    QCOMPARE(formats.value(0), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(formats.value(1), QStringLiteral("d/M/yyyy"));
}

MIROVANE_TEST_GUILESS_MAIN(TstKeyColumns)
#include "tst_keycolumns.moc"
