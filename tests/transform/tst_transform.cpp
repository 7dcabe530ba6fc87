/*
 * Exercises the Transform base class, the TransformRegistry and the KeyDiagnostics reports through
 * two small kinds defined here. One overrides the identity methods and answers from its
 * constructor arguments; the other hands a TransformInfo to the base class and lets that answer. A
 * typical test creates parameters from in-memory nodes, calls one method and reads back values,
 * warnings or info messages. Tables of cases sit in the _data slots, and the slot of the same name
 * runs once for each row. The tests build their own kinds and data, but they share the current
 * Settings object, which initTestCase has to install first.
 */
#include "TestNode.h"
#include "testmain.h"

#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/support/KeyDiagnostics.h"
#include "transform/TransformRegistry.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>

namespace {

// A configurable kind that proves the base class and the registry.
class TestKind : public Transform
{
public:
    // The defaults give a Row kind with exactly one input, enough for tests that look at
    // parameters or messages alone. The values go into members and not to the base class, so the
    // overrides below have to answer from those members.
    TestKind(const QString &displayName = QStringLiteral("Filter"),
             const QString &typeName = QStringLiteral("Filter"), int minInputs = 1, int maxInputs = 1,
             TransformCategory category = TransformCategory::Row)
        : m_displayName(displayName), m_typeName(typeName), m_minInputs(minInputs),
          m_maxInputs(maxInputs), m_category(category)
    {
    }

