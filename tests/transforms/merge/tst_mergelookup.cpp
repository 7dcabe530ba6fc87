#include "HeapBytes.h"
#include "TableRows.h"
#include "testmain.h"
#include "document/DocumentWriter.h"
#include "transform/RowChain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/merge/TransformLookup.h"
#include "transforms/row/ThreadComparison.h"

class TstMergeLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useScratchSettings(m_folder); }
    void matchTypeNames();
    void exact_data();
    void exact();
    void missReport();
    void exactParallelMatchesOneThread_data();
    void exactParallelMatchesOneThread();
    void exactPartsShareTheBottomCells_data();
    void exactPartsShareTheBottomCells();
    void comparisonPartsHoldWhatTheirRowsMeet();
    void fuzzy_data();
    void fuzzy();
    void allValuesOnceInTheirOrder_data();
    void allValuesOnceInTheirOrder();
    void comparisons_data();
    void comparisons();
    void comparisonsOfEveryRow_data();
    void comparisonsOfEveryRow();
    void regexKeepsLetterClassesWithoutCase();
    void inputsAndColumns();
    void swapClearsValueColumn();
    void keysAreReadInTheTablesTheyName();

private:
    QTemporaryDir m_folder;
};

namespace {

// The kind looks up the bottom's column v by column k of both tables.
void lookUpVByK(TransformLookup &kind, TableNode &top, TableNode &bottom)
{
    kind.createParameters({&top, &bottom}, false);
    setColumn(kind, "Top_Lookup_Column", "k");
    setColumn(kind, "Bottom_Lookup_Column", "k");
    setColumn(kind, "Bottom_Value_Column", "v");
}

void setExactOptions(TransformLookup &kind, const QString &used, bool ignoreEmpty, bool caseSensitive)
{
    setValue(kind, "Bottom_Values_Used", used);
    setValue(kind, "Empty_Values", ignoreEmpty);
    setValue(kind, "Case_Sensitive", caseSensitive);
}

} // namespace

void TstMergeLookup::matchTypeNames()
{
    QCOMPARE(lookupMatchTypeName(0), QStringLiteral("Exact"));
    QCOMPARE(lookupMatchTypeName(8), QStringLiteral("Bottom matches top regex"));
    QCOMPARE(lookupMatchTypeName(22), QStringLiteral("Top doesn't end with bottom"));
    QCOMPARE(lookupMatchTypeName(23), QStringLiteral("Exact"));
    QCOMPARE(lookupMatchTypeName(-1), QStringLiteral("Exact"));
}

void TstMergeLookup::exact_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("values");

    // Bottom rows: a with an empty value, a twice with x, b with b, c twice with y.
    QTest::newRow("first") << "First" << false << true << QStringList({"", "b", "none", "y"});
    QTest::newRow("first non-empty") << "First" << true << true << QStringList({"x", "b", "none", "y"});
    QTest::newRow("all") << "All" << false << true << QStringList({",x", "b", "none", "y"});
    QTest::newRow("no case") << "First" << false << false << QStringList({"", "b", "", "y"});
}

void TstMergeLookup::exact()
{
    QFETCH(QString, used);
    QFETCH(bool, ignoreEmpty);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, values);

    TransformLookup kind;
    TableNode top(makeTable({"k", "a", "b", "A", "c"}), 1);
    TableNode bottom(makeTable({"k,v", "a,", "a,x", "a,x", "b,b", "c,y", "c,y"}), 2, 10);
    lookUpVByK(kind, top, bottom);
    setExactOptions(kind, used, ignoreEmpty, caseSensitive);
    setValue(kind, "Non_Matching_Value", caseSensitive ? "none" : "");
    const Dataset out = runKind(kind, {&top, &bottom});

    QCOMPARE(columnTexts(out, 1), values);
    QCOMPARE(out.columnNames(), QStringList({"k", "Lookup v"}));
    // The top's column keeps its identity; the new one is no input's.
    QCOMPARE(out.columnId(ColumnIndex(0)), top.dataset().columnId(ColumnIndex(0)));
    QVERIFY(out.columnId(ColumnIndex(1)).isNull());
    // The bottom's duplicated keys, in sort order, counted over every row (empty values too).
    const QString folded = caseSensitive ? QString() : QStringLiteral(" (case insensitive)");
    const QStringList duplicated{"2 duplicated keys in the Bottom key column:", "'a' occurs 3 times" + folded,
                                 "'c' occurs 2 times" + folded};
    QCOMPARE(kind.warnings(), used == "First" ? duplicated : QStringList());
}

