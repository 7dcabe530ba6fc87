/*
 * Checks four table transforms: one fills a text template from each row's cells, one stamps a row
 * or a column with a date or fixed text, one swaps rows with columns and one copies the table.
 * Tests build a table from comma separated lines, run a transform on a node holding it, and
 * compare the resulting rows, header and message. The template tests go furthest, because
 * references are replaced in steps and inserted text can itself hold references. There the
 * expected text for many rows is rebuilt with plain string replacement.
 */
#include "TableRows.h"
#include "ThreadLimit.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/other/TransformClone.h"
#include "transforms/other/TransformStamp.h"
#include "transforms/other/TransformSubstitute.h"
#include "transforms/other/TransformTranspose.h"

#include <QDateTime>
#include <QLocale>

class TstOtherTable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    // Runs the template over the table and returns the text made for the first row, which is the
    // last column of the output. A table without rows gives a null string. The warnings are
    // assigned and not appended, so a list can be passed again without keeping old messages. It is
    // no slot, so QtTest does not run it as a test.
    static QString substitute(const Dataset &table, const QString &templateText,
                              QStringList *warnings = nullptr)
    {
        TableNode node(table);
        auto kind = makeKind<TransformSubstitute>(node);
        setValue(*kind, "Script", templateText);
        const Dataset out = runKind(*kind, node);
        if (warnings)
            *warnings = kind->warnings();
        return out.rowCount() > 0 ? cellCopy(out, RowIndex(0), out.lastColumnIndex()) : QString();
    }