    // The id is the same for each TestKind, whatever its type name. registryOrderAndLookup puts
    // three of them into one registry, so adding must not depend on the ids being different.
    int typeId() const override { return 999; }
    TransformCategory category() const override { return m_category; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override
    {
        // The constructor arguments restore the identity, copyParametersTo brings the parameters
        // over, and m_disabledKeys is copied by hand because it belongs to this class. A new
        // member that should survive cloning needs a line here too; failNext is left out, so the
        // clone of a kind set to fail starts with it off.
        auto copy = std::make_unique<TestKind>(m_displayName, m_typeName, m_minInputs, m_maxInputs,
                                               m_category);
        copyParametersTo(*copy);
        copy->m_disabledKeys = m_disabledKeys;
        return copy;
    }
    QString displayName() const override { return m_displayName; }
    QString typeName() const override { return m_typeName; }
    QString description() const override { return QStringLiteral("A kind for tests."); }
    int minInputs() const override { return m_minInputs; }
    int maxInputs() const override { return m_maxInputs; }
    bool usesDateFormats() const override { return false; }

    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override
    {
        // Nothing in this override removes an earlier set of parameters. That a second call still
        // ends with three of them, as createParametersTwiceKeepsOneSet expects, rests on the base
        // class.
        Transform::createParameters(inputs, useSavedDefaults);
        // QList::value returns a null pointer for an index past the end, so the method also works
        // with no inputs; the column parameters then start without a source.
        DataNode *input = inputs.value(0);
        auto *column = new Parameter(ParameterKind::Column, QStringLiteral("Column"),
                                     QStringLiteral("Column"), input);
        addParameter(column);
        auto *value = new Parameter(ParameterKind::Text, QStringLiteral("Value"),
                                    QStringLiteral("Value"), QString());
        // Only the text parameter goes through here, which is why savedDefaults expects
        // remembersValue to hold for Value and not for Column.
        applySavedDefault(useSavedDefaults, value);
        addParameter(value);
        // Takes the second input regardless of m_maxInputs. With an input limit of one it may
        // therefore start on a node that bindParametersToInputs later replaces with the first.
        addParameter(new Parameter(ParameterKind::Columns, QStringLiteral("Other"),
                                   QStringLiteral("Other"), inputs.value(1)));
    }

    // Lists only the disabled keys, each with state 0. A key without an entry counts as enabled:
    // with just Value and Other listed, checkUnsetOptions still reports Column.
    QList<EnabledOption> parameterEnabledStates() const override
    {
        QList<EnabledOption> states;
        for (const QString &key : m_disabledKeys)
            states.append(EnabledOption{key, 0});
        return states;
    }

    // Copies its first input and fails when asked to.
    Dataset execute(const QList<DataNode *> &inputs) override
    {
        // The test for emptiness has to come before inputs.first(), which must not be called on an
        // empty list. A failing run returns before the signal and the result message below.
        if (inputs.isEmpty() || failNext) {
            setError();
            return Dataset();
        }
        // Sent once per successful run; executeReturnsResultAndErrorFlag counts exactly one
        // signal.
        emit processed(1.0);
        setResultMessage(QStringLiteral("No changes"));
        return inputs.first()->dataset();
    }

    // Public, like failNext, so that a test can change it directly between two calls. The entries
    // are parameter keys, such as Value or Column.
    QStringList m_disabledKeys;
    bool failNext = false;

private:
    QString m_displayName;
    QString m_typeName;
    int m_minInputs;
    int m_maxInputs;
    TransformCategory m_category;
};

} // namespace

// A kind that answers every identity question from its info, as the real kinds do, and runs
// only when its one option is there.
class InfoKind : public Transform
{
public:
    explicit InfoKind(const TransformInfo &info) : Transform(info) {}
    // Hands on the same TransformInfo object: identityFromInfo compares the address of the clone's
    // identity with that of fullInfo. The info must therefore outlive the kinds made from it,
    // which the constants below do. Parameters are not copied here.
    std::unique_ptr<Transform> clone() const override { return std::make_unique<InfoKind>(identity()); }
    Dataset execute(const QList<DataNode *> &) override
    {
        Dataset out;
        // Without the parameter the macro runs its second argument, so the table goes back before
        // it gets a column. failedCheckFailsTheRun tells the two paths apart by the column count,
        // 0 or 1, and also matches the text of this condition, so changing the condition means
        // changing the patterns there.
        MIROVANE_CHECK(parameter("Needed"), return out);
        out.setColumnCount(1);
        return out;
    }
    QString description() const override { return QStringLiteral("Info kind."); }
};

// The trait set is empty and neither icon nor help topic is given, which lets identityFromInfo
// check what the base class answers in their absence.
const TransformInfo plainInfo{7, "Plain Kind", "Plain_Kind", TransformCategory::Row, 1, 1, {}};
// Sets the nine traits that identityFromInfo asks about. A trait added to one of the two places
// should be added to the other, or the lists there no longer cover the same ground.
const TransformInfo fullInfo{8,
                             "Full Kind",
                             "Full_Kind",
                             TransformCategory::Merge,
                             2,
                             TransformInfo::Unbounded,
                             TransformTrait::Advanced | TransformTrait::ChangesValuesInPlace |
                                 TransformTrait::KeepsDrilldown | TransformTrait::KeepsVerifyResults |
                                 TransformTrait::UsesDateFormats | TransformTrait::HideDisabledOptions |
                                 TransformTrait::Hidden | TransformTrait::KeyColumns |
                                 TransformTrait::ExploresDuplicates,
                             "full.png",
                             "full_topic"};

// Qt Test calls initTestCase first and then the other private slots in the order of declaration. A
// slot ending in _data is not a test itself; it fills the table for the slot without that ending,
// so the two names have to stay in step.
class TstTransform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registryOrderAndLookup();
    void registryRefusesDuplicateTypeNames();
    void identityFromInfo();
    void failedCheckFailsTheRun();
    void categoryNames_data();
    void categoryNames();
    void inputCountText_data();
    void inputCountText();
    void helpHtmlWithoutIcon();
    void keywordMatching_data();
    void keywordMatching();
    void unsetOptions_data();
    void unsetOptions();
    void bindingByMaxInputs_data();
    void bindingByMaxInputs();
    void createParametersTwiceKeepsOneSet();
    void cloneCopiesParametersNotMessages();
    void lookupsByKeyAndNode();
    void executeReturnsResultAndErrorFlag();
    void savedDefaults();
    void duplicateKeyReport_data();
    void duplicateKeyReport();
    void duplicateKeysCaseInsensitive();
    void whitespaceReport();
    void missReport_data();
    void missReport();
    void sampleDistinctValuesCutsSorted();
    void sharedValueCounts();

private:
    // Home of the settings file for the whole run. QTemporaryDir deletes the directory when this
    // object is destroyed, so values remembered in one run do not reach the next.
    QTemporaryDir m_dir;
};

void TstTransform::initTestCase()
{
    // When initTestCase fails, Qt Test skips the other tests, so none of them runs with a settings
    // file that has no directory.
    QVERIFY(m_dir.isValid());
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
}

