/*
 * Pins the identity of the row transforms as the registry hands them out: type name, number,
 * label, flags, input limits and how cloning treats parameters. The identity test walks the
 * prototypes of a fresh registry, keeps those in the Row category, finds one by its type name and
 * compares it with the data row. A second test looks up the same names through the registry
 * itself, so the list of kinds stands in both places and has to be kept in step.
 */
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include "testmain.h"
#include "transforms/TransformTestSupport.h"

class TstRowKinds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase() { useScratchSettings(m_folder); }

    void identity_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<bool>("keepsDrilldown");

        QTest::newRow("Filter") << "Filter" << 19 << "Filter" << false << false;
        QTest::newRow("Sort") << "Sort" << 56 << "Sort" << false << false;
        QTest::newRow("Dedupe") << "Dedupe" << 15 << "Dedupe" << false << true;
        QTest::newRow("Sample") << "Sample" << 51 << "Sample" << false << false;
        QTest::newRow("Slice") << "Slice" << 54 << "Slice" << true << false;
        QTest::newRow("Unique") << "Unique" << 71 << "Unique" << true << true;
        // Type names have an underscore where the displayed name has a space; the searches below
        // go by the type name.
        QTest::newRow("New Rows") << "New_Rows" << 33 << "New Rows" << true << false;
        QTest::newRow("Row Num") << "Row_Num" << 50 << "Row Num" << false << false;
        QTest::newRow("Split Rows") << "Split_Rows" << 59 << "Split Rows" << true << false;
        QTest::newRow("Header") << "Header" << 22 << "Header" << true << false;
        QTest::newRow("Concat Rows") << "Concat_Rows" << 8 << "Concat Rows" << true << false;
        QTest::newRow("Sequence") << "Sequence" << 53 << "Sequence" << true << false;
    }

    void identity()
    {
        QFETCH(QString, typeName);
        QFETCH(int, typeId);
        QFETCH(QString, displayName);
        QFETCH(bool, advanced);
        QFETCH(bool, keepsDrilldown);

        const TransformRegistry registry = allTransformKinds();
        std::vector<const Transform *> prototypes;
        // The collected pointers borrow from the registry's prototypes, so the registry has to
        // stay in scope until the last check.
        for (const auto &prototype : registry.prototypes()) {
            if (prototype->category() == TransformCategory::Row)
                prototypes.push_back(prototype.get());
        }
        // A new row kind changes this count, so it can't be added without a stop here; its data
        // row belongs above.
        QCOMPARE(int(prototypes.size()), 12);
        const Transform *kind = nullptr;
        for (const Transform *prototype : prototypes) {
            if (prototype->typeName() == typeName)
                kind = prototype;
        }
        // QVERIFY returns from the test on failure, so a name not found never reaches the pointer
        // uses below.
        QVERIFY(kind);
        QCOMPARE(kind->typeId(), typeId);
        QCOMPARE(kind->displayName(), displayName);
        QCOMPARE(kind->isAdvanced(), advanced);
        QCOMPARE(kind->keepsDrilldown(), keepsDrilldown);
        QCOMPARE(kind->category(), TransformCategory::Row);
        QCOMPARE(kind->minInputs(), 1);
        QCOMPARE(kind->maxInputs(), 1);
        QVERIFY(kind->keywords().contains(QStringLiteral("rows")));
        QVERIFY(!kind->description().isEmpty());

        // A clone of a prototype with parameters carries every one of them.
        TableNode node(makeTable({"a,b", "1,2"}));
        std::unique_ptr<Transform> item = kind->clone();
        // Parameters are created on a clone, since the prototypes are const; the copy taken
        // afterwards must have as many parameters, and at least one.
        item->createParameters({&node}, false);
        std::unique_ptr<Transform> copy = item->clone();
        QCOMPARE(copy->typeName(), typeName);
        QCOMPARE(copy->parameters().size(), item->parameters().size());
        QVERIFY(!item->parameters().isEmpty());
    }

    void registryFindsEveryRowKind()
    {
        const TransformRegistry registry = allTransformKinds();
        // The name doubles as the failure text, which tells which lookup in the loop failed.
        for (const char *name : {"Filter", "Sort", "Dedupe", "Sample", "Slice", "Unique",
                                 "New_Rows", "Row_Num", "Split_Rows", "Header", "Concat_Rows",
                                 "Sequence"})
            QVERIFY2(registry.find(QLatin1String(name)), name);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstRowKinds)
#include "tst_rowkinds.moc"