void TstMergeLookup::missReport()
{
    QStringList topLines{"k,n"};
    for (int i = 1; i <= 7; ++i)
        topLines << QStringLiteral("m%1,x").arg(i);
    TransformLookup kind;
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable({"k,v", "a,1"}), 2, 10);
    lookUpVByK(kind, top, bottom);
    setValue(kind, "Non_Matching_Value", "none $(2)");
    Dataset out = runKind(kind, {&top, &bottom});
    QCOMPARE(cellCopy(out, RowIndex(0), ColumnIndex(2)), QStringLiteral("none x"));
    QCOMPARE(kind.resultMessage(), QStringLiteral("0 matched, 7 unmatched"));
    const QStringList info = kind.infoMessages();
    QCOMPARE(info.at(0), QStringLiteral("7 misses in the Bottom key column:"));
    QCOMPARE(info.at(1), QStringLiteral("'m1' at row 1"));
    QCOMPARE(info.at(6), QStringLiteral("+ 2 other misses"));

    setValue(kind, "If_No_Match", "Leave unchanged");
    out = runKind(kind, {&top, &bottom});
    QCOMPARE(cellCopy(out, RowIndex(6), ColumnIndex(2)), QStringLiteral("m7"));
}

void TstMergeLookup::exactParallelMatchesOneThread_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("ifNoMatch");

    QTest::newRow("first, no match value with a reference") << "First" << false << true << "Use no match value";
    QTest::newRow("all, without case") << "All" << false << false << "Use no match value";
    QTest::newRow("first non-empty, left unchanged") << "First" << true << true << "Leave unchanged";
}

void TstMergeLookup::exactParallelMatchesOneThread()
{
    QFETCH(QString, used);
    QFETCH(bool, ignoreEmpty);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, ifNoMatch);

    // 2,500 top rows over many ranges: keys in both cases, keys with several values (one empty),
    // and misses in every range.
    QStringList topLines{"k,n"};
    for (int r = 0; r < 2500; ++r) {
        const QString key = r % 7 == 0 ? QStringLiteral("miss%1").arg(r)
                                       : QString(r % 2 ? "K%1" : "k%1").arg(r % 40);
        topLines << QStringLiteral("%1,%2").arg(key).arg(r);
    }
    QStringList bottomLines{"k,v"};
    for (int b = 0; b < 40; ++b)
        bottomLines << QStringLiteral("k%1,v%1").arg(b) << QStringLiteral("k%1,").arg(b)
                    << QStringLiteral("k%1,w%2").arg(b).arg(b % 3);
    TransformLookup kind;
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable(bottomLines), 2, 10);
    lookUpVByK(kind, top, bottom);
    setExactOptions(kind, used, ignoreEmpty, caseSensitive);
    setValue(kind, "If_No_Match", ifNoMatch);
    setValue(kind, "Non_Matching_Value", "none $(2)");
    const RunOutcome single = runOnThreads(kind, {&top, &bottom}, 1);
    const RunOutcome parallel = runOnThreads(kind, {&top, &bottom}, 0);
    QVERIFY(single.information.size() > 6);
    QVERIFY(single.progress.size() > 2);
    compareOutcomes(parallel, single);
}

