/*
 * Checks how a Parameter, a QVariant value tagged with a ParameterKind, describes itself, decides
 * whether it is empty, resolves columns, and survives remapping and cloning. Tests build a
 * Parameter, often bind it to a node with setColumnSource, and compare its getters with literal
 * expectations. Bound tests mainly share one node made in initTestCase with columns A, B and C
 * under dataset id 1, so ids of that dataset resolve to names and numbers while others do not.
 * initTestCase also fixes the default locale, on which the number and locale summaries depend. The
 * data tables pass kinds as plain ints, which the test bodies cast back to ParameterKind.
 */
#include "TestNode.h"
#include "testmain.h"

#include "data/Conversion.h"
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

// The macro specialises a Qt template, so it stands at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(ParameterKind)

namespace {

// An id is a pair of dataset id and 1-based column number. The 1 in front matches the id given to
// makeDataset in initTestCase, which is what makes these three resolve to A, B and C.
const ColumnId idA(1, 1);
const ColumnId idB(1, 2);
const ColumnId idC(1, 3);
// No dataset in these tests is made with id 7, so this id resolves nowhere and plays the part of a
// column that has left the input.
const ColumnId gone(7, 7);

// The bool of each entry is the direction: true appears as an up triangle in a summary, false as a
// down triangle.
QVariant sortList(const QList<SortColumn> &columns)
{
    return sortColumnsToVariant(columns);
}

} // namespace

// Qt Test finds the private slots through the meta-object. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row, and a failed QCOMPARE or QVERIFY
// returns from the slot it stands in.
class TstParameter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kindTable_data();
    void kindTable();
    void summaries_data();
    void summaries();
    void summariesWithoutHeader();
    void summaryWhilePending();
    void isEmpty_data();
    void isEmpty();
    void resetOnColumnSource();
    void columnResolution();
    void selectAllAndOnlyColumn();
    void selections();
    void typedGettersFallBack();
    void remapColumns();
    void cloneKeepsEverything();
    void variantForms();

private:
    // Holds the settings file and removes it on destruction, so it has to live as long as the test
    // object.
    QTemporaryDir m_dir;
    // Parameters receive this node as a raw pointer. They are locals of the test slots, so the
    // node outlives them.
    std::unique_ptr<TestNode> m_node;
};

void TstParameter::initTestCase()
{
    // Expected texts such as 1,234,567 and 1,234.5 use English separators, and an unset locale
    // value is summarised as English/United States. Without this line they would depend on the
    // machine running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_dir.isValid());
    Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
    // The last argument is the dataset id. It must stay 1, or idA, idB and idC no longer resolve
    // and the bound tests lose their columns.
    m_node = std::make_unique<TestNode>(makeDataset({"A", "B", "C"}, {{"1", "2", "3"}}, 1));
}

// Lists the kinds 0 to 23 by number, so moving an enumerator to a number with other traits fails
// here. The other data tables rely on the same numbers.
void TstParameter::kindTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("columnKind");
    QTest::addColumn<int>("placement");
    QTest::addColumn<QString>("rowLabel");
    const bool yes = true;
    const bool no = false;
    const QList<std::tuple<int, bool, int>> table{
        {0, yes, 0},  {1, yes, 4},  {2, yes, 4},  {3, yes, 4},  {4, yes, 4},  {5, no, 1},
        {6, no, 0},   {7, no, 0},   {8, no, 0},   {9, no, 0},   {10, yes, 4}, {11, yes, 4},
        {12, yes, 4}, {13, yes, 4}, {14, yes, 4}, {15, yes, 4}, {16, no, 4},  {17, no, 0},
        {18, no, 0},  {19, yes, 4}, {20, no, 0},  {21, no, 0},  {22, yes, 0}, {23, no, 0}};
    for (const auto &row : table) {
        const int placement = std::get<2>(row);
        // The row label follows from the placement: 0 gives the label with a colon, 1 a single
        // space and the rest an empty string. Kind 5 is the only row with placement 1, while kind
        // 16 with placement 4 expects no row label.
        const QString label = placement == 0 ? QStringLiteral("Label:")
                                             : (placement == 1 ? QStringLiteral(" ") : QString());
        QTest::addRow("kind %d", std::get<0>(row))
            << std::get<0>(row) << std::get<1>(row) << placement << label;
    }
}

void TstParameter::kindTable()
{
    QFETCH(int, kind);
    QFETCH(bool, columnKind);
    QFETCH(int, placement);
    QFETCH(QString, rowLabel);
    Parameter parameter(static_cast<ParameterKind>(kind), QStringLiteral("Key"), QStringLiteral("Label"));
    QCOMPARE(parameter.isColumnKind(), columnKind);
    QCOMPARE(static_cast<int>(parameter.labelPlacement()), placement);
    QCOMPARE(parameter.rowLabel(), rowLabel);
    // Kind 20 is the one kind that reports no value. Its summary is empty even when a value is
    // passed in, as the "label" row of summaries_data shows.
    QCOMPARE(parameter.hasValue(), kind != 20);
}