void TstTransform::registryOrderAndLookup()
{
    TransformRegistry registry;
    // Added as sort, Concat Rows, Bin and expected back as Bin, Concat Rows, sort: the registry
    // orders its prototypes by name and does not keep the order of adding.
    QVERIFY(registry.add(std::make_unique<TestKind>(QStringLiteral("sort"), QStringLiteral("Sort"))));
    QVERIFY(registry.add(std::make_unique<TestKind>(QStringLiteral("Concat Rows"),
                                                    QStringLiteral("Concat_Rows"))));
    QVERIFY(registry.add(std::make_unique<TestKind>(QStringLiteral("Bin"), QStringLiteral("Bin"))));
    QCOMPARE(registry.count(), 3);
    QStringList order;
    for (const auto &prototype : registry.prototypes())
        order.append(prototype->displayName());
    QCOMPARE(order, (QStringList{"Bin", "Concat Rows", "sort"}));

    // Lookup goes by the type name, with case. The display names sort and Concat Rows find
    // nothing, while the type names Sort and Concat_Rows do.
    QVERIFY(registry.find(QStringLiteral("Sort")));
    QVERIFY(!registry.find(QStringLiteral("sort")));
    QVERIFY(!registry.find(QStringLiteral("Concat Rows")));
    QVERIFY(registry.find(QStringLiteral("Concat_Rows")));

    std::unique_ptr<Transform> item = registry.create(QStringLiteral("Sort"));
    QVERIFY(item);
    // The caller owns what create returns and may change it, so it has to be an object apart from
    // the registered prototype. An unknown type name gives null.
    QVERIFY(item.get() != registry.find(QStringLiteral("Sort")));
    QCOMPARE(item->typeName(), QStringLiteral("Sort"));
    QVERIFY(!registry.create(QStringLiteral("Unknown")));
}

void TstTransform::registryRefusesDuplicateTypeNames()
{
    TransformRegistry registry;
    QVERIFY(registry.add(std::make_unique<TestKind>(QStringLiteral("Sort"), QStringLiteral("Sort"))));
    // The display names differ, but both kinds have the type name Sort, and that alone decides.
    // The refused kind and the null pointer leave the count at 1.
    QVERIFY(!registry.add(std::make_unique<TestKind>(QStringLiteral("Other"), QStringLiteral("Sort"))));
    QVERIFY(!registry.add(nullptr));
    QCOMPARE(registry.count(), 1);
}

void TstTransform::identityFromInfo()
{
    const InfoKind plain(plainInfo);
    QCOMPARE(plain.typeId(), 7);
    QCOMPARE(plain.displayName(), QStringLiteral("Plain Kind"));
    QCOMPARE(plain.typeName(), QStringLiteral("Plain_Kind"));
    // With no topic in the info, the type name serves as the help topic. fullInfo names one and
    // must get that one back.
    QCOMPARE(plain.helpTopic(), QStringLiteral("Plain_Kind"));
    QCOMPARE(plain.category(), TransformCategory::Row);
    QVERIFY(plain.iconName().isEmpty());
    // Gathering the answers in a list lets one check cover them: a single trait that is wrongly on
    // makes contains(true) hold.
    const QList<bool> plainTraits = {
        plain.isAdvanced(),         plain.changesValuesInPlace(), plain.keepsDrilldown(),
        plain.keepsVerifyResults(), plain.usesDateFormats(),      plain.hideDisabledOptions(),
        plain.isHidden(),           plain.hasKeyColumns(),        plain.canExploreDuplicates()};
    QVERIFY(!plainTraits.contains(true));

    const InfoKind full(fullInfo);
    QCOMPARE(full.typeId(), 8);
    QCOMPARE(full.helpTopic(), QStringLiteral("full_topic"));
    QCOMPARE(full.category(), TransformCategory::Merge);
    QCOMPARE(full.minInputs(), 2);
    // TransformInfo::Unbounded has to come out as the largest int, the same number that
    // inputCountText_data uses for a kind with no upper limit.
    QCOMPARE(full.maxInputs(), std::numeric_limits<int>::max());
    QCOMPARE(full.iconName(), QStringLiteral("full.png"));
    const QList<bool> fullTraits = {
        full.isAdvanced(),         full.changesValuesInPlace(), full.keepsDrilldown(),
        full.keepsVerifyResults(), full.usesDateFormats(),      full.hideDisabledOptions(),
        full.isHidden(),           full.hasKeyColumns(),        full.canExploreDuplicates()};
    QVERIFY(!fullTraits.contains(false));
    QCOMPARE(&full.clone()->identity(), &fullInfo);

    TransformRegistry registry;
    QVERIFY(registry.add(std::make_unique<InfoKind>(plainInfo)));
    // findById goes by the id in the info, 7 for plainInfo. fullInfo is not in this registry, so
    // its id 8 finds nothing.
    QCOMPARE(registry.findById(7)->typeName(), QStringLiteral("Plain_Kind"));
    QVERIFY(!registry.findById(8));
}

