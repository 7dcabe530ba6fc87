/*
 * Runs two transforms that append one column to a table, one of drawn values and one of UUIDs, and
 * checks what they write. Tests build a table whose column 0 numbers its rows, configure a
 * transform through named parameters, run it and read the new column at index 1. Qt Test calls
 * initTestCase first, then each test slot, once per row of its _data slot where there is one.
 * Drawn values are compared exactly between runs with the same seed, while UUIDs, which no seed
 * fixes, are checked for form and uniqueness.
 */
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"
#include "transforms/other/TransformRandom.h"
#include "transforms/other/TransformUUID.h"

#include <QRegularExpression>
#include <QSet>

class TstOtherGenerate : public QObject
{
    Q_OBJECT

private:
    // A member because QTemporaryDir deletes its folder when destroyed: a local in initTestCase
    // would be gone before the first test ran.
    QTemporaryDir m_folder;

    // Row r holds the text of r, so a count of 3 gives "0", "1" and "2". Tests that read whole
    // rows can then see a row lost or moved, and the generated column lands at index 1.
    static Dataset rowsOf(int count)
    {
        Dataset table = makeTable({"A"});
        for (int i = 0; i < count; ++i)
            table.appendRow({QString::number(i)}, true);
        return table;
    }

    // Random of the type with seed 7, its bounds when low is valid, and text as the date format
    // of dates or the values of texts.
    static std::unique_ptr<TransformRandom> seededRandom(TableNode &node, const QString &type, const QVariant &low,
                                                         const QVariant &high, const QString &text)
    {
        auto random = makeKind<TransformRandom>(node);
        setValue(*random, "Type", type);
        setValue(*random, "Seed", 7);
        // The bound parameters carry their type as a suffix: "Integer" leads to Minimum_Int and
        // Maximum_Int. Text also ends up with the Real suffix, which has no effect because its
        // callers pass no valid bounds.
        const QString suffix = type == QLatin1String("Integer") ? QStringLiteral("Int")
                               : type == QLatin1String("Date")  ? QStringLiteral("Date")
                                                                : QStringLiteral("Real");
        // A default-constructed QVariant is invalid, so such a low skips both bounds and high is
        // ignored with it.
        if (low.isValid()) {
            // The pointer from qPrintable lives until the end of the full statement, so the name
            // has to be built inside the call and not kept in a variable.
            setValue(*random, qPrintable(QStringLiteral("Minimum_") + suffix), low);
            setValue(*random, qPrintable(QStringLiteral("Maximum_") + suffix), high);
        }
        // An empty text leaves the date format at its default, but for Text it is still written,
        // as the list of values.
        if (type == QLatin1String("Date") && !text.isEmpty())
            setValue(*random, "Date_Format", text);
        else if (type == QLatin1String("Text"))
            setValue(*random, "Text_Values", text);
        return random;
    }

private slots:
    void initTestCase() { useScratchSettings(m_folder); }