// Rows with withSource false check kinds that need no columns, or what a column kind shows while
// it is unbound.
void TstParameter::summaries_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("options");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("expected");

    QTest::newRow("column") << 0 << idB.toVariant() << QVariant() << true << "B";
    // An id that does not resolve and a missing source end in the same text, since neither yields
    // a column number.
    QTest::newRow("removed column") << 0 << gone.toVariant() << QVariant() << true << "<None selected>";
    QTest::newRow("column without source") << 0 << idB.toVariant() << QVariant() << false
                                           << "<None selected>";
    // The value lists C before A, but the summary names them in column order.
    QTest::newRow("columns") << 1 << ColumnId::listToVariant({idC, idA}) << QVariant() << true
                             << "2 columns (A,C)";
    // An unbound column list gives an empty string, where an unbound single column gives the none
    // text.
    QTest::newRow("columns without source") << 11 << ColumnId::listToVariant({idA}) << QVariant()
                                            << false << "";
    // Sort columns keep their stored order, each name led by its direction mark. The third entry
    // is cut to dots, yet the count still covers all three.
    QTest::newRow("sort columns")
        << 2 << sortList({{idA, true}, {idB, false}, {idC, true}}) << QVariant() << true
        << QString::fromUtf8("3 column(s) (\u25B2,A,\u25BC,B,...)");
    // The count is taken from the stored entries and the names from those that resolve. Two
    // entries are counted here though only B can be named.
    QTest::newRow("sort column not found counts")
        << 2 << sortList({{gone, true}, {idB, false}}) << QVariant() << true
        << QString::fromUtf8("2 column(s) (\u25BC,B)");
    // Pivot columns come from the same variant form as sort columns, but their summary shows no
    // direction marks and does not shorten three names.
    QTest::newRow("pivot columns") << 22 << sortList({{idA, true}, {idB, false}, {idC, true}})
                                   << QVariant() << true << "3 column(s) (A,B,C)";
    QTest::newRow("pivot without source") << 22 << sortList({{idA, true}}) << QVariant() << false << "";
    QTest::newRow("filter terms") << 3 << filterTermsToVariant(FilterTerms::withOneTerm())
                                  << QVariant() << true << "1 term(s)";
    QTest::newRow("bool yes") << 5 << QVariant(true) << QVariant() << false << "Yes";
    QTest::newRow("bool no") << 5 << QVariant(false) << QVariant() << false << "No";
    QTest::newRow("selection") << 6 << QVariant("b") << QVariant(QStringList{"a", "b"}) << false << "b";
    // A value that is not among the options is shown as the first option, which is also what
    // selectedText returns.
    QTest::newRow("selection gone") << 6 << QVariant("z") << QVariant(QStringList{"a", "b"}) << false
                                    << "a";
    // The spaces around the text stay, so the summary does not trim it.
    QTest::newRow("text") << 7 << QVariant(" t ") << QVariant() << false << " t ";
    QTest::newRow("int") << 8 << QVariant(1234567) << QVariant() << false << "1,234,567";
    // Space and tab are shown by name because they could not be seen in a summary. Other
    // characters, like the semicolon below, are shown as they are.
    QTest::newRow("char space") << 9 << QVariant(QChar(' ')) << QVariant() << false << "<Space>";
    QTest::newRow("char tab") << 9 << QVariant(QChar('\t')) << QVariant() << false << "<Tab>";
    QTest::newRow("char") << 9 << QVariant(QChar(';')) << QVariant() << false << ";";
    QTest::newRow("if table") << 10 << ifTableToVariant(IfTable::withOneBranch()) << QVariant() << true
                              << "1 if/elseif + else";
    // Both entries count, although one of them renames a column the input does not have.
    QTest::newRow("renames") << 13
                             << columnRenamesToVariant({ColumnRename(idA, "x"), ColumnRename(gone, "y")})
                             << QVariant() << true << "2 column(s) renamed";
    // The summary draws on both numbers: spacing 2 becomes "every 2 column(s)" and times 3 becomes
    // "3 times".
    RowSplitter everyTwo;
    everyTwo.mode = RowSplitter::EveryNColumns;
    everyTwo.times = 3;
    everyTwo.spacing = 2;
    QTest::newRow("splitter every") << 14 << rowSplitterToVariant(everyTwo) << QVariant() << true
                                    << "every 2 column(s), 3 times";
    // Keeps the default times, for which the summary is just "1 time" and leaves the spacing out.
    RowSplitter once;
    once.mode = RowSplitter::EveryNColumns;
    QTest::newRow("splitter once") << 14 << rowSplitterToVariant(once) << QVariant() << true << "1 time";
    // A default splitter has mode 0, matching by column names.
    QTest::newRow("splitter matching") << 14 << rowSplitterToVariant(RowSplitter()) << QVariant() << true
                                       << "By matching column names";
    RowSplitter automatic;
    automatic.mode = RowSplitter::AutoByRepeatedName;
    QTest::newRow("splitter automatic") << 14 << rowSplitterToVariant(automatic) << QVariant() << true
                                        << "Automatically by column names";
    // 7 is none of the modes used here, and the expected summary is empty rather than that of some
    // default mode.
    RowSplitter unknown;
    unknown.mode = 7;
    QTest::newRow("splitter unknown mode") << 14 << rowSplitterToVariant(unknown) << QVariant() << true
                                           << "";
    // Both entries are counted, whatever their option number. Option 0 marks a key, as the
    // "unique" rows of isEmpty_data show.
    QTest::newRow("unique options")
        << 15 << uniqueOptionsToVariant({UniqueColumnOption(idA, 0), UniqueColumnOption(idB, 3)})
        << QVariant() << true << "2 unique column(s)";
    QTest::newRow("replace terms") << 16 << replaceTermsToVariant({ReplaceTerm(0, "a", "b")})
                                   << QVariant() << false << "1 term(s)";
    QTest::newRow("real") << 17 << QVariant(1234.5) << QVariant() << false << "1,234.5";
    // A fresh VerifyRules does hold dataset rules, but they are switched off, so the count is 0
    // and not the number stored.
    QTest::newRow("rules") << 19 << verifyRulesToVariant(VerifyRules()) << QVariant() << true
                           << "0 dataset rule(s) and 0 column rule(s).";
    QTest::newRow("label") << 20 << QVariant("x") << QVariant() << false << "";
    // An invalid date falls back to 1 January 2000. The expectation goes through formatDate so
    // that it holds for whatever date format is in force.
    QTest::newRow("invalid date") << 21 << QVariant(QDate()) << QVariant() << false
                                  << formatDate(QDate(2000, 1, 1));
    QTest::newRow("locale") << 23 << QVariant(QLocale(QLocale::German, QLocale::Austria)) << QVariant()
                            << false << "German/Austria";
    // No value at all means the default locale, the one set in initTestCase.
    QTest::newRow("locale default") << 23 << QVariant() << QVariant() << false
                                    << "English/United States";
}