void TstMergeLookup::exactPartsShareTheBottomCells_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("caseSensitive");

    QTest::newRow("first") << "First" << true;
    QTest::newRow("all") << "All" << true;
    QTest::newRow("first without case") << "First" << false;
}

// An exact lookup holds the bottom's cells once, however many parts make its rows: over a held
// table the parts of every range stay until the last is folded, and as the top is read every read
// part takes a scratch of its own. Each bottom value here is long, so that one copy of them is
// more than everything else the run holds but the joined values of "All".
void TstMergeLookup::exactPartsShareTheBottomCells()
{
    QFETCH(QString, used);
    QFETCH(bool, caseSensitive);

    const bool all = used == QLatin1String("All");
    QStringList bottomLines{"k,v"};
    qint64 valueBytes = 0;
    auto valueOf = [](int key, int which) {
        return QString(1000, QChar(ushort('a' + key % 26))) + QStringLiteral("%1-%2").arg(key).arg(which);
    };
    for (int key = 0; key < 1000; ++key) {
        for (int which = 0; which < (all ? 2 : 1); ++which) {
            const QString value = valueOf(key, which);
            valueBytes += 2 * value.size();
            bottomLines << QStringLiteral("k%1,%2").arg(key).arg(value);
        }
    }
    QStringList topLines{"k,n"};
    for (int r = 0; r < 4000; ++r) {
        const QString key = r % 50 == 0 ? QStringLiteral("miss") : QString(r % 2 ? "K%1" : "k%1").arg(r % 8);
        topLines << QStringLiteral("%1,%2").arg(key).arg(r);
    }
    TransformLookup kind;
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable(bottomLines), 2, 10);
    lookUpVByK(kind, top, bottom);
    setExactOptions(kind, used, false, caseSensitive);

    // Over the held table: 20 steps of 4 ranges, the heap looked at between steps.
    qint64 before = 0;
    qint64 peak = 0;
    Dataset out;
    {
        const ThreadLimit limit(4, 50);
        const QMetaObject::Connection connection = QObject::connect(
            &kind, &Transform::processed, [&](double) { peak = std::max(peak, heapBytesInUse() - before); });
        before = heapBytesInUse();
        out = runKind(kind, {&top, &bottom});
        QObject::disconnect(connection);
    }
    auto cellOf = [&](int key) { return all ? valueOf(key, 0) + QLatin1Char(',') + valueOf(key, 1) : valueOf(key, 0); };
    QCOMPARE(cellCopy(out, RowIndex(2), ColumnIndex(2)), cellOf(2));
    QCOMPARE(cellCopy(out, RowIndex(3), ColumnIndex(2)), caseSensitive ? QString() : cellOf(3));
    QCOMPARE(kind.resultMessage(), caseSensitive ? QStringLiteral("1,920 matched, 2,080 unmatched")
                                                 : QStringLiteral("3,920 matched, 80 unmatched"));
    // The run's own cells hold one copy at most (the values of a key joined, for "All").
    QVERIFY2(peak < 2 * valueBytes, qPrintable(QStringLiteral("%1 bytes held by the run, %2 of bottom values")
                                               .arg(peak)
                                               .arg(valueBytes)));

    // As the top is read: the maker of the rows and the scratches of many read parts.
    kind.parameter(QStringLiteral("Top_Lookup_Column"))->setPending(QStringLiteral("1"), DocumentWriter::FormatVersion);
    const std::shared_ptr<RowMaker> maker = kind.rowMaker(&top);
    QVERIFY(maker);
    RowChain chain({maker});
    QStringList names = top.dataset().columnNames();
    QVERIFY(chain.start(true, names.size(), names, {}));
    before = heapBytesInUse();
    std::vector<std::unique_ptr<RowChain::Scratch>> scratches;
    for (int part = 0; part < 64; ++part)
        scratches.push_back(chain.scratch());
    const qint64 held = heapBytesInUse() - before;
    QVERIFY2(held < valueBytes / 4, qPrintable(QStringLiteral("%1 bytes held by 64 scratches").arg(held)));
}

