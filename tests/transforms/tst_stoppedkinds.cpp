#include "data/CancelToken.h"
#include "ThreadLimit.h"
#include "testmain.h"
#include "transform/SortColumn.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transform/VerifyRules.h"
#include "transforms/AllTransforms.h"
#include "transforms/TransformTestSupport.h"

#include <QRandomGenerator>

namespace {

// Two inputs of the kinds that take two; one-input kinds read the first only.
struct Inputs
{
    TableNode top;
    TableNode bottom;
    QList<DataNode *> list(bool both) { return both ? QList<DataNode *>{&top, &bottom} : QList<DataNode *>{&top}; }
};

using Configure = void (*)(Transform &, Inputs &);

// count rows of distinct made-up words ("key"), their numbers ("n"), one of seven groups ("group")
// and a date ("day"), the same for the same seed.
Dataset words(int count, quint32 seed)
{
    Dataset table;
    table.setColumnCount(4);
    table.setHeader({QStringLiteral("key"), QStringLiteral("n"), QStringLiteral("group"), QStringLiteral("day")});
    QRandomGenerator generator(seed);
    for (int r = 0; r < count; ++r) {
        QString word;
        for (int i = 0; i < 9; ++i)
            word.append(QChar(char('a' + generator.bounded(26))));
        table.appendRow({word, QString::number(r), QStringLiteral("g%1").arg(r % 7),
                         QDate(2020, 1, 1).addDays(r % 900).toString(Qt::ISODate)},
                        true);
    }
    return table;
}

// Gives the option its value in the form a document stores it, "@name" standing for the number
// of the column of that name in the option's own input.
void storeOption(Transform &kind, const char *key, const QString &stored)
{
    Parameter *parameter = kind.parameter(QLatin1String(key));
    QVERIFY2(parameter && parameter->columnSource(), key);
    QString text = stored;
    const QStringList names = parameter->columnSource()->dataset().columnNames();
    for (int c = 0; c < names.size(); ++c)
        text.replace(QLatin1Char('@') + names.at(c), QString::number(c + 1));
    parameter->fromString(text, 80);
}

QVariant column(const TableNode &node, const char *name)
{
    return node.dataset().columnId(node.dataset().columnNames().indexOf(QLatin1String(name))).toVariant();
}

void fuzzyDedupe(Transform &kind, Inputs &in)
{
    setValue(kind, "Columns", columnIdList(in.top, {QStringLiteral("key")}));
    setValue(kind, "Match_Type", QStringLiteral("Fuzzy"));
    setValue(kind, "Fuzziness", 80);
}

void lookupKeys(Transform &kind, Inputs &in)
{
    setValue(kind, "Top_Lookup_Column", column(in.top, "key"));
    setValue(kind, "Bottom_Lookup_Column", column(in.bottom, "key"));
    setValue(kind, "Bottom_Value_Column", column(in.bottom, "n"));
}

void fuzzyLookup(Transform &kind, Inputs &in)
{
    lookupKeys(kind, in);
    setValue(kind, "Match_Type", QStringLiteral("Fuzzy"));
}

void startsWithLookup(Transform &kind, Inputs &in)
{
    lookupKeys(kind, in);
    setValue(kind, "Match_Type", QStringLiteral("Bottom starts with top"));
}

void automaticCluster(Transform &kind, Inputs &in)
{
    setValue(kind, "Column", column(in.top, "key"));
    setValue(kind, "Clustering", QStringLiteral("Automatic"));
}

void differenceByRows(Transform &, Inputs &) {}

void differenceByKeys(Transform &kind, Inputs &in)
{
    setValue(kind, "By", QStringLiteral("Key columns"));
    setValue(kind, "Top_Key_Column", column(in.top, "n"));
    setValue(kind, "Bottom_Key_Column", column(in.bottom, "n"));
}

void javascript(Transform &kind, Inputs &)
{
    setValue(kind, "Script", QStringLiteral("return $(n) * 2;"));
}

void spread(Transform &kind, Inputs &in)
{
    setValue(kind, "Key_Column", column(in.top, "group"));
    setValue(kind, "Value_Column", column(in.top, "n"));
}

void verify(Transform &kind, Inputs &in)
{
    VerifyRules rules;
    const ColumnId key = in.top.dataset().columnId(0);
    rules.setColumnType(key, 0);
    rules.setColumnRule(key, 7, QVariant(), 1, true);
    setValue(kind, "Rules", verifyRulesToVariant(rules));
}

void sortByKey(Transform &kind, Inputs &in)
{
    setValue(kind, "Columns", sortColumnsToVariant({SortColumn(in.top.dataset().columnId(0), true)}));
}

void imputeByBestMatch(Transform &kind, Inputs &in)
{
    setValue(kind, "Columns", columnIdList(in.top, {QStringLiteral("day")}));
    setValue(kind, "Of", QStringLiteral("Rows with matching values for:"));
    setValue(kind, "Matching_Columns", columnIdList(in.top, {QStringLiteral("group")}));
    setValue(kind, "Match_Type", QStringLiteral("Best match"));
}

void joinOnKey(Transform &kind, Inputs &in)
{
    setValue(kind, "Column_1", column(in.top, "group"));
    setValue(kind, "Column_2", column(in.bottom, "group"));
}

void pivot(Transform &kind, Inputs &)
{
    storeOption(kind, "Rows", QStringLiteral("@group"));
    storeOption(kind, "Sum", QStringLiteral("@n"));
}

void sequence(Transform &kind, Inputs &in)
{
    setValue(kind, "Col_Name", column(in.top, "n"));
}

void noOptions(Transform &, Inputs &) {}

void hashKey(Transform &kind, Inputs &)
{
    storeOption(kind, "Columns", QStringLiteral("@key"));
}

// Each column's decimal separator guessed from its values: the columns are rewritten one by one.
void numberFormatGuessed(Transform &kind, Inputs &)
{
    storeOption(kind, "Columns", QStringLiteral("@n^@key"));
}

void splitAtRegex(Transform &kind, Inputs &)
{
    storeOption(kind, "Columns", QStringLiteral("@day"));
    setValue(kind, "Delimiter_Type", QStringLiteral("Regex delimiter"));
    setValue(kind, "Delimiter", QStringLiteral("-(?=[0-9])"));
}

void pseudonym(Transform &kind, Inputs &in)
{
    setValue(kind, "Column", column(in.top, "key"));
}

void correlate(Transform &kind, Inputs &in)
{
    setValue(kind, "Columns", columnIdList(in.top, {QStringLiteral("n"), QStringLiteral("key")}));
}

void wholeRowDedupe(Transform &kind, Inputs &in)
{
    setValue(kind, "Columns", columnIdList(in.top, in.top.dataset().columnNames()));
}

void intersect(Transform &kind, Inputs &in)
{
    setValue(kind, "Column_1", column(in.top, "group"));
    setValue(kind, "Column_2", column(in.bottom, "group"));
}

void lookupAllValues(Transform &kind, Inputs &in)
{
    setValue(kind, "Top_Lookup_Column", column(in.top, "group"));
    setValue(kind, "Bottom_Lookup_Column", column(in.bottom, "group"));
    setValue(kind, "Bottom_Value_Column", column(in.bottom, "n"));
    setValue(kind, "Bottom_Values_Used", QStringLiteral("All"));
}

void outliers(Transform &kind, Inputs &in)
{
    setValue(kind, "Column", column(in.top, "n"));
}

void medianOfColumns(Transform &kind, Inputs &in)
{
    setValue(kind, "Columns", columnIdList(in.top, {QStringLiteral("n"), QStringLiteral("group")}));
    setValue(kind, "Calculation", QStringLiteral("Median"));
}

void totalByGroup(Transform &kind, Inputs &in)
{
    setValue(kind, "Column", column(in.top, "n"));
    setValue(kind, "By", column(in.top, "group"));
}

void splitIntoRows(Transform &kind, Inputs &)
{
    storeOption(kind, "Columns", QStringLiteral("@day"));
    setValue(kind, "Delimiter", QStringLiteral("-"));
    setValue(kind, "Into", QStringLiteral("Rows"));
}

// The kind of that name, made for the inputs and given its options.
std::unique_ptr<Transform> makeConfigured(const QString &name, Inputs &in, bool twoInputs, Configure configure)
{
    std::unique_ptr<Transform> kind = transformRegistry().create(name);
    if (!kind)
        return nullptr;
    kind->createParameters(in.list(twoInputs), false);
    configure(*kind, in);
    return kind;
}

} // namespace

