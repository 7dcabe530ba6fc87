/*
 * Checks the text in which a Parameter is stored: toString writes it, fromString reads it at once,
 * and setPending with applyPending hold it until the column source is up to date. Elements are
 * joined by a unit separator and percent-escaped, and a text without that separator is split at
 * carets. Columns are written as 1-based numbers and become ids of the bound node again on
 * reading. The version passed along with a text decides whether older operator codes are mapped to
 * current ones. Many tests create their Parameter with make(), which binds it to the shared node,
 * so initTestCase has to run first.
 */
#include "HeapBytes.h"
#include "TestNode.h"
#include "testmain.h"

#include "transform/ColumnRename.h"
#include "transform/FilterTerms.h"
#include "transform/IfTable.h"
#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/ReplaceTerm.h"
#include "transform/RowSplitter.h"
#include "transform/SortColumn.h"
#include "transform/UniqueColumnOption.h"
#include "transform/VerifyRules.h"

#include "settings/Settings.h"

#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace {

// The unit separator stands between the elements of a list. Inside an element it is written as
// %1F, so a value may contain it without splitting the text.
const QChar us(0x1F);
const ColumnId idA(1, 1);
const ColumnId idB(1, 2);
const ColumnId idC(1, 3);
// No dataset here has id 7, so this id has no column number. A single column then writes 0, and a
// column list leaves the entry out.
const ColumnId gone(7, 7);

// Joins the elements as given and escapes nothing, so expected texts must be passed in their
// escaped form. Empty elements are kept and count as positions.
QString joined(const QStringList &elements)
{
    return elements.join(us);
}

} // namespace

class TstParameterDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void legacyFilters_data();
    void legacyFilters();
    void legacyIfTables_data();
    void legacyIfTables();
    void renamesRead();
    void oneColumnRenameKeepsCaret();
    void malformedTextsFallBack_data();
    void malformedTextsFallBack();
    void unchangedOnBadScalars_data();
    void unchangedOnBadScalars();
    void pendingUntilSourceUpToDate();
    void pendingWrittenBackUnchanged();
    void pendingOperatorsMappedOnce();
    void editEndsPending();
    void rulesTextForm();
    void rulesTextReading();
    void garbageNeverCrashes();
    void elementsReadAsSplit_data();
    void elementsReadAsSplit();
    void listValuesKeptAsRead();
    void listFormsStillRead();
    void manyReplaceTermsWrittenAtTheirSize();

private:
    // Builds a Parameter bound to the shared node. It holds a raw pointer to that node and must
    // not outlive it.
    std::unique_ptr<Parameter> make(ParameterKind kind, const QVariant &value = QVariant(),
                                    const QVariant &options = QVariant()) const;

    QTemporaryDir m_dir;
    std::unique_ptr<TestNode> m_node;
};

void TstParameterDocument::initTestCase()
{
    // The default locale groups digits, which also shows that stored numbers do not follow it:
    // 1234567 is written without commas.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_dir.isValid());
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
    // Three columns under dataset id 1, so the numbers 1 to 3 in a text stand for idA to idC.
    m_node = std::make_unique<TestNode>(makeDataset({"A", "B", "C"}, {{"1", "2", "3"}}, 1));
}

std::unique_ptr<Parameter> TstParameterDocument::make(ParameterKind kind, const QVariant &value,
                                                      const QVariant &options) const
{
    auto parameter = std::make_unique<Parameter>(kind, QStringLiteral("Key"), QStringLiteral("Label"),
                                                 value, options);
    // False keeps the value just passed in; a reset would replace filter terms, tables and rules
    // with their defaults.
    parameter->setColumnSource(m_node.get(), false);
    return parameter;
}