void TstTransform::failedCheckFailsTheRun()
{
    // A missing own option is a fault of the program, not of the user: the run fails with the
    // place in the message and the log rather than passing an empty table on in silence.
    InfoKind kind(plainInfo);
    // Has to be announced before execute: Qt Test then swallows the matching warning, and it fails
    // the test if no such warning arrives. The digits are left open, so code may move within the
    // file, but renaming the file breaks the pattern.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("tst_transform\\.cpp:\\d+: check failed: "
                                                           "parameter\\(\"Needed\"\\)")));
    const Dataset out = kind.execute({});
    QVERIFY(kind.hasError());
    QCOMPARE(out.columnCount(), 0);
    QCOMPARE(kind.warnings().size(), 1);
    // The anchors at both ends allow nothing around the text, so the message must carry the bare
    // file name without its path. On a mismatch QVERIFY2 prints the actual warning.
    QVERIFY2(QRegularExpression(QStringLiteral("^Internal error at tst_transform\\.cpp:\\d+ "
                                               "\\(parameter\\(\"Needed\"\\)\\)$"))
                 .match(kind.warnings().first())
                 .hasMatch(),
             qPrintable(kind.warnings().first()));

    // The override of execute resets nothing, so the error flag and the warning of the first run
    // have to be cleared before the second run can be judged.
    kind.clearMessages();
    // The second argument is the key that parameter() looks up. The third differs from it in case
    // and would not be found by that lookup.
    kind.addParameter(new Parameter(ParameterKind::Bool, QStringLiteral("Needed"), QStringLiteral("needed"),
                                    QVariant(true)));
    QCOMPARE(kind.execute({}).columnCount(), 1);
    QVERIFY(!kind.hasError());
    QVERIFY(kind.warnings().isEmpty());
}

void TstTransform::categoryNames_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("accelerator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all") << 0 << false << "All";
    // An ampersand marks the accelerator letter in Qt texts and appears only when asked for. Its
    // place is part of the expectation: before the first letter for 1, before the y for 5.
    QTest::newRow("merge accel") << 1 << true << "&Merge";
    QTest::newRow("analysis accel") << 5 << true << "Anal&ysis";
    QTest::newRow("analysis") << 5 << false << "Analysis";
    QTest::newRow("other") << 6 << false << "Other";
    // Numbers beyond the named categories, here 7 and -1, read as Other and do not give an empty
    // name. With an accelerator they get the same marked text as Other itself.
    QTest::newRow("seven is other") << 7 << true << "&Other";
    QTest::newRow("negative is other") << -1 << false << "Other";
}

void TstTransform::categoryNames()
{
    QFETCH(int, category);
    QFETCH(bool, accelerator);
    QFETCH(QString, expected);
    QCOMPARE(transformCategoryName(category, accelerator), expected);
}

void TstTransform::inputCountText_data()
{
    // The rows share this sentence and differ only in the phrase put in for %1, so a change of
    // wording is made once.
    const QString frame = QStringLiteral(
        "Select %1 in the Center pane\nand then click this button to perform this transform.");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");
    // Equal bounds give a single number, and the noun is singular only for one: 1 and 1 give item,
    // 2 and 2 give items.
    QTest::newRow("one") << 1 << 1 << frame.arg("1 Input/Transform item");
    QTest::newRow("exactly two") << 2 << 2 << frame.arg("2 Input/Transform items");
    // The largest int as maximum means no limit, so the text says or more where it would otherwise
    // name an upper number, as in 1 to 3.
    QTest::newRow("no limit") << 1 << std::numeric_limits<int>::max()
                              << frame.arg("1 or more Input/Transform items");
    QTest::newRow("range") << 1 << 3 << frame.arg("1 to 3 Input/Transform items");
    // Bounds that contradict each other give an empty text, not a range that runs backwards.
    QTest::newRow("minimum above maximum") << 3 << 2 << QString();
}

void TstTransform::inputCountText()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    TestKind kind(QStringLiteral("Join"), QStringLiteral("Join"), minimum, maximum);
    QCOMPARE(kind.inputCountText(), expected);
}

void TstTransform::helpHtmlWithoutIcon()
{
    TestKind kind;
    // TestKind has no icon name, so nothing follows the image folder in the path. Its description
    // does not show up in this text either.
    QCOMPARE(kind.helpHtml(), QStringLiteral("<img src=':/images/'>"));
}

void TstTransform::keywordMatching_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("expected");
    // The result is the number of search words that match, either the display name or words that
    // go with the category. Here row matches through category 3 and fil begins filter, which makes
    // 2.
    QTest::newRow("row fil") << "Filter" << 3 << QStringList{"row", "fil"} << 2;
    QTest::newRow("rows qqq") << "Filter" << 3 << QStringList{"rows", "qqq"} << 1;
    // The name is matched in lower case while the search word is taken as it is: fil matches
    // Filter above, Fil does not. Callers have to pass lower-case words.
    QTest::newRow("prefix is case-sensitive") << "Filter" << 3 << QStringList{"Fil"} << 0;
    // Category 5 answers to both stems, analyz and analys, so the count is 2 although neither has
    // anything to do with the name Count.
    QTest::newRow("analysis words") << "Count" << 5 << QStringList{"analyz", "analys"} << 2;
    QTest::newRow("multi-word name") << "Concat Rows" << 3 << QStringList{"concat", "rows"} << 2;
    // Join itself does not contain blend; the match comes from category 1. Category 6 in the next
    // row brings no words, so rows finds nothing there.
    QTest::newRow("merge words") << "Join" << 1 << QStringList{"blend"} << 1;
    QTest::newRow("other adds nothing") << "Clone" << 6 << QStringList{"rows"} << 0;
}

