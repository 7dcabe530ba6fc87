/*
 * Checks how TransformFilter keeps or removes table rows by a set of conditions, and that the
 * outcome does not depend on the number of threads. Each test wraps a small table in a TableNode,
 * makes a filter for that node, puts conditions into it with setValue, runs it, and compares the
 * output rows with expected ones or one run with another. Where a test also reads the summary,
 * that text belongs to the run just before it, so runs and checks must stay in order. The tests
 * share only the locale and the scratch settings, both set once before the first of them.
 */
#include "transforms/row/TransformFilter.h"

#include "testmain.h"
#include "data/RowBuilder.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transforms/TransformTestSupport.h"
#include "transforms/row/ThreadComparison.h"

#include <QLocale>

// Qt needs this at namespace scope, ahead of code that stores the type in a QVariant, so it cannot
// move into the class or a function.
Q_DECLARE_METATYPE(FilterTerms)

class TstRowFilter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private:
    // Four rows picked so that small changes in a condition change the result: "Oslo" and "oslo"
    // differ only in case, Cid has an empty city, and 9 sorts after 10 as text but before it as a
    // number. Many expectations below depend on these exact cells.
    static Dataset people()
    {
        return makeTable({"name,city,age", "Ann,Oslo,34", "bob,Rome,9", "Cid,,100", "dee,oslo,12"});
    }

    // With keep false, the rows that match are the ones dropped. With matchAny false, a row has to
    // meet every condition to count as a match.
    static FilterTerms terms(bool keep, bool matchAny, const QList<Condition> &conditions)
    {
        FilterTerms value;
        value.keep = keep;
        value.matchAny = matchAny;
        value.terms = conditions;
        return value;
    }