// Row names begin with the kind number. The read column differs from value where the text cannot
// carry everything, such as a column that is gone.
void TstParameterDocument::roundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("read"); // the value read back from the text

    QTest::newRow("0 column") << 0 << idB.toVariant() << QVariant() << "2" << idB.toVariant();
    // An unresolved column is written as 0, and reading 0 leaves the reader without a value. The
    // original id is lost.
    QTest::newRow("0 missing column") << 0 << gone.toVariant() << QVariant() << "0" << QVariant();
    QTest::newRow("1 columns") << 1 << ColumnId::listToVariant({idC, gone, idA}) << QVariant()
                               << joined({"3", "1"}) << ColumnId::listToVariant({idC, idA});
    // Reading an empty text sets an empty list, which is not the same variant as the unset value
    // it was written from.
    QTest::newRow("1 no columns") << 1 << QVariant() << QVariant() << "" << ColumnId::listToVariant({});
    const QVariant sorted = sortColumnsToVariant({{idC, true}, {idA, false}, {idB, true}});
    // The sign carries the direction: A in descending order is written as -1. This works because
    // column numbers start at 1.
    QTest::newRow("2 sort columns") << 2 << sorted << QVariant() << joined({"3", "-1", "2"}) << sorted;

    // A filter is written as its keep flag, its match-any flag and then three elements per
    // condition: column, operator, value. Here keep is 0, match-any has its default 1, and the
    // condition on any column has column number 0.
    FilterTerms filter;
    filter.keep = false;
    // The value already contains something that looks like an escape. The percent sign is escaped
    // itself, giving c%2541, so it reads back as c%41 and not as cA.
    filter.terms = {Condition(idB, 3, QStringLiteral("a^b") + us + QStringLiteral("c%41")),
                    Condition(ColumnId(), 19, "")};
    QTest::newRow("3 filter terms")
        << 3 << filterTermsToVariant(filter) << QVariant()
        << joined({"0", "1", "2", "3", "a%5Eb%1Fc%2541", "0", "19", ""}) << filterTermsToVariant(filter);
    QTest::newRow("4 column order") << 4 << ColumnId::listToVariant({idB, idA}) << QVariant()
                                    << joined({"2", "1"}) << ColumnId::listToVariant({idB, idA});
    QTest::newRow("5 bool") << 5 << QVariant(true) << QVariant() << "1" << QVariant(true);
    QTest::newRow("6 selection") << 6 << QVariant("y z") << QVariant(QStringList{"x", "y z"}) << "y%20z"
                                 << QVariant("y z");
    // Puts a look-alike escape, a caret, the separator and a non-ASCII letter in one text. The
    // letter is written as its two UTF-8 bytes, %C3%A9.
    const QString literal = QStringLiteral("100%41 ^ ") + us + QStringLiteral(" \u00e9");
    QTest::newRow("7 text with escapes and separators")
        << 7 << QVariant(literal) << QVariant() << "100%2541%20%5E%20%1F%20%C3%A9" << QVariant(literal);
    // A decoded "%00" once ended the text.
    const QString withNul = QString::fromUtf8("a\0b", 3);
    // The length 3 given to fromUtf8 above is needed, as the literal would otherwise end at the
    // NUL and the text would be just "a".
    QTest::newRow("7 text holding NUL") << 7 << QVariant(withNul) << QVariant() << "a%00b" << QVariant(withNul);
    QTest::newRow("8 int") << 8 << QVariant(-42) << QVariant() << "-42" << QVariant(-42);
    QTest::newRow("9 char space") << 9 << QVariant(QChar(' ')) << QVariant() << "%20"
                                  << QVariant(QChar(' '));
    // The null character has an escape of its own, so it can be told from an empty text.
    QTest::newRow("9 char null") << 9 << QVariant(QChar()) << QVariant() << "%00" << QVariant(QChar());

    IfTable table;
    IfBranch first;
    first.tests = {Condition(idA, 4, "10"), Condition(ColumnId(), 20, "")};
    // The result contains the marker that ends a branch. Its stars are written as %2A, so the
    // reader cannot take it for the marker.
    first.result = QStringLiteral("big *EndIf*");
    IfBranch second;
    second.tests = {Condition(idC, 0, "x")};
    second.result = QStringLiteral("$(1)");
    table.branches = {first, second};
    table.elseValue = QStringLiteral("e^");
    // Each branch is the start marker, three elements per test, the end marker and then the
    // result. The else value closes the text, so the last element belongs to no branch.
    QTest::newRow("10 if table")
        << 10 << ifTableToVariant(table) << QVariant()
        << joined({"*StartIf*", "1", "4", "10", "0", "20", "", "*EndIf*", "big%20%2AEndIf%2A",
                   "*StartIf*", "3", "0", "x", "*EndIf*", "%24%281%29", "e%5E"})
        << ifTableToVariant(table);
    // Without branches the text is the else value alone, with no markers around it.
    IfTable elseOnly;
    elseOnly.elseValue = QStringLiteral("only");
    QTest::newRow("10 else only") << 10 << ifTableToVariant(elseOnly) << QVariant() << "only"
                                  << ifTableToVariant(elseOnly);
    QTest::newRow("11 columns to keep") << 11 << ColumnId::listToVariant({idA, idB, idC}) << QVariant()
                                        << joined({"1", "2", "3"})
                                        << ColumnId::listToVariant({idA, idB, idC});
    QTest::newRow("12 script") << 12 << QVariant("a\nb") << QVariant() << "a%0Ab" << QVariant("a\nb");
    // Renames are written by position, one element per input column. B has no rename, so a
    // placeholder holds its place; its stars are escaped like any others.
    const QVariant renames = columnRenamesToVariant({ColumnRename(idA, "New"), ColumnRename(idC, "x^y")});
    QTest::newRow("13 renames") << 13 << renames << QVariant()
                                << joined({"New", "%2ANORENAME%2A", "x%5Ey"}) << renames;
    RowSplitter splitter;
    splitter.mode = 2;
    splitter.times = 3;
    splitter.spacing = 2;
    splitter.startColumn = idB;
    splitter.matchOperator = 4;
    splitter.matchValue = QStringLiteral("v w");
    // The six elements are mode, times, spacing, start column as a number, match operator and
    // match text.
    QTest::newRow("14 row splitter") << 14 << rowSplitterToVariant(splitter) << QVariant()
                                     << joined({"2", "3", "2", "2", "4", "v%20w"})
                                     << rowSplitterToVariant(splitter);
    // Options are also written by position, so B with option 0 is the second element. A and C have
    // no entry and are written as 1, the entry for the missing column is left out, and reading
    // gives three entries where two were stored.
    QTest::newRow("15 unique options, missing entries as 1")
        << 15 << uniqueOptionsToVariant({UniqueColumnOption(idB, 0), UniqueColumnOption(gone, 3)})
        << QVariant() << joined({"1", "0", "1"})
        << uniqueOptionsToVariant({UniqueColumnOption(idA, 1), UniqueColumnOption(idB, 0),
                                   UniqueColumnOption(idC, 1)});
    // Replace terms form a flat run of type, find text and replacement. Empty texts still take up
    // their element, or the groups of three would shift.
    const QVariant terms = replaceTermsToVariant({ReplaceTerm(3, "a b", "^"), ReplaceTerm(0, "", "")});
    QTest::newRow("16 replace terms") << 16 << terms << QVariant()
                                      << joined({"3", "a%20b", "%5E", "0", "", ""}) << terms;
    // Stored reals carry no group separators and keep the digits needed to read back the same
    // double, unlike the summary, which follows the locale.
    QTest::newRow("17 real keeps full precision") << 17 << QVariant(1234567.0) << QVariant() << "1234567"
                                                  << QVariant(1234567.0);
    QTest::newRow("17 real fraction") << 17 << QVariant(0.1) << QVariant() << "0.1" << QVariant(0.1);
    QTest::newRow("17 real long") << 17 << QVariant(1.0 / 3.0) << QVariant() << "0.3333333333333333"
                                  << QVariant(1.0 / 3.0);
    // Carriage return and line feed are both escaped, so the line ending comes back unchanged.
    QTest::newRow("18 long text") << 18 << QVariant("x\r\ny") << QVariant() << "x%0D%0Ay"
                                  << QVariant("x\r\ny");
    QTest::newRow("20 label") << 20 << QVariant() << QVariant() << "" << QVariant();
    QTest::newRow("21 date") << 21 << QVariant(QDate(2021, 3, 4)) << QVariant() << "2021-03-04"
                             << QVariant(QDate(2021, 3, 4));
    // An invalid date is written as the fallback date, so it comes back valid.
    QTest::newRow("21 invalid date") << 21 << QVariant(QDate()) << QVariant() << "2000-01-01"
                                     << QVariant(QDate(2000, 1, 1));
    const QVariant pivot = sortColumnsToVariant({{idB, true}, {idA, true}});
    QTest::newRow("22 pivot columns") << 22 << pivot << QVariant() << joined({"2", "1"}) << pivot;
    QTest::newRow("23 locale") << 23 << QVariant(QLocale(QLocale::German, QLocale::Austria)) << QVariant()
                               << "de-AT" << QVariant(QLocale(QLocale::German, QLocale::Austria));
}