    void randomIsReproducibleBySeed()
    {
        TableNode node(rowsOf(50));
        auto first = makeKind<TransformRandom>(node);
        auto second = makeKind<TransformRandom>(node);
        // Both seeds are set before either run, and all 50 texts must then agree row by row.
        // Raising one seed by 1 afterwards must change at least one of them.
        setValue(*first, "Seed", 1234);
        setValue(*second, "Seed", 1234);
        const Dataset a = runKind(*first, node);
        const Dataset b = runKind(*second, node);
        QCOMPARE(columnTexts(a, 1), columnTexts(b, 1));
        QCOMPARE(a.columnName(ColumnIndex(1)), QStringLiteral("Random"));
        QCOMPARE(first->resultMessage(), QStringLiteral("1 col added"));
        setValue(*second, "Seed", 1235);
        QVERIFY(columnTexts(runKind(*second, node), 1) != columnTexts(a, 1));

        // Reals between 0 and 1 in plain form: no group separators, no trailing zeros.
        for (const QString &value : columnTexts(a, 1)) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            QVERIFY2(ok && v >= 0.0 && v < 1.0, qPrintable(value));
            // "0.5" passes and "0.50" fails; a lone "0" is exempt because its zero is the whole
            // number.
            QVERIFY(!value.endsWith(QLatin1Char('0')) || value == QLatin1String("0"));
        }
    }

    void randomKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("low");
        QTest::addColumn<QVariant>("high");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("allowed");

        QTest::newRow("integers 1 to 2") << "Integer" << QVariant(1) << QVariant(2) << "" << QStringList({"1", "2"});
        // 2024 is a leap year, so the range crosses 29 February and offers three days. Listing
        // 01/03/2024 requires the maximum itself to be drawn, as 2 is for the integers.
        QTest::newRow("dates") << "Date" << QVariant(QDate(2024, 2, 28)) << QVariant(QDate(2024, 3, 1))
                               << "dd/MM/yyyy" << QStringList({"28/02/2024", "29/02/2024", "01/03/2024"});
        // The nothing between the two commas counts as a value, so "a,,b" offers three choices,
        // not two.
        QTest::newRow("texts with an empty one") << "Text" << QVariant() << QVariant() << "a,,b"
                                                 << QStringList({"a", "", "b"});
        // Pieces are not trimmed: the second choice is a blank followed by b.
        QTest::newRow("texts keep blanks") << "Text" << QVariant() << QVariant() << "a, b"
                                           << QStringList({"a", " b"});
        QTest::newRow("a single text") << "Text" << QVariant() << QVariant() << "x" << QStringList({"x"});
    }

    void randomKinds()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, low);
        QFETCH(QVariant, high);
        QFETCH(QString, format);
        QFETCH(QStringList, allowed);
        TableNode node(rowsOf(300));
        const auto random = seededRandom(node, type, low, high, format);
        const QStringList values = columnTexts(runKind(*random, node), 1);
        const QSet<QString> seen(values.begin(), values.end());
        // Comparing sets checks both directions: no value outside the allowed ones, and each
        // allowed one drawn at least once. With 300 rows for at most three choices there is ample
        // room for that, and the fixed seed makes the outcome repeatable.
        QCOMPARE(seen, QSet<QString>(allowed.begin(), allowed.end()));
        QVERIFY(random->warnings().isEmpty());
    }

    // With both ends included the range spans 4294967296 values, one more than an unsigned 32-bit
    // integer can hold, so a width computed in 32 bits would wrap to zero.
    void randomFullIntegerRange()
    {
        TableNode node(rowsOf(1000));
        auto random = makeKind<TransformRandom>(node);
        setValue(*random, "Type", QStringLiteral("Integer"));
        setValue(*random, "Minimum_Int", std::numeric_limits<int>::min());
        setValue(*random, "Maximum_Int", std::numeric_limits<int>::max());
        const QStringList values = columnTexts(runKind(*random, node), 1);
        bool negative = false;
        bool positive = false;
        for (const QString &value : values) {
            bool ok = false;
            // Parsed as 64 bits so that a value outside the int range is still read and then fails
            // the comparison with the limits.
            const qint64 v = value.toLongLong(&ok);
            QVERIFY(ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max());
            negative |= v < 0;
            positive |= v > 0;
        }
        // Values of both signs must turn up among the 1000, which a range cut to one half would
        // not give.
        QVERIFY(negative && positive);
    }

    void randomInvalidBounds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("equal integers") << "Integer";
        // This row sets no date bounds, so it runs on those a new item starts with; the expected
        // error means they are not in ascending order.
        QTest::newRow("today twice") << "Date";
        QTest::newRow("reversed reals") << "Real";
    }

    void randomInvalidBounds()
    {
        QFETCH(QString, type);
        TableNode node(rowsOf(3));
        auto random = makeKind<TransformRandom>(node);
        setValue(*random, "Type", type);
        // Both numeric pairs are set for each row, equal for integers and reversed for reals.
        // Equal bounds count as an error too.
        setValue(*random, "Minimum_Int", 5);
        setValue(*random, "Maximum_Int", 5);
        setValue(*random, "Minimum_Real", 2.0);
        setValue(*random, "Maximum_Real", 1.0);
        const Dataset out = runKind(*random, node);
        // Bad bounds do not stop the run: the column is still added and counted in the message,
        // each of the three rows carries the error text, and the warning appears once, not once
        // per row.
        QCOMPARE(columnTexts(out, 1), QStringList({"Error: min >= max", "Error: min >= max", "Error: min >= max"}));
        QCOMPARE(random->warnings(), QStringList({"'Minimum' is greater than 'Maximum'"}));
        QCOMPARE(random->resultMessage(), QStringLiteral("1 col added"));
    }

    void randomWithoutRows()
    {
        // A header without rows: the new column must appear, named and counted, although no value
        // is drawn.
        TableNode node(makeTable({"A"}));
        auto random = makeKind<TransformRandom>(node);
        const Dataset out = runKind(*random, node);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.columnName(ColumnIndex(1)), QStringLiteral("Random"));
        QCOMPARE(random->resultMessage(), QStringLiteral("1 col added"));
        const QList<EnabledOption> states = random->parameterEnabledStates();
        // The states are read by position, so adding or reordering parameters breaks these checks.
        // No Type was set, and Minimum_Real being enabled shows that a new item starts with reals.
        QCOMPARE(states.size(), 8);
        QCOMPARE(states.at(2).key, QStringLiteral("Minimum_Real"));
        QCOMPARE(states.at(2).enabled, 1);
        QCOMPARE(states.at(0).enabled, 0);
    }

    void randomParallelMatchesOneThread_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("low");
        QTest::addColumn<QVariant>("high");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QStringList>("first");

        // Each expected text is a whole row: the row number, a comma, then the drawn value.
        QTest::newRow("reals") << "Real" << QVariant(-1.5) << QVariant(1000.0) << ""
                               << QStringList({"0,624.951695405794", "1,463.699607662741", "2,879.945468571887",
                                               "3,985.470290562527"});
        QTest::newRow("integers") << "Integer" << QVariant(-5) << QVariant(1000000) << ""
                                  << QStringList({"0,734535", "1,625512", "2,177234", "3,464500"});
        // The empty last text keeps the default date format, hence year-month-day here instead of
        // the dd/MM/yyyy used in randomKinds.
        QTest::newRow("dates") << "Date" << QVariant(QDate(1990, 1, 1)) << QVariant(QDate(2030, 12, 31)) << ""
                               << QStringList({"0,2020-02-12", "1,2015-08-25", "2,1997-04-08", "3,2009-01-16"});
        // Four choices, one of them empty. Row 3 draws the empty one, so its text ends at the
        // comma.
        QTest::newRow("texts") << "Text" << QVariant() << QVariant() << "a,,b,c"
                               << QStringList({"0,b", "1,b", "2,a", "3,"});
    }

    void randomParallelMatchesOneThread()
    {
        // Every value is drawn from the seed in row order, whatever the cores that write them: a
        // run on every core, its table cut into many ranges and steps, equals one on one thread,
        // and a seed gives the values it always gave.
        QFETCH(QString, type);
        QFETCH(QVariant, low);
        QFETCH(QVariant, high);
        QFETCH(QString, values);
        QFETCH(QStringList, first);
        TableNode node(rowsOf(2500));
        const auto random = seededRandom(node, type, low, high, values);
        const RunOutcome single = runOnThreads(*random, node, 1);
        compareOutcomes(runOnThreads(*random, node, 0), single);
        // Comparing the two runs alone would miss a change that hits both alike. These four stored
        // rows catch it: a different generator, or a different number of draws per row, alters
        // them.
        QCOMPARE(single.rows.mid(0, 4), first);
    }

    void uuidForms_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("pattern");
        // The patterns are anchored at both ends and accept lowercase digits only, so extra
        // characters or capitals fail.
        QTest::newRow("standard") << "Standard"
                                  << "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$";
        QTest::newRow("without braces") << "Without braces"
                                        << "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$";
        QTest::newRow("digits only") << "Without braces or dashes" << "^[0-9a-f]{32}$";
    }

    void uuidForms()
    {
        QFETCH(QString, format);
        QFETCH(QString, pattern);
        TableNode node(rowsOf(200));
        auto uuid = makeKind<TransformUUID>(node);
        setValue(*uuid, "Format", format);
        const QStringList values = columnTexts(runKind(*uuid, node), 1);
        const QRegularExpression form(pattern);
        for (const QString &value : values)
            QVERIFY2(form.match(value).hasMatch(), qPrintable(value));
        // A set drops duplicates, so equal sizes mean that the 200 identifiers all differ.
        QCOMPARE(QSet<QString>(values.begin(), values.end()).size(), values.size());
        QCOMPARE(uuid->resultMessage(), QStringLiteral("1 col added"));
        // Nothing is seeded: a second run writes new values.
        QVERIFY(columnTexts(runKind(*uuid, node), 1).first() != values.first());

        // On every core, with a table cut into many ranges and steps: the same shape, form,
        // message and progress as on one thread, and still no identifier twice.
        TableNode large(rowsOf(2500));
        const RunOutcome single = runOnThreads(*uuid, large, 1);
        const RunOutcome parallel = runOnThreads(*uuid, large, 0);
        // The rows of the two runs cannot be compared, as each run makes new identifiers; what
        // must agree is everything around them.
        QCOMPARE(parallel.header, single.header);
        QCOMPARE(parallel.result, single.result);
        QCOMPARE(parallel.progress, single.progress);
        QCOMPARE(single.progress.size(), 3);
        QCOMPARE(parallel.rows.size(), 2500);
        QSet<QString> seen;
        for (int r = 0; r < parallel.rows.size(); ++r) {
            // An identifier contains no comma, so splitting gives exactly two cells. The first
            // must equal r, which proves that ranges written by different threads ended up in
            // their order.
            const QStringList cells = parallel.rows.at(r).split(QLatin1Char(','));
            QCOMPARE(cells.size(), 2);
            QCOMPARE(cells.at(0), QString::number(r));
            QVERIFY2(form.match(cells.at(1)).hasMatch(), qPrintable(cells.at(1)));
            seen.insert(cells.at(1));
        }
        QCOMPARE(seen.size(), 2500);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included below, after
// the class definition.
MIROVANE_TEST_GUILESS_MAIN(TstOtherGenerate)
#include "tst_othergenerate.moc"
