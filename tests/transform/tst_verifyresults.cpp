/*
 * Checks how a Dataset records failed rules and how verifyFailureText turns the records into text.
 * The tests add failures to a small grid and read them back by cell, with -1 as row or column for
 * the summary of a whole column or row. Some then move the rows, clear the records or take a copy,
 * to show what the records follow. Failures are added directly with a kind and a severity, so no
 * rule is evaluated here.
 */
#include "data/Dataset.h"
#include "transform/VerifyRules.h"

#include "testmain.h"

#include <algorithm>

namespace {

// Five rows by three columns. The loops of the comparison in cellFailsAtOnceAsOneByOne and the row
// maps with five entries depend on this size.
Dataset grid()
{
    Dataset d;
    d.resize(5, 3);
    return d;
}

// One failure of one kind at a cell.
void addFail(Dataset &d, RowIndex row, ColumnIndex column, int kind, int severity)
{
    // Passes the one kind as an array of length 1, through the same call that takes several kinds
    // at once. The pointer refers to a parameter of this function and is valid only during the
    // call.
    d.addCellRuleFails(row, column, &kind, 1, severity);
}

} // namespace

class TstVerifyResults : public QObject
{
    Q_OBJECT

private slots:
    void nothingRecorded()
    {
        const Dataset d = grid();
        QVERIFY(!d.hasCellVerifyResults());
        // 3 is the answer for no failure at all. It is not a step above 2: as soon as something is
        // recorded, the severity of that failure takes its place.
        QCOMPARE(d.cellVerifySeverity(1, 1), 3);
        QCOMPARE(d.cellVerifySeverity(1, -1), 3);
        QVERIFY(verifyFailureText(d, 1, 1, 256).isEmpty());
        QVERIFY(verifyFailureText(d, -1, 1, 256).isEmpty());
    }

