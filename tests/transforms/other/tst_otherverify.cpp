#include "transform/VerifyRules.h"
#include "transforms/other/TransformVerify.h"

#include "HeapBytes.h"
#include "testmain.h"
#include "transforms/TransformTestSupport.h"

#include <QLocale>

namespace {

const QString ellipsis = QString(QChar(0x2026));

ColumnId idOf(const TableNode &node, const QString &name)
{
    return node.dataset().columnId(node.dataset().columnNames().indexOf(name));
}

void setRules(Transform &kind, const VerifyRules &rules)
{
    setValue(kind, "Rules", verifyRulesToVariant(rules));
}

void setFilter(Transform &kind, const QString &choice, bool noFail, bool info, bool warning, bool error)
{
    setValue(kind, "Keep_Remove_rows", choice);
    setValue(kind, "No_Fail", noFail);
    setValue(kind, "No_Info", info);
    setValue(kind, "No_Warning", warning);
    setValue(kind, "No_Error", error);
}

// Column A's values: the first one empty, "long" too long, "dup" twice; column B numbers.
Dataset sampleTable()
{
    return makeTable({"A,B", ",1", "long,2", "dup,x", "dup,4", "ok,5"});
}

} // namespace

class TstOtherVerify : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useScratchSettings(m_folder, QStringLiteral("yyyy-MM-dd\ndd/MM/yyyy"));
    }

    void identityAndOptions()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        QCOMPARE(kind->typeId(), 74);
        QCOMPARE(kind->typeName(), QStringLiteral("Verify"));
        QVERIFY(kind->keepsVerifyResults());
        QVERIFY(kind->keywords().contains(QStringLiteral("asserts")));
        QCOMPARE(kind->parameterEnabledStates().at(0).enabled, 0);
        setValue(*kind, "Keep_Remove_rows", QStringLiteral("Remove rows with:"));
        QCOMPARE(kind->parameterEnabledStates().size(), 4);
        QCOMPARE(kind->parameterEnabledStates().at(3).key, QStringLiteral("No_Error"));
        QCOMPARE(kind->parameterEnabledStates().at(3).enabled, 1);
        QVERIFY(!kind->usesDateFormats());
        VerifyRules rules;
        rules.setColumnType(idOf(node, "B"), 4);
        rules.setColumnRule(idOf(node, "B"), 7, QVariant(), 1, false);
        setRules(*kind, rules);
        QVERIFY(kind->usesDateFormats());
        QCOMPARE(kind->clone()->parameters().size(), 7);
    }

    void formatRowNumbers_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("expected");
        QTest::newRow("total above the rows") << QList<int>{2, 6, 9} << 7 << "3,7,10" + ellipsis + "+4 more";
        QTest::newRow("total equal") << QList<int>{2, 6, 9} << 3 << "3,7,10";
        QTest::newRow("none") << QList<int>{} << 0 << "";
    }

    void formatRowNumbers()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, total);
        QFETCH(QString, expected);
        QList<RowIndex> indexes;
        for (int row : rows)
            indexes.append(RowIndex(row));
        QCOMPARE(TransformVerify::formatRowNumbers(indexes, total), expected);
    }

    void noEnabledRules()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        rules.columnRules(idOf(node, "B"));
        setRules(*kind, rules);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->infoMessages(),
                 (QStringList{"0 verification fail(s)", "", "Dataset [0 rule(s) active]", "",
                              "Column 2: 'B' [0 rule(s) active]"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("No verifications fails"));
        QVERIFY(kind->warnings().isEmpty());
        QVERIFY(!kind->hasError());
        QCOMPARE(rowTexts(out), rowTexts(node.dataset()));
        QVERIFY(out.verifyResults().isEmpty());
    }

    void maximumRowsErrorStopsTheItem()
    {
        Dataset data = makeTable({"A"});
        for (int i = 0; i < 12; ++i)
            data.appendRow({QString::number(i)});
        TableNode node(data);
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        rules.setDatasetRule(4, 10, 2, true);
        setRules(*kind, rules);
        const Dataset out = runKind(*kind, node);
        const QString line =
            QStringLiteral("Dataset rule: Maximum number of rows: '10', 1 Error fail(s) (12 row(s))");
        QCOMPARE(kind->infoMessages(),
                 (QStringList{"1 verification fail(s) (1 error)\nDataset rule: Maximum number of rows, 1 fail(s)",
                              "", "Dataset [1 rule(s) active]", line, ""}));
        QCOMPARE(kind->warnings(), QStringList{line});
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 fail (1 error)"));
        QVERIFY(kind->hasError());
        QCOMPARE(out.rowCount(), 12);
    }

    void emptyRowsAreListed_data()
    {
        QTest::addColumn<QList<int>>("emptyRows");
        QTest::addColumn<QString>("detail");
        QTest::newRow("three") << QList<int>{1, 4, 7} << "input row(s)=2,5,8";
        QTest::newRow("seven") << QList<int>{0, 1, 2, 3, 4, 5, 6} << "input row(s)=1,2,3,4,5" + ellipsis + "+2 more";
    }

    void emptyRowsAreListed()
    {
        QFETCH(QList<int>, emptyRows);
        QFETCH(QString, detail);
        Dataset data = makeTable({"A,B"});
        for (int r = 0; r < 10; ++r)
            data.appendRow(emptyRows.contains(r) ? QStringList{"", ""} : QStringList{"x", " "});
        TableNode node(data);
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        rules.setDatasetRule(5, QVariant(), 1, true);
        setRules(*kind, rules);
        const Dataset out = runKind(*kind, node);
        const QString line = QStringLiteral("Dataset rule: No empty rows, %1 Warning fail(s) (%2)")
                                 .arg(emptyRows.size())
                                 .arg(detail);
        QCOMPARE(kind->infoMessages().at(3), line);
        QCOMPARE(kind->warnings(), QStringList{line});
        QVERIFY(!kind->hasError());
        for (int r : emptyRows)
            QCOMPARE(out.verifyResults().datasetRuleFailsByRow.value(r).value(5), 1);
        QCOMPARE(out.cellVerifySeverity(emptyRows.first(), ColumnIndex(-1)), 1);
    }

    void duplicateColumnNames_data()
    {
        QTest::addColumn<bool>("headed");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("fails");
        QTest::addColumn<QString>("detail");
        QTest::newRow("case ignored") << true << false << "ID,id,x" << 2 << " ('id'x2)";
        QTest::newRow("case counts") << true << true << "ID,id,x" << 0 << "";
        QTest::newRow("empty names are their numbers") << true << true << ",,x" << 0 << "";
        QTest::newRow("no header, no test") << false << true << "a,a,a" << 0 << "";
        QTest::newRow("three of one, two of another")
            << true << true << "b,a,b,a,b" << 5 << " ('a'x2,'b'x3)";
    }

    void duplicateColumnNames()
    {
        QFETCH(bool, headed);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, header);
        QFETCH(int, fails);
        QFETCH(QString, detail);
        TableNode node(makeTable({header, "1,2,3,4,5"}, headed));
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        rules.setDatasetRule(0, QVariant(), 0, true);
        setRules(*kind, rules);
        setValue(*kind, "Case_Sensitive", caseSensitive);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->infoMessages().at(3),
                 QStringLiteral("Dataset rule: No duplicate col names, %1 Information fail(s)%2").arg(fails).arg(detail));
        QCOMPARE(out.verifyResults().datasetRuleFailsByColumn.size(), fails);
        QVERIFY(kind->warnings().isEmpty());
    }

    // Counting, the report lines of a column and the summary.
    void columnRulesReport()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        const ColumnId a = idOf(node, "A");
        rules.setColumnRule(a, 7, QVariant(), 2, true);
        rules.setColumnRule(a, 16, 3, 1, true);
        rules.setColumnRule(a, 4, QVariant(), 0, true);
        rules.setColumnRule(a, 35, QVariant(), 0, false);
        const ColumnId b = idOf(node, "B");
        rules.setColumnRule(b, 2, QStringLiteral("NaN"), 1, true);
        rules.setColumnRule(b, 13, QDate(2000, 1, 1), 1, true);
        setRules(*kind, rules);
        const Dataset out = runKind(*kind, node);

        QCOMPARE(kind->infoMessages(),
                 (QStringList{
                     "4 verification fail(s) (1 error, 2 warning, 1 information)\n4 row(s) with fails\n"
                     "2 columns(s) with fails\nColumn rule: Integer except listed, 1 fail(s)\n"
                     "Column rule: No duplicate values, 1 fail(s)\nColumn rule: No empty values, 1 fail(s)\n"
                     "Column rule: Maximum characters, 1 fail(s)",
                     "",
                     "Dataset [0 rule(s) active]",
                     "",
                     "Column 1: 'A' [3 rule(s) active]",
                     "3 fails (1 Error, 1 Warning, 1 Information)",
                     "Column rule: No empty values, 1 Error fail(s) (input row(s)=1)",
                     "Column rule: Maximum characters: '3', 1 Warning fail(s) (input row(s)=2)",
                     "Column rule: No duplicate values, 1 Information fail(s) (input row(s)=3,4)",
                     "Column 2: 'B' [2 rule(s) active]",
                     "1 fails (0 Error, 1 Warning, 0 Information)",
                     "Column rule: Integer except listed: 'NaN', 1 Warning fail(s) (input row(s)=3)",
                     "Column rule: Minimum value: '2000-01-01' (yyyy-MM-dd), 0 Warning fail(s)",
                 }));
        QCOMPARE(kind->warnings(),
                 (QStringList{"Column 1: 'A' [3 rule(s) active]",
                              "Column rule: No empty values, 1 Error fail(s) (input row(s)=1)",
                              "Column rule: Maximum characters: '3', 1 Warning fail(s) (input row(s)=2)",
                              "Column 2: 'B' [2 rule(s) active]",
                              "Column rule: Integer except listed: 'NaN', 1 Warning fail(s) (input row(s)=3)"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("4 fails (1 error,2 warning,1 information)"));
        QVERIFY(kind->hasError());

        // Recorded for the data view: cells, their rows and columns, by severity.
        QCOMPARE(out.cellVerifySeverity(0, 0), 2);
        QCOMPARE(out.cellVerifySeverity(1, 0), 1);
        QCOMPARE(out.cellVerifySeverity(2, 0), 0);
        QCOMPARE(out.cellVerifySeverity(3, 0), 0);
        QCOMPARE(out.cellVerifySeverity(2, 1), 1);
        QCOMPARE(out.cellVerifySeverity(4, 0), 3);
        QCOMPARE(out.cellVerifySeverity(RowIndex(-1), 0), 2);
        QCOMPARE(out.cellVerifySeverity(2, ColumnIndex(-1)), 1);
        // The duplicate fail is recorded on its rows, not as a column fail.
        QCOMPARE(out.verifyResults().columnRuleFailsByColumn.value(0).value(4), 2);
    }

    // Rules of one kind are counted together: each has its own line with its value and severity,
    // and all of them show the kind's count and first rows.
    void rulesOfOneKindShareTheirCount()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        const ColumnId a = idOf(node, "A");
        rules.setColumnRule(a, 23, QStringLiteral("o"), 2, true);
        rules.setColumnRule(a, 23, QStringLiteral("d"), 1, true);
        rules.setColumnRule(a, 16, 3, 0, true);
        setRules(*kind, rules);
        const Dataset out = runKind(*kind, node);

        const QStringList info = kind->infoMessages();
        QCOMPARE(info.mid(4),
                 (QStringList{
                     "Column 1: 'A' [3 rule(s) active]",
                     "7 fails (3 Error, 3 Warning, 1 Information)",
                     "Column rule: Contains: 'o', 6 Error fail(s) (input row(s)=1,1,2,3,4" + ellipsis + "+1 more)",
                     "Column rule: Contains: 'd', 6 Warning fail(s) (input row(s)=1,1,2,3,4" + ellipsis + "+1 more)",
                     "Column rule: Maximum characters: '3', 1 Information fail(s) (input row(s)=2)",
                 }));
        QCOMPARE(kind->warnings(),
                 (QStringList{"Column 1: 'A' [3 rule(s) active]",
                              "Column rule: Contains: 'o', 6 Error fail(s) (input row(s)=1,1,2,3,4" + ellipsis
                                  + "+1 more)",
                              "Column rule: Contains: 'd', 6 Warning fail(s) (input row(s)=1,1,2,3,4" + ellipsis
                                  + "+1 more)"}));
        QCOMPARE(kind->resultMessage(), QStringLiteral("7 fails (3 error,3 warning,1 information)"));
        QCOMPARE(out.verifyResults().columnRuleFailsByColumn.value(0).value(23), 6);
        QCOMPARE(out.verifyResults().cellRuleKinds.values(CellKey(0, 0)), (QList<int>{23, 23}));
        QCOMPARE(out.cellVerifySeverity(1, 0), 1);
    }

    // A run keeps what its report's lines are made of rather than a line per rule: rules may number
    // millions. The lines are made when the messages are read, the same each time, and stay those
    // of the run when the rules change after it.
    void reportLinesMadeWhenRead()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        const ColumnId a = idOf(node, "A");
        const int count = 20000;
        // Maximum characters of 1000 and more: none fails.
        for (int i = 0; i < count; ++i)
            rules.setColumnRule(a, 16, 1000 + i, 1 + i % 2, true);
        rules.setColumnRule(a, 7, QVariant(), 2, true);
        setRules(*kind, rules);
        const qint64 before = heapBytesInUse();
        const Dataset out = runKind(*kind, node);
        const qint64 held = heapBytesInUse() - before;

        const QStringList info = kind->infoMessages();
        const QStringList warnings = kind->warnings();
        QCOMPARE(info.size(), 4 + 2 + count + 1);
        QCOMPARE(info.at(6), QStringLiteral("Column rule: Maximum characters: '1000', 0 Warning fail(s)"));
        QCOMPARE(info.last(), QStringLiteral("Column rule: No empty values, 1 Error fail(s) (input row(s)=1)"));
        QCOMPARE(warnings, (QStringList{"Column 1: 'A' [20001 rule(s) active]",
                                        "Column rule: No empty values, 1 Error fail(s) (input row(s)=1)"}));
        qint64 lineBytes = 0;
        for (const QString &line : info)
            lineBytes += 2 * line.size();
        QVERIFY2(held < lineBytes / 4, qPrintable(QStringLiteral("%1 bytes held after the run, its lines take %2")
                                                      .arg(held)
                                                      .arg(lineBytes)));

        QCOMPARE(kind->infoMessages(), info);
        setRules(*kind, VerifyRules());
        QCOMPARE(kind->infoMessages(), info);
        QCOMPARE(kind->warnings(), warnings);
        QVERIFY(kind->hasWarnings() && kind->hasInfoMessages());
        kind->clearMessages();
        QVERIFY(!kind->hasWarnings() && !kind->hasInfoMessages());
        QVERIFY(kind->infoMessages().isEmpty() && kind->warnings().isEmpty());
    }

    // The kinds of the rules each cell failed stay with the result for the data view: a byte a
    // fail, a cell may fail a great many rules.
    void cellFailKindsKeptCompactly()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        const int count = 20000;
        // At most no characters: the four values that are not empty fail every rule.
        for (int i = 0; i < count; ++i)
            rules.setColumnRule(idOf(node, "A"), 16, 0, 0, true);
        setRules(*kind, rules);
        const qint64 before = heapBytesInUse();
        const Dataset out = runKind(*kind, node);
        const qint64 held = heapBytesInUse() - before;
        const qint64 fails = 4 * count;
        QCOMPARE(out.verifyResults().cellRuleKinds.values(CellKey(1, 0)), QVector<int>(count, 16).toList());
        QVERIFY2(held < 2 * fails,
                 qPrintable(QStringLiteral("%1 bytes held after the run for %2 fails").arg(held).arg(fails)));
    }

    void wholeColumnFailIsRecordedOnTheColumn()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        rules.setColumnRule(idOf(node, "A"), 19, QStringLiteral("ok,gone"), 1, true);
        setRules(*kind, rules);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(kind->infoMessages().at(6),
                 QStringLiteral("Column rule: Require listed values: 'ok,gone', 1 Warning fail(s) "
                                "(required value(s) not found=gone)"));
        QCOMPARE(out.verifyResults().columnRuleFailsByColumn.value(0).value(19), 1);
        QCOMPARE(out.cellVerifySeverity(RowIndex(-1), 0), 1);
        QCOMPARE(kind->resultMessage(), QStringLiteral("1 fail (1 warning)"));
    }

    // Row filter: the rows kept and the message, for every choice of boxes that matters.
    void rowFilter_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QList<bool>>("boxes"); // no fail, information, warning, error
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("message");

        // Rows: "" (error), long (warning), dup x (information + warning), dup (information), ok.
        // The duplicates count once, as one repeated value, though both rows take part.
        const QString fails = QStringLiteral("4 fails (1 error,2 warning,1 information)");
        QTest::newRow("keep all") << "Keep all rows" << QList<bool>{false, false, false, false}
                                  << QStringList{",1", "long,2", "dup,x", "dup,4", "ok,5"} << fails;
        QTest::newRow("keep with all boxes") << "Keep rows with:" << QList<bool>{true, true, true, true}
                                             << QStringList{",1", "long,2", "dup,x", "dup,4", "ok,5"} << fails;
        QTest::newRow("keep rows without fails") << "Keep rows with:" << QList<bool>{true, false, false, false}
                                                 << QStringList{"ok,5"} << fails + ", 4 row(s) removed";
        QTest::newRow("keep error rows") << "Keep rows with:" << QList<bool>{false, false, false, true}
                                         << QStringList{",1"} << fails + ", 4 row(s) removed";
        QTest::newRow("remove information and warning rows once")
            << "Remove rows with:" << QList<bool>{false, true, true, false} << QStringList{",1", "ok,5"}
            << fails + ", 3 row(s) removed";
        QTest::newRow("remove with all boxes") << "Remove rows with:" << QList<bool>{true, true, true, true}
                                               << QStringList{} << fails + ", 5 row(s) removed";
        QTest::newRow("remove none checked") << "Remove rows with:" << QList<bool>{false, false, false, false}
                                             << QStringList{",1", "long,2", "dup,x", "dup,4", "ok,5"} << fails;
    }

    void rowFilter()
    {
        QFETCH(QString, choice);
        QFETCH(QList<bool>, boxes);
        QFETCH(QStringList, kept);
        QFETCH(QString, message);
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        const ColumnId a = idOf(node, "A");
        rules.setColumnRule(a, 7, QVariant(), 2, true);
        rules.setColumnRule(a, 16, 3, 1, true);
        rules.setColumnRule(a, 4, QVariant(), 0, true);
        rules.setColumnRule(idOf(node, "B"), 1, QString(), 1, true);
        setRules(*kind, rules);
        setFilter(*kind, choice, boxes.at(0), boxes.at(1), boxes.at(2), boxes.at(3));
        const Dataset out = runKind(*kind, node);
        QCOMPARE(rowTexts(out), kept);
        QCOMPARE(kind->resultMessage(), message);
    }

    void keepingOnlyErrorRowsWithoutFailsRemovesAll()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        setFilter(*kind, QStringLiteral("Keep rows with:"), false, false, false, true);
        const Dataset out = runKind(*kind, node);
        QCOMPARE(out.rowCount(), 0);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No verifications fails, 5 row(s) removed"));
    }

    // Recorded fails, this run's and those of an upstream Verify item, follow their rows when
    // rows are removed; fails of removed rows are dropped.
    void recordedFailsFollowKeptRows()
    {
        TableNode source(sampleTable());
        auto upstream = makeKind<TransformVerify>(source);
        VerifyRules first;
        first.setColumnRule(idOf(source, "B"), 1, QString(), 0, true); // "x" in row 3
        first.setDatasetRule(5, QVariant(), 1, true);
        setRules(*upstream, first);
        const Dataset upstreamOut = runKind(*upstream, source);
        QCOMPARE(upstreamOut.cellVerifySeverity(2, 1), 0);

        TableNode middle(upstreamOut);
        auto kind = makeKind<TransformVerify>(middle);
        VerifyRules second;
        second.setColumnRule(idOf(middle, "A"), 16, 3, 1, true); // "long" in row 2
        second.setColumnRule(idOf(middle, "A"), 7, QVariant(), 0, true); // "" in row 1
        setRules(*kind, second);
        setFilter(*kind, QStringLiteral("Remove rows with:"), false, true, false, false);
        const Dataset out = runKind(*kind, middle);
        QCOMPARE(rowTexts(out), (QStringList{"long,2", "dup,x", "dup,4", "ok,5"}));
        QCOMPARE(out.cellVerifySeverity(0, 0), 1);
        QCOMPARE(out.cellVerifySeverity(1, 1), 0);
        QCOMPARE(verifyFailureText(out, 1, 1, 200), QStringLiteral("Column rule fail: Numeric except listed"));
        QCOMPARE(out.cellVerifySeverity(2, 1), 3);
        QCOMPARE(out.cellVerifySeverity(3, 0), 3);
        QCOMPARE(out.cellVerifySeverity(1, ColumnIndex(-1)), 0);
        QVERIFY(!out.verifyResults().columnRuleFailsByRow.contains(4));
        // Column results stay.
        QCOMPARE(out.cellVerifySeverity(RowIndex(-1), 1), 0);
    }

    void dateColumnWithoutFormat_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("inference");
        QTest::addColumn<QString>("gapLine");
        QTest::newRow("inferred") << QStringList{"01/01/2000", "02/01/2000", "04/01/2000"}
                                  << "Inferred date format for column 2 as 'dd/MM/yyyy'"
                                  << "Column rule: No gaps in values, 1 Warning fail(s) (missing value(s)=03/01/2000)";
        QTest::newRow("not inferred") << QStringList{"soon", "later", "never"}
                                      << "Unable to infer date format for column 2"
                                      << "Column rule: No gaps in values, 0 Warning fail(s)";
    }

    void dateColumnWithoutFormat()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, inference);
        QFETCH(QString, gapLine);
        Dataset data = makeTable({"A,When"});
        for (const QString &value : values)
            data.appendRow({QStringLiteral("a"), value});
        TableNode node(data);
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        const ColumnId when = idOf(node, "When");
        rules.setColumnType(when, 4);
        rules.setColumnRule(when, 3, QStringLiteral("yyyy-MM-dd"), 1, false);
        rules.setColumnRule(when, 6, QVariant(), 1, true);
        setRules(*kind, rules);
        runKind(*kind, node);
        QCOMPARE(kind->warnings().mid(0, 2),
                 (QStringList{"No date format set for 'Valid date in format:'", inference}));
        QCOMPARE(kind->infoMessages().last(), gapLine);
    }

    // A date column's format is read of its first non-empty cells, here all beyond the first few
    // hundred rows; rows with warnings are removed, and the fails kept follow their rows. The rules
    // decide each row alone; with a rule that reads a column whole beside them (no duplicates in C,
    // which has none), the table is checked column by column: the two give the same.
    void dateFormatOfCellsFarDown()
    {
        Dataset data = makeTable({"A,When,C"});
        for (int r = 0; r < 360; ++r) {
            QString when;
            if (r == 355)
                when = QStringLiteral("31/02/2001");
            else if (r >= 300 || r == 7)
                when = QStringLiteral("%1/03/2001").arg(r % 28 + 1, 2, 10, QLatin1Char('0'));
            data.appendRow({r == 359 ? QStringLiteral("long") : QStringLiteral("b"), when, QString::number(r)});
        }
        TableNode node(data);
        VerifyRules rules;
        const ColumnId when = idOf(node, "When");
        rules.setColumnType(when, 4);
        rules.setColumnRule(when, 3, QString(), 1, true);
        rules.setColumnRule(idOf(node, "A"), 16, 3, 0, true);
        VerifyRules wholeColumn = rules;
        wholeColumn.setColumnRule(idOf(node, "C"), 4, QVariant(), 0, true);
        auto kind = makeKind<TransformVerify>(node);
        auto checked = makeKind<TransformVerify>(node);
        setRules(*kind, rules);
        setRules(*checked, wholeColumn);
        for (Transform *each : {static_cast<Transform *>(kind.get()), static_cast<Transform *>(checked.get())})
            setFilter(*each, QStringLiteral("Remove rows with:"), false, false, true, false);
        const Dataset out = runKind(*kind, node);
        const Dataset whole = runKind(*checked, node);

        QCOMPARE(kind->warnings().mid(0, 2),
                 (QStringList{"No date format set for 'Valid date in format:'",
                              "Inferred date format for column 2 as 'dd/MM/yyyy'"}));
        QCOMPARE(kind->infoMessages().last(),
                 QStringLiteral("Column rule: Valid date in format: '', 300 Warning fail(s) "
                                "(input row(s)=1,2,3,4,5") + ellipsis + "+295 more)");
        QCOMPARE(kind->resultMessage(), QStringLiteral("301 fails (300 warning,1 information), 300 row(s) removed"));
        QCOMPARE(out.rowCount(), 60);
        QCOMPARE(out.cellVerifySeverity(59, 0), 0);
        QCOMPARE(out.verifyResults().cellRuleKinds.values(CellKey(59, 0)), QList<int>{16});
        QCOMPARE(out.cellVerifySeverity(55, 1), 3);
        QCOMPARE(out.cellVerifySeverity(RowIndex(-1), 0), 0);

        QCOMPARE(kind->warnings(), checked->warnings());
        QCOMPARE(kind->resultMessage(), checked->resultMessage());
        QStringList lines = checked->infoMessages();
        lines.erase(lines.end() - 3, lines.end());
        QCOMPARE(kind->infoMessages(), lines);
        QCOMPARE(rowTexts(out), rowTexts(whole));
        QCOMPARE(out.verifyResults().severities, whole.verifyResults().severities);
        QCOMPARE(out.verifyResults().columnRuleFailsByRow, whole.verifyResults().columnRuleFailsByRow);
    }

    void rulesOfMissingColumnsAreNotRun()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        rules.setColumnRule(ColumnId(99, 1), 7, QVariant(), 2, true);
        setRules(*kind, rules);
        runKind(*kind, node);
        QCOMPARE(kind->infoMessages().size(), 4);
        QCOMPARE(kind->resultMessage(), QStringLiteral("No verifications fails"));
        QVERIFY(!kind->hasError());
    }

    void progressStaysWithinOne()
    {
        TableNode node(sampleTable());
        auto kind = makeKind<TransformVerify>(node);
        VerifyRules rules;
        rules.setColumnRule(idOf(node, "B"), 7, QVariant(), 1, true);
        rules.setColumnRule(ColumnId(99, 1), 7, QVariant(), 1, true);
        setRules(*kind, rules);
        QSignalSpy spy(kind.get(), &Transform::processed);
        runKind(*kind, node);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toDouble(), 0.0);
    }

    void wrongInputCount()
    {
        auto kind = std::make_unique<TransformVerify>();
        kind->createParameters({}, false);
        const Dataset out = runKind(*kind, QList<DataNode *>{});
        QCOMPARE(out.columnCount(), 0);
        QVERIFY(kind->infoMessages().isEmpty());
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstOtherVerify)
#include "tst_otherverify.moc"