void TstTransform::keywordMatching()
{
    QFETCH(QString, displayName);
    QFETCH(int, category);
    QFETCH(QStringList, words);
    QFETCH(int, expected);
    // The table holds plain ints, so the number is cast back to the enum here. The rows keep to
    // numbers that name a category.
    TestKind kind(displayName, displayName, 1, 1, static_cast<TransformCategory>(category));
    QCOMPARE(kind.keywordMatchCount(words), expected);
}

void TstTransform::unsetOptions_data()
{
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<QStringList>("expected");
    // A single warning covers all unset options: their number, with option in the singular for
    // one, then the quoted names in the order in which the parameters were created.
    QTest::newRow("two unset") << QStringList() << QStringList{"2 options not set ('Column','Value')"};
    QTest::newRow("one disabled") << QStringList{"Value"}
                                  << QStringList{"1 option not set ('Column')"};
    // When nothing is left to report, no warning is added, not even one with a count of 0.
    QTest::newRow("both disabled") << QStringList{"Value", "Column"} << QStringList();
}

void TstTransform::unsetOptions()
{
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, expected);
    // No inputs: the column names nothing, the text is empty, and the list ("Other") without a
    // column source counts as not set too, so it is disabled here to keep the texts short.
    TestKind kind;
    kind.createParameters({}, false);
    kind.m_disabledKeys = disabled + QStringList{"Other"};
    // The keys must be in place before this call, which learns of them through
    // parameterEnabledStates.
    kind.checkUnsetOptions();
    QCOMPARE(kind.warnings(), expected);
}

void TstTransform::bindingByMaxInputs_data()
{
    QTest::addColumn<int>("maxInputs");
    QTest::addColumn<int>("inputCount");
    QTest::addColumn<QList<int>>("expectedSources"); // index into the inputs, -1 for none
    // Each expected list holds the source of Column and then that of Other. With one input
    // allowed, both take the first node although two are passed.
    QTest::newRow("one input allowed, two parameters share it") << 1 << 2 << QList<int>{0, 0};
    QTest::newRow("two inputs, successive") << 2 << 2 << QList<int>{0, 1};
    // Other would be due the second input, which is not there. It ends with no source and does not
    // fall back to the first.
    QTest::newRow("two-input kind with one input") << 2 << 1 << QList<int>{0, -1};
    QTest::newRow("no inputs") << 2 << 0 << QList<int>{-1, -1};
}

void TstTransform::bindingByMaxInputs()
{
    QFETCH(int, maxInputs);
    QFETCH(int, inputCount);
    QFETCH(QList<int>, expectedSources);
    // Declared before the kind, so the nodes are destroyed after it and the sources held by its
    // parameters stay valid until the end.
    TestNode first(makeDataset({"A"}, {{"1"}}, 1));
    TestNode second(makeDataset({"B"}, {{"2"}}, 2));
    const QList<DataNode *> all{&first, &second};
    TestKind kind(QStringLiteral("Join"), QStringLiteral("Join"), 1, maxInputs);
    // Binds both nodes first, so that the rebinding has something to undo: in the row without
    // inputs Column and Other must go from a node back to null.
    kind.createParameters(all, false);
    Parameter *column = kind.parameter(QStringLiteral("Column"));
    // Set before the rebinding to show that the stored column id survives it, even where the
    // parameter loses its source.
    column->setValue(first.dataset().columnId(0).toVariant());
    kind.bindParametersToInputs(all.mid(0, inputCount), true);

    const QList<Parameter *> columnParameters{column, kind.parameter(QStringLiteral("Other"))};
    for (int i = 0; i < columnParameters.size(); ++i) {
        DataNode *expected = expectedSources.at(i) < 0 ? nullptr : all.at(expectedSources.at(i));
        QCOMPARE(columnParameters.at(i)->columnSource(), expected);
    }
    // The text parameter is not a column kind and keeps no source; binding keeps values.
    QCOMPARE(kind.parameter(QStringLiteral("Value"))->columnSource(), static_cast<DataNode *>(nullptr));
    QCOMPARE(column->columnId(), first.dataset().columnId(0));
}

void TstTransform::createParametersTwiceKeepsOneSet()
{
    TestKind kind;
    kind.createParameters({}, false);
    kind.createParameters({}, false);
    // Three means one each of Column, Value and Other; six would mean that the second call had
    // added to the first.
    QCOMPARE(kind.parameters().size(), 3);
}