// Writes a value, compares the text and reads that text into a second Parameter that starts
// without a value. What the reader holds can then only come from the text.
void TstParameterDocument::roundTrip()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, options);
    QFETCH(QString, text);
    QFETCH(QVariant, read);
    const auto written = make(static_cast<ParameterKind>(kind), value, options);
    QCOMPARE(written->toString(), text);

    const auto reader = make(static_cast<ParameterKind>(kind), QVariant(), options);
    // Version 80 lies past the versions whose operator codes are mapped, so the codes are read as
    // written.
    reader->fromString(text, 80);
    QCOMPARE(reader->value(), read);
    // Writing what was read gives the same text again.
    if (kind != 15)
        QCOMPARE(reader->toString(), text);
}

void TstParameterDocument::legacyFilters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("matchAny");
    QTest::addColumn<QList<int>>("columns"); // 1-based, 0 for any
    QTest::addColumn<QList<int>>("operators");
    QTest::addColumn<QStringList>("values");

    // There is no unit separator in this text, so the carets separate: keep 1, match-any 0, then
    // column 2, operator 3 and the value x.
    QTest::newRow("caret separated") << "1^0^2^3^x" << 80 << true << false << QList<int>{2}
                                     << QList<int>{3} << QStringList{"x"};
    // Up to version 56 the operators 14 and 15 stand for what is now 19 and 20. 16 is not part of
    // the mapping and stays.
    QTest::newRow("version 56 maps emptiness")
        << joined({"1", "1", "1", "14", "", "2", "15", "", "3", "16", ""}) << 56 << true << true
        << QList<int>{1, 2, 3} << QList<int>{19, 20, 16} << QStringList{"", "", ""};
    // Version 57 is the first whose 14 is taken as it stands. Together with the row above this
    // pins the boundary.
    QTest::newRow("version 57 keeps fuzzy") << joined({"1", "1", "1", "14", "a"}) << 57 << true << true
                                            << QList<int>{1} << QList<int>{14} << QStringList{"a"};
    // Operators 25 and -1 are outside the known range and take their whole condition with them;
    // the third condition is still read.
    QTest::newRow("unknown operator dropped")
        << joined({"0", "1", "1", "25", "a", "2", "-1", "b", "3", "2", "c"}) << 80 << false << true
        << QList<int>{3} << QList<int>{2} << QStringList{"c"};
    // The input has three columns, so 9 resolves to none. The condition stays, with a null id,
    // which means any column.
    QTest::newRow("column beyond the input is any column")
        << joined({"1", "1", "9", "0", "a"}) << 80 << true << true << QList<int>{0} << QList<int>{0}
        << QStringList{"a"};
    QTest::newRow("flags only") << joined({"0", "0"}) << 80 << false << false << QList<int>()
                                << QList<int>() << QStringList();
    // After the two flags only two elements are left, and a condition needs three.
    QTest::newRow("four elements read no condition") << joined({"1", "1", "1", "0"}) << 80 << true << true
                                                     << QList<int>() << QList<int>() << QStringList();
    QTest::newRow("trailing partial condition ignored")
        << joined({"1", "0", "1", "0", "a", "2", "1"}) << 80 << true << false << QList<int>{1}
        << QList<int>{0} << QStringList{"a"};
    // An empty text gives both flags their default of true and no conditions, not even the one the
    // parameter held before.
    QTest::newRow("empty text") << "" << 80 << true << true << QList<int>() << QList<int>()
                                << QStringList();
    // Three elements: x and y are not numbers and make both flags false, and z alone is too short
    // for a condition.
    QTest::newRow("garbage") << "x^y^z" << 80 << false << false << QList<int>() << QList<int>()
                             << QStringList();
}

void TstParameterDocument::legacyFilters()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(bool, keep);
    QFETCH(bool, matchAny);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, operators);
    QFETCH(QStringList, values);
    // Starts with one default term, so a row that expects no conditions proves that reading
    // replaces the old value instead of adding to it.
    const auto parameter = make(ParameterKind::FilterTerms, filterTermsToVariant(FilterTerms::withOneTerm()));
    parameter->fromString(text, version);
    const FilterTerms read = parameter->filterTermsValue();
    QCOMPARE(read.keep, keep);
    QCOMPARE(read.matchAny, matchAny);
    // Compared before the loop because a mismatch returns here, which keeps the at() calls below
    // within the expected lists.
    QCOMPARE(read.terms.size(), operators.size());
    for (int i = 0; i < read.terms.size(); ++i) {
        // The null id of a condition on any column has number 0, so the table can list plain
        // numbers.
        QCOMPARE(parameter->columnNumberOf(read.terms.at(i).column), columns.at(i));
        QCOMPARE(read.terms.at(i).op, operators.at(i));
        QCOMPARE(read.terms.at(i).value, values.at(i));
    }
}

