/*
 * Checks the full set of registered kinds in two ways. One test walks a single registry and
 * compares names, ids, display order and input limits with a fixed list, so adding or removing a
 * kind means changing that list and its counts. The other, run once for each data row, executes a
 * kind that was created but never given its options, and expects a failure reported both in the
 * log and in the kind's own warnings.
 */
#include "testmain.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"
#include "transforms/TransformTestSupport.h"

#include <QRegularExpression>
#include <QSet>

// The registry the program builds at start-up: every kind once, findable by its stored name.
class TstAllKinds : public QObject
{
    Q_OBJECT

private slots:
    void everyKindOnceInDisplayOrder()
    {
        const QStringList expected = {
            "Bin", "Calculate", "Case", "Chop", "Clone", "Cluster", "Compare_Cols", "Concat",
            "Concat_Rows", "Copy", "Correlate", "Count", "Cross", "Date_Format", "Decode", "Dedupe",
            "Difference", "Extract", "Fill", "Filter", "Gather", "Hash", "Header", "If", "Impute",
            "Insert", "Interpolate", "Intersect", "Javascript", "Join", "Lookup", "Moving", "New_Col",
            "New_Rows", "Ngram", "Num_Base", "Num_Format", "Offset", "Outliers", "Pad", "Pivot",
            "Pseudonym", "Random", "Remove", "Rename_Cols", "Reorder", "Replace_Multi", "Reshape",
            "Row_Num", "Sample", "Scale", "Sequence", "Slice", "Slide", "Sort", "Split", "Split_Name",
            "Split_Rows", "Spread", "Stack", "Stamp", "Stats", "Substitute", "Subtract", "Summary",
            "Total", "Transpose", "UUID", "Unfill", "Unique", "Units", "Verify", "Whitespace"};
        QCOMPARE(expected.size(), 73);

        const TransformRegistry registry = allTransformKinds();
        QCOMPARE(registry.count(), 73);
        QStringList typeNames;
        // Starts null, which compares as no greater than any name, so the first kind passes the
        // order check.
        QString previous;
        QSet<int> ids;
        for (const auto &prototype : registry.prototypes()) {
            typeNames.append(prototype->typeName());
            // Comparing neighbours is enough to prove the whole order. Equal display names pass,
            // since only a step backwards fails.
            QVERIFY2(QString::compare(previous, prototype->displayName(), Qt::CaseInsensitive) <= 0,
                     qPrintable(prototype->displayName()));
            previous = prototype->displayName();
            ids.insert(prototype->typeId());
            // Compares pointers, not names: if two kinds shared a type name, the lookup could
            // return only one of them and the other would fail here.
            QCOMPARE(registry.find(prototype->typeName()), prototype.get());
            QVERIFY(prototype->minInputs() >= 1 && prototype->minInputs() <= prototype->maxInputs());
            QVERIFY(!prototype->description().isEmpty());
        }
        // A set drops repeats, so two kinds sharing an id would leave 72 here.
        QCOMPARE(ids.size(), 73);
        // Both lists are sorted before comparing, because display order, checked above, may differ
        // from the order of type names.
        QStringList sorted = typeNames;
        sorted.sort();
        QStringList expectedSorted = expected;
        expectedSorted.sort();
        QCOMPARE(sorted, expectedSorted);
    }

    // A kind whose own options are missing cannot run; it says so and fails, where it used to
    // hand on an empty table as if all were well.
    void missingOwnOptionsFailTheRun_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("file");
        QTest::newRow("sort") << "Sort"
                              << "TransformSort.cpp";
        QTest::newRow("filter") << "Filter"
                                << "TransformFilter.cpp";
        QTest::newRow("copy") << "Copy"
                              << "TransformCopy.cpp";
        QTest::newRow("moving") << "Moving"
                                << "TransformMoving.cpp";
    }

    void missingOwnOptionsFailTheRun()
    {
        QFETCH(QString, typeName);
        QFETCH(QString, file);
        std::unique_ptr<Transform> kind = allTransformKinds().create(typeName);
        // The options stay missing because createParameters is not called between create and
        // execute.
        QVERIFY(kind && kind->parameters().isEmpty());
        TableNode input(makeTable({"A,B", "1,2"}));
        // The file name is escaped so its dot matches literally, while any line number is
        // accepted, so edits to that source don't break the test.
        const QString place = QRegularExpression::escape(file) + QStringLiteral(":\\d+");
        // Must come before execute: it swallows the expected warning, and the test fails if none
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(place + QStringLiteral(": check failed: ")));
        const Dataset out = kind->execute({&input});
        QVERIFY(kind->hasError());
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(kind->warnings().size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Internal error at ") + place)
                     .match(kind->warnings().first())
                     .hasMatch(),
                 qPrintable(kind->warnings().first()));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAllKinds)
#include "tst_allkinds.moc"