// A comparison's rows hold, range by range, the outcomes their keys met: a table of many distinct
// keys (every one found in the bottom) costs each range what its own rows need, not a place for
// every key of the table.
void TstMergeLookup::comparisonPartsHoldWhatTheirRowsMeet()
{
    const int rows = 100000;
    QStringList topLines{"k"};
    for (int r = 0; r < rows; ++r)
        topLines << QStringLiteral("t%1").arg(r, 6, 10, QLatin1Char('0'));
    TransformLookup kind;
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable({"k,v", "t,v1"}), 2, 10);
    lookUpVByK(kind, top, bottom);
    setValue(kind, "Match_Type", "Top starts with bottom");

    // 25 steps of 4 ranges of 1,000 rows; the heap is looked at between the steps of the rows'
    // pass, which follows the gathering of the keys.
    qint64 before = -1;
    qint64 peak = 0;
    Dataset out;
    {
        const ThreadLimit limit(4, 1000);
        const QMetaObject::Connection connection = QObject::connect(&kind, &Transform::processed, [&](double done) {
            if (done < 0.5)
                return;
            if (before < 0)
                before = heapBytesInUse();
            peak = std::max(peak, heapBytesInUse() - before);
        });
        out = runKind(kind, {&top, &bottom});
        QObject::disconnect(connection);
    }
    QCOMPARE(kind.resultMessage(), QStringLiteral("100,000 matched, 0 unmatched"));
    QCOMPARE(cellCopy(out, RowIndex(rows - 1), ColumnIndex(1)), QStringLiteral("v1"));
    QVERIFY2(peak < qint64(rows) * 400, qPrintable(QStringLiteral("%1 bytes held for %2 rows").arg(peak).arg(rows)));
}

void TstMergeLookup::fuzzy_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<int>("closeness");
    QTest::addColumn<QStringList>("values");

    // colour/color scores 83, colour/colours 86, colour/colour 100.
    QTest::newRow("first best") << "First best" << 80 << QStringList({"exact", "e1"});
    QTest::newRow("all best") << "All best" << 80 << QStringList({"exact", "e1,e2"});
    QTest::newRow("all") << "All" << 80 << QStringList({"near,exact,plural", "e1,e2"});
    QTest::newRow("strict") << "First best" << 90 << QStringList({"exact", "e1"});
}

void TstMergeLookup::fuzzy()
{
    QFETCH(QString, used);
    QFETCH(int, closeness);
    QFETCH(QStringList, values);

    TransformLookup kind;
    TableNode top(makeTable({"k", "colour", ""}), 1);
    TableNode bottom(makeTable({"k,v", "color,near", "colour,exact", "colours,plural", ",e1", ",e2"}), 2, 10);
    lookUpVByK(kind, top, bottom);
    setValue(kind, "Match_Type", "Fuzzy");
    setValue(kind, "Fuzziness", closeness);
    setValue(kind, "Fuzzy_Bottom_Values_Used", used);
    const Dataset out = runKind(kind, {&top, &bottom});
    QCOMPARE(columnTexts(out, 1), values);
}

void TstMergeLookup::allValuesOnceInTheirOrder_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("ignoreEmpty");
    QTest::addColumn<bool>("caseSensitive");

    QTest::newRow("exact") << "Exact" << "All" << false << true;
    QTest::newRow("exact, without empty values") << "Exact" << "All" << true << true;
    QTest::newRow("exact, without case") << "Exact" << "All" << false << false;
    QTest::newRow("fuzzy, all") << "Fuzzy" << "All" << false << true;
    QTest::newRow("fuzzy, all best") << "Fuzzy" << "All best" << true << true;
    QTest::newRow("comparison") << "Bottom starts with top" << "All" << false << true;
}