void TstTransform::cloneCopiesParametersNotMessages()
{
    TestNode input(makeDataset({"A"}, {{"1"}}));
    TestKind kind;
    kind.createParameters({&input}, false);
    kind.parameter(QStringLiteral("Value"))->setValue(QStringLiteral("x"));
    // The kind now holds a set value, a pending value with its version, and a warning. The first
    // two have to reach the clone, the last must not.
    kind.parameter(QStringLiteral("Column"))->setPending(QStringLiteral("1"), 80);
    kind.addWarning(QStringLiteral("warned"));

    std::unique_ptr<Transform> copy = kind.clone();
    QCOMPARE(copy->parameters().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each parameter of the clone must be an object of its own at the same position. Shared
        // pointers would let an edit of the clone change the original.
        QVERIFY(copy->parameters().at(i) != kind.parameters().at(i));
        QCOMPARE(copy->parameters().at(i)->name(), kind.parameters().at(i)->name());
    }
    QCOMPARE(copy->parameter(QStringLiteral("Value"))->stringValue(), QStringLiteral("x"));
    Parameter *pending = copy->parameter(QStringLiteral("Column"));
    QVERIFY(pending->hasPending());
    QCOMPARE(pending->pendingText(), QStringLiteral("1"));
    QCOMPARE(pending->pendingVersion(), 80);
    // The parameter is copied but the node it points to is not: the original and the clone refer
    // to the same input.
    QCOMPARE(pending->columnSource(), static_cast<DataNode *>(&input));
    QVERIFY(!copy->hasWarnings());
}

void TstTransform::lookupsByKeyAndNode()
{
    TestNode first(makeDataset({"A"}, {{"1"}}, 1));
    TestNode second(makeDataset({"B"}, {{"2"}}, 2));
    TestKind kind(QStringLiteral("Join"), QStringLiteral("Join"), 2, 2);
    kind.createParameters({&first, &second}, false);
    QVERIFY(kind.parameter(QStringLiteral("Value")));
    // Keys are compared with case, so value does not find Value.
    QVERIFY(!kind.parameter(QStringLiteral("value")));
    // createParameters gives the first node to Column and the second to Other. Value has no node,
    // so the list for the first node holds one entry and not two.
    QCOMPARE(kind.parameterForNode(&second)->name(), QStringLiteral("Other"));
    QCOMPARE(kind.parametersForNode(&first).size(), 1);
    TestNode third;
    // For a node that no parameter refers to, the single lookup gives null and the plural one an
    // empty list, so only the first needs a null check.
    QVERIFY(!kind.parameterForNode(&third));
    QVERIFY(kind.parametersForNode(&third).isEmpty());
}

void TstTransform::executeReturnsResultAndErrorFlag()
{
    TestNode input(makeDataset({"A"}, {{"1"}, {"2"}}));
    TestKind kind;
    // Has to exist before the run, since a spy records only signals sent after it is connected.
    QSignalSpy progress(&kind, &Transform::processed);
    Dataset result = kind.execute({&input});
    QVERIFY(!kind.hasError());
    QCOMPARE(result.rowCount(), 2);
    QCOMPARE(kind.resultMessage(), QStringLiteral("No changes"));
    QCOMPARE(progress.count(), 1);

    kind.failNext = true;
    kind.execute({&input});
    QVERIFY(kind.hasError());
    // Has to wipe the error flag and the result message together. The flag comes from the second
    // run, the message from the first, as a failing run returns before it sets one.
    kind.clearMessages();
    QVERIFY(!kind.hasError());
    QVERIFY(kind.resultMessage().isEmpty());
}

void TstTransform::savedDefaults()
{
    // The three kinds in this test carry the same names, so that what is saved through one can be
    // found by the next. No other test uses these names.
    TestKind kind(QStringLiteral("Saved Test"), QStringLiteral("Saved_Test"));
    kind.createParameters({}, true);
    Parameter *value = kind.parameter(QStringLiteral("Value"));
    // With saved defaults asked for, the parameter counts as remembering even before anything has
    // been saved; its value is then still the empty one it was created with.
    QVERIFY(value->remembersValue());
    QCOMPARE(value->stringValue(), QString());
    value->setValue(QStringLiteral("remembered"));
    kind.saveParameterDefault(value);

    // Shares nothing with the first kind but its names, so the value can reach it only through
    // what saveParameterDefault stored.
    TestKind fresh(QStringLiteral("Saved Test"), QStringLiteral("Saved_Test"));
    fresh.createParameters({}, true);
    QCOMPARE(fresh.parameter(QStringLiteral("Value"))->stringValue(), QStringLiteral("remembered"));
    QVERIFY(!fresh.parameter(QStringLiteral("Column"))->remembersValue());

    // An item read from a document ignores saved defaults.
    TestKind read(QStringLiteral("Saved Test"), QStringLiteral("Saved_Test"));
    read.createParameters({}, false);
    QCOMPARE(read.parameter(QStringLiteral("Value"))->stringValue(), QString());
    QVERIFY(!read.parameter(QStringLiteral("Value"))->remembersValue());
}