void TstParameterDocument::legacyIfTables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("branches");
    QTest::addColumn<QList<int>>("firstOperators");
    QTest::addColumn<QString>("firstResult");
    QTest::addColumn<QString>("elseValue");

    // If tables go through the same mapping as filters: 14 and 15 in a version 56 text become 19
    // and 20.
    QTest::newRow("version 56 maps emptiness")
        << joined({"*StartIf*", "1", "14", "", "2", "15", "", "*EndIf*", "r", "e"}) << 56 << 1
        << QList<int>{19, 20} << "r" << "e";
    QTest::newRow("version 57 keeps fuzzy")
        << joined({"*StartIf*", "1", "14", "a", "*EndIf*", "r", "e"}) << 57 << 1 << QList<int>{14} << "r"
        << "e";
    // The branch is never closed, so it is dropped whole, but the last element still serves as the
    // else value.
    QTest::newRow("no end marker, branch dropped")
        << joined({"*StartIf*", "1", "0", "a", "x", "r", "e"}) << 80 << 0 << QList<int>() << "" << "e";
    // Elements ahead of a start marker are skipped, and the branch after them is read normally.
    QTest::newRow("junk before a branch")
        << joined({"junk", "*StartIf*", "3", "2", "v", "*EndIf*", "r", "e"}) << 80 << 1 << QList<int>{2}
        << "r" << "e";
    // Operator 99 is kept here, whereas a filter drops a condition with an operator out of range.
    QTest::newRow("operators not range-checked")
        << joined({"*StartIf*", "1", "99", "a", "*EndIf*", "r", "e"}) << 80 << 1 << QList<int>{99} << "r"
        << "e";
    // The table starts with one default branch, and an empty text leaves it with none and an empty
    // else value.
    QTest::newRow("empty text") << "" << 80 << 0 << QList<int>() << "" << "";
}

void TstParameterDocument::legacyIfTables()
{
    QFETCH(QString, text);
    QFETCH(int, version);
    QFETCH(int, branches);
    QFETCH(QList<int>, firstOperators);
    QFETCH(QString, firstResult);
    QFETCH(QString, elseValue);
    const auto parameter = make(ParameterKind::IfTable, ifTableToVariant(IfTable::withOneBranch()));
    parameter->fromString(text, version);
    const IfTable read = parameter->ifTableValue();
    QCOMPARE(read.branches.size(), branches);
    QCOMPARE(read.elseValue, elseValue);
    // Calling first() needs a branch to be there. The size was compared above, so the expected
    // count is enough to guard it.
    if (branches > 0) {
        QList<int> operators;
        for (const Condition &test : read.branches.first().tests)
            operators.append(test.op);
        QCOMPARE(operators, firstOperators);
        QCOMPARE(read.branches.first().result, firstResult);
    }
}

void TstParameterDocument::renamesRead()
{
    const auto parameter = make(ParameterKind::RenameColumns);
    // Elements go to columns by position: A is renamed, the placeholder leaves B without an entry,
    // C is renamed, and the fourth has no column and is ignored.
    parameter->fromString(joined({"New", "%2ANORENAME%2A", "Other", "Beyond"}), 80);
    QCOMPARE(parameter->columnRenamesValue(),
             (QList<ColumnRename>{ColumnRename(idA, "New"), ColumnRename(idC, "Other")}));
}

// With one column the text is one element and has no unit separator, so a bare caret would be
// taken as a separator. Writing it as %5E keeps the name whole.
void TstParameterDocument::oneColumnRenameKeepsCaret()
{
    TestNode single(makeDataset({"Only"}, {{"v"}}, 3));
    Parameter written(ParameterKind::RenameColumns, QStringLiteral("R"), QStringLiteral("R"),
                      columnRenamesToVariant({ColumnRename(ColumnId(3, 1), "a^b")}));
    written.setColumnSource(&single, false);
    const QString text = written.toString();
    QCOMPARE(text, QStringLiteral("a%5Eb"));
    Parameter read(ParameterKind::RenameColumns, QStringLiteral("R"), QStringLiteral("R"), &single);
    // Takes the pending route instead of fromString, so the text is split and decoded when it is
    // applied.
    read.setPending(text, 80);
    read.applyPending();
    QCOMPARE(read.columnRenamesValue(), (QList<ColumnRename>{ColumnRename(ColumnId(3, 1), "a^b")}));
}

void TstParameterDocument::malformedTextsFallBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    // Six elements are needed, so five give the default splitter.
    QTest::newRow("splitter with five elements") << 14 << joined({"2", "3", "4", "1", "5"})
                                                 << rowSplitterToVariant(RowSplitter());
    // The count of six is right, so the text is read. The five elements that should be numbers
    // become 0 or a null column and the last is kept as match text, which differs from a default
    // splitter.
    QTest::newRow("splitter with garbage") << 14 << joined({"a", "b", "c", "d", "e", "f"}) << [] {
        RowSplitter splitter;
        splitter.mode = 0;
        splitter.times = 0;
        splitter.spacing = 0;
        splitter.matchOperator = 0;
        splitter.matchValue = QStringLiteral("f");
        return rowSplitterToVariant(splitter);
    }();
    // 0, 4 and -9 name no column of three and x is no number. Only -2 is left, which is B in
    // descending order.
    QTest::newRow("sort list with zero and beyond") << 2 << joined({"0", "4", "-2", "x", "-9"})
                                                    << sortColumnsToVariant({{idB, false}});
    // Only 2 names a column; the text, the empty element, 0 and 7 are dropped without affecting
    // it.
    QTest::newRow("columns with garbage") << 1 << joined({"x", "2", "", "0", "7"})
                                          << ColumnId::listToVariant({idB});
    // Type 99 is out of range and becomes 0, while its texts are kept. The last two elements do
    // not make a full group and are ignored.
    QTest::newRow("replace terms, incomplete group") << 16 << joined({"99", "f", "r", "1", "g"})
                                                     << replaceTermsToVariant({ReplaceTerm(0, "f", "r")});
    // x is read as 0, which makes B a key. The fourth element has no column and is kept under the
    // null id.
    QTest::newRow("unique options beyond the columns")
        << 15 << joined({"0", "x", "2", "3"})
        << uniqueOptionsToVariant({UniqueColumnOption(idA, 0), UniqueColumnOption(idB, 0),
                                   UniqueColumnOption(idC, 2), UniqueColumnOption(ColumnId(), 3)});
    // A percent sign that is not followed by two hex digits stays as it is.
    QTest::newRow("percent sequences that are not escapes") << 7 << "50%%zz%" << QVariant("50%%zz%");
    // The text announces six records of four fields but ends after one field. No record is
    // complete, so the default rules remain.
    QTest::newRow("rules text cut short") << 19 << joined({"6", "4", "1"})
                                          << verifyRulesToVariant(VerifyRules());
}