private slots:
    // Qt Test runs this slot once, before the test functions.
    void initTestCase()
    {
        // Summaries are compared as text, so the group separator must not follow the machine's own
        // locale: "1,234 rows removed" holds for US English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The folder is a member because QTemporaryDir deletes its directory when destroyed; a
        // local one would be gone before the tests ran.
        useScratchSettings(m_folder);
    }

    // No parameter is set here, so this fixes the defaults: rows, header and column ids come
    // through as they were, with no warning.
    void newFilterPassesEverything()
    {
        TableNode node(people());
        auto filter = makeKind<TransformFilter>(node);
        const Dataset out = runKind(*filter, node);
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
        QCOMPARE(out.header(), node.dataset().header());
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
        QCOMPARE(filter->resultMessage(), QStringLiteral("No changes"));
        QVERIFY(filter->warnings().isEmpty());
    }

    // Qt Test calls this for the test function of the same name without "_data". The values
    // streamed into a row must follow the order and types of the columns added first.
    void keepsMatchingRows_data()
    {
        QTest::addColumn<int>("column"); // -1: any column
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("summary");

        QTest::newRow("contains any column") << -1 << 0 << "o" << true << true
                                             << QStringList{"Ann", "bob", "dee"} << "1 row removed";
        // An empty text is contained in every cell, so an active term would remove all four rows.
        // The expected result shows that such a term is ignored instead.
        QTest::newRow("remove with only empty contains") << -1 << 0 << "" << false << true
                                                         << QStringList{"Ann", "bob", "Cid", "dee"}
                                                         << "No changes";
        // Unlike the empty "contains" above, comparing for equality with an empty value is a real
        // condition, and only Cid's blank city meets it.
        QTest::newRow("equal to empty is active") << 1 << 1 << "" << true << true
                                                  << QStringList{"Cid"} << "3 rows removed";
        QTest::newRow("equal to empty removes") << 1 << 1 << "" << false << true
                                                << QStringList{"Ann", "bob", "dee"} << "1 row removed";
        // Only bob's 9 goes. Compared as text, "9" would come after "10" and bob would stay.
        QTest::newRow("numbers compare as numbers") << 2 << 4 << "10" << true << true
                                                    << QStringList{"Ann", "Cid", "dee"}
                                                    << "1 row removed";
        QTest::newRow("capital matches lower case when insensitive")
            << 1 << 0 << "O" << true << false << QStringList{"Ann", "bob", "dee"}
            << "1 row removed";
        QTest::newRow("capital does not match lower case when sensitive")
            << 1 << 0 << "O" << true << true << QStringList{"Ann"} << "3 rows removed";
        QTest::newRow("is empty") << 1 << 19 << "" << true << true << QStringList{"Cid"}
                                  << "3 rows removed";
        // The reference is replaced by the city of the row being tested, so each name is checked
        // against its own city. Cid's city is empty and every text starts with an empty one, so
        // Cid matches: a value that becomes empty this way still counts.
        QTest::newRow("column reference") << 0 << 2 << "$(city)" << true << true
                                          << QStringList{"Cid"} << "3 rows removed";
    }

    void keepsMatchingRows()
    {
        QFETCH(int, column);
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(bool, keep);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, names);
        QFETCH(QString, summary);

        TableNode node(people());
        auto filter = makeKind<TransformFilter>(node);
        // A default ColumnId stands for any column, and -1 must be turned into it here since it is
        // no valid index for columnId().
        const ColumnId id = column < 0 ? ColumnId() : node.dataset().columnId(column);
        setValue(*filter, "Columns", filterTermsToVariant(terms(keep, true, {Condition(id, op, value)})));
        setValue(*filter, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*filter, node);
        QCOMPARE(columnTexts(out, 0), names);
        QCOMPARE(filter->resultMessage(), summary);
        QCOMPARE(out.header(), node.dataset().header());
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
    }

    // One filter is run three times with new terms, so nothing of an earlier run may linger. The
    // city condition holds for Ann, bob and dee, the age condition for bob and dee. Both together
    // give bob and dee, removing those leaves Ann and Cid, and either one gives Ann, bob and dee.
    void matchAllAndAny()
    {
        TableNode node(people());
        auto filter = makeKind<TransformFilter>(node);
        const QList<Condition> both = {Condition(node.dataset().columnId(1), 0, "o"),
                                       Condition(node.dataset().columnId(2), 5, "20")};
        setValue(*filter, "Columns", filterTermsToVariant(terms(true, false, both)));
        QCOMPARE(columnTexts(runKind(*filter, node), 0), (QStringList{"bob", "dee"}));
        setValue(*filter, "Columns", filterTermsToVariant(terms(false, false, both)));
        QCOMPARE(columnTexts(runKind(*filter, node), 0), (QStringList{"Ann", "Cid"}));
        setValue(*filter, "Columns", filterTermsToVariant(terms(true, true, both)));
        QCOMPARE(columnTexts(runKind(*filter, node), 0), (QStringList{"Ann", "bob", "dee"}));
    }

    void termOnRemovedColumnMatchesNothing()
    {
        TableNode node(people());
        auto filter = makeKind<TransformFilter>(node);
        // The first id belongs to no column of the table. Its emptiness test must not succeed just
        // because there is no cell to read, otherwise Ann, whose name contains "A", would match
        // both conditions.
        const QList<Condition> conditions = {Condition(ColumnId(99, 1), 19, ""),
                                             Condition(node.dataset().columnId(0), 0, "A")};
        setValue(*filter, "Columns", filterTermsToVariant(terms(true, false, conditions)));
        QCOMPARE(runKind(*filter, node).rowCount(), 0);
        QCOMPARE(filter->resultMessage(), QStringLiteral("4 rows removed"));
        // Since no row can match, removing the matches leaves all four rows, the mirror image of
        // the run above.
        setValue(*filter, "Columns", filterTermsToVariant(terms(false, false, conditions)));
        QCOMPARE(runKind(*filter, node).rowCount(), 4);
        QCOMPARE(filter->resultMessage(), QStringLiteral("No changes"));
    }

    // Rows a reader left shorter or longer than the table are kept at the table's width; the
    // input's table stays whole.
    void keptRowsTakeTheTablesWidth()
    {
        Dataset data = makeTable({"name,city,age"});
        RowList rows = RowList::madeFrom(data);
        for (const QStringList &texts : {QStringList{"Ann"}, QStringList{"bob", "Rome", "9", "extra"},
                                         QStringList{"Cid", "Oslo", "100"}, QStringList{"dee", "Oslo"}}) {
            // The builder is sized by the texts at hand, not by the three columns, which is what
            // makes rows of 1, 4, 3 and 2 cells.
            RowBuilder row(rows, texts.size());
            row.append(RowView::of(texts));
            rows.append(row.finish());
        }
        setRowList(data, std::move(rows));
        // Confirms that the short row really went in short; if it were padded already, the test
        // would prove nothing about the filter.
        QCOMPARE(rowView(data, RowIndex(0)).size(), 1);
        TableNode node(data);
        auto filter = makeKind<TransformFilter>(node);
        const QList<Condition> conditions = {Condition(node.dataset().columnId(1), 0, "Oslo")};
        setValue(*filter, "Columns", filterTermsToVariant(terms(false, false, conditions)));
        const Dataset out = runKind(*filter, node);
        // Ann has no city cell at all, so she does not match "Oslo" and stays, filled up with two
        // empty cells. bob loses his fourth cell, while Cid and dee are removed.
        QCOMPARE(rowTexts(out), (QStringList{"Ann,,", "bob,Rome,9"}));
        QCOMPARE(rowView(out, RowIndex(1)).size(), 3);
        QCOMPARE(filter->resultMessage(), QStringLiteral("2 rows removed"));
        QCOMPARE(node.dataset().rowCount(), 4);
    }

    void removedCountUsesGroupSeparators()
    {
        Dataset data = makeTable({"n"});
        // The first 1,234 rows say "drop" and the other 66 say "keep", enough removals for the
        // summary to need a separator.
        for (int i = 0; i < 1300; ++i)
            data.appendRow({i < 1234 ? QStringLiteral("drop") : QStringLiteral("keep")});
        TableNode node(data);
        auto filter = makeKind<TransformFilter>(node);
        setValue(*filter, "Columns",
            filterTermsToVariant(terms(true, true, {Condition(ColumnId(), 1, "keep")})));
        // The spy records signals only from its creation on, so it has to exist before the run.
        QSignalSpy progress(filter.get(), &Transform::processed);
        QCOMPARE(runKind(*filter, node).rowCount(), 66);
        QCOMPARE(filter->resultMessage(), QStringLiteral("1,234 rows removed"));
        // Progress is the share of rows done, reported at row 0 and row 1000; the next step, 2000,
        // lies beyond the 1,300 rows.
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(0).at(0).toDouble(), 0.0);
        QCOMPARE(progress.at(1).at(0).toDouble(), 1000.0 / 1300);
    }

    void disabledPassesInputWithWarning()
    {
        TableNode node(people());
        auto filter = makeKind<TransformFilter>(node);
        // No cell equals "nothing", so an active filter would return no rows. Getting all four
        // back shows that the condition was skipped.
        setValue(*filter, "Columns",
            filterTermsToVariant(terms(true, true, {Condition(ColumnId(), 1, "nothing")})));
        setValue(*filter, "Disable", true);
        const Dataset out = runKind(*filter, node);
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
        QCOMPARE(filter->warnings(), QStringList{"Filtering is disabled"});
        QCOMPARE(filter->resultMessage(), QStringLiteral("No changes"));
        const QList<EnabledOption> states = filter->parameterEnabledStates();
        QCOMPARE(states.size(), 2);
        for (const EnabledOption &state : states)
            QCOMPARE(state.enabled, 0);
    }

    // A table with a header and no rows must still hand on its columns and their ids, even with an
    // active condition.
    void emptyInputKeepsShape()
    {
        Dataset data = makeTable({"a,b"});
        TableNode node(data);
        auto filter = makeKind<TransformFilter>(node);
        setValue(*filter, "Columns",
            filterTermsToVariant(terms(true, true, {Condition(ColumnId(), 0, "x")})));
        const Dataset out = runKind(*filter, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(out.columnCount(), 2);
        QCOMPARE(out.header(), (QStringList{"a", "b"}));
        QCOMPARE(out.columnIds(), node.dataset().columnIds());
        QCOMPARE(filter->resultMessage(), QStringLiteral("No changes"));
    }

    void unheadedInputGivesUnheadedOutput()
    {
        // Passing false makes the first line data, not a header, so the table has two rows.
        TableNode node(makeTable({"x,1", "y,2"}, false));
        auto filter = makeKind<TransformFilter>(node);
        setValue(*filter, "Columns",
            filterTermsToVariant(terms(true, true, {Condition(ColumnId(), 1, "y")})));
        const Dataset out = runKind(*filter, node);
        QVERIFY(!out.hasHeader());
        QCOMPARE(rowTexts(out), QStringList{"y,2"});
    }

    void wrongInputCountGivesEmptyTable()
    {
        TableNode node(people());
        auto filter = makeKind<TransformFilter>(node);
        // Clearing first makes the empty message checked below a result of this call. It is called
        // directly to pass two inputs, and the outcome differs from a normal run without removals,
        // which says "No changes".
        filter->clearMessages();
        const Dataset out = filter->execute({&node, &node});
        QCOMPARE(out.columnCount(), 0);
        QVERIFY(filter->resultMessage().isEmpty());
    }

    // A column's date format is read of its first non-empty cells wherever they lie: here far
    // below the first rows a held table's rows are started on. As texts, "15/1/2012" would sort
    // before "31/12/2009" and go.
    void datesFarDownCompareAsDates()
    {
        QStringList lines = {"row,joined"};
        // The trailing comma leaves the date cell empty, so the first 3,000 rows give no hint of
        // the date format.
        for (int r = 0; r < 3000; ++r)
            lines.append(QStringLiteral("%1,").arg(r));
        // Of the 70 dated rows, every seventh has the 2008 date: 10 rows against 60 from 2012. The
        // 15 cannot be a month, so the day must come first.
        for (int r = 0; r < 70; ++r)
            lines.append(QStringLiteral("%1,%2").arg(3000 + r).arg(r % 7 == 6 ? "15/11/2008" : "15/1/2012"));
        TableNode node(makeTable(lines));
        auto filter = makeKind<TransformFilter>(node);
        const Condition later(node.dataset().columnId(1), 4, QStringLiteral("31/12/2009"));
        setValue(*filter, "Columns", filterTermsToVariant(terms(true, true, {later})));
        const RunOutcome single = runOnThreads(*filter, node, 1);
        const RunOutcome parallel = runOnThreads(*filter, node, 0);
        compareOutcomes(parallel, single);
        // Equal outcomes on one and many threads could both be wrong, so a further run is checked
        // against fixed values: 60 of 3,070 rows are later than the limit, and 3,010 go.
        const Dataset out = runKind(*filter, node);
        QCOMPARE(columnTexts(out, 1), QStringList(QVector<QString>(60, QStringLiteral("15/1/2012")).toList()));
        QCOMPARE(filter->resultMessage(), QStringLiteral("3,010 rows removed"));
    }

    // The lists for columns, ops and values describe one condition per position and must have
    // equal lengths. No expected rows are given, because the test compares two runs with each
    // other.
    void everyCoreGivesTheResultOfOne_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("matchAny");
        QTest::addColumn<QList<int>>("columns"); // per condition; -1: any column
        QTest::addColumn<QList<int>>("ops");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("caseSensitive");

        // Columns: name, city, age, joined.
        QTest::newRow("number and start, all") << true << false << QList<int>{2, 1}
                                               << QList<int>{4, 2} << QStringList{"40", "S"}
                                               << true;
        QTest::newRow("contains or at most, removed")
            << false << true << QList<int>{1, 2} << QList<int>{0, 7} << QStringList{"o", "12"}
            << true;
        QTest::newRow("any column, case insensitive")
            << true << true << QList<int>{-1} << QList<int>{0} << QStringList{"ANN"} << false;
        QTest::newRow("dates") << true << true << QList<int>{3} << QList<int>{4}
                               << QStringList{"2010-06-01"} << true;
        QTest::newRow("column reference and emptiness")
            << true << true << QList<int>{0, 1} << QList<int>{3, 19} << QStringList{"$(city)", ""}
            << true;
        QTest::newRow("fuzzy") << true << true << QList<int>{0} << QList<int>{15}
                               << QStringList{"Annie"} << false;
        QTest::newRow("regular expression") << true << true << QList<int>{0} << QList<int>{8}
                                            << QStringList{"^[A-C]"} << true;
        // Both patterns ignore case. "n+e?$" finds "Ann" and "anne" but not "Annie", where an i
        // stands between the last n and the e.
        QTest::newRow("two patterns without case") << true << false << QList<int>{1, 0} << QList<int>{13, 8}
                                                   << QStringList{"^s", "n+e?$"} << false;
        // "([" is not a valid regular expression. The number condition beside it, joined by
        // matchAny, lets some rows be kept so that the final size check can hold.
        QTest::newRow("invalid pattern or a number")
            << true << true << QList<int>{0, 2} << QList<int>{8, 4} << QStringList{"([", "40"} << true;
    }

    // Rows are matched in ranges and blocks on every core; the kept rows, their order, the
    // summary and the progress must not depend on the number of threads.
    void everyCoreGivesTheResultOfOne()
    {
        QFETCH(bool, keep);
        QFETCH(bool, matchAny);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, ops);
        QFETCH(QStringList, values);
        QFETCH(bool, caseSensitive);

        const QStringList names = {"Ann", "anne", "Bob", "Cid", "Sola", "Annie", ""};
        const QStringList cities = {"Sola", "Oslo", "sola", "", "Sandvik", "Rome"};
        const QStringList ages = {"41", "9", "40", "100", "x", "", "40.5"};
        const QStringList days = {"2001-02-03", "2012-12-31", "", "2010-06-01", "soon"};
        QStringList lines = {"name,city,age,joined"};
        // The added r / 7 and r / 3 shift the pairing of values. Without r / 7, names and ages
        // would both repeat every 7 rows and each name would always meet the same age; with it,
        // age "41" goes with "Ann" in row 0 and "anne" in row 7.
        for (int r = 0; r < 300; ++r)
            lines.append(QStringList{names.at((r * 3 + r / 7) % names.size()),
                                     cities.at((r * 5 + r / 3) % cities.size()),
                                     ages.at(r % ages.size()), days.at((r / 2) % days.size())}
                             .join(QLatin1Char(',')));
        TableNode node(makeTable(lines));
        QList<Condition> conditions;
        for (int i = 0; i < columns.size(); ++i) {
            const ColumnId id = columns.at(i) < 0 ? ColumnId() : node.dataset().columnId(columns.at(i));
            conditions.append(Condition(id, ops.at(i), values.at(i)));
        }
        auto filter = makeKind<TransformFilter>(node);
        setValue(*filter, "Columns", filterTermsToVariant(terms(keep, matchAny, conditions)));
        setValue(*filter, "Case_Sensitive", caseSensitive);

        // The single-threaded run is the reference that the other one is held against.
        const RunOutcome single = runOnThreads(*filter, node, 1);
        const RunOutcome parallel = runOnThreads(*filter, node, 0);
        compareOutcomes(parallel, single);
        // Two empty or two complete results would agree without showing much, so each data row
        // must keep some of the 300 rows and remove some.
        QVERIFY(single.rows.size() > 0 && single.rows.size() < 300);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class; without it the program would not link.
MIROVANE_TEST_GUILESS_MAIN(TstRowFilter)
#include "tst_rowfilter.moc"