Q_DECLARE_METATYPE(Configure)

// The long kinds answer a stop of their run: each report of their progress is followed by a look
// at the run's request, and the loops that take long between two reports tell within them that
// they go on, followed by the same look. The request ends the kind's work at once by throwing, so
// nothing it made is taken for its result, and nothing of the stopped work stays behind to change
// the next run.
class TstStoppedKinds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder);
    }

    // stopAt: the report during which the request comes. A kind whose long loop reports at its
    // start and at its end only, or one that looks at the request only between its steps, goes
    // on past it; these rows make the request come from within the loop that takes long.
    void stopEndsTheKindAtItsNextReport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("topRows");
        QTest::addColumn<int>("bottomRows");
        QTest::addColumn<Configure>("configure");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<int>("minimumRange");

        QTest::newRow("fuzzy dedupe") << "Dedupe" << 300 << 0 << &fuzzyDedupe << 2 << 0;
        QTest::newRow("fuzzy lookup, one key against many") << "Lookup" << 1 << 20000 << &fuzzyLookup << 2 << 0;
        QTest::newRow("lookup by comparison, one key against many")
            << "Lookup" << 1 << 20000 << &startsWithLookup << 2 << 0;
        QTest::newRow("automatic cluster, while runs are counted") << "Cluster" << 9000 << 0 << &automaticCluster << 2 << 0;
        QTest::newRow("difference by row numbers") << "Difference" << 3000 << 3000 << &differenceByRows << 1 << 0;
        QTest::newRow("difference by keys, after the keys are numbered")
            << "Difference" << 3000 << 3000 << &differenceByKeys << 2 << 0;
        QTest::newRow("javascript") << "Javascript" << 3000 << 0 << &javascript << 2 << 0;
        QTest::newRow("spread, while rows are grouped") << "Spread" << 20000 << 0 << &spread << 2 << 0;
        QTest::newRow("verify, within a column's checks") << "Verify" << 5000 << 0 << &verify << 3 << 0;
        QTest::newRow("sort, between its steps") << "Sort" << 20000 << 0 << &sortByKey << 2 << 0;
        QTest::newRow("impute by best match, one row against many")
            << "Impute" << 20000 << 0 << &imputeByBestMatch << 2 << 0;
        QTest::newRow("join") << "Join" << 3000 << 3000 << &joinOnKey << 1 << 0;
        QTest::newRow("pivot") << "Pivot" << 3000 << 0 << &pivot << 1 << 0;
        QTest::newRow("sequence") << "Sequence" << 3000 << 0 << &sequence << 1 << 0;
        QTest::newRow("concat rows") << "Concat_Rows" << 3000 << 0 << &noOptions << 1 << 0;
        // Kinds whose steps on the cores each go over every row at once, their small tables split
        // as large ones are: the steps before the stop ran with the caller waiting on the pool's
        // threads.
        QTest::newRow("summary, columns on the cores") << "Summary" << 3000 << 0 << &noOptions << 3 << 64;
        QTest::newRow("split at a regular expression, after its count")
            << "Split" << 3000 << 0 << &splitAtRegex << 3 << 64;
        QTest::newRow("pseudonym, after the sort of its values") << "Pseudonym" << 3000 << 0 << &pseudonym << 5 << 64;
        QTest::newRow("sort of a text key, after the sort of the keys")
            << "Sort" << 3000 << 0 << &sortByKey << 2 << 64;
        QTest::newRow("a kind made of its rows, between steps of rows") << "Hash" << 3000 << 0 << &hashKey << 2 << 64;
        QTest::newRow("number format of guessed separators, after a column")
            << "Num_Format" << 3000 << 0 << &numberFormatGuessed << 2 << 64;
        QTest::newRow("correlate, after its columns are read") << "Correlate" << 3000 << 0 << &correlate << 2 << 64;
        QTest::newRow("dedupe of whole rows, after a step of grouping")
            << "Dedupe" << 3000 << 0 << &wholeRowDedupe << 2 << 64;
        QTest::newRow("difference by keys, keys on the cores")
            << "Difference" << 3000 << 3000 << &differenceByKeys << 2 << 64;
        QTest::newRow("intersect, after a step of lookups") << "Intersect" << 3000 << 3000 << &intersect << 3 << 64;
        QTest::newRow("lookup of all values, after a step of lookups")
            << "Lookup" << 3000 << 3000 << &lookupAllValues << 3 << 64;
        QTest::newRow("outliers, after a step of reading") << "Outliers" << 3000 << 0 << &outliers << 2 << 64;
        QTest::newRow("sequence, after a step of reading") << "Sequence" << 3000 << 0 << &sequence << 2 << 64;
        QTest::newRow("stats of columns, after the first column")
            << "Stats" << 3000 << 0 << &medianOfColumns << 2 << 64;
        QTest::newRow("total by group, after a step of reading") << "Total" << 3000 << 0 << &totalByGroup << 2 << 64;
        QTest::newRow("unique of whole rows, after a step of grouping") << "Unique" << 3000 << 0 << &noOptions << 2 << 64;
        QTest::newRow("split into rows, after a step of rows")
            << "Split" << 3000 << 0 << &splitIntoRows << 2 << 64;
    }

    void stopEndsTheKindAtItsNextReport()
    {
        QFETCH(QString, name);
        QFETCH(int, topRows);
        QFETCH(int, bottomRows);
        QFETCH(Configure, configure);
        QFETCH(int, stopAt);
        QFETCH(int, minimumRange);
        const ThreadLimit limit(0, minimumRange);

        Dataset top = words(topRows, 1);
        if (name == QLatin1String("Impute"))
            editRow(top, RowIndex(topRows / 2)).setText(3, QString()); // the one empty value to impute
        Inputs in{TableNode(top, 7), TableNode(words(bottomRows, 2), 8)};
        const bool twoInputs = bottomRows > 0;
        std::unique_ptr<Transform> kind = makeConfigured(name, in, twoInputs, configure);
        QVERIFY(kind);
        const Dataset expected = runKind(*kind, in.list(twoInputs));
        const QString expectedMessage = kind->resultMessage();

        // Both ways a kind tells that it works, with a fraction or without, are where a stop
        // comes in.
        CancelToken stop;
        kind->setRunStop(&stop);
        int reports = 0;
        auto report = [&] {
            if (++reports == stopAt)
                stop.cancel();
        };
        const QMetaObject::Connection progress = connect(kind.get(), &Transform::processed, this, report);
        const QMetaObject::Connection working = connect(kind.get(), &Transform::stillWorking, this, report);
        kind->clearMessages();
        QVERIFY_EXCEPTION_THROWN(kind->execute(in.list(twoInputs)), Cancelled);
        QCOMPARE(reports, stopAt);

        // Run again, the kind gives what it gave before the stop.
        disconnect(progress);
        disconnect(working);
        kind->setRunStop(nullptr);
        const Dataset again = runKind(*kind, in.list(twoInputs));
        QCOMPARE(rowTexts(again), rowTexts(expected));
        QCOMPARE(kind->resultMessage(), expectedMessage);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstStoppedKinds)
#include "tst_stoppedkinds.moc"
