/*
 * Tests the two condition tables, FilterTerms and IfTable: which rows a filter keeps, which
 * columns the tables refer to, what counts as a default table, and how both are read from and
 * written to QVariant lists. The row tests share one small table from fixture(), and their
 * expected lists hold one flag per row of it, so changing a cell there means working out those
 * lists again. Conditions name columns by ColumnId, while the results of columnIndexes() are
 * positions in the table.
 */
#include "TestNode.h"
#include "testmain.h"

#include "data/ColumnReferences.h"
#include "data/Dataset.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/IfTable.h"

#include <QLocale>

// addColumn() and QFETCH keep the values of a test row by their meta type, so both tables have to
// be declared to Qt before the data functions use them.
Q_DECLARE_METATYPE(FilterTerms)
Q_DECLARE_METATYPE(IfTable)

namespace {

// Columns A, B, C, numbered for node 1; column D of another node never exists here.
const ColumnId columnA(1, 1);
// The second number counts from 1 while ColumnIndex counts from 0: columnB is index 1 in
// columnIndexes() and "$(2)" in a reference.
const ColumnId columnB(1, 2);
const ColumnId columnC(1, 3);
const ColumnId missing(9, 9);

Dataset fixture()
{
    return makeDataset({"A", "B", "C"}, {{"a1", "b1", "x"},      // row 0
                                         {"a2", "", "5"},        // row 1
                                         {"same", "same", "12"}, // row 2
                                         {"xa", "b", ""}});      // row 3
}

// Condition takes its operator as a plain int, which is also what lets filterVariants() read a
// code that no operator has.
int code(FilterOperator op)
{
    return static_cast<int>(op);
}

FilterTerms filter(bool keep, bool matchAny, const QList<Condition> &terms)
{
    FilterTerms result;
    result.keep = keep;
    result.matchAny = matchAny;
    result.terms = terms;
    return result;
}

} // namespace

class TstFilterTerms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void rowTest_data();
    void rowTest();
    void columnIndexes();
    void ifTableDefaults();
    void ifTableColumnIndexes();
    void filterVariants();
    void ifVariants_data();
    void ifVariants();
};

void TstFilterTerms::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstFilterTerms::defaults()
{
    const FilterTerms one = FilterTerms::withOneTerm();
    QVERIFY(one.keep && one.matchAny);
    QCOMPARE(one.terms.size(), 1);
    QVERIFY(one.terms.first().column.isNull());
    QCOMPARE(one.terms.first().op, 0);
    QVERIFY(one.terms.first().value.isEmpty());
    QVERIFY(one.isDefault());
    FilterTerms changed = one;
    changed.terms[0].value = QStringLiteral("x");
    QVERIFY(!changed.isDefault());
    // A table without terms is not the default; the default has one term, with no column, operator
    // 0 and an empty value.
    QVERIFY(!FilterTerms().isDefault());

    // The default term is not active, so every row is kept.
    const Dataset data = fixture();
    const ColumnReferences references(data.columnNameIndex());
    for (int row = 0; row < data.rowCount(); ++row)
        QVERIFY(one.matchesRow(data, references, row, {}, false));
}