void TstParameterDocument::malformedTextsFallBack()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    const auto parameter = make(static_cast<ParameterKind>(kind));
    // The parameter starts without a value, so the expected value has to come from the reading
    // itself.
    parameter->fromString(text, 80);
    QCOMPARE(parameter->value(), expected);
}

// For these kinds a text that cannot be read leaves the declared value in place. List kinds
// instead drop the bad elements and take over the rest.
void TstParameterDocument::unchangedOnBadScalars_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("declared");
    QTest::addColumn<QVariant>("options");
    QTest::addColumn<QString>("text");
    QTest::newRow("column not a number") << 0 << idA.toVariant() << QVariant() << "x";
    QTest::newRow("bool not a number") << 5 << QVariant(true) << QVariant() << "yes";
    QTest::newRow("selection not an option") << 6 << QVariant("a") << QVariant(QStringList{"a", "b"})
                                             << "c";
    // Options are matched by case here too, so "B" does not select "b".
    QTest::newRow("selection case differs") << 6 << QVariant("a") << QVariant(QStringList{"a", "b"})
                                            << "B";
    // The whole text has to be a number; the leading 5 of "5x" is not used.
    QTest::newRow("int not a number") << 8 << QVariant(5) << QVariant() << "5x";
    QTest::newRow("real not a number") << 17 << QVariant(2.5) << QVariant() << "abc";
    // The form is right but the day does not exist, so the date is refused and not moved into
    // March.
    QTest::newRow("date not a date") << 21 << QVariant(QDate(2020, 1, 1)) << QVariant() << "2021-02-30";
}

void TstParameterDocument::unchangedOnBadScalars()
{
    QFETCH(int, kind);
    QFETCH(QVariant, declared);
    QFETCH(QVariant, options);
    QFETCH(QString, text);
    const auto parameter = make(static_cast<ParameterKind>(kind), declared, options);
    parameter->fromString(text, 80);
    QCOMPARE(parameter->value(), declared);
}

void TstParameterDocument::pendingUntilSourceUpToDate()
{
    TestNode input(makeDataset({"A", "B"}, {}, 1));
    // A pending text names columns by number, and those are only certain once the node is up to
    // date. This status is what holds the text back.
    input.setStatus(DataNode::NeedsUpdating);
    Parameter parameter(ParameterKind::Column, QStringLiteral("Column"), QStringLiteral("Column"), &input);
    parameter.setPending(QStringLiteral("2"), 80);
    // Applying early has no effect and loses nothing: the text stays pending and can be applied
    // later.
    parameter.applyPending();
    QVERIFY(parameter.hasPending());
    QVERIFY(parameter.columnId().isNull());
    QCOMPARE(parameter.summary(), QStringLiteral("Needs updating"));

    input.setStatus(DataNode::UpToDate);
    // Now number 2 can be turned into the id of the second column, (1, 2).
    parameter.applyPending();
    QVERIFY(!parameter.hasPending());
    QVERIFY(parameter.pendingText().isEmpty());
    // The text is cleared once applied, but its version remains readable.
    QCOMPARE(parameter.pendingVersion(), 80);
    QCOMPARE(parameter.columnId(), ColumnId(1, 2));
    QCOMPARE(parameter.summary(), QStringLiteral("B"));

    // Without a column source a pending text applies at once.
    Parameter text(ParameterKind::Text, QStringLiteral("T"), QStringLiteral("T"), QString("d"));
    text.setPending(QStringLiteral("a%20b"), 80);
    text.applyPending();
    QCOMPARE(text.stringValue(), QStringLiteral("a b"));
}

void TstParameterDocument::pendingWrittenBackUnchanged()
{
    TestNode input;
    input.setStatus(DataNode::NeedsUpdating);
    // A pending text is handed back as it came, not decoded and written anew, which would turn the
    // carets of the second text into unit separators.
    const QStringList texts{joined({"1", "0", "2", "3", "a%1Fb"}), "1^0^2^3^x", "100%2541", ""};
    for (const QString &text : texts) {
        Parameter parameter(ParameterKind::FilterTerms, QStringLiteral("F"), QStringLiteral("F"), &input);
        parameter.setPending(text, 80);
        QCOMPARE(parameter.toString(), text);
    }
}

void TstParameterDocument::pendingOperatorsMappedOnce()
{
    TestNode input(makeDataset({"A", "B"}, {}, 1));
    input.setStatus(DataNode::NeedsUpdating);
    Parameter filter(ParameterKind::FilterTerms, QStringLiteral("F"), QStringLiteral("F"), &input);
    // Three conditions written at version 56 with operators 14, 15 and 16. The caret form is kept
    // when the text is written back; only the operator elements change.
    filter.setPending(QStringLiteral("1^1^1^14^^2^15^x^2^16^y"), 56);
    // Saved again before a run: the emptiness operators already carry their current codes.
    QCOMPARE(filter.toString(), QStringLiteral("1^1^1^19^^2^20^x^2^16^y"));

    Parameter reread(ParameterKind::FilterTerms, QStringLiteral("F"), QStringLiteral("F"), &input);
    // Read at version 80, the codes 19 and 20 are taken as current. Both routes must end in equal
    // filters, which shows that the mapping happened exactly once.
    reread.setPending(filter.toString(), 80);
    input.setStatus(DataNode::UpToDate);
    filter.applyPending();
    reread.applyPending();
    QCOMPARE(filter.filterTermsValue(), reread.filterTermsValue());
    QCOMPARE(filter.filterTermsValue().terms.at(0).op, 19);
    QCOMPARE(filter.filterTermsValue().terms.at(1).op, 20);
    QCOMPARE(filter.filterTermsValue().terms.at(2).op, 16);

    input.setStatus(DataNode::NeedsUpdating);
    Parameter table(ParameterKind::IfTable, QStringLiteral("I"), QStringLiteral("I"), &input);
    // The same holds for a test in an if table: 15 in a version 50 text is written as 20 before
    // the text has been applied.
    table.setPending(joined({"*StartIf*", "1", "15", "", "*EndIf*", "r", "e"}), 50);
    QCOMPARE(table.toString(), joined({"*StartIf*", "1", "20", "", "*EndIf*", "r", "e"}));
    input.setStatus(DataNode::UpToDate);
    table.applyPending();
    QCOMPARE(table.ifTableValue().branches.first().tests.first().op, 20);
}