void TstParameter::summaries()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, options);
    QFETCH(bool, withSource);
    QFETCH(QString, expected);
    Parameter parameter(static_cast<ParameterKind>(kind), QStringLiteral("Key"), QStringLiteral("Label"),
                        value, options);
    // Binding comes after the value is set and passes false, which keeps that value. With true,
    // filter terms and similar kinds would be reset and the row would test the default instead.
    if (withSource)
        parameter.setColumnSource(m_node.get(), false);
    QCOMPARE(parameter.summary(), expected);
}

void TstParameter::summariesWithoutHeader()
{
    // There are no header names, but the dataset id is still 1, so idA to idC resolve and are
    // shown by their numbers: column 1 as "1", column 2 as "2".
    TestNode plain(makeDataset({}, {{"1", "2", "3"}}, 1));
    Parameter sort(ParameterKind::SortColumns, QStringLiteral("Columns"), QStringLiteral("Columns"),
                   sortList({{idA, true}, {idB, false}, {idC, true}}));
    sort.setColumnSource(&plain, false);
    QCOMPARE(sort.summary(), QString::fromUtf8("3 column(s) (\u25B2,1,\u25BC,2,...)"));

    Parameter column(ParameterKind::Column, QStringLiteral("Column"), QStringLiteral("Column"),
                     gone.toVariant());
    // The none text replaces "<None selected>" when the column cannot be resolved.
    column.setNoneText(QStringLiteral("<Any>"));
    column.setColumnSource(&plain, false);
    QCOMPARE(column.summary(), QStringLiteral("<Any>"));
}