private slots:
    void initTestCase()
    {
        useScratchSettings(m_folder);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // stampTexts expects this name in place of $(u), so it must not depend on who runs the
        // tests.
        qputenv("USER", "tester");
    }

    void substituteReferences_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");

        QTest::newRow("default template") << QStringList({"A", "42"}) << "First column value is $(1)"
                                          << "First column value is 42";
        QTest::newRow("names") << QStringList({"Name,Age", "Ann,30"}) << "$(Name) is $(Age)" << "Ann is 30";
        QTest::newRow("numbers") << QStringList({"Name,Age", "Ann,30"}) << "$(Name) is $(2)" << "Ann is 30";
        // The blanks around the header name do not count, but case does: $(price) matches no
        // column and stays in the text.
        QTest::newRow("blanks around a name") << QStringList({" Price ,B", "9,x"}) << "$(Price) $(price)"
                                              << "9 $(price)";
        // Names are replaced before numbers, so $(1) is taken by the column named "1" and never
        // reaches the first column.
        QTest::newRow("a numeric name wins") << QStringList({"A,1", "first,second"}) << "$(1)" << "second";
        // Step 1 puts the text "$(2)" into the result, and step 2 then finds it and replaces it
        // with "two".
        QTest::newRow("inserted reference replaced later") << QStringList({"A,B", "$(2),two"}) << "$(1)" << "two";
        // The reverse of the case above: step 2 inserts "$(1)", but step 1 has already run, so the
        // text stays.
        QTest::newRow("inserted reference to a passed step") << QStringList({"A,B", "x,$(1)"}) << "$(2)" << "$(1)";
        // Columns count from 1, so with one column both $(0) and $(2) are out of range and are
        // kept as plain text.
        QTest::newRow("out of range") << QStringList({"A", "v"}) << "$(0) $(2) $(1)" << "$(0) $(2) v";
        QTest::newRow("no references") << QStringList({"A", "v"}) << "plain" << "plain";
    }

    void substituteReferences()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        QCOMPARE(substitute(makeTable(lines), templateText), expected);
    }

    void substituteEveryRow_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("templateText");
        const QString header = QStringLiteral("A,B,Ax");
        // The cells are chosen to interact with the templates below: whole references, a lone "$",
        // a closing "x)", empty cells and a private use character.
        const QStringList rows = {"one,two,three", "$(2),two,x", "p,$(1),q", "a,x),ax", "$,(B),y", ",,",
                                  "(B),$(Ax),$(A)", "long text here,x,\uE000", "$(B,),$"};
        QTest::newRow("names and numbers") << header << rows << "$(A) is $(2) and $(Ax)";
        QTest::newRow("a column twice") << header << rows << "$(A)-$(A)-$(1)";
        QTest::newRow("one cell alone") << header << rows << "$(B)";
        // With the row "(B),$(Ax),$(A)" the "$" in front joins the first cell into "$(B)". The
        // step for B turns that into "$(Ax)", and the step for Ax into "$(A)", which stays because
        // the step for A has passed.
        QTest::newRow("a '$' before a cell") << header << rows << "$$(A)";
        // The template only begins a reference here. The row "a,x),ax" closes it: inserting "x)"
        // makes "$(Ax)", which the later step for Ax replaces with "ax".
        QTest::newRow("a later name begun before a cell") << header << rows << "$(A$(B)";
        QTest::newRow("a number begun before a cell") << header << rows << "$(A)$($(B)";
        QTest::newRow("references out of range") << header << rows << "$(0) $(4) $(B)";
        QTest::newRow("no references") << header << rows << "plain";
        QTest::newRow("empty") << header << rows << "";
        // Private use characters, here in the template and above in a cell, must come through as
        // ordinary text.
        QTest::newRow("a private use character") << header << rows << QString::fromUtf8("\uE001$(A)");
        // The step for A also matches the start of "$(A))" and leaves the last bracket behind, so
        // the row "one,two,three" gives "two one one)".
        QTest::newRow("a name within another") << QStringLiteral("A,AA,A)") << rows << "$(AA) $(A) $(A))";
    }

    // Every row's text is what the references' steps make of it (names left to right, then numbers,
    // each on the text the steps before left): cells holding references or their beginnings, cells
    // that end a reference the template begins, empty cells, on every core in small ranges.
    void substituteEveryRow()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, rows);
        QFETCH(QString, templateText);
        QStringList lines{header};
        // 40 copies of the 8 rows make 320, so the work can be split and each kind of row turns up
        // in many places.
        for (int copy = 0; copy < 40; ++copy)
            lines += rows;
        const Dataset table = makeTable(lines);
        ThreadLimit limit(0, 16);
        TableNode node(table);
        auto kind = makeKind<TransformSubstitute>(node);
        setValue(*kind, "Script", templateText);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), table.rowCount());
        const int columns = table.columnCount();
        for (int r = 0; r < table.rowCount(); ++r) {
            QString expected = templateText;
            // One replacement over the whole text for each column, in column order.
            // QString::replace does not search the text it has just inserted, so a cell holding
            // its own reference does not loop.
            for (int c = 0; c < columns; ++c)
                expected.replace(Dataset::columnReferenceByName(table.columnName(ColumnIndex(c))),
                                 cellCopy(table, RowIndex(r), ColumnIndex(c)));
            // A second loop, and not a second replacement inside the first: all names have to be
            // done before the first number.
            for (int c = 0; c < columns; ++c)
                expected.replace(Dataset::columnReference(ColumnIndex(c)), cellCopy(table, RowIndex(r), ColumnIndex(c)));
            // The result column follows the input columns, so its index equals their count.
            QCOMPARE(cellCopy(out, RowIndex(r), ColumnIndex(columns)), expected);
        }
    }

    void substituteHeaderless()
    {
        // Without a header the references go by number.
        QCOMPARE(substitute(makeTable({"a,b"}, false), QStringLiteral("$(2)-$(1)")), QStringLiteral("b-a"));
    }

    void substituteAmbiguousNames()
    {
        QStringList warnings;
        // The first City column takes every $(City), so nothing is left for the second one to
        // replace.
        QCOMPARE(substitute(makeTable({"City,City", "Oslo,Rome"}), QStringLiteral("$(City)"), &warnings),
                 QStringLiteral("Oslo"));
        QCOMPARE(warnings, QStringList({"Ambiguous column name(s): $(City), first column with name used"}));
        // The warning depends on the template and not on the header: the names are just as
        // ambiguous here, but the template refers to the column by number.
        substitute(makeTable({"City,City", "Oslo,Rome"}), QStringLiteral("$(2)"), &warnings);
        QVERIFY(warnings.isEmpty());
    }

    void substituteMessage()
    {
        Dataset table = makeTable({"A"});
        for (int i = 0; i < 1234; ++i)
            table.appendRow({QString::number(i)}, true);
        TableNode node(table);
        auto kind = makeKind<TransformSubstitute>(node);
        const Dataset out = runKind(*kind, node);
        // The count is grouped with the thousands separator of the locale set in initTestCase.
        QCOMPARE(kind->resultMessage(), QStringLiteral("1,234 evaluated"));
        QCOMPARE(out.columnName(ColumnIndex(1)), QStringLiteral("Substitute"));

        TableNode empty(makeTable({"A"}));
        auto none = makeKind<TransformSubstitute>(empty);
        const Dataset noRows = runKind(*none, empty);
        QCOMPARE(none->resultMessage(), QStringLiteral("0 evaluated"));
        // The new column is added even when there are no rows to fill.
        QCOMPARE(noRows.columnCount(), 2);
    }

    void stampTexts_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << "-- d/M/yyyy HH:mm:ss --" << "-- 5/3/2024 07:08:09 --";
        // Text after the first "!" is taken literally, so $(u) is not replaced there.
        QTest::newRow("literal only") << "!by $(u)" << "by $(u)";
        // "tester" contains t and s, which are format letters for a date. The user name therefore
        // has to go in after the date has been formatted.
        QTest::newRow("user after a date") << "yyyy $(u)" << "2024 tester";
        // Only the part before the first "!" is a date format; the second one belongs to the
        // literal text.
        QTest::newRow("only the first bang splits") << "yyyy!a!b" << "2024a!b";
        QTest::newRow("empty") << "" << "";
    }

    void stampTexts()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // A fixed moment with single digit parts shows the padding: d/M gives 5/3, while HH:mm:ss
        // gives 07:08:09.
        const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9));
        QCOMPARE(TransformStamp::stampText(format, moment), expected);
    }

    void stampPlacement_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");

        // The stamp takes the first cell of its own row and the other cell is empty, hence "S,".
        QTest::newRow("at start") << QStringList({"A,B", "1,2"}) << "At start"
                                  << QStringList({"S,", "1,2"}) << "1 row added";
        QTest::newRow("at end") << QStringList({"A,B", "1,2"}) << "At end" << QStringList({"1,2", "S,"})
                                << "1 row added";
        QTest::newRow("at start, rows after it in order")
            << QStringList({"A,B", "1,2", "3,4", "5,6"}) << "At start" << QStringList({"S,", "1,2", "3,4", "5,6"})
            << "1 row added";
        QTest::newRow("at end, rows before it in order")
            << QStringList({"A,B", "1,2", "3,4", "5,6"}) << "At end" << QStringList({"1,2", "3,4", "5,6", "S,"})
            << "1 row added";
        QTest::newRow("every row") << QStringList({"A,B", "1,2", "3,4"}) << "Every row"
                                   << QStringList({"1,2,S", "3,4,S"}) << "1 col added";
        // A table with a header but no rows still gets its stamp row, with a message of its own.
        // It holds a single cell, so there is no comma after S.
        QTest::newRow("no rows, at end") << QStringList({"A,B"}) << "At end" << QStringList({"S"})
                                         << "Stamp added";
        // There is no row to carry the stamp, so the result is reported as no change.
        QTest::newRow("no rows, every row") << QStringList({"A,B"}) << "Every row" << QStringList()
                                            << "No changes";
    }

    void stampPlacement()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, position);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        TableNode node(makeTable(lines));
        auto stamp = makeKind<TransformStamp>(node);
        // The leading "!" makes the whole format literal, which keeps the expected rows
        // independent of the clock.
        setValue(*stamp, "Format", QStringLiteral("!S"));
        setValue(*stamp, "Position", position);
        const Dataset out = runKind(*stamp, node);
        QCOMPARE(rowTexts(out), expected);
        QCOMPARE(stamp->resultMessage(), message);
        QCOMPARE(out.columnName(ColumnIndex(0)), QStringLiteral("A"));
        // The count is checked first because the case without rows need not have a third column to
        // look at.
        if (position == QLatin1String("Every row") && out.columnCount() == 3)
            QCOMPARE(out.columnName(ColumnIndex(2)), QStringLiteral("Stamp"));
        // The first state is enabled only for "Every row", the one position that adds a column.
        QCOMPARE(stamp->parameterEnabledStates().first().enabled, position == QLatin1String("Every row") ? 1 : 0);
        // The input its item keeps stays as it was.
        QCOMPARE(node.dataset().rowCount(), lines.size() - 1);
    }

    void transpose_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("headed");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("expectedHeader");
        QTest::addColumn<QStringList>("expectedRows");

        // The column names become the first output column, so three columns and two rows turn into
        // three rows of three cells.
        QTest::newRow("headed") << QStringList({"A,B,C", "1,2,3", "4,5,6"}) << true << false << QStringList()
                                << QStringList({"A,1,4", "B,2,5", "C,3,6"});
        // The first output row, "A,1,4", moves into the header and leaves two rows.
        QTest::newRow("headed, new header") << QStringList({"A,B,C", "1,2,3", "4,5,6"}) << true << true
                                            << QStringList({"A", "1", "4"}) << QStringList({"B,2,5", "C,3,6"});
        QTest::newRow("headerless") << QStringList({"1,2", "3,4"}) << false << false << QStringList()
                                    << QStringList({"1,3", "2,4"});
        QTest::newRow("headerless, new header") << QStringList({"1,2", "3,4"}) << false << true
                                                << QStringList({"1", "3"}) << QStringList({"2,4"});
        // With no data rows the names alone make one column.
        QTest::newRow("names only") << QStringList({"A,B,C"}) << true << false << QStringList()
                                    << QStringList({"A", "B", "C"});
        QTest::newRow("names only, new header") << QStringList({"A,B,C"}) << true << true
                                                << QStringList({"A"}) << QStringList({"B", "C"});
    }

    void transpose()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, headed);
        QFETCH(bool, header);
        QFETCH(QStringList, expectedHeader);
        QFETCH(QStringList, expectedRows);
        TableNode node(makeTable(lines, headed));
        auto kind = makeKind<TransformTranspose>(node);
        setValue(*kind, "Header", header);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.hasHeader(), header);
        // The cases without a new header leave expectedHeader empty, so there is nothing to
        // compare.
        if (header)
            QCOMPARE(out.header(), expectedHeader);
        QCOMPARE(rowTexts(out), expectedRows);
        QCOMPARE(kind->resultMessage(), QStringLiteral("Transposed"));
    }

    void transposeTwiceAndEmpty()
    {
        TableNode node(makeTable({"A,B,C", "1,2,3", "4,5,6"}));
        auto first = makeKind<TransformTranspose>(node);
        // The second transform runs on a node of its own that holds the first result, with the old
        // names as its first column. Transposing again makes them the first row, and the Header
        // option turns that row back into the header.
        TableNode middle(runKind(*first, node));
        auto second = makeKind<TransformTranspose>(middle);
        setValue(*second, "Header", true);
        const Dataset back = runKind(*second, middle);
        QCOMPARE(back.header(), QStringList({"A", "B", "C"}));
        QCOMPARE(rowTexts(back), QStringList({"1,2,3", "4,5,6"}));

        // The braces matter: with round brackets this line would declare a function instead of a
        // variable. A table without columns must still transpose without failing.
        TableNode empty{Dataset()};
        auto none = makeKind<TransformTranspose>(empty);
        const Dataset out = runKind(*none, empty);
        QCOMPARE(out.columnCount(), 0);
        QCOMPARE(none->resultMessage(), QStringLiteral("Transposed"));
    }

    void clone()
    {
        TableNode node(makeTable({"A,B", "1,2"}));
        auto kind = makeKind<TransformClone>(node);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.header(), node.dataset().header());
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
        QCOMPARE(kind->resultMessage(), QStringLiteral("Cloned"));
        // Copying takes no options, so there is nothing to set before the run.
        QVERIFY(kind->parameters().isEmpty());

        TableNode empty(makeTable({"A"}));
        auto none = makeKind<TransformClone>(empty);
        // A table of names only keeps its column.
        QCOMPARE(runKind(*none, empty).columnCount(), 1);
        QCOMPARE(none->resultMessage(), QStringLiteral("Cloned"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstOtherTable)
#include "tst_othertable.moc"