void TstParameterDocument::editEndsPending()
{
    TestNode input(makeDataset({"A", "B"}, {}, 1));
    input.setStatus(DataNode::NeedsUpdating);
    Parameter parameter(ParameterKind::Column, QStringLiteral("Column"), QStringLiteral("Column"), &input);
    parameter.setPending(QStringLiteral("1"), 80);
    // Setting a value discards the pending text. Otherwise applyPending below would put column 1
    // back over the choice of column 2.
    parameter.setValue(ColumnId(1, 2).toVariant());
    QVERIFY(!parameter.hasPending());
    input.setStatus(DataNode::UpToDate);
    parameter.applyPending();
    QCOMPARE(parameter.columnId(), ColumnId(1, 2));
    QCOMPARE(parameter.toString(), QStringLiteral("2"));
}

void TstParameterDocument::rulesTextForm()
{
    const auto fresh = make(ParameterKind::VerifyRules, verifyRulesToVariant(VerifyRules()));
    // The leading 6 is the number of dataset rules. Each is a record of its field count 4, then
    // rule number, value, a third number and the on flag, so six records of five elements and the
    // count make 31 elements.
    const QString expected = joined({"6", "4", "0", "", "1", "0", "4", "1", "1", "1", "0",
                                     "4", "2", "999", "1", "0", "4", "3", "1", "1", "0",
                                     "4", "4", "999999", "1", "0", "4", "5", "", "1", "0"});
    QCOMPARE(fresh->toString(), expected);
    const auto reader = make(ParameterKind::VerifyRules);
    reader->fromString(expected, 80);
    QCOMPARE(reader->verifyRulesValue(), VerifyRules());

    VerifyRules rules;
    rules.setDatasetRule(5, QVariant(), 2, true);
    rules.setColumnType(idB, 0);
    rules.setColumnRule(idB, 18, QStringLiteral("a,b"), 2, true);
    // The separator in this value is dropped on writing, not escaped, so the rule comes back as
    // xy.
    rules.setColumnRule(idB, 20, QStringLiteral("x") + us + QStringLiteral("y"), 1, false);
    rules.setColumnType(idC, 2);
    rules.setColumnRule(idC, 9, 1234567.5, 0, true);
    // This column has no number in the input, so its rule is not written and is missing from the
    // rules read back.
    rules.setColumnRule(gone, 7, QVariant(), 1, true);
    const auto written = make(ParameterKind::VerifyRules, verifyRulesToVariant(rules));
    const QString text = written->toString();
    // A column's block opens with its number, type and rule count, here 2, 0 and 2, and its
    // records follow in the same layout as the dataset rules. The comma is escaped and the
    // separator has disappeared.
    QVERIFY(text.contains(joined({"2", "0", "2", "4", "18", "a%2Cb", "2", "1", "4", "20", "xy", "1", "0"})));
    QVERIFY(text.contains(joined({"3", "2", "1", "4", "9", "1234567.5", "0", "1"})));

    const auto read = make(ParameterKind::VerifyRules);
    read->fromString(text, 80);
    VerifyRules expectedRules = rules;
    // Builds the expectation anew, without the rule for the missing column and with the shortened
    // text, because these are the two things the text form does not carry.
    expectedRules = VerifyRules();
    expectedRules.setDatasetRule(5, QVariant(), 2, true);
    expectedRules.setColumnType(idB, 0);
    expectedRules.setColumnRule(idB, 18, QStringLiteral("a,b"), 2, true);
    expectedRules.setColumnRule(idB, 20, QStringLiteral("xy"), 1, false);
    expectedRules.setColumnType(idC, 2);
    expectedRules.setColumnRule(idC, 9, 1234567.5, 0, true);
    QCOMPARE(read->verifyRulesValue(), expectedRules);

    Parameter unbound(ParameterKind::VerifyRules, QStringLiteral("R"), QStringLiteral("R"),
                      verifyRulesToVariant(rules));
    QCOMPARE(unbound.toString(), QString());
    // Reading without a source does not keep the old rules either; the value ends up as the
    // default rules.
    unbound.fromString(text, 80);
    QCOMPARE(unbound.verifyRulesValue(), VerifyRules());
}