void TstParameter::summaryWhilePending()
{
    // These kinds hold columns, and a pending text names columns by number. Until it is applied to
    // a source there is nothing reliable to show.
    const QList<ParameterKind> pendingKinds{ParameterKind::Column, ParameterKind::Columns,
                                            ParameterKind::SortColumns, ParameterKind::ColumnOrder,
                                            ParameterKind::ColumnsToKeep, ParameterKind::PivotColumns};
    for (ParameterKind kind : pendingKinds) {
        // This constructor takes the column source in place of a value.
        Parameter parameter(kind, QStringLiteral("Key"), QStringLiteral("Label"), m_node.get());
        parameter.setPending(QStringLiteral("1"), 80);
        QCOMPARE(parameter.summary(), QStringLiteral("Needs updating"));
    }
    // A value naming no column is the option's as soon as it is read, and written back as read.
    Parameter text(ParameterKind::Text, QStringLiteral("Key"), QStringLiteral("Label"), QString("now"));
    text.setPending(QStringLiteral("later%5E"), 80);
    QCOMPARE(text.summary(), QStringLiteral("later^"));
    // Showing the decoded value does not end the pending state, which is why toString below still
    // returns the raw text with its escape.
    QVERIFY(text.hasPending());
    QCOMPARE(text.toString(), QStringLiteral("later%5E"));
}

// Each row combines a value with at most one switch, named in the flag column. An empty flag means
// the baseline set in isEmpty: column and text required, non-zero value and explicit choice not
// required.
void TstParameter::isEmpty_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("options");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("expected");

    QTest::newRow("column found") << 0 << idA.toVariant() << QVariant() << true << "" << false;
    // The id itself is set, but it no longer resolves, and for a required column that counts as
    // empty.
    QTest::newRow("column removed, required") << 0 << gone.toVariant() << QVariant() << true << "" << true;
    QTest::newRow("column removed, not required")
        << 0 << gone.toVariant() << QVariant() << true << "columnNotRequired" << false;
    // The same idA is not empty when bound. Without a source it cannot be resolved, so the list
    // counts as having no columns.
    QTest::newRow("columns without source") << 1 << ColumnId::listToVariant({idA}) << QVariant() << false
                                            << "" << true;
    // One column that resolves is enough; the unresolved entry beside it does no harm.
    QTest::newRow("columns found") << 1 << ColumnId::listToVariant({gone, idA}) << QVariant() << true
                                   << "" << false;
    // Kind 11 is not empty even with neither value nor source.
    QTest::newRow("columns to keep never") << 11 << QVariant() << QVariant() << false << "" << false;
    QTest::newRow("sort list empty") << 2 << QVariant() << QVariant() << true << "" << true;
    // Kind 22 looks only at whether entries are stored, so an unresolved column still counts. Kind
    // 1 resolves its entries first.
    QTest::newRow("sort entries not looked up") << 22 << sortList({{gone, true}}) << QVariant() << true
                                                << "" << false;
    QTest::newRow("filter without terms") << 3 << filterTermsToVariant(FilterTerms()) << QVariant()
                                          << true << "" << true;
    // When a choice is required, the first option is taken as a placeholder and selecting it
    // counts as no choice.
    QTest::newRow("selection first, choice required")
        << 6 << QVariant("<select>") << QVariant(QStringList{"<select>", "md5"}) << false
        << "choiceRequired" << true;
    QTest::newRow("selection first, no choice required")
        << 6 << QVariant("<select>") << QVariant(QStringList{"<select>", "md5"}) << false << "" << false;
    // "x" is not an option, so the selection falls back to the first one and is then treated as
    // the placeholder.
    QTest::newRow("selection gone, choice required")
        << 6 << QVariant("x") << QVariant(QStringList{"<select>", "md5"}) << false << "choiceRequired"
        << true;
    QTest::newRow("text empty") << 7 << QVariant("") << QVariant() << false << "" << true;
    QTest::newRow("text empty allowed") << 18 << QVariant("") << QVariant() << false << "textNotRequired"
                                        << false;
    // Zero counts as empty only when a non-zero value is required; the next row shows the same
    // zero accepted.
    QTest::newRow("int zero") << 8 << QVariant(0) << QVariant() << false << "nonZeroRequired" << true;
    QTest::newRow("int zero allowed") << 8 << QVariant(0) << QVariant() << false << "" << false;
    // The null character is the unset state of a character value. A space is a real choice,
    // although both look blank.
    QTest::newRow("char null") << 9 << QVariant(QChar()) << QVariant() << false << "" << true;
    QTest::newRow("char space") << 9 << QVariant(QChar(' ')) << QVariant() << false << "" << false;
    // In the variant form the else value comes last, so a list of one element is a table with an
    // else value and no branches.
    QTest::newRow("if table without branches") << 10 << QVariant(QVariantList{"e"}) << QVariant() << true
                                               << "" << true;
    // A script of white space alone counts as empty, although the string has characters.
    QTest::newRow("script blank") << 12 << QVariant(" \n ") << QVariant() << true << "" << true;
    // Mode 0 compares column names with a text, and the default splitter has none, so it is
    // incomplete.
    QTest::newRow("splitter mode 0 empty text") << 14 << rowSplitterToVariant(RowSplitter())
                                                << QVariant() << true << "" << true;
    // Repeating every N columns needs a column to start from, which is left unset here.
    RowSplitter noStart;
    noStart.mode = RowSplitter::EveryNColumns;
    QTest::newRow("splitter mode 2 without start") << 14 << rowSplitterToVariant(noStart) << QVariant()
                                                   << true << "" << true;
    // The automatic mode needs neither a match text nor a start column, so the defaults are
    // complete.
    RowSplitter automatic;
    automatic.mode = RowSplitter::AutoByRepeatedName;
    QTest::newRow("splitter mode 1") << 14 << rowSplitterToVariant(automatic) << QVariant() << true
                                     << "" << false;
    // Unique options need at least one key, that is one entry with option 0. The entry here has
    // option 1, so the list counts as empty although it is not.
    QTest::newRow("unique without key") << 15 << uniqueOptionsToVariant({UniqueColumnOption(idA, 1)})
                                        << QVariant() << true << "" << true;
    QTest::newRow("unique with key") << 15 << uniqueOptionsToVariant({UniqueColumnOption(idA, 0)})
                                     << QVariant() << true << "" << false;
    QTest::newRow("replace terms empty") << 16 << QVariant() << QVariant() << false << "" << true;
    QTest::newRow("real never") << 17 << QVariant() << QVariant() << false << "" << false;
}