void TstTransform::duplicateKeyReport_data()
{
    QTest::addColumn<int>("duplicated");
    QTest::addColumn<QStringList>("expected");
    const QString place = QStringLiteral("Top key column");
    // At most five keys are named and the rest are only counted: seven keys give five lines and +
    // 2 other duplicates.
    QTest::newRow("seven") << 7
                           << QStringList{"7 duplicated keys in the Top key column:",
                                          "'k1' occurs 2 times", "'k2' occurs 2 times",
                                          "'k3' occurs 2 times", "'k4' occurs 2 times",
                                          "'k5' occurs 2 times", "+ 2 other duplicates"};
    // One key over the limit checks the singular in the last line, duplicate and not duplicates.
    QTest::newRow("six") << 6
                         << QStringList{"6 duplicated keys in the Top key column:",
                                        "'k1' occurs 2 times", "'k2' occurs 2 times",
                                        "'k3' occurs 2 times", "'k4' occurs 2 times",
                                        "'k5' occurs 2 times", "+ 1 other duplicate"};
    QTest::newRow("one") << 1
                         << QStringList{"1 duplicated key in the Top key column:",
                                        "'k1' occurs 2 times"};
    // Without duplicates there is no heading either, so the list of warnings stays empty.
    QTest::newRow("none") << 0 << QStringList();
}

void TstTransform::duplicateKeyReport()
{
    QFETCH(int, duplicated);
    QFETCH(QStringList, expected);
    QList<QStringList> rows;
    // Keys in descending order, to show that the report sorts them.
    for (int key = duplicated; key >= 1; --key) {
        // Each key goes in twice, which gives the 2 times in the expected lines. The key single,
        // added after the loop, occurs once and must not be counted.
        rows.append({QStringLiteral("k%1").arg(key)});
        rows.append({QStringLiteral("k%1").arg(key)});
    }
    rows.append({QStringLiteral("single")});
    const Dataset data = makeDataset({"Key"}, rows);
    TestKind kind;
    KeyDiagnostics::reportDuplicateKeys(kind, QStringLiteral("Top key column"), data, 0, true);
    QCOMPARE(kind.warnings(), expected);
    // Duplicates are reported as warnings, whereas key whitespace and misses go to the info
    // messages, as the tests below show.
    QVERIFY(kind.infoMessages().isEmpty());
}

void TstTransform::duplicateKeysCaseInsensitive()
{
    // In chained QString::arg calls a %1 inside a key would be taken for a placeholder and filled
    // by the next argument. The expected lines show that it has to come through unchanged.
    const Dataset data = makeDataset({"Key"}, {{"A"}, {"a"}, {"%1 x"}, {"%1 X"}});
    TestKind kind;
    KeyDiagnostics::reportDuplicateKeys(kind, QStringLiteral("Bottom key column"), data, 0, false);
    // With case ignored, A and a become one key and are shown in lower case. The lines are sorted
    // by that form, so the key that begins with a percent sign comes before a.
    QCOMPARE(kind.warnings(),
             (QStringList{"2 duplicated keys in the Bottom key column:",
                          "'%1 x' occurs 2 times (case insensitive)",
                          "'a' occurs 2 times (case insensitive)"}));
    TestKind sensitive;
    // The same four cells compared with case are four different keys, so nothing is reported.
    KeyDiagnostics::reportDuplicateKeys(sensitive, QStringLiteral("Bottom key column"), data, 0, true);
    QVERIFY(sensitive.warnings().isEmpty());
}