void TstParameterDocument::rulesTextReading()
{
    // A record of six fields is read by its first four and the rest skipped.
    const auto sixFields = make(ParameterKind::VerifyRules);
    // Two records: the first has 6 fields, 1, 7, 2, 1, x and y, of which x and y are skipped; the
    // second has 4. The field count tells the reader where the next record begins.
    sixFields->fromString(joined({"2", "6", "1", "7", "2", "1", "x", "y", "4", "5", "", "0", "1"}), 80);
    VerifyRules expected;
    expected.setDatasetRule(1, 7, 2, true);
    expected.setDatasetRule(5, QVariant(), 0, true);
    QCOMPARE(sixFields->verifyRulesValue(), expected);

    // A count beyond the fields left ends reading, keeping what was read.
    const auto cut = make(ParameterKind::VerifyRules);
    // The first record is complete. The second claims 9 fields with a single one left, so reading
    // stops there.
    cut->fromString(joined({"2", "4", "1", "7", "2", "1", "9", "5"}), 80);
    VerifyRules kept;
    kept.setDatasetRule(1, 7, 2, true);
    QCOMPARE(cut->verifyRulesValue(), kept);

    // An unknown column number is read under the null id and left out of the next text.
    const auto unknown = make(ParameterKind::VerifyRules);
    // No dataset records, then a block for column 9 with type 0 and one rule, number 7. The input
    // has only three columns.
    unknown.get()->fromString(joined({"0", "9", "0", "1", "4", "7", "", "1", "1"}), 80);
    const VerifyRules read = unknown->verifyRulesValue();
    QCOMPARE(read.columns(), (QList<ColumnId>{ColumnId()}));
    // 31 is the length of the dataset part alone, so no column block was written. The six dataset
    // rules are there although the text announced none.
    QCOMPARE(unknown->toString().split(us).size(), 31);

    // Unknown kinds are skipped whole.
    const auto kinds = make(ParameterKind::VerifyRules);
    // One dataset rule with the unknown number 9, then column 1 with type 0 and two rules, numbers
    // 60 and 7. Only 7 is known, so one rule is stored for A and the dataset rules stay at their
    // defaults.
    kinds->fromString(joined({"1", "4", "9", "1", "1", "1", "1", "0", "2", "4", "60", "", "1", "1",
                              "4", "7", "", "2", "1"}),
                      80);
    QCOMPARE(kinds->verifyRulesValue().storedColumnRules(idA).size(), 1);
    QCOMPARE(kinds->verifyRulesValue().datasetRules(), VerifyRules().datasetRules());
}

void TstParameterDocument::garbageNeverCrashes()
{
    // The list mixes separators alone, unclosed or nested markers, negative and huge counts,
    // broken escapes and numbers a double cannot hold. The larger ones matter to code that sizes
    // or loops by a count found in the text.
    const QStringList garbage{
        QString(),
        QStringLiteral("^"),
        QStringLiteral("^^^^^^^^^^"),
        joined({"*StartIf*", "*EndIf*", "*StartIf*"}),
        joined({"*StartIf*", "1", "2", "3", "4", "*StartIf*", "*EndIf*", "x", "*EndIf*"}),
        joined({"-5", "-5", "-5", "-5", "-5", "-5", "-5"}),
        joined({"2147483647", "4", "0", "", "1", "1", "99999999999", "x"}),
        joined({"6", "-1", "0", "3", "1", "9", "0", "1", "1000", "3"}),
        QStringLiteral("%"),
        QStringLiteral("%F"),
        QStringLiteral("%C3%28"),
        QString(QChar(0x1F)),
        QStringLiteral("1e999"),
        QStringLiteral("nan"),
    };
    TestNode input(makeDataset({"A", "B"}, {{"1", "2"}}, 1));
    for (int kind = 0; kind <= 23; ++kind) {
        for (const QString &text : garbage) {
            // Each text is tried with and without columns, because both resolving numbers and
            // writing them back depend on the source.
            for (DataNode *source : {static_cast<DataNode *>(&input), static_cast<DataNode *>(nullptr)}) {
                Parameter parameter(static_cast<ParameterKind>(kind), QStringLiteral("K"),
                                    QStringLiteral("K"), source);
                // Version 50 is old enough for the operator mapping, so that path sees the garbage
                // too. The calls after it have no expected result; getting through them is the
                // test.
                parameter.fromString(text, 50);
                parameter.toString();
                parameter.summary();
                parameter.isEmpty();
            }
        }
    }
}

// The slots defined below this line are declared in the class, so they are run like the rest; the
// order of definition does not matter to Qt Test.
MIROVANE_TEST_GUILESS_MAIN(TstParameterDocument)
// Elements read one at a time from the stored text are the texts and numbers of the split and
// decoded list, in order, out of order and again.
void TstParameterDocument::elementsReadAsSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("unit separators") << joined({"4", "12", "", "007", "-3", "x"});
    QTest::newRow("carets") << QStringLiteral("1^2^^abc^ 5");
    // Once a unit separator is present the caret is ordinary text, so the first element is "1^2".
    QTest::newRow("carets kept beside separators") << joined({"1^2", "3"});
    // Escapes are decoded before the number is read: %31%32 is the number 12 and %2D4 is -4. An
    // incomplete escape stays as text.
    QTest::newRow("escaped") << joined({"%31%32", "%2D4", "a%1Fb", "100%", "%zz"});
    // The ten digits of 1234567890 fit an int and the eleven of 99999999999 do not, so the length
    // of a number does not settle whether it can be read.
    QTest::newRow("long numbers") << joined({"123456789", "1234567890", "99999999999", "+5", "0x1F"});
    QTest::newRow("one element") << QStringLiteral("42");
    // Three separators enclose four elements, all of them empty.
    QTest::newRow("separators only") << QString(3, us);
    // 2147483648 is one more than the largest int, so it has to be refused and not wrapped around.
    QTest::newRow("not numbers") << joined({"x", "12x", " 7 ", "%207", "1%2E5", "-", "%2B3", "2147483648"});
}

void TstParameterDocument::elementsReadAsSplit()
{
    QFETCH(QString, text);
    const QStringList split = ParameterText::split(text);
    ParameterText::Elements elements(text);
    QCOMPARE(elements.size(), split.size());
    // Compares one element with the decoded split. A failed QCOMPARE leaves only the lambda, so
    // the loops below carry on with the next element.
    auto check = [&](int i) {
        const QString decoded = ParameterText::decode(split.at(i));
        QCOMPARE(elements.text(i), decoded);
        // The flag has to agree as well as the number, since a failed reading and a real 0 both
        // give 0.
        bool splitOk = false;
        bool elementOk = false;
        const int number = decoded.toInt(&splitOk);
        QCOMPARE(elements.toInt(i, &elementOk), number);
        QCOMPARE(elementOk, splitOk);
        QCOMPARE(elements.toInt(i), number);
        QCOMPARE(elements.raw(i).toString(), split.at(i));
    };
    // Reads forwards, then backwards, then every second element, on the same object. Results that
    // depended on the element read before would differ between the passes.
    for (int i = 0; i < split.size(); ++i)
        check(i);
    for (int i = split.size() - 1; i >= 0; --i)
        check(i);
    for (int i = 0; i < split.size(); i += 2)
        check(i);
}