// A term passes, fails or is inactive. Inactive terms are left out, matchAny joins the rest, and
// keep set to false turns the result around. For "both terms", column A contains "a" in all four
// rows and column B contains "b" in rows 0 and 3, so these two are kept, or removed in the next
// case.
void TstFilterTerms::rowTest_data()
{
    QTest::addColumn<FilterTerms>("terms");
    QTest::addColumn<QList<bool>>("kept");

    QTest::newRow("contains on any column")
        << filter(true, true, {Condition(ColumnId(), code(FilterOperator::Contains), "x")})
        << QList<bool>{true, false, false, true};
    QTest::newRow("both terms, match all")
        << filter(true, false,
                  {Condition(columnA, code(FilterOperator::Contains), "a"),
                   Condition(columnB, code(FilterOperator::Contains), "b")})
        << QList<bool>{true, false, false, true};
    QTest::newRow("both terms, match all, remove")
        << filter(false, false,
                  {Condition(columnA, code(FilterOperator::Contains), "a"),
                   Condition(columnB, code(FilterOperator::Contains), "b")})
        << QList<bool>{false, true, true, false};
    QTest::newRow("either term")
        << filter(true, true,
                  {Condition(columnA, code(FilterOperator::EqualTo), "a2"),
                   Condition(columnC, code(FilterOperator::Contains), "1")})
        << QList<bool>{false, true, true, false};
    // A term on a missing column fails instead of being ignored, even for IsEmpty. With match all
    // it rejects the rows, with match any the other term still decides.
    QTest::newRow("missing column, match all keeps nothing")
        << filter(true, false, {Condition(missing, code(FilterOperator::IsEmpty), "")})
        << QList<bool>{false, false, false, false};
    QTest::newRow("missing column, match any falls to other terms")
        << filter(true, true,
                  {Condition(missing, code(FilterOperator::IsEmpty), ""),
                   Condition(columnA, code(FilterOperator::StartsWith), "x")})
        << QList<bool>{false, false, false, true};
    QTest::newRow("equal to empty text is active")
        << filter(true, true, {Condition(columnB, code(FilterOperator::EqualTo), "")})
        << QList<bool>{false, true, false, false};
    QTest::newRow("inactive empty term is ignored")
        << filter(true, false,
                  {Condition(columnB, code(FilterOperator::Contains), ""),
                   Condition(columnA, code(FilterOperator::EndsWith), "1")})
        << QList<bool>{true, false, false, false};
    // With no active term there is nothing to turn around, so removing does not empty the table.
    QTest::newRow("only inactive terms keep every row even when removing")
        << filter(false, true, {Condition(columnB, code(FilterOperator::StartsWith), "")})
        << QList<bool>{true, true, true, true};
    // The reference is replaced by the same row's cell in column B before comparing, so row 2
    // passes with "same" in both columns.
    QTest::newRow("reference to another column")
        << filter(true, true, {Condition(columnA, code(FilterOperator::EqualTo), "$(2)")})
        << QList<bool>{false, false, true, false};
    QTest::newRow("reference by name with text around")
        << filter(true, true, {Condition(columnC, code(FilterOperator::Contains), "$(A)")})
        << QList<bool>{false, false, false, false};
    // Row 2 tells the readings apart: 12 is not less than 9, though the text "12" would sort
    // before "9". Rows 0 and 3 compare as text, where "x" comes after "9" and the empty cell
    // before it.
    QTest::newRow("numbers compare as numbers")
        << filter(true, true, {Condition(columnC, code(FilterOperator::LessThan), "9")})
        << QList<bool>{false, true, false, true};
    QTest::newRow("invalid regex matches nothing")
        << filter(true, true, {Condition(columnA, code(FilterOperator::MatchesRegex), "(")})
        << QList<bool>{false, false, false, false};
    QTest::newRow("invalid negated regex matches all")
        << filter(true, true, {Condition(columnA, code(FilterOperator::DoesntMatchRegex), "(")})
        << QList<bool>{true, true, true, true};
}

void TstFilterTerms::rowTest()
{
    QFETCH(FilterTerms, terms);
    QFETCH(QList<bool>, kept);
    const Dataset data = fixture();
    const ColumnReferences references(data.columnNameIndex());
    for (int row = 0; row < data.rowCount(); ++row) {
        // The uncached form goes first, so a wrong answer there points at the evaluation and one
        // in the next line at the caching.
        QCOMPARE(terms.matchesRowUncached(data, references, row, {}, true), kept.at(row));
        QCOMPARE(terms.matchesRow(data, references, row, {}, true), kept.at(row));
    }
    clearComparisonCaches();
}

void TstFilterTerms::columnIndexes()
{
    const Dataset data = fixture();
    // A condition without a column looks at the whole row and therefore refers to all columns. A
    // missing column adds no index.
    QCOMPARE(filter(true, true, {Condition()}).columnIndexes(data),
             (QSet<ColumnIndex>{0, 1, 2}));
    QCOMPARE(filter(true, true, {Condition(columnB, 0, "x"), Condition(missing, 0, "y")})
                 .columnIndexes(data),
             (QSet<ColumnIndex>{1}));
}