void TstTransform::whitespaceReport()
{
    // Six of the nine cells have whitespace at an end: rows 1, 3, 4, 6, 7 and 8. A tab and a line
    // break count like a space, a cell of one space counts too, and the inner space of x y does
    // not.
    const Dataset data = makeDataset({"Key"}, {{" lead"}, {"ok"}, {"trail "}, {" "}, {"a"},
                                               {"\tb"}, {"c\n"}, {"d "}, {"x y"}});
    TestKind kind;
    KeyDiagnostics::reportKeyWhitespace(kind, QStringLiteral("Top key column"), data, 0);
    // Rows are numbered from 1 and listed in table order. After five of them row 8 is only
    // counted, and the note on how keys are compared comes last.
    QCOMPARE(kind.infoMessages(),
             (QStringList{"6 values with leading or trailing whitespace in the Top key column:",
                          "' lead' at row 1", "'trail ' at row 3", "' ' at row 4",
                          "'\tb' at row 6", "'c\n' at row 7", "+ 1 other with whitespace",
                          "(keys are whitespace and case sensitive)"}));

    TestKind single;
    KeyDiagnostics::reportKeyWhitespace(single, QStringLiteral("Top key column"), makeDataset({"K"}, {{" x"}}), 0);
    QCOMPARE(single.infoMessages(),
             (QStringList{"1 values with leading or trailing whitespace in the Top key column:",
                          "' x' at row 1", "(keys are whitespace and case sensitive)"}));
    TestKind clean;
    KeyDiagnostics::reportKeyWhitespace(clean, QStringLiteral("Top key column"), makeDataset({"K"}, {{"x"}}), 0);
    // With nothing found, the closing note is left out as well.
    QVERIFY(clean.infoMessages().isEmpty());
}

void TstTransform::missReport_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("misses");
    QTest::addColumn<QStringList>("expected");
    // The cells are looked up in the set a, b, c. The empty cell is not skipped: it is a miss like
    // x and y, shown as empty quotes at row 5, which makes 3.
    QTest::newRow("three") << QStringList{"a", "x", "b", "y", "", "c"} << true << 3
                           << QStringList{"3 misses in the Top key column:", "'x' at row 2",
                                          "'y' at row 4", "'' at row 5"};
    // With case ignored, A is found as a. Q is missing and is reported as it stands in the cell,
    // not in lower case.
    QTest::newRow("one, case folded") << QStringList{"A", "Q"} << false << 1
                                      << QStringList{"1 miss in the Top key column:", "'Q' at row 2"};
    QTest::newRow("seven") << QStringList{"1", "2", "3", "4", "5", "6", "7"} << true << 7
                           << QStringList{"7 misses in the Top key column:", "'1' at row 1",
                                          "'2' at row 2", "'3' at row 3", "'4' at row 4",
                                          "'5' at row 5", "+ 2 other misses"};
    QTest::newRow("none") << QStringList{"a", "b"} << true << 0 << QStringList();
}

void TstTransform::missReport()
{
    QFETCH(QStringList, cells);
    QFETCH(bool, caseSensitive);
    QFETCH(int, misses);
    QFETCH(QStringList, expected);
    QList<QStringList> rows;
    for (const QString &cell : cells)
        rows.append({cell});
    TestKind kind;
    // Returns the full number of misses, not the number of lines written: 7 in the longest case,
    // where the message names five.
    const int found = KeyDiagnostics::reportKeyMisses(kind, QStringLiteral("Top key column"), makeDataset({"K"}, rows),
                                           0, QSet<QString>{"a", "b", "c"}, caseSensitive);
    QCOMPARE(found, misses);
    QCOMPARE(kind.infoMessages(), expected);
}

void TstTransform::sampleDistinctValuesCutsSorted()
{
    const Dataset data = makeDataset({"K"}, {{"d"}, {"b"}, {""}, {"b"}, {"a"}, {"c"}});
    // The third argument limits how many rows are read, the fourth how many distinct values are
    // kept. Neither is reached here, so the repeated b appears once and the empty value stays in.
    QCOMPARE(KeyDiagnostics::sampleDistinctValues(data, 0, 1000, 200),
             (QSet<QString>{"d", "b", "", "a", "c"}));
    // Five distinct values exceed the limit of 3. They are sorted before the cut, so the empty
    // value, a and b remain although d was read first.
    QCOMPARE(KeyDiagnostics::sampleDistinctValues(data, 0, 1000, 3), (QSet<QString>{"", "a", "b"}));
    // Reading stops after two rows, so only d and b are seen and the later a, though smaller, has
    // no part.
    QCOMPARE(KeyDiagnostics::sampleDistinctValues(data, 0, 2, 200), (QSet<QString>{"d", "b"}));
}

void TstTransform::sharedValueCounts()
{
    const QSet<QString> a{"", "x", "y", "Z"};
    const QSet<QString> b{"", "x", "z"};
    // Both sets hold the empty value, but it is not counted. An exact comparison leaves x, hence
    // 1; with true, Z also meets z, hence 2. Here true means that case is ignored, the reverse of
    // the flag in the report functions above.
    QCOMPARE(KeyDiagnostics::countSharedValues(a, b, false), 1);
    QCOMPARE(KeyDiagnostics::countSharedValues(a, b, true), 2);
    // Unlike the count, lower-casing keeps the empty value.
    QCOMPARE(KeyDiagnostics::lowerCasedValues(a), (QSet<QString>{"", "x", "y", "z"}));
}

MIROVANE_TEST_GUILESS_MAIN(TstTransform)
#include "tst_transform.moc"