void TstParameter::isEmpty()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, options);
    QFETCH(bool, withSource);
    QFETCH(QString, flag);
    QFETCH(bool, expected);
    Parameter parameter(static_cast<ParameterKind>(kind), QStringLiteral("Key"), QStringLiteral("Label"),
                        value, options);
    if (withSource)
        parameter.setColumnSource(m_node.get(), false);
    // All four switches are set for each row, so the result does not rest on the defaults of a new
    // Parameter. The first two are on unless the flag turns them off; the last two are off unless
    // it turns them on.
    parameter.setColumnRequired(flag != QLatin1String("columnNotRequired"));
    parameter.setTextRequired(flag != QLatin1String("textNotRequired"));
    parameter.setNonZeroRequired(flag == QLatin1String("nonZeroRequired"));
    parameter.setChoiceRequired(flag == QLatin1String("choiceRequired"));
    QCOMPARE(parameter.isEmpty(), expected);
}

// The second argument of setColumnSource decides what happens to values that depend on the input's
// columns: false keeps them, true replaces them with the default of the kind.
void TstParameter::resetOnColumnSource()
{
    FilterTerms custom;
    custom.terms.append(Condition(idA, 1, "x"));
    Parameter filter(ParameterKind::FilterTerms, QStringLiteral("Filter"), QStringLiteral("Filter"),
                     filterTermsToVariant(custom));
    filter.setColumnSource(m_node.get(), false);
    QCOMPARE(filter.filterTermsValue(), custom);
    // The same node is bound again, this time with a reset, so the custom term gives way to the
    // single default term.
    filter.setColumnSource(m_node.get(), true);
    QCOMPARE(filter.filterTermsValue(), FilterTerms::withOneTerm());

    // Without a source nothing is reset; the column constructor resets for its source.
    Parameter unbound(ParameterKind::IfTable, QStringLiteral("If"), QStringLiteral("If"),
                      static_cast<DataNode *>(nullptr));
    // The value stays invalid rather than becoming a table with one branch, because the node
    // passed in is null.
    QVERIFY(!unbound.value().isValid());
    Parameter table(ParameterKind::IfTable, QStringLiteral("If"), QStringLiteral("If"), m_node.get());
    QCOMPARE(table.ifTableValue(), IfTable::withOneBranch());
    Parameter splitter(ParameterKind::RowSplitter, QStringLiteral("S"), QStringLiteral("S"), m_node.get());
    QCOMPARE(splitter.rowSplitterValue(), RowSplitter());
    Parameter unique(ParameterKind::UniqueOptions, QStringLiteral("U"), QStringLiteral("U"), m_node.get());
    // The default for unique options makes the first input column a key, which satisfies isEmpty
    // from the start.
    QCOMPARE(unique.uniqueOptionsValue(), UniqueColumnOptions({UniqueColumnOption(idA, 0)}));
    // A node without columns has no first column to use as key, so the default is an empty list.
    TestNode empty;
    Parameter noColumns(ParameterKind::UniqueOptions, QStringLiteral("U"), QStringLiteral("U"), &empty);
    QVERIFY(noColumns.uniqueOptionsValue().isEmpty());
    Parameter rules(ParameterKind::VerifyRules, QStringLiteral("R"), QStringLiteral("R"), m_node.get());
    QCOMPARE(rules.verifyRulesValue(), VerifyRules());

    // Column kinds keep their value either way.
    Parameter column(ParameterKind::Column, QStringLiteral("C"), QStringLiteral("C"), idB.toVariant());
    // A reset is asked for here too, but a column value survives it.
    column.setColumnSource(m_node.get(), true);
    QCOMPARE(column.columnId(), idB);
    column.clearColumnSource();
    QCOMPARE(column.columnId(), idB);
    // The id is kept without a source, but there is nothing to look it up in, so the number is 0.
    QCOMPARE(column.columnNumber(), 0);
}