// Every value of a key, each once (case counts) in the order its first row comes: many values,
// repeated after all have come, an empty one among them, another key's between.
void TstMergeLookup::allValuesOnceInTheirOrder()
{
    QFETCH(QString, type);
    QFETCH(QString, used);
    QFETCH(bool, ignoreEmpty);
    QFETCH(bool, caseSensitive);

    QStringList bottomLines{"k,v"};
    QStringList distinct;
    for (int i = 0; i < 40; ++i) {
        distinct << QStringLiteral("v%1").arg(i);
        bottomLines << QStringLiteral("key,v%1").arg(i);
    }
    bottomLines << "other,w"
                << "key,";
    for (int i = 39; i >= 0; --i)
        bottomLines << QStringLiteral("key,v%1").arg(i);
    bottomLines << "KEY,V7"
                << "key,V3"
                << "key,v3";
    if (!ignoreEmpty)
        distinct << QString();
    if (!caseSensitive)
        distinct << "V7";
    distinct << "V3";
    TransformLookup kind;
    TableNode top(makeTable({"k", "key", "nothing"}), 1);
    TableNode bottom(makeTable(bottomLines), 2, 10);
    lookUpVByK(kind, top, bottom);
    setValue(kind, "Match_Type", type);
    setExactOptions(kind, used, ignoreEmpty, caseSensitive);
    setValue(kind, "Fuzzy_Bottom_Values_Used", used);
    setValue(kind, "Delim", ";");
    setValue(kind, "Non_Matching_Value", "none");
    const Dataset out = runKind(kind, {&top, &bottom});
    QCOMPARE(columnTexts(out, 1), QStringList({distinct.join(QLatin1Char(';')), "none"}));
    QCOMPARE(kind.resultMessage(), QStringLiteral("1 matched, 1 unmatched"));
}

void TstMergeLookup::comparisons_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("bottomKeys");
    QTest::addColumn<QString>("topKey");
    QTest::addColumn<QString>("value");

    QTest::newRow("bottom contains top") << "Bottom contains top" << QStringList{"banana"} << "an" << "v1";
    QTest::newRow("top contains bottom") << "Top contains bottom" << QStringList{"banana"} << "an" << "no";
    QTest::newRow("equal numbers") << "Equal" << QStringList{"1"} << "1.0" << "v1";
    QTest::newRow("equal dates") << "Equal" << QStringList{"2024-01-05"} << "2024-01-05" << "v1";
    QTest::newRow("not exact") << "Not exact" << QStringList({"a", "b"}) << "a" << "v2";
    QTest::newRow("bottom greater") << "Bottom greater than top" << QStringList({"5", "20"}) << "10" << "v2";
    QTest::newRow("regex") << "Top matches bottom regex" << QStringList({"^x", "^a.+"}) << "abc" << "v2";
}

void TstMergeLookup::comparisons()
{
    QFETCH(QString, type);
    QFETCH(QStringList, bottomKeys);
    QFETCH(QString, topKey);
    QFETCH(QString, value);

    QStringList bottomLines{"k,v"};
    for (int i = 0; i < bottomKeys.size(); ++i)
        bottomLines << QStringLiteral("%1,v%2").arg(bottomKeys.at(i)).arg(i + 1);
    TransformLookup kind;
    TableNode top(makeTable({"k", topKey}), 1);
    TableNode bottom(makeTable(bottomLines), 2, 10);
    lookUpVByK(kind, top, bottom);
    setValue(kind, "Match_Type", type);
    setValue(kind, "Non_Matching_Value", "no");
    const Dataset out = runKind(kind, {&top, &bottom});
    QCOMPARE(cellCopy(out, RowIndex(0), ColumnIndex(1)), value);
}