void TstFilterTerms::ifTableDefaults()
{
    const IfTable table = IfTable::withOneBranch();
    QVERIFY(table.isDefault());
    QCOMPARE(table.branches.size(), 1);
    QCOMPARE(table.branches.first().tests.size(), 1);
    IfTable filled = table;
    filled.branches[0].result = QStringLiteral("then");
    QVERIFY(!filled.isDefault());
    IfTable elseOnly = table;
    elseOnly.elseValue = QStringLiteral("x");
    QVERIFY(!elseOnly.isDefault());
    QVERIFY(!IfTable().isDefault());
    // Clearing leaves no branches at all, not the single empty branch of withOneBranch(), so a
    // cleared table is not a default one.
    filled.clear();
    QVERIFY(filled.branches.isEmpty() && filled.elseValue.isEmpty());
}

void TstFilterTerms::ifTableColumnIndexes()
{
    IfBranch branch;
    branch.tests = {Condition(columnC, 0, ""), Condition(missing, 0, "")};
    IfTable table;
    table.branches = {branch};
    QCOMPARE(table.columnIndexes(fixture()), (QSet<ColumnIndex>{2}));
    QCOMPARE(IfTable::withOneBranch().columnIndexes(fixture()), (QSet<ColumnIndex>{0, 1, 2}));
}

// The list holds keep, matchAny and then one list of column, operator and value per term. An
// invalid variant gives both flags true and no terms, whereas ifTableFromVariant() answers one
// with a default branch.
void TstFilterTerms::filterVariants()
{
    const FilterTerms terms = filter(false, true,
                                     {Condition(columnA, 3, "x"), Condition(ColumnId(), 19, "")});
    QCOMPARE(filterTermsFromVariant(filterTermsToVariant(terms)), terms);

    const FilterTerms fromInvalid = filterTermsFromVariant(QVariant());
    QVERIFY(fromInvalid.keep && fromInvalid.matchAny && fromInvalid.terms.isEmpty());

    // Short condition lists are skipped; operators are not range-checked here.
    const QVariantList list{false, false, QVariantList{columnA.toVariant(), 1},
                            QVariantList{QVariant(), 42, "v"}};
    const FilterTerms read = filterTermsFromVariant(list);
    QVERIFY(!read.keep && !read.matchAny);
    QCOMPARE(read.terms.size(), 1);
    QCOMPARE(read.terms.first().op, 42);
}

// The list holds one list per branch, then the else value as its last entry; a list of one entry
// is therefore a table with an else value and no branches.
void TstFilterTerms::ifVariants_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<IfTable>("expected");

    QTest::newRow("invalid gives one branch") << QVariant() << IfTable::withOneBranch();
    QTest::newRow("empty list gives one branch") << QVariant(QVariantList()) << IfTable::withOneBranch();

    IfTable elseOnly;
    elseOnly.elseValue = QStringLiteral("e");
    QTest::newRow("else only") << QVariant(QVariantList{"e"}) << elseOnly;

    IfTable sixEntries;
    IfBranch branch;
    branch.tests = {Condition(columnA, 4, "10")};
    branch.result = QStringLiteral("r");
    sixEntries.branches = {branch};
    sixEntries.elseValue = QStringLiteral("e");
    // The last entry of a branch is its result and the ones before are read in threes. Of the five
    // entries before "r", the first three make one test, and "x" and "y" do not fill another.
    QTest::newRow("two leftover entries ignored")
        << QVariant(QVariantList{QVariantList{columnA.toVariant(), 4, "10", "x", "y", "r"}, "e"})
        << sixEntries;

    IfTable emptyBranch;
    emptyBranch.branches = {IfBranch()};
    emptyBranch.elseValue = QStringLiteral("e");
    QTest::newRow("empty branch list still a branch")
        << QVariant(QVariantList{QVariantList(), "e"}) << emptyBranch;
}

// The table with an else value and no branches reaches the round trip through the second half of
// the condition, as its variant has one entry.
void TstFilterTerms::ifVariants()
{
    QFETCH(QVariant, variant);
    QFETCH(IfTable, expected);
    const IfTable read = ifTableFromVariant(variant);
    QCOMPARE(read, expected);
    // Converting back and forth keeps the table, a table without branches included.
    if (!read.branches.isEmpty() || variant.toList().size() == 1)
        QCOMPARE(ifTableFromVariant(ifTableToVariant(read)), read);
}

MIROVANE_TEST_GUILESS_MAIN(TstFilterTerms)
#include "tst_filterterms.moc"