void TstParameter::columnResolution()
{
    Parameter columns(ParameterKind::Columns, QStringLiteral("Cols"), QStringLiteral("Cols"),
                      ColumnId::listToVariant({idC, gone, ColumnId(), idA}));
    // Numbers exist only relative to a source; the ids stored here cannot give them alone.
    QVERIFY(columns.columnNumbers(false).isEmpty());
    columns.setColumnSource(m_node.get(), false);
    // Entries that do not resolve, gone and the null id, drop out. False keeps the stored order, C
    // then A giving 3 and 1, and true sorts the numbers.
    QCOMPARE(columns.columnNumbers(false), (QList<int>{3, 1}));
    QCOMPARE(columns.columnNumbers(true), (QList<int>{1, 3}));
    QCOMPARE(columns.columnIdForNumber(2), idB);
    // Column numbers start at 1, so 0 and a number past the last column both give the null id. The
    // variant getter gives an invalid variant for them, not one holding a null id.
    QVERIFY(columns.columnIdForNumber(0).isNull());
    QVERIFY(columns.columnIdForNumber(4).isNull());
    QVERIFY(!columns.columnVariantForNumber(4).isValid());
    QCOMPARE(columns.columnNumberOf(idC), 3);
    QCOMPARE(columns.columnNumberOf(gone), 0);
    QCOMPARE(columns.columnNumberOf(ColumnId()), 0);
    // 0 and 9 name no column and are skipped; 3 and 1 become C and A in the order given.
    QCOMPARE(ColumnId::listFromVariant(columns.columnNumbersToVariant({3, 0, 9, 1})),
             (QList<ColumnId>{idC, idA}));
    QCOMPARE(columns.columnNumbersById().value(idB), 2);

    Parameter renames(ParameterKind::RenameColumns, QStringLiteral("R"), QStringLiteral("R"),
                      columnRenamesToVariant({ColumnRename(idB, "Bee"), ColumnRename(gone, "x")}));
    // Without a source there are no names to start from, even though renames are stored.
    QVERIFY(renames.renamedColumnNames().isEmpty());
    renames.setColumnSource(m_node.get(), false);
    // The result holds one name for each input column, with B replaced. The rename for the missing
    // column adds nothing.
    QCOMPARE(renames.renamedColumnNames(), (QStringList{"A", "Bee", "C"}));
}

void TstParameter::selectAllAndOnlyColumn()
{
    Parameter all(ParameterKind::ColumnsToKeep, QStringLiteral("K"), QStringLiteral("K"), m_node.get());
    // Selecting all fills a list of columns to keep, but below it leaves a column order empty.
    all.selectAllColumns();
    QCOMPARE(all.columnIdsValue(), (QList<ColumnId>{idA, idB, idC}));
    Parameter order(ParameterKind::ColumnOrder, QStringLiteral("O"), QStringLiteral("O"), m_node.get());
    order.selectAllColumns();
    QVERIFY(order.columnIdsValue().isEmpty());

    // Dataset id 4 differs from the shared node's 1, which shows that the id is taken from the
    // source actually bound.
    TestNode single(makeDataset({"Only"}, {{"v"}}, 4));
    Parameter column(ParameterKind::Column, QStringLiteral("C"), QStringLiteral("C"), &single);
    column.defaultToOnlyColumn();
    QCOMPARE(column.columnId(), ColumnId(4, 1));
    Parameter list(ParameterKind::Columns, QStringLiteral("L"), QStringLiteral("L"), &single);
    list.defaultToOnlyColumn();
    QCOMPARE(list.columnIdsValue(), (QList<ColumnId>{ColumnId(4, 1)}));
    Parameter many(ParameterKind::Column, QStringLiteral("C"), QStringLiteral("C"), m_node.get());
    // The default applies when the source has a single column. With three there is no obvious
    // choice, so the id stays null.
    many.defaultToOnlyColumn();
    QVERIFY(many.columnId().isNull());
}

