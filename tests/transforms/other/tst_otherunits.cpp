/*
 * Checks unit conversion at two levels: the tables of units with their lookup by name, and the
 * TransformUnits runs that use them on cells. A value is taken to the base unit of its dimension
 * by subtracting the source offset and dividing by its factor, then multiplied by the target
 * factor and shifted by its offset. The lookup map is shared state and has to be built before
 * names can be found, so the order of the first tests counts. Other tests cover rounding, locales,
 * warnings and parallel runs.
 */
#include "TableRows.h"
#include "data/Conversion.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/other/TransformUnits.h"
#include "transforms/other/UnitTables.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>
#include <QSet>

class TstOtherUnits : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // A Units item over one column "V" converting within the named dimension.
    static std::unique_ptr<TransformUnits> makeUnits(TableNode &node, const QString &dimension,
                                                     const QString &from, const QString &to)
    {
        // Dimension has to be set before the units: each dimension has its own pair of unit lists,
        // and the selected index picks the keys of that pair.
        auto units = makeKind<TransformUnits>(node);
        setValue(*units, "Dimension", dimension);
        const int d = units->parameter(QStringLiteral("Dimension"))->selectedIndex();
        units->parameter(TransformUnits::unitsFromKey(d))->setValue(from);
        units->parameter(TransformUnits::unitsToKey(d))->setValue(to);
        return units;
    }