// Unique options and replace terms keep what was read as it is: reading the value again hands
// out the same entries rather than building them anew from a list of variants (a stored option of
// a million entries took many times its text so).
void TstParameterDocument::listValuesKeptAsRead()
{
    const auto unique = make(ParameterKind::UniqueOptions);
    // Four options for three columns, so the last one goes under the null id.
    unique->fromString(joined({"0", "3", "16", "2"}), 80);
    const UniqueColumnOptions options = unique->uniqueOptionsValue();
    QCOMPARE(options, UniqueColumnOptions({UniqueColumnOption(idA, 0), UniqueColumnOption(idB, 3),
                                           UniqueColumnOption(idC, 16), UniqueColumnOption(ColumnId(), 2)}));
    // Equal data pointers mean that both lists share one block of entries. Lists built separately
    // would compare equal but have different addresses.
    QCOMPARE(unique->uniqueOptionsValue().constData(), options.constData());

    const auto replace = make(ParameterKind::ReplaceTerms);
    replace->fromString(joined({"2", "a%20b", "c", "11", "x", ""}), 80);
    const QList<ReplaceTerm> terms = replace->replaceTermsValue();
    QCOMPARE(terms, (QList<ReplaceTerm>{ReplaceTerm(2, "a b", "c"), ReplaceTerm(0, "x", "")}));
    // The same check through the address of the first term; the terms list is still alive, so its
    // block cannot have been freed and used again.
    QCOMPARE(&replace->replaceTermsValue().constFirst(), &terms.constFirst());
    // Terms of a type out of range are kept as they read back.
    const QVariant clamped = replaceTermsToVariant({ReplaceTerm(-4, "f", "r"), ReplaceTerm(10, "g", "s")});
    QCOMPARE(replaceTermsFromVariant(clamped),
             (QList<ReplaceTerm>{ReplaceTerm(0, "f", "r"), ReplaceTerm(10, "g", "s")}));

    // Values compare by their entries, as undo and the check for edits compare them.
    QCOMPARE(unique->value(), uniqueOptionsToVariant(options));
    QVERIFY(unique->value() != uniqueOptionsToVariant(UniqueColumnOptions{UniqueColumnOption(idA, 0)}));
    QCOMPARE(replace->value(), replaceTermsToVariant(terms));
    QVERIFY(replace->value() != replaceTermsToVariant({ReplaceTerm(2, "a b", "c")}));
}

// The list forms of variants that values were once kept in read as before.
void TstParameterDocument::listFormsStillRead()
{
    // The second entry has a null id and is kept, the third lacks its option and is dropped, and
    // the text "7" is converted to the number 7.
    const QVariant uniqueList = QVariantList{QVariantList{idA.toVariant(), 0}, QVariantList{QVariant(), 4},
                                             QVariantList{idB.toVariant()}, QVariantList{idC.toVariant(), "7"}};
    QCOMPARE(uniqueOptionsFromVariant(uniqueList),
             UniqueColumnOptions({UniqueColumnOption(idA, 0), UniqueColumnOption(ColumnId(), 4),
                                  UniqueColumnOption(idC, 7)}));
    // The group without a replacement is dropped, and type 12 is out of range and becomes 0.
    const QVariant termsList = QVariantList{QVariantList{3, "a", "b"}, QVariantList{1, "c"},
                                            QVariantList{12, "d", "e"}};
    QCOMPARE(replaceTermsFromVariant(termsList),
             (QList<ReplaceTerm>{ReplaceTerm(3, "a", "b"), ReplaceTerm(0, "d", "e")}));
    QVERIFY(uniqueOptionsFromVariant(QVariant()).isEmpty());
    QVERIFY(replaceTermsFromVariant(QVariant()).isEmpty());
}

// A text of many terms is made at its size: grown by doublings, one just past a power of two of
// bytes held nearly twice the room it needs. Escaped characters still read back.
void TstParameterDocument::manyReplaceTermsWrittenAtTheirSize()
{
    // A term is one digit, two texts of seven characters and three separators, hence 18. At two
    // bytes a character that makes 4,320,000 bytes against 4,194,304, and a buffer of 8 MiB would
    // be 1.94 times the text.
    const int count = 120000; // 18 characters a term: 4.3 MB, just past 4 MiB
    QList<ReplaceTerm> terms;
    QStringList elements;
    for (int i = 0; i < count; ++i) {
        const QString find = QStringLiteral("f%1").arg(i, 6, 10, QLatin1Char('0'));
        const QString replace = QStringLiteral("r%1").arg(i, 6, 10, QLatin1Char('0'));
        terms.append(ReplaceTerm(i % 3, find, replace));
        elements << QString::number(i % 3) << find << replace;
    }
    // The last term needs escapes and ends with an empty replacement, so a size worked out from
    // the plain lengths alone would fall short here.
    terms.append(ReplaceTerm(2, QStringLiteral("a b%"), QString()));
    elements << QStringLiteral("2") << QStringLiteral("a%20b%25") << QString();
    const auto parameter = make(ParameterKind::ReplaceTerms, replaceTermsToVariant(terms));
    // Measured after the terms, elements and parameter exist, so the difference is what toString
    // leaves allocated.
    const qint64 before = heapBytesInUse();
    const QString text = parameter->toString();
    const qint64 held = heapBytesInUse() - before;
    QCOMPARE(text, joined(elements));
    // A QString holds two bytes per character, so 1.0 would be an exact fit. The limit of 1.2
    // allows for overhead but not for a doubled buffer.
    const double room = double(held) / (2.0 * text.size());
    QVERIFY2(room < 1.2, qPrintable(QStringLiteral("%1 bytes held for a text of %2 characters").arg(held).arg(text.size())));
    const auto back = make(ParameterKind::ReplaceTerms);
    back->fromString(text, 80);
    QCOMPARE(back->replaceTermsValue(), terms);
}

#include "tst_parameterdocument.moc"