void TstParameter::selections()
{
    // Options are matched by case: "b" is not "B", so the first option is returned. Without
    // options the result is an empty string.
    QCOMPARE(selectedOptionText(QString("b"), QStringList{"a", "B"}), QStringLiteral("a"));
    QCOMPARE(selectedOptionText(QString("B"), QStringList{"a", "B"}), QStringLiteral("B"));
    QCOMPARE(selectedOptionText(QString("b"), QVariant()), QString());
    Parameter choice(ParameterKind::Selection, QStringLiteral("S"), QStringLiteral("S"),
                     QString("gone"), QStringList{"first", "second"});
    // The index and the text fall back together, so they describe the same option.
    QCOMPARE(choice.selectedIndex(), 0);
    QCOMPARE(choice.selectedText(), QStringLiteral("first"));
    choice.setValue(QStringLiteral("second"));
    QCOMPARE(choice.selectedIndex(), 1);
}

void TstParameter::typedGettersFallBack()
{
    // A text that cannot be read as a date gives 1 January 2000 from the getter, the fallback also
    // used by the summary.
    Parameter date(ParameterKind::Date, QStringLiteral("D"), QStringLiteral("D"), QString("not a date"));
    QCOMPARE(date.dateValue(), QDate(2000, 1, 1));
    // A literal 0 is also a null pointer constant and could pick the constructor that takes a
    // node. The checks below pin that it arrives as an int value and leaves the source unset.
    Parameter number(ParameterKind::Int, QStringLiteral("N"), QStringLiteral("N"), 0);
    QCOMPARE(number.kind(), ParameterKind::Int);
    QCOMPARE(number.value(), QVariant(0));
    QVERIFY(!number.columnSource());
    Parameter text(ParameterKind::Text, QStringLiteral("T"), QStringLiteral("T"), QString("abc"));
    QCOMPARE(text.intValue(), 0);
    QCOMPARE(text.realValue(), 0.0);
    Parameter locale(ParameterKind::Locale, QStringLiteral("L"), QStringLiteral("L"), QString("nonsense"));
    // The text goes to QLocale as it is, so the outcome for an unknown name is whatever QLocale
    // makes of it. Only an invalid variant gives the default locale.
    QCOMPARE(locale.localeValue(), QLocale(QStringLiteral("nonsense")));
    QCOMPARE(localeFromVariant(QVariant()), QLocale());
}

void TstParameter::remapColumns()
{
    // The map leads from old dataset ids to new ones and leaves column numbers alone: (1, 1)
    // becomes (5, 1), while (7, 7) is not in the map and stays.
    const QHash<int, int> map{{1, 5}};
    Parameter sort(ParameterKind::SortColumns, QStringLiteral("S"), QStringLiteral("S"),
                   sortList({{idA, false}, {gone, true}}));
    sort.remapColumns(map);
    QCOMPARE(sort.sortColumnsValue(),
             (QList<SortColumn>{SortColumn(ColumnId(5, 1), false), SortColumn(gone, true)}));

    FilterTerms terms;
    // The null id stands for any column and has no dataset, so remapping has to leave it null.
    terms.terms = {Condition(idB, 1, "x"), Condition(ColumnId(), 0, "")};
    Parameter filter(ParameterKind::FilterTerms, QStringLiteral("F"), QStringLiteral("F"),
                     filterTermsToVariant(terms));
    filter.remapColumns(map);
    QCOMPARE(filter.filterTermsValue().terms.at(0).column, ColumnId(5, 2));
    QVERIFY(filter.filterTermsValue().terms.at(1).column.isNull());

    Parameter list(ParameterKind::Columns, QStringLiteral("C"), QStringLiteral("C"),
                   ColumnId::listToVariant({idA, ColumnId()}));
    list.remapColumns(map);
    // A null entry keeps its place in the list instead of being dropped.
    QCOMPARE(list.columnIdsValue(), (QList<ColumnId>{ColumnId(5, 1), ColumnId()}));

    VerifyRules rules;
    // Rules are keyed by column, so remapping has to move the key itself: (1, 3) becomes (5, 3).
    rules.setColumnRule(idC, 7, QVariant(), 2, true);
    Parameter verify(ParameterKind::VerifyRules, QStringLiteral("V"), QStringLiteral("V"),
                     verifyRulesToVariant(rules));
    verify.remapColumns(map);
    QCOMPARE(verify.verifyRulesValue().columns(), (QList<ColumnId>{ColumnId(5, 3)}));

    // A map that names none of the value's nodes leaves the value as it was, variant and all.
    const QVariant before = ifTableToVariant(IfTable::withOneBranch());
    Parameter table(ParameterKind::IfTable, QStringLiteral("I"), QStringLiteral("I"), before);
    table.remapColumns({{3, 4}});
    QCOMPARE(table.value(), before);
    Parameter column(ParameterKind::Column, QStringLiteral("C"), QStringLiteral("C"), idA.toVariant());
    column.remapColumns({{2, 3}});
    QCOMPARE(column.columnId(), idA);
}