    void severityOnlyRises_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        // Both orders have to end at 2, so a milder failure that comes later must not lower the
        // severity.
        QTest::newRow("warning then error") << 1 << 2;
        QTest::newRow("error then warning") << 2 << 1;
    }

    void severityOnlyRises()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        Dataset d = grid();
        addFail(d, 2, 1, 7, first);
        addFail(d, 2, 1, 20, second);
        QCOMPARE(d.cellVerifySeverity(2, 1), 2);
        // The summaries of row 2 and column 1 take the worst severity found in them. The neighbour
        // in column 0 has no failure of its own and stays at 3.
        QCOMPARE(d.cellVerifySeverity(2, -1), 2);
        QCOMPARE(d.cellVerifySeverity(-1, 1), 2);
        QCOMPARE(d.cellVerifySeverity(2, 0), 3);
        QVERIFY(d.hasCellVerifyResults());
    }

    void failureTexts()
    {
        Dataset d = grid();
        addFail(d, 1, 2, 7, 1);
        addFail(d, 4, 2, 7, 1);
        QCOMPARE(verifyFailureText(d, 1, -1, 256), QString("Column rule fail: No empty values (1)"));
        QCOMPARE(verifyFailureText(d, 4, -1, 256), QString("Column rule fail: No empty values (1)"));
        // The number in brackets counts the failures behind a summary: rows 1 and 4 have one each,
        // column 2 has both. The text of a single cell carries no count.
        QCOMPARE(verifyFailureText(d, -1, 2, 256), QString("Column rule fail: No empty values (2)"));
        QCOMPARE(verifyFailureText(d, 1, 2, 256), QString("Column rule fail: No empty values"));

        // These calls take the column or row first, then the rule kind, then the severity. The
        // failure belongs to no single cell, so it is read back through the summary.
        d.addDatasetRuleColumnFail(0, 0, 2);
        QCOMPARE(verifyFailureText(d, -1, 0, 256), QString("Dataset rule fail: No duplicate col names (1)"));
        QCOMPARE(d.cellVerifySeverity(-1, 0), 2);
        d.addDatasetRuleRowFail(3, 5, 1);
        QCOMPARE(verifyFailureText(d, 3, -1, 256), QString("Dataset rule fail: No empty rows (1)"));
        // The failure recorded for the whole of row 3 must not show up under the columns it
        // crosses.
        QVERIFY(verifyFailureText(d, -1, 1, 256).isEmpty());

        d.addColumnRuleFail(1, 8, 0);
        QCOMPARE(verifyFailureText(d, -1, 1, 256), QString("Column rule fail: At least 1 non-empty (1)"));
        // 0 is a recorded severity and differs from 3, the answer for nothing recorded.
        QCOMPARE(d.cellVerifySeverity(-1, 1), 0);

        // Most recent first at a cell; a rule recorded twice gives two lines.
        addFail(d, 1, 2, 20, 1);
        addFail(d, 1, 2, 20, 1);
        QCOMPARE(verifyFailureText(d, 1, 2, 256), QString("Column rule fail: Matches regex\nColumn rule fail: "
                                                         "Matches regex\nColumn rule fail: No empty values"));

        // Taken before the records are cleared, to show that clearing one dataset leaves its copy
        // with the failures and severity 1 at the cell.
        const Dataset copy = d;
        d.clearVerifyResults();
        QVERIFY(!d.hasCellVerifyResults());
        QCOMPARE(d.cellVerifySeverity(1, 2), 3);
        QVERIFY(verifyFailureText(d, -1, 2, 256).isEmpty());
        QCOMPARE(copy.cellVerifySeverity(1, 2), 1);
    }

    // Recording a cell's fails at once leaves what recording them one by one leaves, also after
    // its rows move.
    void cellFailsAtOnceAsOneByOne_data()
    {
        // The two lists run in step: the severity at a position belongs to the kind at the same
        // position.
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QList<int>>("severities");
        QTest::newRow("one") << QList<int>{7} << QList<int>{1};
        QTest::newRow("repeated kinds") << QList<int>{20, 7, 20, 20, 35} << QList<int>{0, 1, 0, 0, 2};
        QTest::newRow("severity falls") << QList<int>{35, 7} << QList<int>{2, 0};
        QTest::newRow("kinds past the usual") << QList<int>{70, 7, 70, -3} << QList<int>{1, 0, 1, 2};
    }

    void cellFailsAtOnceAsOneByOne()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(QList<int>, severities);
        Dataset oneByOne = grid();
        Dataset atOnce = grid();
        // Another cell of the same row and column already has fails of its own.
        for (Dataset *d : {&oneByOne, &atOnce}) {
            addFail(*d, 1, 2, 7, 0);
            addFail(*d, 3, 1, 20, 1);
        }
        for (int i = 0; i < kinds.size(); ++i)
            addFail(oneByOne, 1, 1, kinds.at(i), severities.at(i));
        const QVector<int> kindVector(kinds.begin(), kinds.end());
        // This call takes one severity for all kinds. As a cell's severity only rises, the largest
        // one is where the single calls end up: 2 for the severities 2 and 0. max_element must not
        // be dereferenced for an empty list, so each row needs at least one entry.
        atOnce.addCellRuleFails(1, 1, kindVector.constData(), kindVector.size(),
                                *std::max_element(severities.begin(), severities.end()));

        // Starting at -1 covers the row and column summaries along with the cells, and -1 as
        // length asks for uncut text. A failed QCOMPARE leaves only the lambda, but the test still
        // counts as failed.
        auto compare = [](const Dataset &a, const Dataset &b) {
            for (int row = -1; row < 5; ++row) {
                for (int column = -1; column < 3; ++column) {
                    QCOMPARE(a.cellVerifySeverity(row, column), b.cellVerifySeverity(row, column));
                    QCOMPARE(verifyFailureText(a, row, column, -1), verifyFailureText(b, row, column, -1));
                }
            }
        };
        compare(oneByOne, atOnce);
        // Each recorded kind has a line of its own, repeats included, so five kinds give four line
        // breaks.
        QVERIFY(verifyFailureText(atOnce, 1, 1, -1).count(QLatin1Char('\n')) == kinds.size() - 1);
        // The index is the old row and the entry its new one: row 1 goes to 3, 2 to 0, 3 to 1 and
        // 4 to 2, while row 0 has no new place. The cell at row 1 is therefore read at row 3
        // below.
        const QVector<int> newRowOf = {-1, 3, 0, 1, 2};
        oneByOne.remapVerifyResultRows(newRowOf);
        atOnce.remapVerifyResultRows(newRowOf);
        compare(oneByOne, atOnce);
        QCOMPARE(atOnce.verifyResults().cellRuleKinds.values(CellKey(3, 1)),
                 oneByOne.verifyResults().cellRuleKinds.values(CellKey(3, 1)));
    }

    // A cell's kinds are kept a byte each while they fit; a kind that does not fit keeps every
    // kind of the cell, before and after it, as it was added.
    void cellKindsKeptInOrder_data()
    {
        QTest::addColumn<QList<int>>("oneByOne");
        QTest::addColumn<QList<int>>("atOnce");
        QTest::newRow("bytes") << QList<int>{0, 53, 255} << QList<int>{7, 7, 1};
        // 256 is the first number past a byte. It comes when 3 is already stored and 4 is still to
        // follow, so both have to keep their value and place around it.
        QTest::newRow("past a byte one by one") << QList<int>{3, 256, 4} << QList<int>{5, 6};
        QTest::newRow("past a byte at once") << QList<int>{3, 4} << QList<int>{5, 1000000, 6};
        QTest::newRow("negative first") << QList<int>{-1, 2} << QList<int>{54};
        QTest::newRow("only at once") << QList<int>() << QList<int>{9, -7, 9};
    }

    void cellKindsKeptInOrder()
    {
        QFETCH(QList<int>, oneByOne);
        QFETCH(QList<int>, atOnce);
        Dataset d = grid();
        for (int kind : oneByOne)
            addFail(d, 2, 1, kind, 1);
        const QVector<int> kinds(atOnce.begin(), atOnce.end());
        d.addCellRuleFails(2, 1, kinds.constData(), kinds.size(), 1);
        const QList<int> added = oneByOne + atOnce;
        // The kinds come back latest first, so the expectation is the order of adding reversed: 3,
        // 256, 4 and then 5, 6 gives 6, 5, 4, 256, 3.
        QList<int> latestFirst(added.crbegin(), added.crend());
        QCOMPARE(d.verifyResults().cellRuleKinds.values(CellKey(2, 1)), latestFirst);
        // Old row 2 becomes row 4. Row 2 is then taken by the former row 3, which has no failures,
        // so a kind found there would be one left behind.
        d.remapVerifyResultRows({0, 1, 4, 2, 3});
        QCOMPARE(d.verifyResults().cellRuleKinds.values(CellKey(4, 1)), latestFirst);
        QVERIFY(d.verifyResults().cellRuleKinds.values(CellKey(2, 1)).isEmpty());
    }

    void longTextsAreCut()
    {
        Dataset d = grid();
        // 13 cell failures of 33 characters and 12 line breaks: far more than 256 characters.
        for (int i = 0; i < 13; ++i)
            addFail(d, 0, 0, 7, 1);
        const QString text = verifyFailureText(d, 0, 0, 256);
        // The limit includes the closing ellipsis: the cut text has 256 characters in all, not 256
        // and one more.
        QCOMPARE(text.size(), 256);
        QVERIFY(text.endsWith(QChar(0x2026)));
        // A length of -1 means no cut, so the whole text comes back: 13 times 33 plus 12, which is
        // 441 characters.
        QCOMPARE(verifyFailureText(d, 0, 0, -1).size(), 13 * 33 + 12);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstVerifyResults)
#include "tst_verifyresults.moc"