void TstMergeLookup::comparisonsOfEveryRow_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("minimumRange");

    QTest::newRow("bottom starts with top, first") << "Bottom starts with top" << "First" << true << 60 << 3;
    QTest::newRow("bottom starts with top, all, without case")
        << "Bottom starts with top" << "All" << false << 60 << 3;
    QTest::newRow("top starts with bottom") << "Top starts with bottom" << "First" << true << 60 << 3;
    QTest::newRow("bottom contains top, without case") << "Bottom contains top" << "All" << false << 60 << 3;
    QTest::newRow("not exact") << "Not exact" << "First" << true << 60 << 3;
    // More distinct keys than a range gathers on one thread (compared row by row there), fewer in
    // each of the ranges of every core (gathered).
    QTest::newRow("many distinct keys") << "Bottom starts with top" << "First" << true << 40000 << 0;
}

// Each row's cell is that of the bottom rows its key compares with, whether the keys are gathered
// on the cores or compared row by row: keys repeated across every range in both cases, keys with
// several matches, empty keys and misses (with a no-match value naming a column), on one thread
// and on every core in small ranges, messages and progress alike.
void TstMergeLookup::comparisonsOfEveryRow()
{
    QFETCH(QString, type);
    QFETCH(QString, used);
    QFETCH(bool, caseSensitive);
    QFETCH(int, distinct);
    QFETCH(int, minimumRange);

    const int rows = std::max(2500, distinct);
    QStringList topLines{"k,n"};
    QStringList keys;
    for (int r = 0; r < rows; ++r) {
        const int at = r % distinct;
        const bool apart = distinct > 1000 ? at % 4 != 0 : at % 5 == 0;
        const QString key = at % 9 == 0 ? QString()
                            : apart     ? QStringLiteral("zz%1").arg(at)
                                        : QString(at % 2 ? "Ab%1" : "ab%1").arg(at % 13);
        keys << key;
        topLines << QStringLiteral("%1,%2").arg(key).arg(r);
    }
    QStringList bottomKeys;
    QStringList bottomLines{"k,v"};
    for (int b = 0; b < 13; ++b) {
        for (const QString &key : {QStringLiteral("ab%1x").arg(b), QStringLiteral("AB%1").arg(b), QStringLiteral("a")}) {
            bottomKeys << key;
            bottomLines << QStringLiteral("%1,v%2").arg(key).arg(bottomKeys.size());
        }
    }
    TransformLookup kind;
    TableNode top(makeTable(topLines), 1);
    TableNode bottom(makeTable(bottomLines), 2, 10);
    lookUpVByK(kind, top, bottom);
    setValue(kind, "Match_Type", type);
    setExactOptions(kind, used, false, caseSensitive);
    setValue(kind, "Non_Matching_Value", "none $(2)");
    Dataset result;
    const RunOutcome single = runOnThreads(kind, {&top, &bottom}, 1, minimumRange);
    const RunOutcome parallel = runOnThreads(kind, {&top, &bottom}, 0, minimumRange, &result);
    compareOutcomes(parallel, single);

    // The cells as the comparisons of each key with every bottom key make them.
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = 0; r < rows; ++r) {
        const QString &key = keys.at(r);
        QStringList found;
        for (int b = 0; b < bottomKeys.size(); ++b) {
            const QString &other = bottomKeys.at(b);
            const bool passes = type == QLatin1String("Bottom starts with top") ? other.startsWith(key, cs)
                                : type == QLatin1String("Top starts with bottom") ? key.startsWith(other, cs)
                                : type == QLatin1String("Bottom contains top")    ? other.contains(key, cs)
                                                                                   : key != other;
            if (!passes)
                continue;
            const QString value = QStringLiteral("v%1").arg(b + 1);
            if (!found.contains(value))
                found << value;
            if (used == QLatin1String("First"))
                break;
        }
        const QString expected = found.isEmpty() ? QStringLiteral("none %1").arg(r) : found.join(QLatin1Char(','));
        QCOMPARE(cellCopy(result, RowIndex(r), ColumnIndex(2)), expected);
    }
}