void TstParameter::cloneKeepsEverything()
{
    // The values set below differ from each other, so a field left out of the clone or copied to
    // the wrong place shows up. A field added to Parameter needs a line here as well.
    Parameter original(ParameterKind::Int, QStringLiteral("Base"), QStringLiteral("Base from"), 1);
    original.setIntMinimum(1);
    original.setIntMaximum(36);
    original.setSpecialValueText(QStringLiteral("Guess"));
    original.setSuffix(QStringLiteral(" s"));
    original.setToolTip(QStringLiteral("tip"));
    original.setRemembersValue(true);
    original.setColumnSource(m_node.get(), false);
    // Comes last because setting the value would end the pending state.
    original.setPending(QStringLiteral("7"), 56);
    std::unique_ptr<Parameter> copy(original.clone());
    QCOMPARE(copy->name(), QStringLiteral("Base"));
    QCOMPARE(copy->label(), QStringLiteral("Base from"));
    QCOMPARE(copy->intMinimum(), 1);
    QCOMPARE(copy->intMaximum(), 36);
    QCOMPARE(copy->specialValueText(), QStringLiteral("Guess"));
    QCOMPARE(copy->suffix(), QStringLiteral(" s"));
    QCOMPARE(copy->toolTip(), QStringLiteral("tip"));
    QVERIFY(copy->remembersValue());
    QCOMPARE(copy->columnSource(), static_cast<DataNode *>(m_node.get()));
    QVERIFY(copy->hasPending());
    QCOMPARE(copy->pendingText(), QStringLiteral("7"));
    QCOMPARE(copy->pendingVersion(), 56);
    copy->applyPending();
    QCOMPARE(copy->intValue(), 7);
    // The copy applied its text and the original still waits, so the two share no pending state.
    QVERIFY(original.hasPending());
}

void TstParameter::variantForms()
{
    // A row splitter is stored as six fields. Five give the default splitter, not a partly filled
    // one.
    QCOMPARE(rowSplitterFromVariant(QVariantList{2, 3, 4, idA.toVariant(), 5}), RowSplitter());
    // The fields carry different numbers, so two of them swapped in either direction would not
    // compare equal.
    RowSplitter full;
    full.mode = 2;
    full.times = 3;
    full.spacing = 4;
    full.startColumn = idA;
    full.matchOperator = 5;
    full.matchValue = QStringLiteral("v");
    QCOMPARE(rowSplitterFromVariant(rowSplitterToVariant(full)), full);

    // Replace types run from 0 to 10. 11 and -1 become 0 while their texts are kept, 10 passes,
    // and the last group has no replacement text and is dropped.
    const QList<ReplaceTerm> terms = replaceTermsFromVariant(
        QVariantList{QVariantList{11, "a", "b"}, QVariantList{-1, "c", "d"}, QVariantList{10, "e", "f"},
                     QVariantList{3, "short"}});
    QCOMPARE(terms, (QList<ReplaceTerm>{ReplaceTerm(0, "a", "b"), ReplaceTerm(0, "c", "d"),
                                        ReplaceTerm(10, "e", "f")}));

    // A sort entry needs both id and direction, so the one with an id alone is left out.
    QCOMPARE(sortColumnsFromVariant(QVariantList{QVariantList{idA.toVariant(), false},
                                                 QVariantList{idB.toVariant()}}),
             (QList<SortColumn>{SortColumn(idA, false)}));
    // A null id and an empty name are stored and read back as they are; the conversion does not
    // filter entries.
    const QList<ColumnRename> renames{ColumnRename(idA, "x"), ColumnRename(ColumnId(), "")};
    QCOMPARE(columnRenamesFromVariant(columnRenamesToVariant(renames)), renames);
    const UniqueColumnOptions options{UniqueColumnOption(idA, 0), UniqueColumnOption(idB, 16)};
    QCOMPARE(uniqueOptionsFromVariant(uniqueOptionsToVariant(options)), options);
    QCOMPARE(UniqueColumnOptions::countOption(options, 0), 1);
    QCOMPARE(UniqueColumnOptions::columnsWithOption(options, 16), (QList<ColumnId>{idB}));
    // When a column is renamed twice, the later entry wins in the hash.
    QCOMPARE(columnRenameHash({ColumnRename(idA, "x"), ColumnRename(idA, "y")}).value(idA),
             QStringLiteral("y"));
}

// The class carries Q_OBJECT and is defined in a .cpp file, so the moc output has to be included
// after it, or its meta-object would be missing at link time.
MIROVANE_TEST_GUILESS_MAIN(TstParameter)
#include "tst_parameter.moc"
