#include "testmain.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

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
        QString previous;
        QSet<int> ids;
        for (const auto &prototype : registry.prototypes()) {
            typeNames.append(prototype->typeName());
            QVERIFY2(QString::compare(previous, prototype->displayName(), Qt::CaseInsensitive) <= 0,
                     qPrintable(prototype->displayName()));
            previous = prototype->displayName();
            ids.insert(prototype->typeId());
            QCOMPARE(registry.find(prototype->typeName()), prototype.get());
            QVERIFY(prototype->minInputs() >= 1 && prototype->minInputs() <= prototype->maxInputs());
            QVERIFY(!prototype->description().isEmpty());
        }
        QCOMPARE(ids.size(), 73);
        QStringList sorted = typeNames;
        sorted.sort();
        QStringList expectedSorted = expected;
        expectedSorted.sort();
        QCOMPARE(sorted, expectedSorted);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstAllKinds)
#include "tst_allkinds.moc"