void TstMergeLookup::regexKeepsLetterClassesWithoutCase()
{
    // Lower-casing the pattern would turn \D into \d and [A-Z] into [a-z].
    TransformLookup kind;
    TableNode top(makeTable({"k", "ABC", "123"}), 1);
    TableNode bottom(makeTable({"k,v", "^\\D+$,letters"}), 2, 10);
    lookUpVByK(kind, top, bottom);
    setValue(kind, "Match_Type", "Top matches bottom regex");
    setValue(kind, "Case_Sensitive", false);
    const Dataset out = runKind(kind, {&top, &bottom});
    QCOMPARE(columnTexts(out, 1), QStringList({"letters", ""}));
}

void TstMergeLookup::inputsAndColumns()
{
    TableNode top(makeTable({"k", "a"}, false), 1);
    TransformLookup kind;
    kind.createParameters({&top}, false);
    Dataset out = runKind(kind, {&top});
    QCOMPARE(kind.resultMessage(), QStringLiteral("Connect a second dataset"));
    QCOMPARE(out.columnNames(), QStringList({"1", "Lookup"}));

    TableNode bottom(makeTable({"k,v", "a,1"}), 2, 10);
    kind.createParameters({&top, &bottom}, false);
    out = runKind(kind, {&top, &bottom});
    QCOMPARE(kind.resultMessage(), QStringLiteral("No changes"));
    QCOMPARE(out.columnNames(), QStringList({"1", "Lookup"}));

    // A top without a header: its columns go by their numbers, the new one by its name.
    setColumn(kind, "Top_Lookup_Column", "1");
    setColumn(kind, "Bottom_Lookup_Column", "k");
    setColumn(kind, "Bottom_Value_Column", "v");
    out = runKind(kind, {&top, &bottom});
    QCOMPARE(kind.resultMessage(), QStringLiteral("1 matched, 1 unmatched"));
    QVERIFY(out.hasHeader());
    QCOMPARE(out.columnNames(), QStringList({"1", "Lookup v"}));
    QCOMPARE(columnTexts(out, 1), QStringList({"", "1"}));
}

void TstMergeLookup::swapClearsValueColumn()
{
    TableNode top(makeTable({"k", "a"}), 1, 0);
    TableNode bottom(makeTable({"k,v", "a,1"}), 2, 10);
    TransformLookup kind;
    lookUpVByK(kind, top, bottom);
    top.setCanvasY(50);
    QVERIFY(kind.orderInputsByPosition({&bottom, &top}));
    QCOMPARE(kind.parameter("Top_Lookup_Column")->columnSource(), static_cast<DataNode *>(&bottom));
    QCOMPARE(kind.parameter("Bottom_Value_Column")->columnSource(), static_cast<DataNode *>(&top));
    QCOMPARE(kind.parameter("Bottom_Value_Column")->columnNumber(), 0);
}

// The options name columns of the items they were set on; when the input read now is another (the
// graph changed under the options), the keys are looked for in that input, never read past its end.
void TstMergeLookup::keysAreReadInTheTablesTheyName()
{
    TableNode top(makeTable({"k", "a"}), 1, 0);
    TableNode wide(makeTable({"x,y,k,v", "1,2,a,w"}), 2, 10);
    TableNode narrow(makeTable({"k", "a"}), 3, 10);
    TransformLookup kind;
    kind.createParameters({&top, &wide}, false);
    setColumn(kind, "Top_Lookup_Column", "k");
    setColumn(kind, "Bottom_Lookup_Column", "k");
    setColumn(kind, "Bottom_Value_Column", "v");
    QCOMPARE(columnTexts(runKind(kind, {&top, &wide}), 1), QStringList({"w"}));

    const Dataset out = runKind(kind, {&top, &narrow});
    QCOMPARE(kind.resultMessage(), QStringLiteral("No changes"));
    QCOMPARE(out.rowCount(), 1);
}

MIROVANE_TEST_GUILESS_MAIN(TstMergeLookup)
#include "tst_mergelookup.moc"