private slots:
    // This has to stay the first test slot. QtTest runs tests in the order they are declared, and
    // tables() builds the map, after which Meters would be found. initTestCase still runs before
    // it, although it is declared below.
    void lookupBeforeTheMapIsBuilt()
    {
        // A name that is not found gives a factor of 0. QCOMPARE on doubles allows a small
        // relative error, but against 0 only an exact 0 passes.
        QCOMPARE(unitByName(QStringLiteral("Meters")).factor, 0.0);
        QCOMPARE(unitByName(QStringLiteral("Meters")).offset, 0.0);
    }

    void initTestCase()
    {
        useScratchSettings(m_folder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void tables()
    {
        const QList<UnitDimension> dimensions = unitDimensions();
        QCOMPARE(dimensions.size(), 11);
        QCOMPARE(int(dimensions.first()), 0);
        QCOMPARE(int(dimensions.last()), 10);
        QCOMPARE(unitDimensionName(UnitDimension::Time), QStringLiteral("Time"));
        // 11 and -1 lie just outside the values 0 to 10; both must give empty results.
        QVERIFY(unitDimensionName(UnitDimension(11)).isEmpty());
        QVERIFY(unitDimensionName(UnitDimension(-1)).isEmpty());
        QVERIFY(dimensionUnits(UnitDimension(11)).isEmpty());
        QCOMPARE(unitNames(UnitDimension::Temperature),
                 QStringList({"Celsius/Centigrade", "Fahrenheit", "Kelvin"}));
        QCOMPARE(unitNames(UnitDimension::Time).first(), QStringLiteral("Seconds"));

        QSet<QString> names;
        int total = 0;
        for (const UnitDimension d : dimensions) {
            const QList<UnitRecord> units = dimensionUnits(d);
            // The first unit of each dimension is its base, with factor 1 and offset 0. The other
            // factors tell how many of a unit make one base unit.
            QCOMPARE(units.first().factor, 1.0);
            QCOMPARE(units.first().offset, 0.0);
            total += units.size();
            for (const UnitRecord &unit : units)
                names.insert(unit.name);
        }
        QCOMPARE(total, 75);
        // No two units share a name, so the map by name finds each unit's own conversion, built
        // once or again.
        QCOMPARE(names.size(), total);
        for (int pass = 0; pass < 2; ++pass) {
            buildUnitMap();
            for (const UnitDimension d : dimensions) {
                for (const UnitRecord &unit : dimensionUnits(d)) {
                    QCOMPARE(unitByName(unit.name).factor, unit.factor);
                    QCOMPARE(unitByName(unit.name).offset, unit.offset);
                }
            }
        }
        // Some names are close to each other but belong to different dimensions, and one map holds
        // them all. A minute is 1/60 per second of time, while 60 minutes of arc make one degree.
        QCOMPARE(unitByName(QStringLiteral("Minutes")).factor, 1.0 / 60);
        QCOMPARE(unitByName(QStringLiteral("Minutes of arc")).factor, 60.0);
        QCOMPARE(unitByName(QStringLiteral("Fluid ounces")).factor, 33.814);
        QCOMPARE(unitByName(QStringLiteral("Ounces")).factor, 35.274);
        QCOMPARE(unitByName(QStringLiteral("Kelvin")).offset, 273.15);
        QCOMPARE(unitByName(QStringLiteral("Nonsense")).factor, 0.0);
    }

    void parameters()
    {
        TableNode node(makeTable({"V", "1"}));
        auto units = makeKind<TransformUnits>(node);
        // Columns and Dimension, plus a "from" and a "to" list for each of the 11 dimensions: 2 +
        // 22.
        QCOMPARE(units->parameters().size(), 24);
        QCOMPARE(units->parameter(QStringLiteral("Dimension"))->stringValue(), QStringLiteral("Time"));
        const Parameter *from = units->parameter(QStringLiteral("UnitsFrom7"));
        QVERIFY(from);
        QCOMPARE(from->stringValue(), QStringLiteral("Celsius/Centigrade"));
        // Options are sorted, so the base unit is not always first.
        QCOMPARE(units->parameter(QStringLiteral("UnitsTo3"))->options().toStringList().first(),
                 QStringLiteral("Centimeters"));
        // The preselected unit is the base unit, wherever sorting has put it in the list.
        QCOMPARE(units->parameter(QStringLiteral("UnitsTo3"))->stringValue(), QStringLiteral("Meters"));

        const QList<EnabledOption> states = units->parameterEnabledStates();
        QCOMPARE(states.size(), 22);
        for (const EnabledOption &state : states) {
            // Time has index 8, so only its two lists are enabled and the other 20 are not.
            const bool time = state.key.endsWith(QLatin1String("8")) && !state.key.endsWith(QLatin1String("18"));
            QCOMPARE(state.enabled, time ? 1 : 0);
        }
        // A stored dimension that is no longer an option selects the first one.
        setValue(*units, "Dimension", QStringLiteral("Bogus"));
        QCOMPARE(units->parameterEnabledStates().at(0).enabled, 1);
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("dimension");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("days to hours") << "Time" << "Days" << "Hours" << "1" << "24";
        QTest::newRow("days to hours, half") << "Time" << "Days" << "Hours" << "1.5" << "36";
        // The result is cut at 15 decimals here, which leaves 14 significant digits.
        QTest::newRow("seconds to minutes") << "Time" << "Seconds" << "Minutes" << "1" << "0.016666666666667";
        QTest::newRow("minutes to seconds") << "Time" << "Minutes" << "Seconds" << "60" << "3600";
        // (32 - 32) / 1.8 = 0 and, below, (212 - 32) / 1.8 = 100. The offset comes off before the
        // division; the other order would give wrong values.
        QTest::newRow("freezing") << "Temperature" << "Fahrenheit" << "Celsius/Centigrade" << "32" << "0";
        QTest::newRow("boiling") << "Temperature" << "Fahrenheit" << "Celsius/Centigrade" << "212" << "100";
        QTest::newRow("minus forty") << "Temperature" << "Fahrenheit" << "Celsius/Centigrade" << "-40" << "-40";
        QTest::newRow("to kelvin") << "Temperature" << "Celsius/Centigrade" << "Kelvin" << "0" << "273.15";
        QTest::newRow("to fahrenheit") << "Temperature" << "Celsius/Centigrade" << "Fahrenheit" << "100" << "212";
        QTest::newRow("meters to feet") << "Length" << "Meters" << "Feet" << "1" << "3.28084";
        QTest::newRow("zero stays") << "Length" << "Meters" << "Feet" << "0" << "0";
        QTest::newRow("blanks dropped") << "Length" << "Meters" << "Feet" << " 0 " << "0";
        QTest::newRow("centimeters") << "Length" << "Meters" << "Centimeters" << "1.50" << "150";
        // The factor in the table is rounded to 0.0174533, and 90 times that is 1.570797, not the
        // closer 1.570796.
        QTest::newRow("radians") << "Angle" << "Degrees" << "Radians" << "90" << "1.570797";
        // The slot numbers run from -2^29 to 2^29 - 1. This case and the next two sit on those
        // edges and one step past the upper one, where the result must not depend on how the cell
        // is stored.
        QTest::newRow("pounds, largest slot number") << "Mass" << "Pounds" << "Kilograms" << "536870911" << "243520838.511852";
        QTest::newRow("pounds, past the slot numbers") << "Mass" << "Pounds" << "Kilograms" << "536870912" << "243520838.965445";
        QTest::newRow("pounds, smallest slot number") << "Mass" << "Pounds" << "Kilograms" << "-536870912" << "-243520838.965445";
        // "0123" and "-0" read as numbers but are not how those numbers would be written, so the
        // text must not get in the way of the conversion.
        QTest::newRow("pounds, leading zero") << "Mass" << "Pounds" << "Kilograms" << "0123" << "55.7919278605837";
        QTest::newRow("pounds, negative zero") << "Mass" << "Pounds" << "Kilograms" << "-0" << "0";
        QTest::newRow("pounds, tiny negative") << "Mass" << "Pounds" << "Kilograms" << "-0.0000000000001" << "-0.000000000000045";
    }

    void conversions()
    {
        QFETCH(QString, dimension);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        Dataset table = makeTable({"V"});
        table.appendRow({value}, true);
        TableNode node(table);
        auto units = makeUnits(node, dimension, from, to);
        const Dataset out = runKind(*units, node);
        QCOMPARE(cellCopy(out, RowIndex(0), ColumnIndex(0)), expected);
        // Whether a cell changed is decided by its text. " 0 " becomes "0" and counts as changed,
        // while -40 Fahrenheit is -40 Celsius and counts as no change.
        QCOMPARE(units->resultMessage(), expected == value ? QStringLiteral("No changes")
                                                           : QStringLiteral("1 changed, 0 unchanged, 0 non-numeric"));
        QVERIFY(units->warnings().isEmpty());
    }

    // Whole numbers of every count of digits, either sign, and the edges of the numbers a compact
    // row holds in its slot, through conversions that scale, shift and shrink them: each cell as
    // the locale's automatic precision writes the converted value (trailing zeros cut, no group
    // separator, no sign on a value written as zero), in locales of either decimal point.
    void wholeNumbersAsTheLocaleWrites_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("dimension");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        for (const char *locale : {"en_US", "de_DE"}) {
            QTest::addRow("%s pounds to kg", locale) << locale << "Mass" << "Pounds" << "Kilograms";
            QTest::addRow("%s kg to grams", locale) << locale << "Mass" << "Kilograms" << "Grams";
            QTest::addRow("%s fahrenheit to celsius", locale)
                << locale << "Temperature" << "Fahrenheit" << "Celsius/Centigrade";
            QTest::addRow("%s degrees to radians", locale) << locale << "Angle" << "Degrees" << "Radians";
            QTest::addRow("%s seconds to days", locale) << locale << "Time" << "Seconds" << "Days";
            QTest::addRow("%s kg to milligrams", locale) << locale << "Mass" << "Kilograms" << "Milligrams";
            QTest::addRow("%s pascals to bars", locale) << locale << "Pressure" << "Pascals" << "Bars";
        }
    }

    void wholeNumbersAsTheLocaleWrites()
    {
        QFETCH(QString, locale);
        QFETCH(QString, dimension);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QLocale::setDefault(QLocale(locale));
        // Puts the default locale back on leaving the function. QCOMPARE returns from the test
        // when it fails, so a plain call at the end would be skipped and later tests would run
        // with the German locale.
        struct DefaultLocaleBack
        {
            ~DefaultLocaleBack() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
        } back;
        QList<qint64> numbers = {0, 1, -1, 32, 536870911, -536870912, 536870912, -536870913};
        qint64 value = 0;
        // Builds 9, 98, 987 and so on up to 9876543210, one number for each count of digits. The
        // last ones do not fit into 32 bits, hence qint64. Adding 1 to the first gives 10, which
        // has a digit more.
        for (int digits = 1; digits <= 10; ++digits) {
            value = value * 10 + (10 - digits);
            numbers << value << -value << value + 1;
        }
        for (qint64 number = 2; number < 3000; number += 7)
            numbers << number << -number;
        // And spread over the whole range of the numbers a slot holds.
        quint32 state = 12345;
        for (int i = 0; i < 3000; ++i) {
            // A generator with a fixed start gives the same numbers in each run; the unsigned
            // arithmetic wraps around by definition.
            state = state * 1103515245u + 12345u;
            // state >> 3 lies between 0 and 2^29 - 1. Taking off 0, 2^28 or 2^29 in turn covers
            // positive, mixed and negative numbers without leaving the slot range.
            numbers << qint64(state >> 3) - (qint64(1) << 28) * (i % 3);
        }
        QStringList values;
        for (const qint64 number : numbers)
            values.append(QString::number(number));
        TableNode node(makeColumns({values}));
        auto units = makeUnits(node, dimension, from, to);
        const Dataset out = runKind(*units, node);
        // The lookups below need the map, and building it here keeps the test from relying on the
        // run to have done so.
        buildUnitMap();
        const UnitConversion a = unitByName(from);
        const UnitConversion b = unitByName(to);
        QStringList expected;
        int changed = 0;
        for (const qint64 number : numbers) {
            // The steps are kept in this order because regrouping them could round differently,
            // and the comparison is on the text down to the last digit.
            expected.append(formatDoubleWithLocale(QLocale(locale),
                                                   b.factor * ((double(number) - a.offset) / a.factor) + b.offset));
            // Compares texts, as the message counts them: 0 pounds are 0 kilograms and stay
            // unchanged.
            changed += expected.last() != QString::number(number) ? 1 : 0;
        }
        QCOMPARE(columnTexts(out, 0), expected);
        // There are 3,896 numbers, so the counts need a thousands separator, which differs between
        // the two locales.
        QCOMPARE(units->resultMessage(), QStringLiteral("%1 changed, %2 unchanged, 0 non-numeric")
                                             .arg(formatInteger(changed, true), formatInteger(numbers.size() - changed, true)));
    }

    void newItemChangesNothing()
    {
        TableNode node(makeTable({"V", "abc", "12"}));
        auto units = makeKind<TransformUnits>(node);
        const Dataset out = runKind(*units, node);
        // No units are chosen, so nothing is converted, and "abc" is not reported as non-numeric
        // either.
        QCOMPARE(units->resultMessage(), QStringLiteral("No changes"));
        QVERIFY(units->warnings().isEmpty());
        QCOMPARE(columnTexts(out, 0), QStringList({"abc", "12"}));
    }

    void nonNumericCells()
    {
        TableNode node(makeTable({"V,W", "a,1", ",2", "c,x", "d,y", "e,5"}));
        auto units = makeUnits(node, QStringLiteral("Length"), QStringLiteral("Meters"),
                               QStringLiteral("Centimeters"));
        // With two columns in the table the choice is made explicitly, so that both are converted.
        setValue(*units, "Columns", columnIdList(node, {"V", "W"}));
        const Dataset out = runKind(*units, node);
        // The cells are reported row by row and from left to right within a row, so "x" in W comes
        // before "d" in V. Five of the seven are listed; "y" and "e" are the 2 others.
        QCOMPARE(units->warnings(),
                 QStringList({"7 non-numeric values:", "'a' at column 'V' row 1", "'' at column 'V' row 2",
                              "'c' at column 'V' row 3", "'x' at column 'W' row 3",
                              "'d' at column 'V' row 4", "+ 2 others"}));
        QCOMPARE(columnTexts(out, 1), QStringList({"100", "200", "x", "y", "500"}));
        QCOMPARE(units->resultMessage(), QStringLiteral("3 changed, 0 unchanged, 7 non-numeric"));

        TableNode single(makeTable({"V", "q"}));
        auto one = makeUnits(single, QStringLiteral("Length"), QStringLiteral("Meters"), QStringLiteral("Feet"));
        runKind(*one, single);
        // A single cell uses the singular "value". As nothing was converted, the message is the
        // plain "No changes" without counts.
        QCOMPARE(one->warnings(), QStringList({"1 non-numeric value:", "'q' at column 'V' row 1"}));
        QCOMPARE(one->resultMessage(), QStringLiteral("No changes"));
    }

    void groupedCounts()
    {
        Dataset table = makeTable({"V"});
        for (int i = 0; i < 1234; ++i)
            table.appendRow({QString::number(i + 1)}, true);
        TableNode node(table);
        auto units = makeUnits(node, QStringLiteral("Mass"), QStringLiteral("Kilograms"), QStringLiteral("Grams"));
        runKind(*units, node);
        QCOMPARE(units->resultMessage(), QStringLiteral("1,234 changed, 0 unchanged, 0 non-numeric"));
    }

    void parallelMatchesOneThread()
    {
        // 2,500 rows over many ranges: words, empty cells and values that do not change.
        QStringList v;
        QStringList w;
        for (int r = 0; r < 2500; ++r) {
            // r % 97 is taken first, so the numbers run from 0 to 144 in steps of 1.5.
            v.append(r % 13 == 0 ? QStringLiteral("w%1").arg(r) : QString::number(r % 97 * 1.5));
            w.append(r % 17 == 0 ? QString() : QString::number(r % 4));
        }
        TableNode node(makeColumns({v, w}));
        auto units = makeUnits(node, QStringLiteral("Temperature"), QStringLiteral("Celsius/Centigrade"),
                               QStringLiteral("Fahrenheit"));
        // makeColumns names its columns A, B and so on.
        setValue(*units, "Columns", columnIdList(node, {"A", "B"}));
        const RunOutcome single = runOnThreads(*units, node, 1);
        const RunOutcome parallel = runOnThreads(*units, node, 0);
        // Makes sure the comparison covers a long warning list: 193 words and 148 empty cells are
        // far more than the five that are listed, so both runs have to pick the same first five.
        QVERIFY(single.warnings.size() > 5);
        compareOutcomes(parallel, single);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstOtherUnits)
#include "tst_otherunits.moc"
